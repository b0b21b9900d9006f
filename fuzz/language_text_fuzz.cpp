// Any bytes as the numbered text file "TRUV.TX0" (a language set copied
// in by a user may be anything): texts by number at the start, at the last
// whole line, across the end and past it, fixed and trimmed, error texts,
// and a text shown in an error box and a question. A short file must give
// blanks and a journal line, never a read past the file; every text keeps
// the length asked for.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_screen.hpp"
#include "core/base_drawing.hpp"
#include "core/checked_files.hpp"
#include "core/language_texts.hpp"
#include "core/main_window.hpp"
#include "core/program_folders.hpp"
#include "fuzz_files.hpp"
#include "platform/backend.hpp"

namespace {

// A fresh screen for each input, its script answering the two boxes.
void StartScreen() {
  fuzz_screen::StartScreen(320, 200, "answer ok\nanswer no\n");
}

void CheckText(int16_t n, int16_t len) {
  const std::string text = core::LanguageText(n, len);
  const size_t wanted = size_t(len < 0 ? -len : len);
  if (len >= 0 ? text.size() != wanted : text.size() > wanted) std::abort();
  if (len < 0 && !text.empty() && text.back() == ' ') std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string folder = fuzz_files::PrivateFolder("language_text_fuzz");
  core::ProgramFolder = core::WorkFolder = folder;
  core::ResetCheckedFilesState();
  core::ResetLanguageTextsState();
  fuzz_files::WriteFile(folder + "MENUREC.TXT", nullptr, 0);
  fuzz_files::WriteFile(folder + "TRUV.TX0", data, size);
  StartScreen();
  if (!core::OpenLanguageTextFile(folder + "TRUV.TX0")) std::abort();

  const int32_t lines = int32_t(size / core::kTextLineBytes);
  // A number from the input's first bytes, so that every line is reached.
  const int16_t chosen = size >= 2 ? int16_t((data[0] | data[1] << 8) % (lines + 2)) : 0;
  const int16_t numbers[] = {0, 1, chosen, int16_t(lines - 1), int16_t(lines), int16_t(lines + 1), -1, 32767};
  for (int16_t n : numbers) {
    for (int16_t len : {int16_t(0), int16_t(1), int16_t(core::kTextColumns), int16_t(-core::kTextColumns),
                        int16_t(core::kTextLineBytes + 5), int16_t(-255)})
      CheckText(n, len);
    if (core::LanguageTextFixed(uint16_t(n)).size() != size_t(core::kTextColumns)) std::abort();
    if (core::ErrorTextOf(uint16_t(n)).size() > 40) std::abort();
  }
  core::ShowErrorText(uint16_t(chosen));
  core::AskYesNoByNumber(chosen);
  core::CloseLanguageTextFile();
  return 0;
}
