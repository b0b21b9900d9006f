#include "machine/vhf_driver.hpp"

#include "core/language_texts.hpp"
#include "core/string_helpers.hpp"

namespace machine {

namespace {

bool gInitialisationDue = true;

std::string NoticeText(int16_t n) { return core::StripLeadingBlanks(core::LanguageText(n, -core::kTextColumns)); }

}  // namespace

void RequestVhfInitialisation() { gInitialisationDue = true; }
bool VhfInitialisationDue() { return gInitialisationDue; }

std::string VhfNoticeText() {
  std::string text;
  const auto pair = [&](int16_t n) { text += NoticeText(n) + " " + NoticeText(int16_t(n + 1)) + " "; };
  for (int16_t n : {3159, 3161, 3163, 3165}) pair(n);
  text += NoticeText(3167) + " " + NoticeText(3168) + "\r\n\r\n";
  text += NoticeText(3169) + "\r\n";
  for (int16_t n : {3170, 3172, 3174}) pair(n);
  text += NoticeText(3176);
  return text;
}

void ShowVhfNotice() {
  core::TMessageBuffer buffer{};
  int32_t position = 0;
  core::AppendMessageText(buffer, position, VhfNoticeText());
  core::ShowWarningBuffer(buffer);
}

std::string TVhfDevFilter::Feed(const char* bytes, size_t count) {
  std::string out;
  for (size_t i = 0; i < count; ++i) {
    const char c = bytes[i];
    if (c == '{') {
      inComment = true;
    } else if (c == '}' || c == '\r' || c == '\n') {
      inComment = false;
    } else if (c != ' ' && !inComment) {
      out += c;
    }
  }
  return out;
}

void InstallVhfDriver() {}

void ResetVhfDriverState() { gInitialisationDue = true; }

}  // namespace machine
