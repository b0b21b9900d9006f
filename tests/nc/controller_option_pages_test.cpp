// The option pages of the controller dialog, run headless on the settings'
// factory values: what an entry stores in the dialog's copy of block 14,
// and when the page writes block 14 itself.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "core/nc_settings.hpp"
#include "core/param_store.hpp"
#include "nc/controller_option_pages.hpp"
#include "ui/program_folder.hpp"

namespace {

// Each test reads block 14 fresh through Block14, so it can compare what a page wrote with what
// was stored before the page opened.
class ControllerOptionPages : public ui_test::ProgramFolderTest {
 protected:
  // Reads the stored block into a zero-initialised settings struct and returns it by value, so
  // later edits to the result never reach the stored block.
  static core::TNcSettings Block14() {
    core::TNcSettings s{};
    core::ReadParamBlock(core::kNcSettingsBlock, &s, int(sizeof s));
    return s;
  }
  // Compares raw bytes with memcmp, so two floats that compare equal but differ in bits, such as
  // 0.0 and -0.0, count as different.
  static bool SameBytes(const core::TNcSettings& a, const core::TNcSettings& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
  }
};

enum class TPage { General, Lathe, FiveAxis };

// Tab leaves a choice list for the next field; F1 ends the form as accepted.
const std::string kNext = "key Tab\n";
// Builds n Tab keys in a row, so Next(3) moves three fields on from where the form starts.
std::string Next(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += kNext;
  return s;
}
// Down moves to the second field and Up comes back, which opens the first choice list that
// otherwise waits closed.
const std::string kReopenFirst = "key Down\nkey Up\n";
// Twenty Backspaces clear a text field of up to twenty characters before new text is typed into
// it.
const std::string kErase = [] {
  std::string s;
  for (int i = 0; i < 20; ++i) s += "key Backspace\n";
  return s;
}();

TEST_F(ControllerOptionPages, EntriesAndTheValuesTheyStore) {
  using Check = std::function<void(const core::TNcSettings&)>;
  // Before changes only the dialog's copy and runs before the page opens; check looks at that copy
  // after the page returns.
  const struct Case {
    const char* name;
    int controller;
    TPage page;
    std::function<void(core::TNcSettings&)> before;
    std::string keys;
    uint8_t exitCode;
    Check check;
  } cases[] = {
      {"isel scale shown in thousandths, untouched", 9, TPage::General, nullptr, Next(3) + "key F1\n", 8,
       [](const core::TNcSettings& s) { EXPECT_FLOAT_EQ(+s.IselRotaryScale, 1.0f); }},
      {"isel scale 2500", 9, TPage::General, nullptr, Next(3) + "text 2500\nkey Enter\n", 2,
       [](const core::TNcSettings& s) { EXPECT_FLOAT_EQ(+s.IselRotaryScale, 2.5f); }},
      {"isel-Zwi-Spec scale 2500", 106, TPage::General, nullptr, Next(3) + "text 2500\nkey Enter\n", 2,
       [](const core::TNcSettings& s) { EXPECT_FLOAT_EQ(+s.IselRotaryScale, 2.5f); }},
      {"five-axis signs 0 and -0.001", 39, TPage::FiveAxis, nullptr, kNext + "text 0\nkey Enter\ntext -0.001\nkey Enter\n",
       2,
       [](const core::TNcSettings& s) {
         // Controller 39 stores only the sign of an entry: 0 gives 1.0 and -0.001 gives -1.0.
         const core::TNcControllerOptions o = s.ControllerOptions[39];
         EXPECT_FLOAT_EQ(+o.BAxisSign, 1.0f);
         EXPECT_FLOAT_EQ(+o.CAxisSign, -1.0f);
       }},
      {"five-axis sign 0.4", 108, TPage::FiveAxis,
       [](core::TNcSettings& s) { s.ControllerOptions[108].BAxisSign = -1.0f; },
       kNext + "text 0.4\nkey Enter\nkey Enter\n", 2,
       [](const core::TNcSettings& s) {
         // An entry of 0.4 turns the earlier -1.0 into 1.0; the second Enter accepts the C sign at
         // its factory value 1.0.
         const core::TNcControllerOptions o = s.ControllerOptions[108];
         EXPECT_FLOAT_EQ(+o.BAxisSign, 1.0f);
         EXPECT_FLOAT_EQ(+o.CAxisSign, 1.0f);
       }},
      {"lathe tool change", 100, TPage::Lathe, nullptr, "key Down\nkey Down\nkey F1\n", 8,
       [](const core::TNcSettings& s) { EXPECT_EQ(+s.ControllerOptions[100].ToolChangeWord, 2); }},
      // The first list waits closed; back from the second it opens. Two
      // entries: Down moves to the second, a second Down leaves the list.
      {"MultiCam offers two tool changes", 25, TPage::General, nullptr, kReopenFirst + "key Down\nkey Down\nkey F1\n", 8,
       [](const core::TNcSettings& s) { EXPECT_EQ(+s.ControllerOptions[25].ToolChangeWord, 2); }},
      {"Multicam G41/42 offers two tool changes", 81, TPage::General, nullptr,
       kReopenFirst + "key Down\nkey Down\nkey F1\n", 8,
       [](const core::TNcSettings& s) { EXPECT_EQ(+s.ControllerOptions[81].ToolChangeWord, 2); }},
      {"four tool changes elsewhere", 1, TPage::General, nullptr, kReopenFirst + "key Down\nkey Down\nkey F1\n", 8,
       [](const core::TNcSettings& s) { EXPECT_EQ(+s.ControllerOptions[1].ToolChangeWord, 3); }},
      {"opening sets the axis 2 and the device 1, Esc keeps that", 77, TPage::General,
       [](core::TNcSettings& s) {
         s.ControllerOptions[77].RotaryReplacesAxis = 0;
         s.AuxDeviceChoice = -3;
         s.CoolantWordChoice = 1;
       },
       Next(4) + "key Down\nkey Esc\n", 3,
       [](const core::TNcSettings& s) {
         // Opening the page sets these two values itself, so they hold even though Esc ends the
         // form with code 3.
         EXPECT_EQ(+s.ControllerOptions[77].RotaryReplacesAxis, 2);
         EXPECT_EQ(+s.AuxDeviceChoice, 1);
         EXPECT_EQ(+s.CoolantWordChoice, 1);
       }},
      {"a value without an entry is kept", 60, TPage::General, nullptr, "key F1\n", 8,
       [](const core::TNcSettings& s) { EXPECT_EQ(+s.ControllerOptions[60].RotaryReplacesAxis, 4); }},
      {"DIN / ISO texts cut to their fields", 0, TPage::General, nullptr,
       Next(4) + kErase + "text ABCDEFGHIJ\ntext KLMNOPQRST\n" + kNext + kNext + kErase + "text M30 M99 M0\ntext 2 M05 M09\n" + kNext +
           kErase + "text NGCX\nkey Enter\n",
       2,
       [](const core::TNcSettings& s) {
         // The start words are 20 typed characters cut to 16, giving ABCDEFGHIJKLMNOP; the end
         // words M30 M99 M02 M05 M09 are cut to 16, giving "M30 M99 M02 M05 "; NGCX is cut to
         // three letters.
         EXPECT_EQ(s.StartWords.Get(), "ABCDEFGHIJKLMNOP");
         EXPECT_EQ(s.EndWords.Get(), "M30 M99 M02 M05 ");
         EXPECT_EQ(s.UserExtension.Get(), "NGC");
       }},
      {"Esc on a page stores nothing", 5, TPage::General, nullptr, Next(3) + "text 30\nkey Enter\ntext 2\nkey Esc\n", 3,
       [](const core::TNcSettings& s) {
         // Both entries were typed and confirmed, but Esc leaves the dialwell time and the depth
         // offset at 0.
         EXPECT_FLOAT_EQ(+s.ControllerOptions[5].DwellTime, 0.0f);
         EXPECT_FLOAT_EQ(+s.KuhlmannDepthOffset, 0.0f);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Start loads the case's keys before the page reads them, so each case begins with its own key
    // script.
    Start(c.keys);
    core::TNcSettings copy = Block14();
    if (c.before) c.before(copy);
    // Opened holds the copy after before has run; stored holds block 14 itself, which before never
    // touches.
    const core::TNcSettings opened = copy, stored = Block14();
    uint8_t exitCode = 0;
    switch (c.page) {
      case TPage::General: exitCode = nc::EditControllerOptions(copy, c.controller); break;
      case TPage::Lathe: exitCode = nc::EditLatheControllerOptions(copy, c.controller); break;
      case TPage::FiveAxis: exitCode = nc::EditFiveAxisControllerOptions(copy, c.controller); break;
    }
    EXPECT_EQ(+exitCode, +c.exitCode);
    c.check(copy);
    // Code 3 is the Esc code in every case; 2 and 8 end the form as accepted.
    const bool accepted = exitCode != 3;
    // Only the general page writes block 14, and only when accepted.
    const bool written = c.page == TPage::General && accepted;
    // A written block must equal the copy byte for byte; any other page or an Esc leaves block 14
    // exactly as stored.
    EXPECT_TRUE(SameBytes(Block14(), written ? copy : stored));
    // Controller 77 is left out because opening its page changes the copy even when the form ends
    // with Esc.
    if (!accepted && c.controller != 77) {
      EXPECT_TRUE(SameBytes(copy, opened));
    }
  }
}

// Controller 32's turret form: the mode and the option as stored values,
// written as block 14 when accepted; Esc changes nothing.
TEST_F(ControllerOptionPages, TheMazakTurretFormStoresItsMode) {
  const struct {
    const char* name;
    std::string keys;
    // Before is put into the copy ahead of the form; after is the setting the copy must hold when
    // the form returns.
    int16_t before, after;
  } cases[] = {
      {"accepted as shown", "key F1\n", 16, 16},
      {"Integr.6", kReopenFirst + "key Down\nkey F1\n", 16, 17},
      {"Revolver with the option", kReopenFirst + "key Down\nkey Down\n" + kNext + "text J\nkey Enter\n", 16, 6},
      {"the option read from bit 2", "key F1\n", 20, 20},
      {"Esc", kReopenFirst + "key Down\nkey Esc\n", 17, 17},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Start(c.keys);
    core::TNcSettings copy = Block14();
    copy.MazakTurretSetting = c.before;
    const core::TNcSettings stored = Block14();
    const uint8_t exitCode = nc::AskMazakTurret(copy);
    EXPECT_EQ(+copy.MazakTurretSetting, +c.after);
    // Bit 2 has the value 4, so 20 is 16 with the option set; Esc leaves block 14 unwritten, and
    // any other exit writes the copy.
    EXPECT_TRUE(SameBytes(Block14(), exitCode == 3 ? stored : copy));
  }
}

}  // namespace
