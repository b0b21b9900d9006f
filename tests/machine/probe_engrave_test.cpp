// The probe-then-engrave menu with the surface projection and the job run
// replaced by recorders: the stored projection "MaschPro.TMP" (offset round
// trip, kept byte for byte when nothing was projected), the probe as tool,
// the repeat from the restored projection, the offset dialog's range, the
// machine-type check and the projection saved as a document.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "core/machine_record.hpp"
#include "core/param_store.hpp"
#include "core/program_folders.hpp"
#include "core/text_lines_head.hpp"
#include "core/tool_record.hpp"
#include "drawing/sld_documents.hpp"
#include "machine/job_run.hpp"
#include "machine/machine_driver.hpp"
#include "machine/machine_setup.hpp"
#include "machine/probe_engrave.hpp"
#include "machine/probing.hpp"
#include "machine/surface_projection.hpp"
#include "machine_fixture.hpp"
#include "mcg_peer.hpp"
#include "ui/choice_menu.hpp"

namespace {

namespace m = machine;
using core::TPathRecord;

// What the recorders saw.
struct TSeen {
  int projections = 0;
  float toolLength99 = 0;
  int16_t currentTool = 0, spindleTool = 0;
  bool failProjection = false;
  std::string projectedBytes;  // what the projection writes as "VekAR10.TMP"
  struct Run {
    std::string pathFile, bytes;
    uint8_t mode;
    float fixtureZ;
  };
  std::vector<Run> runs;
};
TSeen seen;

std::string ReadAll(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
void WriteAll(const std::string& name, const std::string& bytes) {
  std::ofstream(name, std::ios::binary) << bytes;
}

void RecordingProjection(std::string& jobFile, core::TMachineRecord& rec, float& highest) {
  ++seen.projections;
  seen.toolLength99 = rec.ToolPlaces[98].ToolLengthOffset;
  seen.currentTool = rec.CurrentToolNumber;
  seen.spindleTool = rec.SpindleTool;
  jobFile = core::FolderJoin(core::WorkFolder, "VekAR10.TMP");
  // A failed probing leaves a partial file behind, and says so.
  WriteAll(jobFile, seen.failProjection ? seen.projectedBytes.substr(0, 20) : seen.projectedBytes);
  highest = -0.5f;
  m::MachineErrorCode = seen.failProjection ? 1 : 0;
}

void RecordingRun(core::TMachineRecord& rec, m::TMachineJob& job, uint8_t mode) {
  seen.runs.push_back({job.pathFile, ReadAll(job.pathFile), mode, rec.Fixtures[0].Z});
}

constexpr TPathRecord kObjectEnd{9, 0, 0, 0};

// A job of one tool: an object head with its box, two attributes and the
// tool, then a short contour.
std::string JobBytes(float depth) {
  core::TToolRecord t;
  core::InitToolRecord(t, 7);
  t.ToolNumber = 1, t.EngravingDepth = 0.2f, t.RetractHeight = 0.5f, t.FeedXY = 1.2f, t.FeedZ = 0.6f;
  std::vector<TPathRecord> all = {{1, 0, 0, 0}, {5, 20, 20, 0}, {6, 0, 0, 0}, {7, 0, 0, 0}};
  for (const TPathRecord& r : core::ToolToPathRecords(t)) all.push_back(r);
  for (const TPathRecord& r : {TPathRecord{11, 0, 0, depth}, TPathRecord{10, 20, 0, depth}, TPathRecord{10, 20, 20, depth}})
    all.push_back(r);
  std::string bytes(all.size() * sizeof(TPathRecord), '\0');
  std::memcpy(bytes.data(), all.data(), bytes.size());
  return bytes;
}

class ProbeEngrave : public machine_test::MachineFixture {
 protected:
  core::TMachineRecord rec = core::DefaultMachineRecord();
  m::TMachineJob job;

  void SetUp() override {
    MachineFixture::SetUp();
    m::ResetProbeEngraveState();
    m::ProjectEngraving = RecordingProjection;
    m::RunProjectedJob = RecordingRun;
    seen = {};
    seen.projectedBytes = JobBytes(0.7f);
    rec.MachineType = m::kLangMcg;
    rec.CurrentFixture = 1;
    rec.Fixtures[0].Z = 5;
    m::StoreMachineRecord(rec);
    SetProbeLength(2.5f);
    WriteAll(folder + "VekAR1.TMP", JobBytes(0.2f));
    job.pathFile = job.plainPathFile = folder + "VekAR1.TMP";
  }
  void TearDown() override {
    m::ResetProbeEngraveState();
    m::MachineErrorCode = 0;
    MachineFixture::TearDown();
  }

  static void SetProbeLength(float length) {
    m::TProbeSettings s{};
    s.resolutionX = 1, s.minTravel = 1, s.maxTravel = 2, s.probeLength = length;
    core::WriteParamBlock(m::kProbeBlock, &s, int(sizeof s));
  }
  std::string Projection() const { return folder + m::kProjectionFileName; }
  // A stored projection with the offset in its description.
  void StoreProjection(const std::string& afterStar, const std::string& path) {
    std::string d = "LANG MCG tasten & fr\xE4sen\r\nProjektion erstellt 01.02.26  10:11:12 h \r\n*" + afterStar;
    d.resize(m::kProjectionDescriptionSize, ' ');
    WriteAll(Projection(), d + path);
  }
  // The script's click on entry n of the menu, which opens at the mouse.
  static void PlaceMouse() { core::MouseX = 300, core::MouseY = 300; }
  static std::string ClickEntry(int n) {
    PlaceMouse();
    ui::TChoiceMenu menu = m::ProbeEngraveMenu();
    const ui::TChoiceMenuLayout l = ui::LayoutChoiceMenu(menu, 21, 2, 0);
    const core::TScreenRect& r = l.entryRects[size_t(n - 1)];
    return "click " + std::to_string((r.left + r.right) / 2) + " " + std::to_string((r.top + r.bottom) / 2) +
           "\nwait 50\n";
  }
  void RunMenu(const std::string& script) {
    Start(script + "key Esc\nwait 100000000\n");
    PlaceMouse();
    m::RunProbeEngraveMenu(rec, job);
  }
};

TEST_F(ProbeEngrave, OffsetTravelsInTheDescriptionAndComesBack) {
  // Saved with 0.25: the description ends in "*" and "   0.250"; reopening restores 0.25.
  WriteAll(folder + "VekAR10.TMP", seen.projectedBytes);
  job.pathFile = folder + "VekAR10.TMP";
  m::ProbeEngraveState.offset = 0.25f;
  ASSERT_TRUE(m::SaveProjection(job));
  const std::string stored = ReadAll(Projection());
  ASSERT_EQ(stored.size(), m::kProjectionDescriptionSize + seen.projectedBytes.size());
  std::string d = stored.substr(0, m::kProjectionDescriptionSize);
  d.erase(d.find_last_not_of(' ') + 1);
  EXPECT_EQ(d.substr(d.size() - 9), "*   0.250") << d;
  EXPECT_EQ(d.rfind("LANG MCG tasten & fr\xE4sen\r\nProjektion erstellt ", 0), 0u) << d;
  EXPECT_EQ(stored.substr(m::kProjectionDescriptionSize), seen.projectedBytes);

  m::ResetProbeEngraveState();
  job.pathFile = job.plainPathFile = folder + "VekAR1.TMP";
  m::RestoreProjection(job);
  EXPECT_FLOAT_EQ(m::ProbeEngraveState.offset, 0.25f);
  EXPECT_EQ(job.plainPathFile, folder + "VekAR1.TMP");
  EXPECT_EQ(job.pathFile, folder + m::kRestoredProjectionName);
  EXPECT_EQ(ReadAll(job.pathFile), seen.projectedBytes);

  // What follows the "*" as the offset: no number gives 0, and a damaged
  // file shifts the depth no further than the offset dialog could.
  const std::pair<std::string, float> cases[] = {
      {"*   0.250", 0.25f}, {"*  -1.500", -1.5f}, {"*abc", 0},   {"*   0.2x0", 0}, {"*", 0},
      {"no star", 0},       {"*99999999", 10},    {"*-1e30", -10}, {"*1e99", 0}, {"*  1e-3  ", 0.001f},
  };
  for (const auto& [text, offset] : cases) EXPECT_FLOAT_EQ(m::OffsetOfDescription(text), offset) << text;
}

TEST_F(ProbeEngrave, ProbeAndEngraveMakesTheProbeToolNinetyNine) {
  RunMenu(ClickEntry(4));
  ASSERT_EQ(seen.projections, 1);
  EXPECT_FLOAT_EQ(seen.toolLength99, 2.5f);
  EXPECT_EQ(seen.currentTool, 99);
  EXPECT_EQ(seen.spindleTool, 99);
  // The projection runs with the fixture raised by the probed height, and
  // only for the run; it is stored as the projection to repeat.
  ASSERT_EQ(seen.runs.size(), 1u);
  EXPECT_EQ(seen.runs[0].pathFile, folder + "VekAR10.TMP");
  EXPECT_EQ(seen.runs[0].mode, m::kRunJob);
  EXPECT_FLOAT_EQ(seen.runs[0].fixtureZ, 4.5f);
  EXPECT_FLOAT_EQ(+rec.Fixtures[0].Z, 5.0f);
  core::TMachineRecord stored{};
  m::LoadMachineRecord(stored);
  EXPECT_FLOAT_EQ(+stored.Fixtures[0].Z, 5.0f);
  EXPECT_EQ(ReadAll(Projection()).substr(m::kProjectionDescriptionSize), seen.projectedBytes);
  EXPECT_EQ(job.pathFile, folder + "VekAR1.TMP") << "the unprojected job again after the menu";
  EXPECT_TRUE(boxes.empty());
}

TEST_F(ProbeEngrave, RepeatRightAfterOpeningRunsTheRestoredProjection) {
  const std::string path = JobBytes(0.9f);
  StoreProjection("   0.250", path);
  RunMenu(ClickEntry(5) + "answer yes\nanswer no\nwait 50\n");
  EXPECT_EQ(seen.projections, 0) << "no probing";
  ASSERT_EQ(seen.runs.size(), 1u);
  EXPECT_EQ(seen.runs[0].pathFile, folder + m::kRestoredProjectionName);
  EXPECT_EQ(seen.runs[0].bytes, path);
  EXPECT_FLOAT_EQ(seen.runs[0].fixtureZ, 5.25f);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_NE(boxes[0].find("EintOffs=   0.250\r\nText 15"), std::string::npos) << boxes[0];
  EXPECT_EQ(boxes[1], "Werkzeug einwechseln und vermessen?");
}

TEST_F(ProbeEngrave, OffsetDialogKeepsToItsRange) {
  StoreProjection("   0.000", JobBytes(0.9f));
  // A typed value beyond the range beeps and is put back to the nearer
  // limit; the second Enter takes that.
  const struct {
    const char* typed;
    int enters;
    float offset;
  } cases[] = {{"25", 2, 10}, {"-12.5", 2, -10}, {"3.3", 1, 3.3f}, {"10", 1, 10}};
  for (const auto& c : cases) {
    std::string script = std::string("wait 50\ntext ") + c.typed + "\n";
    for (int i = 0; i < c.enters; ++i) script += "wait 100\nkey Enter\n";
    // The dialog empties the key buffer as it opens: the typing comes after.
    Start(script + "wait 100000000\n");
    m::ProbeEngraveState.offset = 1;
    m::EditEngravingOffset();
    EXPECT_FLOAT_EQ(m::ProbeEngraveState.offset, c.offset) << c.typed;
    EXPECT_FLOAT_EQ(m::OffsetOfDescription(m::ReadProjectionDescription()), c.offset) << c.typed;
  }
  EXPECT_EQ(ReadAll(Projection()).substr(m::kProjectionDescriptionSize), JobBytes(0.9f)) << "the path part stays";
}

TEST_F(ProbeEngrave, OtherMachinesAreRefused) {
  StoreProjection("   0.250", JobBytes(0.9f));
  rec.MachineType = m::kDinIso;
  Start("answer ok\nwait 100000000\n");
  m::RunProbeEngraveMenu(rec, job);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Ausgabe nur mit LANG-MCG m\xF6glich!");
  EXPECT_FALSE(std::filesystem::exists(folder + m::kRestoredProjectionName));
  EXPECT_EQ(job.pathFile, folder + "VekAR1.TMP");
}

// Nothing projected, nothing stored: a refused probe (no probe length) and
// a failed probing both leave the stored projection as it was.
TEST_F(ProbeEngrave, StoredProjectionKeptWhenNothingWasProjected) {
  struct Case {
    const char* name;
    float probeLength;
    bool fail;
    int entry;
    const char* answers;
    int projections;
  } cases[] = {
      {"no probe length, engrave", 0, false, 4, "answer ok\n", 0},
      {"no probe length, graphics", 0, false, 6, "answer ok\n", 0},
      {"failed probing, engrave", 2.5f, true, 4, "", 1},
      {"failed probing, graphics", 2.5f, true, 6, "", 1},
  };
  StoreProjection("   0.250", JobBytes(0.9f));
  const std::string before = ReadAll(Projection());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    seen = {};
    seen.projectedBytes = JobBytes(0.7f);
    seen.failProjection = c.fail;
    SetProbeLength(c.probeLength);
    job.pathFile = job.plainPathFile = folder + "VekAR1.TMP";
    boxes.clear();
    RunMenu(ClickEntry(c.entry) + c.answers);
    EXPECT_EQ(seen.projections, c.projections);
    EXPECT_TRUE(seen.runs.empty());
    EXPECT_EQ(ReadAll(Projection()), before);
    if (c.probeLength == 0) {
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0], "Bitte zuerst Tasterl\xE4nge eingeben!");
    }
  }
}

TEST_F(ProbeEngrave, OpeningLeavesTheJobsBackupAlone) {
  StoreProjection("   0.250", JobBytes(0.9f));
  const std::string backup = "a backup another command owns";
  WriteAll(folder + "VekAR1.BAK", backup);
  RunMenu("");
  EXPECT_EQ(ReadAll(folder + "VekAR1.BAK"), backup);
  EXPECT_EQ(ReadAll(folder + m::kRestoredProjectionName), JobBytes(0.9f));
}

TEST_F(ProbeEngrave, DocumentCarriesTheDescriptionLinesAsNotes) {
  const std::string path = JobBytes(0.9f);
  struct Case {
    std::string description;
    std::string notes[3];
  } cases[] = {
      {m::ProjectionDescription(0.25f), {"LANG MCG tasten & fr\xE4sen", "Projektion erstellt ", "EintOffs=   0.250"}},
      // One line of 104 characters: cut to what a note line holds.
      {std::string(104, 'A'), {std::string(50, 'A'), "", ""}},
  };
  for (const Case& c : cases) {
    WriteAll(Projection(), c.description + path);
    const std::string target = folder + "proj.SLD";
    Start("file-dialog " + target + "\nwait 100000000\n");
    m::SaveProjectionAsDocument(c.description);
    const std::string doc = ReadAll(target);
    ASSERT_EQ(doc.size(), core::kTextLinesHeadSize + path.size());
    core::TTextLinesHead head;
    std::memcpy(&head, doc.data(), sizeof head);
    for (int i = 0; i < 4; ++i) {
      const uint8_t length = head.noteLines[i][0];
      const std::string note(reinterpret_cast<const char*>(head.noteLines[i]) + 1, length);
      EXPECT_LE(length, 50);
      if (i < 3) EXPECT_EQ(note.rfind(c.notes[i], 0), 0u) << i << " " << note;
      else EXPECT_TRUE(note.empty());
    }
    EXPECT_EQ(doc.substr(core::kTextLinesHeadSize), path);
    EXPECT_EQ(+head.version, 8);
    EXPECT_EQ(+head.sectionOffsets[0], core::kTextLinesHeadSize);
    for (int i = 1; i < 4; ++i) EXPECT_EQ(+head.sectionOffsets[i], int32_t(doc.size()));
    for (int i = 0; i < 18; ++i) EXPECT_EQ(+head.documentValues[i], int32_t(doc.size()));
    drawing::TDocumentLayout layout;
    EXPECT_TRUE(drawing::CheckDocumentLayout(doc, layout)) << "our own reader takes it";
    std::filesystem::remove(target);
  }
}

// With the real probing on the simulated controller: a whole probing
// stores its projection; a line that hangs up in the middle of the probe
// points stores nothing and runs nothing.
TEST_F(ProbeEngrave, OnlyACompleteProbingIsStored) {
  const std::string job = JobBytes(0.2f) + std::string(reinterpret_cast<const char*>(&kObjectEnd), sizeof kObjectEnd);
  for (const int hangAt : {0, 4}) {
    machine_test::McgPeer mcg(0.001f, 0.001f, 0.001f);
    mcg.AddLyingCylinder(10, 50, 5);
    mcg.ConnectAsPort1(folder, rec);
    if (hangAt > 0) mcg.HangUpAt('7', hangAt);
    m::StoreMachineRecord(rec);
    WriteAll(folder + "VekAR1.TMP", job);
    StoreProjection("   0.000", JobBytes(0.4f));
    const std::string stored = ReadAll(Projection());
    m::ProjectEngraving = m::ProjectEngravingOntoSurface;
    seen.runs.clear();
    // "Bitte Taster einsetzen", and after the hang-up the machine's error.
    RunMenu(ClickEntry(4) + (hangAt > 0 ? "answer ok\nanswer ok\n" : "answer ok\n"));
    mcg.Sync();
    int runs = 0;
    for (const auto& f : mcg.Frames()) runs += f.cmd == '7';
    if (hangAt > 0) {
      EXPECT_EQ(runs, hangAt);
      EXPECT_EQ(ReadAll(Projection()), stored);
      EXPECT_TRUE(seen.runs.empty());
    } else {
      EXPECT_GT(runs, 30);  // the nodes next to the path, 1 mm apart
      ASSERT_EQ(seen.runs.size(), 1u);
      const std::string projected = ReadAll(folder + "VekAR10.TMP");
      EXPECT_EQ(seen.runs[0].bytes, projected);
      EXPECT_EQ(ReadAll(Projection()).substr(m::kProjectionDescriptionSize), projected);
      EXPECT_NE(ReadAll(Projection()), stored);
    }
    m::MachineErrorCode = 0;
    m::ResetMcgDriverState();
  }
}

}  // namespace
