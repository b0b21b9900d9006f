/*
 * Tests how key, text and mouse messages passed through MainWindowProc end up in the program's key
 * buffer and mouse state. An InputTranslator turns host key presses, text and mouse events into
 * messages, and Deliver hands them to the window procedure in order. The tests then read
 * KeyBuffer, MouseButtonState, the last mouse position and WheelDelta, calling UpdateButtonState
 * or RefreshMouseState first where the button state is only updated on a poll. Other tests cover
 * the free-space, time and date helpers.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/input_polling.hpp"
#include "core/main_window.hpp"
#include "core/program_folders.hpp"
#include "platform/backend.hpp"
#include "platform/keys.hpp"

namespace {

using platform::KeyPress;
using platform::NamedKey;

class InputPolling : public ::testing::Test {
 protected:
  void SetUp() override {
    // The script line only waits, so the headless host delivers no input of its own during a test.
    platform::SetHost(platform::CreateHeadlessBackend(640, 480, "wait 100000\n"));
    core::ResetInputState();
    core::WorkFolder.clear();  // the current folder; another test may have left a removed one
  }
  // Passes messages to the window procedure one at a time, in the order the translator produced
  // them.
  void Deliver(const std::vector<platform::Message>& msgs) {
    for (const auto& m : msgs) core::MainWindowProc(m);
  }
  std::vector<uint8_t> Buffer() const {
    // Only the first KeyBufferCount bytes hold queued codes.
    return std::vector<uint8_t>(core::KeyBuffer, core::KeyBuffer + core::KeyBufferCount);
  }
  platform::InputTranslator t;
};

KeyPress Key(NamedKey k, bool ctrl = false, bool alt = false, char ch = 0, bool repeat = false) {
  KeyPress p;
  p.key = k, p.ctrl = ctrl, p.alt = alt, p.ch = ch, p.repeat = repeat;
  return p;
}

TEST_F(InputPolling, KeysBecomeTheProgramsKeyCodes) {
  struct Case {
    const char* name;
    std::vector<platform::Message> (*make)(platform::InputTranslator&);
    std::vector<uint8_t> codes;
  };
  // A named key arrives as two codes, 0 and its own code; Right repeats on each auto-repeat, but
  // F5's repeats are dropped and it is queued once; Ctrl with a letter gives a single control
  // code, 2 for B.
  const Case cases[] = {
      {"a-umlaut", [](auto& tr) { std::vector<platform::Message> m; tr.Text("\xC3\xA4", m); return m; }, {132}},
      {"euro", [](auto& tr) { std::vector<platform::Message> m; tr.Text("\xE2\x82\xAC", m); return m; }, {128}},
      {"outside 1252 dropped", [](auto& tr) { std::vector<platform::Message> m; tr.Text("\xE2\x88\x9E", m); return m; }, {}},
      {"Right held", [](auto& tr) {
         std::vector<platform::Message> m;
         tr.KeyDown(Key(NamedKey::Right), m);
         tr.KeyDown(Key(NamedKey::Right, false, false, 0, true), m);
         tr.KeyDown(Key(NamedKey::Right, false, false, 0, true), m);
         return m;
       }, {0, 77, 0, 77, 0, 77}},
      {"F5 held", [](auto& tr) {
         std::vector<platform::Message> m;
         tr.KeyDown(Key(NamedKey::F5), m);
         tr.KeyDown(Key(NamedKey::F5, false, false, 0, true), m);
         tr.KeyDown(Key(NamedKey::F5, false, false, 0, true), m);
         return m;
       }, {0, 63}},
      {"Ctrl+Home", [](auto& tr) { std::vector<platform::Message> m; tr.Press(Key(NamedKey::Home, true), m); return m; }, {0, 254}},
      {"Ctrl+End", [](auto& tr) { std::vector<platform::Message> m; tr.Press(Key(NamedKey::End, true), m); return m; }, {0, 255}},
      {"Ctrl+Left", [](auto& tr) { std::vector<platform::Message> m; tr.Press(Key(NamedKey::Left, true), m); return m; }, {0, 75}},
      {"Delete", [](auto& tr) { std::vector<platform::Message> m; tr.Press(Key(NamedKey::Delete), m); return m; }, {0, 83}},
      {"Alt+Q", [](auto& tr) { std::vector<platform::Message> m; tr.Press(Key(NamedKey::Character, false, true, 'q'), m); return m; }, {0, 16}},
      {"Alt+1", [](auto& tr) { std::vector<platform::Message> m; tr.Press(Key(NamedKey::Character, false, true, '1'), m); return m; }, {0, 120}},
      {"Alt+0", [](auto& tr) { std::vector<platform::Message> m; tr.Press(Key(NamedKey::Character, false, true, '0'), m); return m; }, {0, 129}},
      {"Ctrl+B", [](auto& tr) { std::vector<platform::Message> m; tr.Press(Key(NamedKey::Character, true, false, 'b'), m); return m; }, {2}},
      {"Enter Esc Backspace Tab", [](auto& tr) {
         std::vector<platform::Message> m;
         for (auto k : {NamedKey::Enter, NamedKey::Esc, NamedKey::Backspace, NamedKey::Tab}) tr.Press(Key(k), m);
         return m;
       }, {13, 27, 8, 9}},
      // F10 opens the top line's first menu on the main screen.
      {"F10", [](auto& tr) { std::vector<platform::Message> m; tr.Press(Key(NamedKey::F10), m); return m; }, {0, 68}},
      {"F11 gives nothing", [](auto& tr) { std::vector<platform::Message> m; tr.Press(Key(NamedKey::F11), m); return m; }, {}},
  };
  for (const Case& c : cases) {
    // Empties the buffer so each case sees only its own codes.
    core::ClearKeyBuffer();
    Deliver(c.make(t));
    EXPECT_EQ(Buffer(), c.codes) << c.name;
  }
}

TEST_F(InputPolling, SeventeenthKeyIsDroppedWithOneBeep) {
  const size_t beeps = platform::Host().Beeps().size();
  std::vector<platform::Message> m;
  t.Text("abcdefghijklmnopq", m);
  Deliver(m);
  // The buffer holds 16 codes: 'q' is dropped and beeps once, and 'p' is the last kept.
  EXPECT_EQ(core::KeyBufferCount, 16);
  EXPECT_EQ(core::KeyBuffer[15], 'p');
  EXPECT_EQ(platform::Host().Beeps().size(), beeps + 1);
  // Codes come out first in, first out, and each read lowers the count by one.
  EXPECT_EQ(core::ReadKeyCode(), 'a');
  EXPECT_EQ(core::KeyBufferCount, 15);
}

TEST_F(InputPolling, MouseButtonsAndModifiers) {
  std::vector<platform::Message> m;
  // Shift + right button counts as the middle button.
  t.SetModifiers(true, false);
  t.MouseButtonEvent(platform::MouseButton::Right, true, 10, 20, m);
  Deliver(m);
  core::UpdateButtonState();
  // Shift with the right button reports state 1, the same value the middle button gives below.
  EXPECT_EQ(core::MouseButtonState, 1);
  EXPECT_EQ(core::MouseMessageX, 10);
  EXPECT_EQ(core::MouseMessageY, 20);
  // Both buttons held: 6.
  m.clear();
  t.SetModifiers(false, false);
  t.MouseButtonEvent(platform::MouseButton::Left, true, 11, 21, m);
  Deliver(m);
  core::UpdateButtonState();
  // Left adds 2 to the right button's 4, giving 6.
  EXPECT_EQ(core::MouseButtonState, 6);
  // The middle button.
  m.clear();
  t.MouseButtonEvent(platform::MouseButton::Left, false, 11, 21, m);
  t.MouseButtonEvent(platform::MouseButton::Right, false, 11, 21, m);
  t.MouseButtonEvent(platform::MouseButton::Middle, true, 12, 22, m);
  Deliver(m);
  core::UpdateButtonState();
  EXPECT_EQ(core::MouseButtonState, 1);
  // Its release clears it at once.
  m.clear();
  t.MouseButtonEvent(platform::MouseButton::Middle, false, 12, 22, m);
  Deliver(m);
  core::UpdateButtonState();
  EXPECT_EQ(core::MouseButtonState, 0);
  // The wheel reports its signed rotation.
  m.clear();
  t.Wheel(-2, 0, 0, m);
  Deliver(m);
  // A rotation of -2 steps is stored as -240, 120 per step.
  EXPECT_EQ(core::WheelDelta, -240);
}

// A press and its release that reach the program together (a quick click,
// a touchpad tap) are a click all the same: the loops, which read the
// buttons as a level, see the button held for a few polls. The second press
// of a double click (its own message) is a press like the first.
TEST_F(InputPolling, QuickClicksAndDoubleClicksAreSeenHeld) {
  for (const char* click : {"click 30 40 quick", "click 30 40 double quick", "click 30 40 right quick"}) {
    platform::SetHost(platform::CreateHeadlessBackend(640, 480, std::string(click) + "\nwait 100000\n"));
    core::ResetInputState();
    // Records only changes of the button state, so a button seen held over many polls counts once.
    std::vector<uint8_t> seen;  // each change of the buttons as the polls read them
    // 400 polls are enough for the press and release to be read as separate states.
    for (int i = 0; i < 400; ++i) {
      core::RefreshMouseState();
      if (seen.empty() ? core::MouseButtonState != 0 : core::MouseButtonState != seen.back())
        seen.push_back(core::MouseButtonState);
    }
    const bool right = std::string(click).find("right") != std::string::npos;
    // A left click reads as 2 and a right click as 4.
    const uint8_t held = right ? 4 : 2;
    const std::vector<uint8_t> expected =
        std::string(click).find("double") != std::string::npos ? std::vector<uint8_t>{held, 0, held, 0}
                                                               : std::vector<uint8_t>{held, 0};
    EXPECT_EQ(seen, expected) << click;
    EXPECT_EQ(core::MouseMessageX, 30) << click;
  }
  // The double-click messages of each button.
  const std::pair<uint32_t, uint8_t> cases[] = {{platform::kMsgLButtonDblClk, 2}, {platform::kMsgRButtonDblClk, 4},
                                                {platform::kMsgMButtonDblClk, 1}};
  for (auto [id, state] : cases) {
    core::ResetInputState();
    // Each double-click message carries its own button's flag, and the state must match that
    // button.
    const uint32_t bits = state == 2 ? platform::kMkLButton : state == 4 ? platform::kMkRButton : platform::kMkMButton;
    // MakeMouseLParam packs x = 5 and y = 6; the check below reads back y = 6.
    core::MainWindowProc({id, bits, platform::MakeMouseLParam(5, 6), {}});
    core::UpdateButtonState();
    EXPECT_EQ(core::MouseButtonState, state) << id;
    EXPECT_EQ(core::MouseMessageY, 6) << id;
  }
}

TEST_F(InputPolling, FreeSpaceIsTheWorkFoldersWhateverTheDrive) {
  // Drive 0 asks for the free space of the work folder, cleared in SetUp so it is the current
  // folder.
  EXPECT_GT(core::DiskFreeBytes(0), 0);
  // "c" once meant drive 26; there are no drives here, only the work folder.
  EXPECT_GT(core::DiskFreeByLetter('c'), 0);
}

TEST_F(InputPolling, TimeAndDateTexts) {
  const std::string t1 = core::TimeText(), d = core::DateText();
  // The time text is 11 characters: a colon at index 2, and " h " from index 8 on.
  ASSERT_EQ(t1.size(), 11u);
  EXPECT_EQ(t1.substr(8), " h ");
  EXPECT_EQ(t1[2], ':');
  // The date text is 10 characters: a dot at index 2, and two blanks from index 8 on.
  ASSERT_EQ(d.size(), 10u);
  EXPECT_EQ(d[2], '.');
  EXPECT_EQ(d.substr(8), "  ");
}

}  // namespace
