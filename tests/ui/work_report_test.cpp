// The end of long work on a headless 640 x 480 screen: the progress bar
// (x 464-639, y 51-67) gives back what it covered, and the message line says
// how the work ended. Text n of the test's text file reads "Text n".
#include "ui/work_report.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/app_shell.hpp"
#include "core/base_drawing.hpp"
#include "core/checked_files.hpp"
#include "core/language_texts.hpp"
#include "platform/backend.hpp"
#include "platform/images.hpp"
#include "ui/edit_fixture.hpp"
#include "ui/info_lines.hpp"
#include "ui/progress_bar.hpp"

namespace {

class WorkReport : public edit_test::EditFixture {
 protected:
  void SetUp() override {
    EditFixture::SetUp();
    core::CloseLanguageTextFile();
    ui_test::WriteNumberedTexts(folder + "TRUV.TX0", 6200);
    ASSERT_TRUE(core::OpenLanguageTextFile(folder + "TRUV.TX0"));
    Prepare();
  }
  void TearDown() override {
    if (HasFailure()) platform::SaveSurfacePng(Screen(), "work_report_failed.png");
    ui::ResetProgressBarState();
    ui::ResetWorkReportState();
    core::ProgressEnabled = 0;
    EditFixture::TearDown();
  }
  // A fresh screen with a pattern where the bar will stand, so that a bar
  // merely painted over in one colour would show.
  void Prepare() {
    ui::ResetProgressBarState();
    ui::ResetWorkReportState();
    core::IoErrorCode = 0;
    core::SideMenuRect = {1, core::SideColumnLeft, 51, core::ScreenMaxX, 400};
    core::ProgressEnabled = 1;
    ui_test::SetDistinctPaletteColors();
    for (int16_t x = 440; x < 640; x += 6) {
      core::SetFillStyle(1, int16_t(x % 15 + 1));
      core::DrawFilledRect(x, 45, int16_t(x + 2), 75);
    }
  }
  static platform::Surface& Screen() { return platform::Host().Screen(); }
  static std::string Text(int n) { return "Text " + std::to_string(n); }
};

TEST_F(WorkReport, ClearsTheBarAndSaysHowTheWorkEnded) {
  struct Case {
    const char* what;
    std::function<void()> work;
    std::string message;  // empty: the screen stays as the work left it
  };
  const Case cases[] = {
      {"no work", [] {}, ""},
      {"work at 24%",
       [] {
         ui::ProgressStart(100);
         ui::ProgressStep(24);
       },
       Text(4702)},
      {"two bars of one step",
       [] {
         ui::ProgressStart(10);
         ui::ProgressStep(10);
         ui::ProgressStart(50);
         ui::ProgressStep(3);
       },
       Text(4702)},
      {"cancelled",
       [] {
         ui::ProgressStart(100);
         ui::ProgressStep(60);
         ui::NoteWorkCancelled();
       },
       Text(4700)},
      {"a file written",
       [] {
         ui::ProgressStart(100);
         ui::ProgressStep(100);
         ui::NoteFileWritten("/home/u/JOB.TXT");
       },
       Text(4701) + " /home/u/JOB.TXT"},
      {"a file written without a bar", [] { ui::NoteFileWritten("/home/u/JOB.TXT"); },
       Text(4701) + " /home/u/JOB.TXT"},
      {"failed: its box has spoken",
       [] {
         ui::ProgressStart(100);
         ui::ProgressStep(40);
         core::IoErrorCode = 1001;
       },
       ""},
      {"cancelled while writing",
       [] {
         ui::ProgressStart(100);
         ui::NoteFileWritten("/home/u/JOB.TXT");
         ui::NoteWorkCancelled();
       },
       Text(4700)},
      // Nothing written: why, instead of "Done.".
      {"the old file kept",
       [] {
         ui::ProgressStart(100);
         ui::ProgressStep(100);
         ui::NoteNothingWritten();
       },
       Text(6170)},
      {"no file chosen",
       [] {
         ui::ProgressStart(100);
         ui::ProgressStep(100);
         ui::NoteNoFileChosen();
       },
       Text(6034)},
  };
  for (const Case& c : cases) {
    Start("wait 100000\n");
    Prepare();
    const platform::Surface before = Screen();
    c.work();
    if (c.message.empty()) {
      ui::ReportWorkEnd();
      EXPECT_EQ(Screen().px, before.px) << c.what;
      continue;
    }
    if (ui::ProgressShown()) {
      EXPECT_NE(Screen().px, before.px) << c.what;
    }
    ui::ReportWorkEnd();
    const platform::Surface reported = Screen();
    // The same screen with only the message written: the bar is gone.
    Start("wait 100000\n");
    Prepare();
    ui::WriteInfoLine(-1, c.message, 261, 12);
    EXPECT_EQ(reported.px, Screen().px) << c.what;
    // Reported once: the next loop finds nothing to report.
    ui::ReportWorkEnd();
    EXPECT_EQ(reported.px, Screen().px) << c.what << ", reported again";
  }
}

// A step that failed has said so in its box: whatever error code it left,
// the line then says nothing rather than "Done.". A box of earlier work
// (before the last report) and a warning are no failure of this work; once
// reported, the next work starts clean.
TEST_F(WorkReport, AfterAnErrorBoxTheLineNeverSaysDone) {
  struct Case {
    const char* what;
    std::function<void()> work;
    std::string message;
  };
  const Case cases[] = {
      {"an error box, its code cleared",
       [] {
         ui::ProgressStart(10);
         core::ShowErrorBox("Write error!");
         core::IoErrorCode = 0;
       },
       ""},
      {"an error box before the bar",
       [] {
         core::ShowErrorBox("Read error!");
         ui::ProgressStart(10);
         ui::ProgressStep(10);
       },
       ""},
      {"noted as failed, no box",
       [] {
         ui::ProgressStart(10);
         ui::NoteWorkFailed();
       },
       ""},
      {"the box of earlier work",
       [] {
         core::ShowErrorBox("Read error!");
         ui::ReportWorkEnd();
         ui::ProgressStart(10);
         ui::ProgressStep(10);
       },
       Text(4702)},
      {"a warning",
       [] {
         ui::ProgressStart(10);
         core::ShowWarning("See-through areas stay white");
       },
       Text(4702)},
  };
  for (const Case& c : cases) {
    Start("answer ok\nwait 100000\n");
    Prepare();
    c.work();
    EXPECT_EQ(ui::WorkEndMessage(60), c.message) << c.what;
    ui::ReportWorkEnd();
    ui::ProgressStart(10);
    EXPECT_EQ(ui::WorkEndMessage(60), Text(4702)) << c.what << ", the work after it";
  }
}

TEST_F(WorkReport, ALongPathKeepsItsEnd) {
  const std::string path = "/home/u/" + std::string(200, 'd') + "/engraving/JOB.TXT";
  ui::NoteFileWritten(path);
  const std::string m = ui::WorkEndMessage(60);
  EXPECT_EQ(m.size(), 60u);
  EXPECT_EQ(m.rfind(Text(4701) + " ...", 0), 0u) << m;
  EXPECT_EQ(m.substr(m.size() - 18), "/engraving/JOB.TXT");
  EXPECT_EQ(ui::WorkEndMessage(5), "Text ");  // no room for the path at all
}

}  // namespace
