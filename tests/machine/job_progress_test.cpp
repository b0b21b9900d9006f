// The job progress window on the virtual clock (time estimate, refresh
// slots, the stop question), the summary panel, the travel outline and the
// jog helpers.
#include "machine/job_progress.hpp"

#include <fstream>

#include "core/base_drawing.hpp"
#include "core/input_polling.hpp"
#include "machine_fixture.hpp"
#include "platform/backend.hpp"
#include "ui/bitmap_store.hpp"
#include "ui/view_transform.hpp"

namespace {

using machine_test::MachineFixture;
namespace m = machine;

class JobProgress : public MachineFixture {
 protected:
  void SetUp() override {
    MachineFixture::SetUp();
    test_support::WriteNumberedTexts(folder + "TRUV.TX0", 3000);
    Start("wait 100000000\n");
    ui::LoadBitmapStore();
  }
  void TearDown() override {
    core::ClearBitmapResources();
    MachineFixture::TearDown();
  }
  static uint32_t Pixel(int x, int y) { return platform::Host().Screen().At(x, y) & 0xFFFFFF; }
  m::TJobProgress Opened(float done, float total) {
    m::TJobProgress p;
    p.toolLengthTotal = total;
    m::OpenJobProgressWindow(p);
    p.toolLengthDone = done;
    return p;
  }
};

TEST_F(JobProgress, TheTimeEstimateCorrectsTheEarlyShare) {
  struct Case {
    float done;
    bool shown;
    int32_t total, remaining;  // seconds after 60 s
  };
  const Case cases[] = {{10, true, 359, 299}, {60, true, 100, 40}, {55, true, 109, 49}, {150, true, 60, 0},
                        {0.1f, false, 0, 0},  {0.05f, false, 0, 0}, {0, false, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.done);
    Start("wait 100000000\n");
    m::TJobProgress p = Opened(c.done, 100);
    core::SleepMs(60000);
    m::UpdateJobProgress(p, true);
    EXPECT_EQ(p.refreshes, 1);
    const std::array<int32_t, 3> shown{60, c.remaining, c.total};
    const std::array<int32_t, 3> none{-1, -1, -1};
    EXPECT_EQ(p.shownSeconds, c.shown ? shown : none);
    m::CloseJobProgressWindow(p);
  }
}

TEST_F(JobProgress, NoToolLengthLeavesTheWindowUntouched) {
  Start("key Esc\nanswer yes\nwait 100000000\n");
  m::TJobProgress p = Opened(0, 0);
  const platform::Surface before = platform::Host().Screen();
  core::SleepMs(5000);
  m::UpdateJobProgress(p, true);
  EXPECT_EQ(p.refreshes, 0);
  EXPECT_EQ(p.stopFlag, 0);
  EXPECT_TRUE(boxes.empty());  // the Esc was not even read
  const platform::Surface& after = platform::Host().Screen();
  for (int y = 0; y < after.height; ++y)
    for (int x = 0; x < after.width; ++x) ASSERT_EQ(after.At(x, y), before.At(x, y)) << x << " " << y;
}

TEST_F(JobProgress, RefreshesComeOncePerTwoSecondSlotUnlessForced) {
  m::TJobProgress p = Opened(0, 1000);
  const uint32_t start = core::TickCountMs();
  // Ten seconds in steps of 250 ms: the clock crosses about five slots.
  int32_t slots = 0;
  for (int step = 0; step < 40; ++step) {
    const uint32_t was = core::TickCountMs() / 2000;
    core::SleepMs(250);
    slots += core::TickCountMs() / 2000 != was;
    p.toolLengthDone += 1;
    m::UpdateJobProgress(p, false);
  }
  EXPECT_GE(core::TickCountMs() - start, 10000u);
  EXPECT_EQ(p.refreshes, slots);
  for (int k = 0; k < 3; ++k) m::UpdateJobProgress(p, true);
  EXPECT_EQ(p.refreshes, slots + 3);
  m::CloseJobProgressWindow(p);
}

// Sending that outruns the slot: the whole job goes out within one slot,
// and the last state is drawn before the run waits for the machine.
TEST_F(JobProgress, TheLastStateIsDrawnWhenSendingOutrunsTheSlot) {
  m::TJobProgress p = Opened(0, 1000);
  p.refreshSlot = int32_t(core::TickCountMs() / 2000);
  p.toolLengthDone = 1000;
  m::UpdateJobProgress(p, false);
  EXPECT_EQ(p.shownPercent, 0);
  m::ShowJobProgressNow(p);
  EXPECT_EQ(p.shownPercent, 100);
  m::CloseJobProgressWindow(p);
}

TEST_F(JobProgress, EscAsksWhetherToStop) {
  for (const char* answer : {"yes", "no"}) {
    SCOPED_TRACE(answer);
    Start(std::string("key Esc\nanswer ") + answer + "\nwait 100000000\n");
    boxes.clear();
    m::TJobProgress p = Opened(10, 100);
    m::UpdateJobProgress(p, false);
    EXPECT_EQ(boxes, std::vector<std::string>{"Text 29"});
    EXPECT_EQ(p.stopFlag, std::string(answer) == "yes" ? 1 : 0);
    m::CloseJobProgressWindow(p);
  }
}

TEST_F(JobProgress, TheSummaryIsLeftOutForTypesFourEightAndNine) {
  m::TMachineJob job;
  job.tools.assign(2, core::TToolRecord{});
  job.toolStats.assign(2, m::TToolStatistics{});
  job.toolCount = 2, job.probeLineCount = 1;
  job.tools[0].Value108 = 10.5f, job.tools[1].Value108 = 2.25f;
  job.toolStats[0].deepestZ = 0.5f, job.toolStats[1].deepestZ = 1.75f;
  for (int type = 0; type <= 10; ++type) {
    core::TMachineRecord rec{};
    rec.MachineType = uint8_t(type);
    rec.SpindleTool = 4, rec.AutoToolChanger = 'J', rec.ToolLengthMethod = 2;
    std::array<std::string, 7> labels, values;
    const bool shown = m::JobSummaryLines(rec, job, labels, values);
    EXPECT_EQ(shown, type != 4 && type != 8 && type != 9) << type;
    // The panel itself: drawn into the view or not at all.
    Start("wait 100000000\n");
    const platform::Surface before = platform::Host().Screen();
    m::ShowJobSummary(rec, job);
    const platform::Surface& after = platform::Host().Screen();
    bool changed = false;
    for (int y = 0; y < after.height && !changed; ++y)
      for (int x = 0; x < after.width && !changed; ++x) changed = after.At(x, y) != before.At(x, y);
    EXPECT_EQ(changed, shown) << type;
    if (!shown) continue;
    const std::array<std::string, 7> l{"Text 2468", "Text 2466", "Text 2469", "Text 2470",
                                       "Text 2467", "Text 2721", "Text 2722"};
    const std::array<std::string, 7> v{"4", "2", "Text ", "Text 158", "1", "12.750", "1.750"};
    EXPECT_EQ(labels, l);
    EXPECT_EQ(values, v);
  }
}

TEST_F(JobProgress, TheTravelOutlineShowsTableAndJobInTheirColours) {
  m::TMachineJob job;
  job.pathFile = folder + "JOB.TMP";
  const core::TPathRecord path[] = {{11, 0, 15, 0}, {10, 20, 15, 0}};
  std::ofstream(job.pathFile, std::ios::binary).write(reinterpret_cast<const char*>(path), sizeof path);
  job.extents = {{1, 0, 0, 0}, {5, 40, 30, 0}};
  core::TMachineRecord rec{};
  rec.TravelX = 100, rec.TravelY = 80, rec.CurrentFixture = 1;
  rec.Fixtures[0].X = 80, rec.Fixtures[0].Y = 60, rec.Fixtures[0].CentreX = 'N', rec.Fixtures[0].CentreY = 'N';
  // The sixteen colours of the screen palette, so that 10 and 12 differ.
  const uint8_t rgb[16 * 3] = {0,   0,   0,   0,   0,   128, 0,   128, 0,   0,   128, 128, 128, 0,   0,   128,
                               0,   128, 128, 128, 0,   192, 192, 192, 128, 128, 128, 0,   0,   255, 0,   255,
                               0,   0,   255, 255, 255, 0,   0,   255, 0,   255, 255, 255, 0,   255, 255, 255};
  core::SetPaletteColors(rgb, 0, 16);
  const uint32_t green = 0x00FF00, red = 0xFF0000;  // colours 10 and 12
  m::ShowTravelLimitOutline(job, rec);
  int16_t sx = 0, sy = 0;
  ui::WorldToScreen(20, 20, sx, sy);  // the table only
  EXPECT_EQ(Pixel(sx, sy), red);
  ui::WorldToScreen(110, 80, sx, sy);  // the job beyond the table
  EXPECT_EQ(Pixel(sx, sy), green);
  ui::WorldToScreen(90, 70, sx, sy);  // the job over the table
  EXPECT_EQ(Pixel(sx, sy), green);
  ui::WorldToScreen(90, 75, sx, sy);  // its path drawn black
  EXPECT_EQ(Pixel(sx, sy), 0u);
  EXPECT_EQ(Pixel(8, 36), green);   // "   OK   "
  EXPECT_EQ(Pixel(80, 36), red);  // " Error! "
}

TEST_F(JobProgress, JogStepSizes) {
  const float steps[] = {0.01f, 0.02f, 0.05f, 0.1f, 0.2f, 0.5f, 1, 2, 5, 10, 20, 50, 100, 200, 500, 1000};
  for (int16_t i = 0; i < 16; ++i) EXPECT_EQ(m::JogStepSize(i), steps[i]) << i;
  EXPECT_EQ(m::JogStepSize(200), 1000.0f);
  EXPECT_EQ(m::JogStepSize(-1), 1000.0f);
}

}  // namespace
