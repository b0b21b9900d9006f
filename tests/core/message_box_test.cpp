// The message box as a user meets it: no script, keys and clicks from the
// window. A backend of the test's own hands over the queued messages.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/base_drawing.hpp"
#include "core/language_texts.hpp"
#include "core/main_window.hpp"
#include "core/system_helpers.hpp"
#include "platform/backend.hpp"
#include "platform/events.hpp"
#include "platform/script.hpp"
#include "platform/surface.hpp"

namespace {

class InteractiveBackend final : public platform::Backend {
 public:
  InteractiveBackend() : screen_(640, 480) {}
  bool waitedEmpty = false;
  uint8_t answerWhenWaiting = 27;       // the key a box that waits for more gets
  std::vector<std::string> shownWhenWaiting;  // the screen's words then (KeepDrawnTexts)

  void Queue(uint32_t id, uint32_t wParam, uint32_t lParam = 0) { queue_.push_back({id, wParam, lParam, {}}); }

  bool CreateWindow(std::string_view, bool) override { return true; }
  void SetTitle(std::string_view) override {}
  void DestroyWindow() override {}
  platform::Surface& Screen() override { return screen_; }
  void Present() override {}
  bool PeekMessage(platform::Message& m) override { return TakeQueued(m); }
  // A box that waits for more than the test queued: answer Esc and note it,
  // so the test fails instead of hanging.
  void WaitMessage() override {
    if (!QueueEmpty()) return;
    waitedEmpty = true;
    for (const platform::DrawnText& t : platform::VisibleTexts(screen_)) shownWhenWaiting.push_back(t.cp1252);
    Queue(platform::kMsgChar, answerWhenWaiting);
  }
  uint32_t TickCount() override { return 0; }
  void Sleep(uint32_t) override {}
  void SetCursor(platform::CursorKind) override {}
  void WarpPointer(int, int) override {}
  void CaptureMouse(bool) override {}
  void PlayWav(const std::string&) override {}
  void StopSound() override {}
  void Beep(int kind) override { beeps_.push_back(kind); }
  std::string Clipboard() override { return {}; }
  void SetClipboard(std::string_view) override {}
  bool Headless() const override { return true; }

 private:
  platform::Surface screen_;
};

InteractiveBackend& Start() {
  auto backend = std::make_unique<InteractiveBackend>();
  InteractiveBackend& b = *backend;
  platform::SetHost(std::move(backend));
  core::ResetMainWindowState();
  core::ResetBaseDrawingState();
  core::AcquireScreenDC();
  core::ReadClientSize(core::ScreenMaxX, core::ScreenMaxY);
  return b;
}

uint32_t Lparam(int x, int y) { return uint32_t(x) | uint32_t(y) << 16; }

TEST(InteractiveMessageBox, KeysAnswerAndTheScreenComesBack) {
  struct Case {
    const char* what;
    uint16_t buttons;
    std::string keys;
    bool result;
  };
  const Case cases[] = {
      {"J is yes", core::kMbYesNo, "j", true},
      {"Y is yes", core::kMbYesNo, "Y", true},
      {"N is no", core::kMbYesNo, "n", false},
      {"Enter takes the first button", core::kMbYesNo, "\r", true},
      {"Esc cancels a yes/no/cancel box", core::kMbYesNoCancel, "\x1b", false},
      {"Esc is no where there is no cancel", core::kMbYesNo, "\x1b", false},
      {"O is OK", core::kMbOkCancel, "o", true},
      {"letters without a button are passed over", core::kMbOkCancel, "xjn\r", true},
  };
  for (const Case& c : cases) {
    InteractiveBackend& b = Start();
    b.Screen().px.assign(b.Screen().px.size(), 0x336699);
    for (char ch : c.keys) b.Queue(platform::kMsgChar, uint8_t(ch));
    EXPECT_EQ(core::ShowMessageBox("Frage", "Weiter?", c.buttons), c.result) << c.what;
    EXPECT_FALSE(b.waitedEmpty) << c.what;
    size_t changed = 0;
    for (uint32_t p : b.Screen().px) changed += (p & 0xFFFFFF) != 0x336699;
    EXPECT_EQ(changed, 0u) << c.what << ": the box left pixels behind";
  }
}

// A press and a release on different places is no click; the box waits on.
TEST(InteractiveMessageBox, PressAndReleaseApartAnswerNothing) {
  InteractiveBackend& b = Start();
  b.Queue(platform::kMsgLButtonDown, platform::kMkLButton, Lparam(320, 240));
  b.Queue(platform::kMsgLButtonUp, 0, Lparam(5, 5));
  b.Queue(platform::kMsgChar, 'n');
  EXPECT_FALSE(core::ShowMessageBox("Frage", "Weiter?", core::kMbYesNo));
  EXPECT_FALSE(b.waitedEmpty);
}

// A click on a button answers with it: found by clicking along the box's
// lower part until the yes button answers.
TEST(InteractiveMessageBox, ClickOnAButtonAnswers) {
  bool answered = false;
  for (int y = 200; y < 400 && !answered; y += 4) {
    for (int x = 160; x < 480 && !answered; x += 8) {
      InteractiveBackend& b = Start();
      b.Queue(platform::kMsgLButtonDown, platform::kMkLButton, Lparam(x, y));
      b.Queue(platform::kMsgLButtonUp, 0, Lparam(x, y));
      if (core::ShowMessageBox("Frage", "Weiter?", core::kMbYesNo) && !b.waitedEmpty) answered = true;
    }
  }
  EXPECT_TRUE(answered) << "no place of the box answered yes to a click";
}

// Every button set's words in the session's language, as the box shows
// them: from the text file, none left in the other language.
TEST(InteractiveMessageBox, EveryButtonSetSpeaksTheSessionsLanguage) {
  using Words = std::vector<std::string>;
  const struct {
    const char* file;
    Words ok, okCancel, abortRetryIgnore, yesNoCancel, yesNo, retryCancel;
  } languages[] = {
      {"TRUV_DE.TX0", {"OK"}, {"OK", "Abbrechen"}, {"Abbrechen", "Wiederholen", "Ignorieren"}, {"Ja", "Nein", "Abbrechen"},
       {"Ja", "Nein"}, {"Wiederholen", "Abbrechen"}},
      {"TRUV_EN.TX0", {"OK"}, {"OK", "Cancel"}, {"Abort", "Retry", "Ignore"}, {"Yes", "No", "Cancel"}, {"Yes", "No"},
       {"Retry", "Cancel"}},
  };
  platform::KeepDrawnTexts = true;
  for (const auto& l : languages) {
    const std::string texts = std::filesystem::path(HOLVANE_PROGRAM_DIR) / l.file;
    ASSERT_TRUE(core::OpenLanguageTextFile(texts));
    const std::pair<uint16_t, const Words&> sets[] = {
        {core::kMbOk, l.ok},       {core::kMbOkCancel, l.okCancel}, {core::kMbAbortRetryIgnore, l.abortRetryIgnore},
        {core::kMbYesNoCancel, l.yesNoCancel}, {core::kMbYesNo, l.yesNo}, {core::kMbRetryCancel, l.retryCancel}};
    for (const auto& [set, words] : sets) {
      SCOPED_TRACE(std::string(l.file) + ", set " + std::to_string(set));
      InteractiveBackend& b = Start();
      b.answerWhenWaiting = '\r';  // the first button: every set has one
      core::ShowMessageBox("Holvane", "?", set);
      // The caption and the text come first (top to bottom), the buttons on one row below.
      ASSERT_GE(b.shownWhenWaiting.size(), 2 + words.size());
      EXPECT_EQ(Words(b.shownWhenWaiting.end() - std::ptrdiff_t(words.size()), b.shownWhenWaiting.end()), words);
    }
    core::CloseLanguageTextFile();
  }
  platform::KeepDrawnTexts = false;
}

}  // namespace
