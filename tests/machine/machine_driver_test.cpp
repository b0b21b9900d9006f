// The machine operations against a recording driver in every type's slot:
// which types each operation reaches, the fixed answers of the others, and
// the messages of ReportMachineError.
#include "machine/machine_driver.hpp"

#include <fstream>
#include <map>
#include <set>
#include <utility>

#include "machine_fixture.hpp"

namespace {

using machine_test::MachineFixture;
namespace m = machine;
using m::MachineOp;

// What the recording driver saw: (operation, type) pairs and the last tool.
std::vector<std::pair<MachineOp, int>> gCalls;
// -1 means no tool change was recorded; SetUp resets it.
int16_t gTool = -1;
// A value unlike the fixed answers -1 and 0, so the probe test can tell a driver's answer from the
// dispatch's own.
constexpr float kDriverAnswer = 42.0f;

// Records the type carried by the record the routine received, so the test can check that dispatch
// passes the caller's record through.
void Note(MachineOp op, m::TRec rec) { gCalls.emplace_back(op, rec.MachineType); }

// Every slot records its call. The probes answer kDriverAnswer through the comma operator after
// noting, and readCounters answers true.
m::TMachineDriver RecordingDriver() {
  m::TMachineDriver d;
  d.open = [](m::TRec r, const core::TToolRecord&, bool, bool) { Note(MachineOp::Open, r); };
  d.programStop = [](m::TRec r) { Note(MachineOp::ProgramStop, r); };
  d.setOutput = [](m::TRec r, float, float) { Note(MachineOp::SetOutput, r); };
  d.suspend = [](m::TRec r) { Note(MachineOp::Suspend, r); };
  d.probeZDown = [](m::TRec r) { return Note(MachineOp::ProbeZDown, r), kDriverAnswer; };
  d.resume = [](m::TRec r) { Note(MachineOp::Resume, r); };
  d.probeAt = [](m::TRec r, float, float, float) { return Note(MachineOp::ProbeAt, r), kDriverAnswer; };
  d.moveTo = [](m::TRec r, bool, float, float, float) { Note(MachineOp::MoveTo, r); };
  d.spindleSpeed = [](m::TRec r, float) { Note(MachineOp::SpindleSpeed, r); };
  // The only slot that takes the tool before the record; ToolChangeTakesTheToolNumberFirst checks
  // that the order arrives intact.
  d.toolChange = [](int16_t tool, m::TRec r) { gTool = tool, Note(MachineOp::ToolChange, r); };
  d.clampReleaseOn = [](m::TRec r) { Note(MachineOp::ClampReleaseOn, r); };
  d.clampReleaseOff = [](m::TRec r) { Note(MachineOp::ClampReleaseOff, r); };
  d.spindleOn = [](m::TRec r) { Note(MachineOp::SpindleOn, r); };
  d.spindleOff = [](m::TRec r) { Note(MachineOp::SpindleOff, r); };
  d.endBlock = [](m::TRec r) { Note(MachineOp::EndBlock, r); };
  d.xySpeed = [](m::TRec r, float) { Note(MachineOp::XYSpeed, r); };
  d.zSpeed = [](m::TRec r, float) { Note(MachineOp::ZSpeed, r); };
  d.close = [](m::TRec r, uint8_t) { Note(MachineOp::Close, r); };
  d.flush = [](m::TRec r) { Note(MachineOp::Flush, r); };
  d.referenceRun = [](m::TRec r) { Note(MachineOp::ReferenceRun, r); };
  d.readCounters = [](m::TRec r, float&, float&, int16_t) { return Note(MachineOp::ReadCounters, r), true; };
  d.joystickOff = [](m::TRec r) { Note(MachineOp::JoystickOff, r); };
  d.disconnect = [](m::TRec r) { Note(MachineOp::Disconnect, r); };
  d.readPosition = [](core::TPathRecord&, m::TRec r) { Note(MachineOp::ReadPosition, r); };
  return d;
}

// Every operation once; the answers of those that give one.
struct TAnswers {
  float probeZ, probeAt;
  bool counters;
};
// Calls each operation once in a fixed order on the same record. Only the probe and counter
// results are kept.
TAnswers CallEveryOperation(const core::TMachineRecord& rec) {
  const core::TToolRecord tool{};
  core::TPathRecord position{};
  float x = 0, y = 0;
  m::OpenMachine(rec, tool);
  m::MachineProgramStop(rec);
  m::SetMachineOutput(rec, 1, 1);
  m::SuspendMachine(rec);
  const float probeZ = m::ProbeZDown(rec);
  m::ResumeMachine(rec);
  const float probeAt = m::MachineProbeAt(rec, 1, 2, 3);
  m::MachineMoveTo(rec, true, 1, 2, 3);
  m::SetMachineSpindleSpeed(rec, 10000);
  m::MachineToolChange(7, rec);
  m::MachineClampReleaseOn(rec);
  m::MachineClampReleaseOff(rec);
  m::MachineSpindleOn(rec);
  m::MachineSpindleOff(rec);
  m::MachineEndBlock(rec);
  m::SetMachineXYSpeed(rec, 1);
  m::SetMachineZSpeed(rec, 1);
  m::CloseMachineNormal(rec);
  m::MachineFlush(rec);
  // A capability query notes nothing here, because the recording driver has no slot for it; its
  // answers come from the dispatch alone.
  m::MachineCapability(rec, 1);
  m::MachineReferenceRun(rec);
  const bool counters = m::ReadMachineCounters(rec, x, y, 1);
  m::MachineJoystickOff(rec);
  m::DisconnectMachine(rec);
  m::ReadMachinePosition(position, rec);
  return {probeZ, probeAt, counters};
}

// Driver records that count themselves.
struct Counted : m::MachineDriverRecord {
  // The count rises on construction and falls on destruction, so alive tells how many driver
  // records exist at once.
  explicit Counted(uint8_t type) : MachineDriverRecord(type) { ++alive; }
  ~Counted() override { --alive; }
  static inline int alive = 0;
};
// Default-constructible with the LANG MCG type, so DriverStateOf<Mcg> can create one.
struct Mcg : Counted {
  Mcg() : Counted(m::kLangMcg) {}
};

// Caption and text of each message box.
std::vector<std::pair<std::string, std::string>> gShown;
// Keeps the caption as well as the text, unlike the fixture's own observer, so the report test can
// tell error boxes from warnings.
void ObserveBox(const std::string& caption, const std::string& text) { gShown.emplace_back(caption, text); }

class MachineDriver : public MachineFixture {
 protected:
  void SetUp() override {
    MachineFixture::SetUp();
    m::ResetMachineDriverState();
    // Every type slot gets a recorder, so gCalls shows exactly whose routine each operation
    // reaches.
    for (uint8_t t = 0; t < m::kMachineTypeCount; ++t) m::InstallMachineDriver(t, RecordingDriver());
    gCalls.clear();
    gTool = -1;
  }
  void TearDown() override {
    // Reset so the recorders and any driver record do not carry into other tests.
    m::ResetMachineDriverState();
    MachineFixture::TearDown();
  }
  // A zeroed record with only the type set. The cast keeps 200 and 255 as they are.
  static core::TMachineRecord Machine(int type) {
    core::TMachineRecord rec{};
    rec.MachineType = uint8_t(type);
    return rec;
  }
};

TEST_F(MachineDriver, EachOperationReachesExactlyTheTypesThatHandleIt) {
  // The types whose routine runs (acting, noting the request, or empty).
  const std::map<MachineOp, std::set<int>> reached = {
      {MachineOp::Open, {0, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {MachineOp::ProgramStop, {3}},
      {MachineOp::SetOutput, {2, 4, 5, 6, 7, 8, 9, 10}},
      {MachineOp::Suspend, {0, 2, 4, 5, 6, 7, 8, 9, 10}},
      {MachineOp::ProbeZDown, {2, 5, 6}},
      {MachineOp::Resume, {0, 2, 4, 5, 6, 7, 8, 9, 10}},
      {MachineOp::ProbeAt, {2}},
      {MachineOp::MoveTo, {0, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {MachineOp::SpindleSpeed, {2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {MachineOp::ToolChange, {3, 4, 5, 6, 7, 8, 9, 10}},
      {MachineOp::ClampReleaseOn, {2, 4, 5, 6, 7, 8, 9, 10}},
      {MachineOp::ClampReleaseOff, {2, 4, 5, 6, 7, 8, 9, 10}},
      {MachineOp::SpindleOn, {0, 2, 4, 5, 6, 7, 8, 9, 10}},
      {MachineOp::SpindleOff, {0, 2, 4, 5, 6, 7, 8, 9, 10}},
      {MachineOp::EndBlock, {3}},
      {MachineOp::XYSpeed, {0, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {MachineOp::ZSpeed, {0, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {MachineOp::Close, {0, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {MachineOp::Flush, {5, 6, 7}},
      {MachineOp::ReferenceRun, {2, 4, 5, 6, 7, 8, 9, 10}},
      {MachineOp::ReadCounters, {2, 6}},
      {MachineOp::JoystickOff, {2, 4, 5, 6, 7, 8, 9, 10}},
      {MachineOp::Disconnect, {2}},
      {MachineOp::ReadPosition, {5}},
  };
  std::map<MachineOp, std::set<int>> seen;
  // Types 1, 11, 12 and 255 appear in no expected set: for these the dispatch calls no routine at
  // all.
  for (int type : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 255}) {
    gCalls.clear();
    CallEveryOperation(Machine(type));
    for (const auto& [op, t] : gCalls) {
      EXPECT_EQ(t, type);
      seen[op].insert(t);
    }
  }
  for (const auto& [op, types] : reached) EXPECT_EQ(seen[op], types) << "operation " << int(op);
  // seen gains a key for every expected operation while checking, so a size mismatch means some
  // operation was seen that the table does not list.
  EXPECT_EQ(seen.size(), reached.size());
  // Type 7's routines are all empty ones: none of them acts.
  for (int op = 0; op < m::kMachineOpCount; ++op)
    EXPECT_NE(m::ReachOf(MachineOp(op), m::kIselCpm), m::OpReach::Acts) << op;
}

TEST_F(MachineDriver, ProbesAndCountersGiveTheirFixedAnswersWhereNoDriverMeasures) {
  struct Case {
    int type;
    float probeZ, probeAt;
    bool counters;
  };
  const float d = kDriverAnswer;
  // Types without a measuring routine answer -1 or 0 depending on the type, and false for
  // counters. Type 6 reaches ProbeZDown and ReadCounters in the first test, yet answers 0 and
  // false here.
  const Case cases[] = {{0, -1, 0, false}, {1, -1, 0, false}, {2, d, d, true},      {3, -1, 0, false},
                        {4, 0, 0, false},  {5, d, 0, false},  {6, 0, 0, false},     {7, 0, 0, false},
                        {8, 0, 0, false},  {9, 0, 0, false},  {10, 0, 0, false},    {11, -1, 0, false},
                        {200, -1, 0, false}};
  for (const Case& c : cases) {
    const TAnswers a = CallEveryOperation(Machine(c.type));
    EXPECT_EQ(a.probeZ, c.probeZ) << c.type;
    EXPECT_EQ(a.probeAt, c.probeAt) << c.type;
    EXPECT_EQ(a.counters, c.counters) << c.type;
  }
}

TEST_F(MachineDriver, CapabilityQueries) {
  for (int type = 0; type <= 12; ++type) {
    const core::TMachineRecord rec = Machine(type);
    // Query 1 holds only for type 2, and query 2 for types 2, 5 and 6. Every other query is false
    // for all types.
    EXPECT_EQ(m::MachineCapability(rec, 1), type == 2) << type;
    EXPECT_EQ(m::MachineCapability(rec, 2), type == 2 || type == 5 || type == 6) << type;
    for (int16_t q : {0, 3, -1, 1000}) EXPECT_FALSE(m::MachineCapability(rec, q)) << type << " " << q;
  }
}

TEST_F(MachineDriver, ToolChangeTakesTheToolNumberFirst) {
  m::MachineToolChange(17, Machine(m::kDinIso));
  EXPECT_EQ(gTool, 17);
}

TEST_F(MachineDriver, TheDriverStateHasOneOwner) {
  // The second install replaces the first, whose record is destroyed, so only one stays alive.
  m::InstallDriverState(std::make_unique<Counted>(m::kDinIso));
  m::InstallDriverState(std::make_unique<Counted>(m::kKuhlmann));
  EXPECT_EQ(Counted::alive, 1);
  m::ReleaseMcgDriverState();  // not the LANG MCG's record: it stays
  EXPECT_EQ(Counted::alive, 1);
  // The LANG MCG driver takes over the slot and keeps its record on a reconnect.
  Mcg& first = m::DriverStateOf<Mcg>(m::kLangMcg);
  EXPECT_EQ(&m::DriverStateOf<Mcg>(m::kLangMcg), &first);
  EXPECT_EQ(Counted::alive, 1);
  m::ReleaseMcgDriverState();
  EXPECT_EQ(Counted::alive, 0);
  EXPECT_EQ(m::MachineDriverState(), nullptr);
}

TEST_F(MachineDriver, ReportMachineErrorShowsOneMessagePerKind) {
  enum Box { None, Error, Warning };
  struct Case {
    uint16_t code;
    Box box;
    std::string text;
  };
  // The 16-character line is kept whole by the cut; the last test shows the 20-character limit
  // biting.
  const std::string travel = "Text 836\r\n" + std::string("XMax > Text 877!").substr(0, 20);
  // Both sub-codes 5 and 8 move both texts: 5 shows 8355 and 6103, 8 shows 8358 and 6106. Codes 0,
  // 5, 11 and the two sub-code 9 and 104 errors show nothing. 20 and 0x0100, which match no other
  // case, both show text 58.
  const Case cases[] = {
      {0, None, ""},
      {1, Error, "Text 28"},
      {2, Error, "Text 42"},
      {8, Error, "Text 839"},
      {10, Error, "Text 1102"},
      {12, Error, "Text 8"},
      {m::MachineError(3, 9), None, ""},
      {m::MachineError(3, 104), None, ""},
      {m::MachineError(3, 5), Error, "Text 8355 (Text 6103)"},
      {m::MachineError(3, 8), Error, "Text 8358 (Text 6106)"},
      {14, Error, "Text 6100"},
      {m::MachineError(4, 4), Warning, travel},
      {m::MachineError(4, 2), Warning, "Text 836\r\nYMin < 0!"},
      {m::MachineError(4, 7), Warning, "Text 836"},
      {5, None, ""},
      {11, None, ""},
      {6, Error, "Text 837"},
      {7, Error, "Text 838"},
      {9, Error, "Text 157"},
      {0x0100, Error, "Text 58"},
      {20, Error, "Text 58"},
  };
  core::MessageBoxObserver = ObserveBox;
  auto& shown = gShown;
  std::string answers;
  // One confirmation per case. Cases that show nothing leave theirs unused, which the script
  // tolerates.
  for (size_t k = 0; k < std::size(cases); ++k) answers += "answer ok\n";
  Start(answers);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    shown.clear();
    m::MachineErrorCode = c.code;
    m::ReportMachineError();
    // Each report clears the code, whether or not it showed a box.
    EXPECT_EQ(m::MachineErrorCode, 0);
    ASSERT_EQ(shown.size(), c.box == None ? 0u : 1u);
    if (c.box == None) continue;
    EXPECT_EQ(shown[0].second, c.text);
    // Error boxes carry the catalogue's caption (text 3382, "Fehler"/"Error").
    EXPECT_EQ(shown[0].first == "Text 3382", c.box == Error) << shown[0].first;
  }
  // With a record named: the damaged one, and where an Esc stopped a job.
  const std::pair<uint16_t, std::string> named[] = {{14, "Text 6100\r\nText 6101 7: Y Text 6102"},
                                                    {m::MachineError(3, 9), "Text 6107\r\nText 6101 7"}};
  // With a record named, sub-code 9 does show a box (text 6107), unlike the silent case above.
  Start("answer ok\nanswer ok\nwait 100000000\n");
  for (const auto& [code, text] : named) {
    shown.clear();
    m::MachineErrorCode = code, m::MachineErrorRecord = 7, m::MachineErrorAxis = code == 14 ? 'Y' : 0;
    m::ReportMachineError();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].second, text);
    // The named record is cleared by the report as well.
    EXPECT_EQ(m::MachineErrorRecord, 0);
  }
}

TEST_F(MachineDriver, TravelLinesAreCutToTwentyCharacters) {
  {
    std::fstream texts(folder + "TRUV.TX0", std::ios::in | std::ios::out | std::ios::binary);
    // Texts sit in fixed 42-byte slots, so text 877 starts at 877 × 42.
    texts.seekp(877 * 42);
    texts << "Maschinenverfahrweg X";
  }
  // "XMax > " is 7 characters, so only 13 of the text fit into the 20.
  EXPECT_EQ(m::TravelErrorLine(4), "XMax > Maschinenverf");
  // The axis number selects the line: 3 gives "ZMin < 0!" here, and the report test's 2 gave "YMin
  // < 0!".
  EXPECT_EQ(m::TravelErrorLine(3), "ZMin < 0!");
  // 0 gives an empty line, which matches the report showing only "Text 836" for an axis that gives
  // no line.
  EXPECT_EQ(m::TravelErrorLine(0), "");
}

}  // namespace
