// The message of a pending path-module error: which codes show what, which
// are kept and which are cleared.
#include "drawing/path_errors.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/program_entry.hpp"
#include "drawing/drawing_fixture.hpp"

namespace {

// Collects the text of each message box shown, through the observer set in SetUp; cleared before
// every case so a count covers one call only.
std::vector<std::string> gBoxes;

class PathErrors : public drawing_test::DrawingFixture {
 protected:
  void SetUp() override {
    DrawingFixture::SetUp();
    gBoxes.clear();
    // Installed after the base SetUp, so every box shown from here on is appended to gBoxes rather
    // than only counted.
    core::MessageBoxObserver = [](const std::string&, const std::string& text) { gBoxes.push_back(text); };
  }
};

TEST_F(PathErrors, EachCodeShowsItsMessage) {
  struct Case {
    int32_t code;
    const char* shown;  // nullptr: no box
    // The IoErrorCode expected once the call returns; only 1005 goes back to 0 here, while each
    // other code is kept.
    int32_t after;
  };
  const Case cases[] = {
      {41, "VSCHRAFF : keine Daten - leeres Feld", 41},
      {23, nullptr, 23},
      {0, nullptr, 0},
      {-4, nullptr, -4},
      {1005, " File-Error IOResult=1005", 0},
      {6, "VRKORRD : \x9A" "berschneidung in Bahn(en)?", 6},
      {105, "Text 2330", 105},
      {33, "wei\xE1-nicht-Fehler", 33},
  };
  for (const Case& c : cases) {
    // The script answers the one box a case may raise with ok, so the call returns.
    Start("answer ok\nwait 100000\n");
    gBoxes.clear();
    // ShowPathError takes the pending code from core::IoErrorCode, so each case sets it directly.
    core::IoErrorCode = c.code;
    drawing::ShowPathError();
    if (c.shown == nullptr) {
      EXPECT_TRUE(gBoxes.empty()) << c.code;
    } else {
      ASSERT_EQ(gBoxes.size(), 1u) << c.code;
      EXPECT_NE(gBoxes[0].find(c.shown), std::string::npos) << c.code << ": " << gBoxes[0];
    }
    EXPECT_EQ(core::IoErrorCode, c.after) << c.code;
  }
  // The journal grows over all cases; only the 1005 case writes this line, so it is checked once
  // after the loop.
  EXPECT_NE(Journal().find("#0000 : IOFehler 1005"), std::string::npos) << Journal();
}

TEST_F(PathErrors, ACancelMarksTheCommandsJournalLine) {
  core::CommandCode = 1234;
  // The error is logged for the running command, CommandCode 1234, so that the following code 1
  // counts as a cancel: no box, the code kept, and the journal line marked.
  core::LogFileError(1234, "Schraffur");
  core::IoErrorCode = 1;
  drawing::ShowPathError();
  EXPECT_EQ(core::IoErrorCode, 1);
  EXPECT_TRUE(gBoxes.empty());
  EXPECT_NE(Journal().find("AbbruchEsc"), std::string::npos) << Journal();
  // Reset so later tests do not run under this command's code.
  core::CommandCode = 0;
}

}  // namespace
