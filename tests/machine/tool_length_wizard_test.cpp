// The tool-length wizard with scripted answers to its boxes and forms and a
// recording jog: the machine types it refuses, the method-3 path, the Z
// travel question, going back, the refused tool length, taught Z of 0, and
// the record stored at every end.
#include "machine/tool_length_wizard.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "core/param_store.hpp"
#include "machine/jog_dialog.hpp"
#include "machine/machine_driver.hpp"
#include "machine/mcg_driver.hpp"
#include "machine_fixture.hpp"
#include "mcg_peer.hpp"

namespace {

namespace m = machine;

struct TJogCall {
  std::string caption;
  uint8_t flags, mode;
  bool pause;
};
struct TScript {
  std::deque<int16_t> boxAnswers;         // in the order the boxes come
  std::deque<float> toolLengths;          // tool form results; below 0 cancel
  uint8_t method = 1;
  float reference = 0;
  std::deque<float> taughtZ;              // the z each jog ends with
  uint16_t errorAtJog = 0;                // this jog (1-based) fails with a machine error
  std::vector<std::string> boxTitles;     // "T" prefix for the travel question
  std::vector<TJogCall> jogs;
  int referenceForms = 0;
};
TScript* script = nullptr;

class ToolLengthWizard : public machine_test::MachineFixture {
 protected:
  core::TMachineRecord rec{};
  m::TMachineJob job;
  TScript s;

  void SetUp() override {
    MachineFixture::SetUp();
    m::ResetMachineDriverState();
    script = &s;
    rec = core::DefaultMachineRecord();
    rec.MachineType = m::kMimaki;
    rec.TravelZ = 200;
    rec.CurrentToolNumber = rec.SpindleTool = 1;
    rec.ReferenceLength = 2.0f;
    rec.Fixtures[0].Z = 1.5f;
    m::ToolLengthWizardIo.box = [](const std::string& title, const std::string&, bool travel) -> int16_t {
      script->boxTitles.push_back((travel ? "?" : "") + title.substr(0, 9));
      if (script->boxAnswers.empty()) return 0;
      const int16_t a = script->boxAnswers.front();
      script->boxAnswers.pop_front();
      return a;
    };
    m::ToolLengthWizardIo.toolForm = [](int16_t& tool, float& length) {
      if (script->toolLengths.empty() || script->toolLengths.front() < 0) return false;
      tool = 5, length = script->toolLengths.front();
      script->toolLengths.pop_front();
      return true;
    };
    m::ToolLengthWizardIo.methodForm = [](uint8_t& method) { return method = script->method, true; };
    m::ToolLengthWizardIo.referenceForm = [](float& length) {
      ++script->referenceForms;
      return length = script->reference, true;
    };
    m::ToolLengthWizardIo.jog = [](std::string_view caption, std::string_view, uint8_t flags, uint8_t mode, float& x,
                                   float& y, float& z, float&, core::TMachineRecord&, m::TMachineJob&, bool pause) {
      script->jogs.push_back({std::string(caption.substr(0, 9)), flags, mode, pause});
      if (script->jogs.size() == script->errorAtJog) m::MachineErrorCode = 0x0101;
      x = 10, y = 20;
      if (!script->taughtZ.empty()) z = script->taughtZ.front(), script->taughtZ.pop_front();
    };
  }
  void TearDown() override {
    m::ResetToolLengthWizardState();
    m::ResetMachineDriverState();
    script = nullptr;
    MachineFixture::TearDown();
  }
  void Run() {
    std::string answers;
    for (int i = 0; i < 4; ++i) answers += "answer ok\n";
    Start(answers + "wait 100000000\n");
    boxes.clear();
    core::TMachineRecord zero{};
    core::WriteParamBlock(core::kMachineBlock, &zero, int(sizeof zero));
    m::RunToolLengthWizard(rec, job);
  }
  bool StoredIsRecord() const {
    core::TMachineRecord r{};
    core::ReadParamBlock(core::kMachineBlock, &r, int(sizeof r));
    return std::memcmp(&r, &rec, sizeof r) == 0;
  }
};

TEST_F(ToolLengthWizard, OnlyMimakiAndLangMcgAreServed) {
  for (uint8_t type : {1, 3, 4, 5, 6, 7, 8, 9, 10}) {
    rec.MachineType = type;
    Run();
    ASSERT_EQ(boxes.size(), 1u) << int(type);
    EXPECT_EQ(boxes[0], "Text 1604\r\nText 1605");
    EXPECT_TRUE(s.boxTitles.empty());
    core::TMachineRecord r{};
    core::ReadParamBlock(core::kMachineBlock, &r, int(sizeof r));
    EXPECT_EQ(+r.MachineType, 0);  // nothing stored
  }
}

TEST_F(ToolLengthWizard, MethodThreeSkipsTheSensorAndAsksForTheReferenceLength) {
  s.boxAnswers = {1, 1, 1, 1, 1};  // steps 1, 2, 3, 5, 6
  s.toolLengths = {0.5f};
  s.method = 3, s.reference = 42.5f;
  s.taughtZ = {0};
  Run();
  const std::vector<std::string> titles = {"Text 1559", "Text 1568", "Text 1574", "Text 1592", "Text 1597"};
  EXPECT_EQ(s.boxTitles, titles);
  EXPECT_EQ(s.referenceForms, 1);
  ASSERT_EQ(s.jogs.size(), 1u);  // step 6 only
  EXPECT_EQ(s.jogs[0].caption, "Text 1597");
  EXPECT_EQ(s.jogs[0].flags, 0x77);
  EXPECT_FALSE(s.jogs[0].pause);
  const float ref = rec.ReferenceLength, offset = rec.ToolPlaces[4].ToolLengthOffset;
  EXPECT_EQ(ref, 42.5f);
  EXPECT_EQ(offset, 0.5f);
  EXPECT_EQ(+rec.CurrentToolNumber, 5);
  EXPECT_EQ(+rec.SpindleTool, 5);
  EXPECT_EQ(+rec.ToolLengthMethod, 3);
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back(), "Text 1601\r\nText 1602\r\nText 1603");
  EXPECT_TRUE(StoredIsRecord());
}

TEST_F(ToolLengthWizard, TheTravelQuestionAndItsParkMove) {
  // Yes (1) is remembered for the run; no (2) asks again before step 5.
  const struct {
    float travel;
    int16_t answer;  // to the travel question, 0: not asked
    int asked;
    uint8_t sensorFlags;
  } cases[] = {{150, 0, 0, 0x77}, {400, 0, 0, 0x77}, {149, 1, 1, 0xF7}, {149, 2, 2, 0x77}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.travel * 10 + c.answer);
    s = TScript{};
    rec.TravelZ = c.travel;
    s.boxAnswers = {1, 1, 1, 1};  // steps 1-4
    if (c.answer != 0) s.boxAnswers.push_back(c.answer);
    s.boxAnswers.push_back(1);      // step 5
    if (c.asked == 2) s.boxAnswers.push_back(c.answer);
    s.boxAnswers.push_back(3);      // ends at step 5's result
    s.toolLengths = {1.0f};
    s.method = 2;
    s.taughtZ = {5, 0};
    Run();
    int asked = 0;
    for (const auto& t : s.boxTitles) asked += t[0] == '?';
    EXPECT_EQ(asked, c.asked);
    ASSERT_EQ(s.jogs.size(), 2u);
    EXPECT_EQ(s.jogs[0].caption, "Text 942");
    EXPECT_EQ(s.jogs[0].flags, c.sensorFlags);
    EXPECT_EQ(s.jogs[1].caption, "Text 932");
    EXPECT_EQ(s.jogs[1].flags, uint8_t(0x74 | (c.sensorFlags & 0x80)));
    EXPECT_TRUE(s.jogs[0].pause && s.jogs[1].pause);
    EXPECT_TRUE(StoredIsRecord());
  }
}

TEST_F(ToolLengthWizard, BackInStepOneEndsAndAShortToolIsRefused) {
  s.boxAnswers = {2};
  Run();
  EXPECT_EQ(s.boxTitles.size(), 1u);
  EXPECT_TRUE(StoredIsRecord());

  s = TScript{};
  s.boxAnswers = {1, 1, 1, 3};  // step 1, step 2 twice, then cancel
  s.toolLengths = {0.001f, 0.5f};
  Run();
  const std::vector<std::string> titles = {"Text 1559", "Text 1568", "Text 1568", "Text 1574"};
  EXPECT_EQ(s.boxTitles, titles);
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes[0], "Text 1238\r\nText 1573");
  const float offset = rec.ToolPlaces[4].ToolLengthOffset;
  EXPECT_EQ(offset, 0.5f);
  EXPECT_TRUE(StoredIsRecord());
}

TEST_F(ToolLengthWizard, ATaughtZOfZeroKeepsTheReferenceAndTheFixtureZ) {
  const struct {
    float z;
    float reference, fixtureZ;
  } cases[] = {{0, 2.0f, 1.5f}, {7, 7 + 1.25f, 7 + 1.25f}};
  for (const auto& c : cases) {
    s = TScript{};
    rec.ReferenceLength = 2.0f, rec.Fixtures[0].Z = 1.5f;
    s.boxAnswers = {1, 1, 1, 1, 1, 1, 1};  // steps 1-5, the result, step 6
    s.toolLengths = {1.25f};
    s.method = 2;
    s.taughtZ = {3, c.z, c.z};
    Run();
    const float ref = rec.ReferenceLength, fz = rec.Fixtures[0].Z;
    EXPECT_FLOAT_EQ(ref, c.reference);
    EXPECT_FLOAT_EQ(fz, c.fixtureZ);
    ASSERT_EQ(s.jogs.size(), 3u);
  }
}

TEST_F(ToolLengthWizard, AMachineErrorStoresTheRecordAndShowsTheWizardsWarning) {
  s.boxAnswers = {1, 1, 1, 1};
  s.toolLengths = {0.7f};
  s.method = 2;
  s.errorAtJog = 1;
  Run();
  ASSERT_EQ(s.jogs.size(), 1u);
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back(), "Text 5742");
  EXPECT_TRUE(StoredIsRecord());
  const float offset = rec.ToolPlaces[4].ToolLengthOffset;
  EXPECT_EQ(offset, 0.7f);  // the finished steps stay
}

}  // namespace

namespace {

// Step 5 with the real jog panel on the simulated LANG MCG controller: the
// probe button measures down to the model's surface, Z is taught, and the
// reference length becomes that Z plus the current tool's offset.
class ToolLengthWizardOnMcg : public ToolLengthWizard {
 protected:
  machine_test::McgPeer mcg{0.001f, 0.001f, 0.001f};

  void SetUp() override {
    ToolLengthWizard::SetUp();
    mcg.ConnectAsPort1(folder, rec);
    m::ToolLengthWizardIo.jog = m::RunJogDialog;
    std::memcpy(rec.AxisLetters, "XYZA", 4);
    rec.TravelX = 400, rec.TravelY = 300, rec.TravelZ = 200;
    rec.ToolLengthMethod = 1;
    rec.Joystick = 'N';
    rec.ProbeX = 50, rec.ProbeY = 50;
  }
  void TearDown() override {
    m::ResetMcgDriverState();
    ToolLengthWizard::TearDown();
  }
};

TEST_F(ToolLengthWizardOnMcg, TheProbeButtonMeasuresTheReferenceLength) {
  mcg.AddBlock(0, 0, 100, 100, 30);  // the sensor's top 30 mm down
  s.boxAnswers = {1, 1, 1, 1, 1, 3};  // steps 1-5, then ends at the result
  s.toolLengths = {1.25f};
  s.method = 1;
  // Step 4: the sensor position accepted as it stands; step 5: probe, teach Z, accept.
  Start("wait 300\ntext E\nanswer yes\nwait 300\nclick 348 319\nwait 2000\ntext Z\ntext E\nwait 100000000\n");
  boxes.clear();
  m::RunToolLengthWizard(rec, job);
  const float ref = rec.ReferenceLength;
  EXPECT_NEAR(ref, 30 + 1.25f, 0.01f);
}

}  // namespace
