// The machine set-up pages: type defaults, the fields each type shows, the
// rules that run after a page (changer off, hidden coordinates, axis
// letters, array with repetitions) and the motor choice behind key F2.
#include "machine/machine_setup.hpp"

#include <cstring>

#include "machine/machine_driver.hpp"
#include "machine/vhf_driver.hpp"
#include "machine_fixture.hpp"

namespace {

namespace m = machine;
using machine_test::MachineFixture;

class MachineSetup : public MachineFixture {
 protected:
  // Each test starts from the default record and sets only the fields it checks.
  core::TMachineRecord rec = core::DefaultMachineRecord();

  static std::string Bytes(const core::TMachineRecord& r) {
    return std::string(reinterpret_cast<const char*>(&r), sizeof r);
  }
  static core::TMachineRecord Stored() {
    core::TMachineRecord r;
    m::LoadMachineRecord(r);
    return r;
  }
  // The script's click on entry n of a choice menu that opens at the mouse.
  static std::string ClickEntry(ui::TChoiceMenu menu, int n) {
    // The menu opens at the mouse, so its layout, and with it the centre of entry n (1-based),
    // depends on core::MouseX and MouseY at the time of the call.
    const ui::TChoiceMenuLayout l = ui::LayoutChoiceMenu(menu, 21, 2, 0);
    const core::TScreenRect& r = l.entryRects[size_t(n - 1)];
    return "click " + std::to_string((r.left + r.right) / 2) + " " + std::to_string((r.top + r.bottom) / 2) + "\n";
  }
  // Tests place the mouse both before computing a click and before opening the dialog, so the menu
  // opens where the click was computed.
  void Place(int16_t x, int16_t y) {
    core::MouseX = x;
    core::MouseY = y;
  }
};

TEST_F(MachineSetup, RolandTwoDOnALangRecordTakesItsDefaults) {
  rec.MachineType = m::kLangMcg;
  rec.StepA = 0.5f;
  // Changing from LANG MCG to Roland 2D returns true and loads Roland's defaults: travel, parking,
  // baud rate, speeds, feed and the X/Y/Z steps. StepA is left alone.
  ASSERT_TRUE(m::ApplyMachineType(rec, m::kLangMcg, m::kRoland2D));
  EXPECT_EQ(+rec.MachineType, m::kRoland2D);
  EXPECT_EQ(+rec.TravelX, 305.0f);
  EXPECT_EQ(+rec.TravelY, 205.0f);
  EXPECT_EQ(+rec.ParkAfterJob, 'J');
  EXPECT_EQ(+rec.BaudRate, 9600);
  EXPECT_EQ(+rec.MaxSpindleSpeed, 15000.0f);
  EXPECT_EQ(+rec.MinSpindleSpeed, 4000.0f);
  EXPECT_EQ(+rec.MaxFeed, 3.0f);
  EXPECT_EQ(+rec.StepX, 0.01f);
  EXPECT_EQ(+rec.StepY, 0.01f);
  EXPECT_EQ(+rec.StepZ, 0.01f);
  EXPECT_EQ(+rec.StepA, 0.5f) << "A unchanged";
}

// "vhf cnc750" (entry 3) from the dialog: its baud, letters and steps, and
// the notice.
TEST_F(MachineSetup, VhfTakesItsBaudLettersAndStepsWithItsNotice) {
  rec.MachineType = m::kLangMcg;
  rec.BaudRate = 9600;
  m::StoreMachineRecord(rec);
  Place(400, 300);
  // Entry 3 of the type menu is picked, then the notice box is confirmed with "answer ok".
  Start(ClickEntry(m::MachineTypeMenu(), 3) + "answer ok\nwait 100000000\n");
  Place(400, 300);
  uint8_t type = m::kLangMcg;
  m::MachineTypeDialog(rec, type);
  const core::TMachineRecord s = Stored();
  EXPECT_EQ(+type, m::kVhf);
  EXPECT_EQ(+s.BaudRate, 19200);
  EXPECT_EQ(std::string(s.AxisLetters, 4), "XyZA");
  // All four steps, A included, become 0.001 for this type.
  for (const float step : {+s.StepX, +s.StepY, +s.StepZ, +s.StepA}) EXPECT_EQ(step, 0.001f);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], m::VhfNoticeText());
}

// The dialog itself: entry 5 is "Roland 2D"; the same type stores nothing.
TEST_F(MachineSetup, TheTypeDialogStoresOnlyAChange) {
  for (const uint8_t screenType : {m::kLangMcg, m::kRoland2D}) {
    SCOPED_TRACE(int(screenType));
    rec = core::DefaultMachineRecord();
    rec.MachineType = screenType;
    core::TMachineRecord before = rec;
    // The stored block differs from rec in TravelX, so "nothing stored" can be told apart from
    // "stored the same record".
    before.TravelX = 1234.0f;  // a stored block that differs from the record
    m::StoreMachineRecord(before);
    Place(400, 300);
    Start(ClickEntry(m::MachineTypeMenu(), 5) + "wait 100000000\n");
    Place(400, 300);
    uint8_t type = screenType;
    m::MachineTypeDialog(rec, type);
    EXPECT_EQ(+type, m::kRoland2D);
    if (screenType == m::kRoland2D) {
      EXPECT_EQ(Bytes(Stored()), Bytes(before)) << "nothing stored";
    } else {
      // On a real change the dialog stores the updated rec, which now carries Roland's 305 mm X
      // travel.
      EXPECT_EQ(Bytes(Stored()), Bytes(rec));
      EXPECT_EQ(+rec.TravelX, 305.0f);
    }
  }
}

TEST_F(MachineSetup, SwitchingTheChangerOffClearsTheLengths) {
  rec.MachineType = m::kLangMcg;
  rec.ToolChanger = 3;
  rec.ToolLengthMethod = 1;
  rec.AutoToolChanger = 'J';
  m::StoreMachineRecord(rec);
  // Type 2 shows eleven fields, the changer byte last.
  std::string script;
  // Ten Enters pass the first ten shown fields; the eleventh, the changer byte, is then cleared
  // and set to 0.
  for (int i = 0; i < 10; ++i) script += "key Enter\n";
  Start(script + "key Backspace\ntext 0\nkey Enter\nwait 100000000\n");
  m::EditDriveData(rec, m::kLangMcg);
  const core::TMachineRecord s = Stored();
  // Turning the changer off also sets the tool-length method to 3, switches the automatic changer
  // to 'N' and zeroes every tool place's length offset.
  EXPECT_EQ(+s.ToolChanger, 0);
  EXPECT_EQ(+s.ToolLengthMethod, 3);
  EXPECT_EQ(+s.AutoToolChanger, 'N');
  for (int i = 0; i < core::kToolPlaceCount; ++i) EXPECT_EQ(+s.ToolPlaces[i].ToolLengthOffset, 0.0f) << i;
}

TEST_F(MachineSetup, EachPageShowsTheFieldsOfItsType) {
  // Builds a mask from bit numbers: {0, 1, 2} gives 0b111 = 7.
  auto bits = [](std::initializer_list<int> b) {
    uint16_t mask = 0;
    for (const int i : b) mask = uint16_t(mask | 1u << i);
    return mask;
  };
  struct Case {
    const char* page;
    uint16_t (*mask)(uint8_t);
    uint8_t type;
    uint16_t shown;
  };
  // Each row is one page and one type with the bits of the fields that type shows. For example
  // 0x7FFF shows bits 0 to 14 of the drive page, 0x1FF bits 0 to 8 of the travel page, and 0x17F
  // bits 0 to 6 and 8 of the array page.
  const Case cases[] = {
      {"drive", m::DriveDataMask, 0, bits({0, 1, 2, 10, 11, 12, 13})},
      {"drive", m::DriveDataMask, 3, bits({2, 10, 11})},
      {"drive", m::DriveDataMask, 2, bits({0, 1, 2, 3, 4, 5, 6, 9, 10, 11, 13})},
      {"drive", m::DriveDataMask, 4, bits({2, 5, 6, 10, 11, 13, 14})},
      {"drive", m::DriveDataMask, 5, bits({1, 2, 5, 6, 7, 10, 11, 13})},
      {"drive", m::DriveDataMask, 7, 0x7FFF},
      {"drive", m::DriveDataMask, 9, bits({2, 5, 6, 10, 11, 14})},
      {"drive", m::DriveDataMask, 10, bits({2, 5, 6})},
      {"drive", m::DriveDataMask, 11, 0},
      {"travel", m::TravelMask, 5, bits({0, 1, 2, 4, 5, 6, 8})},
      {"travel", m::TravelMask, 3, bits({0, 1, 2, 8})},
      {"travel", m::TravelMask, 10, bits({0, 1, 4, 5, 8})},
      {"travel", m::TravelMask, 6, 0x1FF},
      {"park", m::ParkMask, 8, bits({0, 1, 2})},
      {"park", m::ParkMask, 2, bits({0, 1, 2, 3})},
      {"park", m::ParkMask, 7, 0x3F},
      {"axes", m::AxisMask, 10, bits({0, 1})},
      {"axes", m::AxisMask, 4, bits({0, 1, 2})},
      {"axes", m::AxisMask, 6, 0xF},
      {"tool length", m::ToolLengthMask, 0, bits({0, 2, 5, 6, 7, 8, 9, 10})},
      {"tool length", m::ToolLengthMask, 2, bits({0, 1, 2, 5, 6, 7, 8, 9, 10})},
      {"tool length", m::ToolLengthMask, 5, bits({0, 2, 3, 5, 6, 7, 8, 9, 10})},
      {"tool length", m::ToolLengthMask, 3, 0},
      {"tool length", m::ToolLengthMask, 8, 0x7FF},
      {"array", m::ArrayMask, 8, 0x1FF},
      {"array", m::ArrayMask, 2, 0x17F},
      {"options", m::MachineOptionsMask, 2, bits({0, 1, 2, 3, 4, 5, 6, 12})},
      {"options", m::MachineOptionsMask, 3, bits({1, 5})},
      {"options", m::MachineOptionsMask, 4, bits({0, 1, 2, 5, 6, 10})},
      {"options", m::MachineOptionsMask, 10, bits({2, 5, 6, 10})},
  };
  for (const Case& c : cases) EXPECT_EQ(c.mask(c.type), c.shown) << c.page << " type " << int(c.type);
}

// A Gravograph shows the park flag, X and Y: Z and A are set to 0.
TEST_F(MachineSetup, AHiddenParkCoordinateIsSetToZero) {
  rec.MachineType = m::kGravograph;
  rec.ParkX = 10, rec.ParkY = 20, rec.ParkZ = 30, rec.ParkA = 40;
  m::StoreMachineRecord(rec);
  // Two Enters pass the park flag and X; six Backspaces clear Y, and 25 is typed in its place.
  Start("key Enter\nkey Enter\nkey Backspace\nkey Backspace\nkey Backspace\nkey Backspace\nkey Backspace\n"
        "key Backspace\ntext 25\nkey Enter\nwait 100000000\n");
  m::TMachineJob job;
  m::EditParkPosition(rec, m::kGravograph, job);
  const core::TMachineRecord s = Stored();
  EXPECT_EQ(+s.ParkX, 10.0f);
  EXPECT_EQ(+s.ParkY, 25.0f);
  // Z and A were stored as 30 and 40 but are not shown for a Gravograph, so they are stored as 0.
  EXPECT_EQ(+s.ParkZ, 0.0f);
  EXPECT_EQ(+s.ParkA, 0.0f);
}

// Key F2 on the X resolution of a Kuhlmann opens the motor choice.
TEST_F(MachineSetup, ThePickerKeyOnAKuhlmannResolutionOffersTheMotors) {
  rec.MachineType = m::kKuhlmann;
  rec.StepX = 0.01f;
  m::StoreMachineRecord(rec);
  Place(400, 300);
  // The click is computed at the same mouse position the motor menu later opens at.
  const std::string click = ClickEntry(m::MotorMenu(m::kKuhlmann), 3);
  std::string tail;
  for (int i = 0; i < 7; ++i) tail += "key Enter\n";
  // Three Enters reach the fourth field, the X resolution; F2 opens the motor menu, entry 3 is
  // clicked, and seven more Enters finish the page.
  Start("key Enter\nkey Enter\nkey Enter\nkey F2\n" + click + tail + "wait 100000000\n");
  Place(400, 300);
  m::EditTravelAndResolution(rec, m::kKuhlmann);
  // StepX takes motor 3's resolution, while StepZ keeps its 0.01 because only X was picked.
  EXPECT_EQ(+Stored().StepX, 0.0048828125f);
  EXPECT_EQ(+Stored().StepZ, 0.01f);
}

TEST_F(MachineSetup, MotorChoicesAndFixedSteps) {
  EXPECT_EQ(m::KuhlmannResolution(3), 0.0048828125f);
  EXPECT_EQ(m::LangResolution(1), 0.00078125f);
  EXPECT_EQ(m::LangResolution(8), 0.0078125f);
  // The Gravograph and VHF types force their own fixed step whatever is given, while DIN/ISO keeps
  // the 0.5 it was handed.
  EXPECT_EQ(m::PickResolution(0.5f, m::kGravograph), 0.01f);
  EXPECT_EQ(m::PickResolution(0.5f, m::kVhf), 0.001f);
  EXPECT_EQ(m::PickResolution(0.5f, m::kDinIso), 0.5f);
}

TEST_F(MachineSetup, AxisAnswersAreReadAndChecked) {
  struct Parse {
    const char* text;
    bool ok;
    char letter;
  };
  // A sign is required: '+' gives the upper-case letter and '-' the lower-case one, whatever case
  // was typed. A missing or other sign, or a letter outside X, Y, Z and A, fails and sets the
  // letter to a blank.
  for (const Parse& p : {Parse{"+X", true, 'X'}, Parse{"-y", true, 'y'}, Parse{"-Y", true, 'y'}, Parse{"+a", true, 'A'},
                         Parse{"X", false, ' '}, Parse{"*X", false, ' '}, Parse{"+Q", false, ' '}}) {
    char letter = '?';
    EXPECT_EQ(m::ParseAxisText(p.text, letter), p.ok) << p.text;
    EXPECT_EQ(letter, p.letter) << p.text;
  }
  struct Set {
    const char* letters;
    int axes;
    bool valid;
  };
  // With n axes, the letters, ignoring case, must be exactly the first n of X, Y, Z, A, each once.
  // "XZ" lacks Y, "XYA" lacks Z, and "XXZ" and "XYZx" repeat a letter.
  for (const Set& s : {Set{"XXZ", 3, false}, Set{"XyZ", 3, true}, Set{"XYA", 3, false}, Set{"XZ", 2, false},
                       Set{"yX", 2, true}, Set{"XYZx", 4, false}, Set{"AZYX", 4, true}}) {
    EXPECT_EQ(m::AxisLettersValid(s.letters, s.axes), s.valid) << s.letters;
  }
  EXPECT_EQ(m::AxisLetterText('x'), "-X");
  EXPECT_EQ(m::AxisLetterText('Z'), "+Z");
}

// "+X", "+X", "+Z" is refused and the form comes again; the second answer
// corrected to "-y" is taken as 'y'.
TEST_F(MachineSetup, TheAxisFormRepeatsUntilTheLettersAreValid) {
  rec.MachineType = m::kLangMcg;
  m::StoreMachineRecord(rec);
  // First pass: X is kept, the second answer is overwritten with +X and Z is kept, giving "XXZ".
  // Second pass: the second answer becomes -y, giving "XyZ".
  Start("key Enter\nkey Backspace\nkey Backspace\ntext +X\nkey Enter\nkey Enter\n"
        "key Enter\nkey Backspace\nkey Backspace\ntext -y\nkey Enter\nkey Enter\nwait 100000000\n");
  m::EditAxisAssignment(rec, m::kLangMcg);
  EXPECT_EQ(std::string(Stored().AxisLetters, 3), "XyZ");
}

TEST_F(MachineSetup, AnArrayWithRepetitionsIsSwitchedOff) {
  rec.MachineType = m::kLangMcg;
  rec.ArrayRun = 'N';
  rec.Repetitions = 0;
  m::StoreMachineRecord(rec);
  // Array on (first field), repetitions (last shown field) 3.
  Start("text J\nkey Enter\nkey Enter\nkey Enter\nkey Enter\nkey Enter\nkey Enter\nkey Enter\n"
        "key Backspace\ntext 3\nkey Enter\nanswer ok\nwait 100000000\n");
  m::EditArrayAndRepetition(rec, m::kLangMcg);
  const core::TMachineRecord s = Stored();
  // An array run with repetitions is refused by switching the array off, while the repetition
  // count of 3 is kept and texts 914 and 915 explain why.
  EXPECT_EQ(+s.ArrayRun, 'N');
  EXPECT_EQ(+s.Repetitions, 3);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("Text 914"), std::string::npos) << boxes[0];
  EXPECT_NE(boxes[0].find("Text 915"), std::string::npos) << boxes[0];
}

TEST_F(MachineSetup, LengthsAreShownInTheUnitOfTheFactor) {
  rec.UnitFactor = 25.4f;
  rec.TravelX = 508.0f;
  m::TMaskedForm form;
  uint16_t mask = 1;
  // The value shown is the length divided by the unit factor: 508 / 25.4 = 20. Bit 0 of the mask
  // is set, so the field is added.
  m::AddMaskedFormField(form, mask, 3, 8, 'S', 25.4f, 10, 9999.999f, rec.TravelX / rec.UnitFactor, "X");
  EXPECT_EQ(form.count, 1);
  EXPECT_FLOAT_EQ(form.fields[0].value, 20.0f);
  int index = -1;
  // TakeMaskedFormField walks the mask one bit per call. Bit 0 is set, so the call returns true
  // and index goes from -1 to 0. Bit 1 is clear, so it returns false and index stays 0. Bit 2 is
  // set, so it returns true and index becomes 1. Index counts only shown fields.
  uint16_t walk = 0b101;
  EXPECT_TRUE(m::TakeMaskedFormField(index, walk));
  EXPECT_FALSE(m::TakeMaskedFormField(index, walk));
  EXPECT_TRUE(m::TakeMaskedFormField(index, walk));
  EXPECT_EQ(index, 1);
}

}  // namespace
