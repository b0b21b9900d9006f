// The correction-parameter form driven by scripts: what it stores and
// journals, Esc, and the switches that exclude each other.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/checked_files.hpp"
#include "core/language_texts.hpp"
#include "core/main_window.hpp"
#include "core/param_records.hpp"
#include "core/param_store.hpp"
#include "core/program_folders.hpp"
#include "drawing/path_errors.hpp"
#include "platform/backend.hpp"
#include "ui/headless_screen.hpp"
#include "ui/input_forms.hpp"
#include "test_support.hpp"
#include "work_folder.hpp"

namespace {

namespace fs = std::filesystem;

class CorrectionParams : public test_support::WorkFolderTest {
 protected:
  CorrectionParams() : WorkFolderTest("corr") {}

  void SetUp() override {
    core::WorkFolder = folder;
    core::ResetCheckedFilesState();
    core::ResetLanguageTextsState();
    core::ResetParamStoreState();
    core::ResetParamsToDefaults();
    // Texts 100 and 101 answer the yes/no fields; every other line has a filler.
    std::string file;
    // Every line is padded to 40 characters and ends in CR LF, so all 4000 lines have the same
    // length.
    for (int n = 0; n < 4000; ++n) {
      std::string line = n == 100 ? "Ja" : n == 101 ? "Nein" : std::to_string(n);
      line.resize(40, ' ');
      file += line + "\r\n";
    }
    std::ofstream(folder + "TRUV.TX0", std::ios::binary) << file;
    ASSERT_TRUE(core::OpenLanguageTextFile(folder + "TRUV.TX0"));
    // Truncated to empty so Journal() shows only what the dialog writes.
    std::ofstream(folder + core::kJournalName, std::ios::binary);
  }
  void TearDown() override {
    ui::ResetInputFormsState();
    core::ResetMainWindowState();
    core::ResetLanguageTextsState();
    core::ResetCheckedFilesState();
    core::ResetParamStoreState();
    core::WorkFolder.clear();
    ClearFolder();
  }

  // Reads parameter block 7 into a zeroed struct, giving what the form stored.
  static core::TCorrectionParams Block7() {
    core::TCorrectionParams c{};
    core::ReadParamBlock(7, &c, int(sizeof c));
    return c;
  }
  std::string Journal() const { return test_support::ReadFile(folder + core::kJournalName); }
  static size_t MessageBoxes() { return test_support::MessageBoxesShown(); }
};

// The fields in order: A2, A3, GL, UeZ, UeO, PN, DC, BL, SI, AZ, AV, AN,
// switch 13, switch 14.
TEST_F(CorrectionParams, FormValuesAreStoredAndJournalledUnlessEscaped) {
  struct Case {
    const char* name;
    const char* script;
    bool stored;
    core::TCorrectionParams expected;  // the fields the form shows
    const char* line1;
    const char* line2;
  };
  // The F1 case's expected journal shows these defaults (A3=25, GL=0 and the rest) beside the one
  // typed A2.
  core::TCorrectionParams defaults{};
  core::InitCorrectionParams(defaults);
  core::TCorrectionParams all = defaults;
  all.A2 = 45, all.A3 = 60, all.GL = 1, all.UeZ = 20, all.UeO = 7, all.PN = 2, all.DC = 0, all.BL = 3;
  all.SI = 1, all.AZ = 0, all.AV = 1, all.AN = 0, all.Switch13 = 0, all.Switch14 = 0;
  core::TCorrectionParams first = defaults;
  first.A2 = 90;
  const Case cases[] = {
      {"every field, Enter past the last",
       "text 45\nkey Enter\ntext 60\nkey Enter\ntext j\nkey Enter\ntext 20\nkey Enter\ntext 7\nkey Enter\n"
       "key Down\nkey Tab\ntext n\nkey Enter\nkey Down\nkey Tab\nkey Up\nkey Tab\ntext n\nkey Enter\n"
       "text j\nkey Enter\nkey Enter\nkey Enter\ntext n\nkey Enter\n",
       true, all, "AKor A2=45 A3=60 GL=1 \x9aZ=20 \x9aO=7", "AKor DC=0 AZ=0 AV=1 AN=0 PN=2 BL=3 SI=1"},
      {"F1 after the first field", "text 90\nkey F1\n", true, first, "AKor A2=90 A3=25 GL=0 \x9aZ=30 \x9aO=10",
       "AKor DC=1 AZ=1 AV=1 AN=0 PN=1 BL=2 SI=2"},
      {"Esc", "text 90\nkey Tab\nkey Tab\ntext j\nkey Esc\n", false, defaults, "", ""},
  };
  // TEST_F runs SetUp only once, so each case tears down and sets up again to start from defaults,
  // an empty journal and a fresh script.
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    ui_test::StartHeadlessScreen(std::string(c.script) + "wait 100000\n");
    // A byte copy of the parameter image, compared after Esc to show that nothing was written into
    // it.
    const std::string imageBefore(reinterpret_cast<const char*>(core::ParamImage->data()), core::ParamImage->size());
    drawing::CorrectionParamsDialog(0, 5);
    const core::TCorrectionParams got = Block7();
    EXPECT_FLOAT_EQ(got.A2, c.expected.A2) << c.name;
    EXPECT_FLOAT_EQ(got.A3, c.expected.A3) << c.name;
    EXPECT_FLOAT_EQ(got.UeZ, c.expected.UeZ) << c.name;
    EXPECT_FLOAT_EQ(got.UeO, c.expected.UeO) << c.name;
    // The one-byte fields from GL onward are compared as ten consecutive bytes, numbered from 20
    // in the message.
    const uint8_t* g = &got.GL;
    const uint8_t* e = &c.expected.GL;
    for (int k = 0; k < 10; ++k) EXPECT_EQ(+g[k], +e[k]) << c.name << " byte " << 20 + k;
    // A stored form writes two journal lines, 9803 and 9804; Esc writes none and leaves the image
    // as it was.
    if (c.stored) {
      EXPECT_EQ(Journal(), core::JournalLine(9803, c.line1) + core::JournalLine(9804, c.line2)) << c.name;
    } else {
      EXPECT_EQ(Journal(), "") << c.name;
      EXPECT_EQ(std::memcmp(core::ParamImage->data(), imageBefore.data(), imageBefore.size()), 0) << c.name;
    }
    // None of these scripts answers a message box, and none may appear.
    EXPECT_EQ(MessageBoxes(), 0u) << c.name;
  }
}

TEST_F(CorrectionParams, AnWithSwitch13AsksAndNoReturnsToTheEnteredValues) {
  // Both switches set on the first pass; the warning about switch 14 comes
  // after the question. A "no" brings the form back showing 77, AN and
  // switch 13 as typed (the store still holds 25 and both off), so F1
  // alone raises the question again.
  struct Case {
    const char* name;
    const char* answers;
    size_t boxes;
  };
  const Case cases[] = {
      {"yes", "answer yes\nanswer ok\n", 2},
      {"no, then yes", "answer no\nanswer ok\nwait 100\nkey F1\nanswer yes\n", 3},
  };
  // The Tab after 77 lands on A3, and ten more reach the twelfth field, AN, in the order listed
  // above. The j typed there sets AN, and the next Tab reaches switch 13.
  const std::string toAn = "text 77\nkey Tab\n" + [] {
    std::string tabs;
    for (int k = 2; k < 12; ++k) tabs += "key Tab\n";
    return tabs;
  }();
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    // F1 submits with AN and switch 13 set. The answers then drive the question and the warning: 2
    // boxes for yes, and 3 when no returns to the form and F1 asks again.
    ui_test::StartHeadlessScreen(toAn + "text j\nkey Tab\ntext j\nkey F1\n" + c.answers + "wait 100000\n");
    drawing::CorrectionParamsDialog(0, 5);
    const core::TCorrectionParams got = Block7();
    // Either way the store ends with A2 at 77, AN off and switch 13 on, and the journal line shows
    // AN=0.
    EXPECT_FLOAT_EQ(got.A2, 77) << c.name;
    EXPECT_EQ(got.AN, 0) << c.name;
    EXPECT_EQ(got.Switch13, 1) << c.name;
    EXPECT_EQ(got.Switch14, 0) << c.name;
    EXPECT_EQ(MessageBoxes(), c.boxes) << c.name;
    EXPECT_NE(Journal().find("AN=0 PN=1"), std::string::npos) << c.name;
  }
}

}  // namespace
