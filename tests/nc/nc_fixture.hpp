#pragma once
// What the NC tests share: a headless screen, a private program and work
// folder with the factory settings and the German texts, path files built
// record by record, the written program, and LinuxCNC's interpreter as the
// judge of G-code.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "machinist_check.hpp"

#include "core/checked_files.hpp"
#include "core/language_texts.hpp"
#include "core/nc_settings.hpp"
#include "core/param_store.hpp"
#include "core/path_records.hpp"
#include "core/program_folders.hpp"
#include "core/record_channels.hpp"
#include "core/system_helpers.hpp"
#include "core/tool_record.hpp"
#include "nc/nc_body.hpp"
#include "nc/nc_output.hpp"
#include "nc/nc_program_lines.hpp"
#include "nc/nc_run.hpp"
#include "platform/process.hpp"
#include "test_support.hpp"
#include "ui/headless_screen.hpp"
#include "work_folder.hpp"

namespace nc_test {

namespace fs = std::filesystem;
using core::TPathRecord;

inline std::vector<uint16_t>& ShownErrors() {
  static std::vector<uint16_t> shown;
  return shown;
}

// The run's yes/no questions, and the answer the test gives them all
// (no: the doubts stop the run, the controllers' options stay off).
inline std::vector<std::string>& AskedQuestions() {
  static std::vector<std::string> asked;
  return asked;
}
inline bool& QuestionAnswer() {
  static bool answer = false;
  return answer;
}

inline core::TToolRecord Tool(int number, float depth, float speed, const std::string& name = "V-Stichel") {
  core::TToolRecord t;
  core::InitToolRecord(t, 7);
  t.Name.Set(name);
  t.EngravingDepth = depth;
  t.RetractHeight = 0.5f;
  t.TipWidth = 0.05f;
  t.ConeAngle = 20.0f;
  t.CuttingRadius = 1.5f;
  t.FeedXY = 1.2f;
  t.FeedZ = 0.4f;
  t.SpindleSpeed = speed;
  t.ToolNumber = int16_t(number);
  return t;
}

// The head the raster methods write in front of their records: the box,
// two object attributes and the eight records of the tool.
inline std::vector<TPathRecord> RasterHead(const core::TToolRecord& tool) {
  std::vector<TPathRecord> r = {{1, 0, 0, 0}, {5, 20, 20, 0}, {6, 0, 0, 0}, {7, 0, 0, 0}};
  for (const TPathRecord& t : core::ToolToPathRecords(tool)) r.push_back(t);
  return r;
}

// Reads LinuxCNC's canonical output: the moves with their end points.
struct TCanonMove {
  std::string kind;         // STRAIGHT_TRAVERSE, STRAIGHT_FEED, ARC_FEED
  std::vector<double> args;
};

inline std::vector<TCanonMove> ParseCanon(const std::string& text) {
  std::vector<TCanonMove> moves;
  static const std::regex line(R"((STRAIGHT_TRAVERSE|STRAIGHT_FEED|ARC_FEED)\(([^)]*)\))");
  for (std::sregex_iterator it(text.begin(), text.end(), line), end; it != end; ++it) {
    TCanonMove m{(*it)[1], {}};
    std::string args = (*it)[2];
    for (size_t p = 0; p < args.size();) {
      size_t q = args.find(',', p);
      if (q == std::string::npos) q = args.size();
      m.args.push_back(std::stod(args.substr(p, q - p)));
      p = q + 1;
    }
    moves.push_back(m);
  }
  return moves;
}

// A cut the path asks for: a line or depth point, or an arc end with its
// centre and sense (+1 counter-clockwise, -1 clockwise as LinuxCNC writes).
struct TCut {
  double x, y, z;
  bool arc = false;
  double cx = 0, cy = 0;
  int rotation = 0;
};

// The cuts of a path: kind 10 at the tool's depth, kind 12 at its own, the
// end of a kind-19 pair as an arc. An arc whose centre lies on its start or
// end has no circle: it is a straight cut, none when it ends where it began.
inline std::vector<TCut> CutsOf(const std::vector<TPathRecord>& records) {
  std::vector<TCut> cuts;
  float depth = 0;
  bool arc = false;
  TPathRecord centre{};
  double px = 0, py = 0;
  const auto same = [](double ax, double ay, double bx, double by) {
    return std::fabs(ax - bx) < 1e-4 && std::fabs(ay - by) < 1e-4;
  };
  for (const TPathRecord& r : records) {
    if (r.kind == 156) depth = r.y;
    if (r.kind == 19) arc = true, centre = r;
    if (r.kind == 11 || r.kind == 27 || r.kind == 28) px = r.x, py = r.y;
    if (r.kind != 10 && r.kind != 12) continue;
    TCut c{r.x, r.y, r.kind == 10 ? -depth : -r.z};
    const bool noCircle = arc && (same(centre.x, centre.y, c.x, c.y) || same(centre.x, centre.y, px, py));
    if (arc && !noCircle) c.arc = true, c.cx = centre.x, c.cy = centre.y, c.rotation = centre.z != 0.0f ? 1 : -1;
    const bool nothing = noCircle && same(c.x, c.y, px, py);
    arc = false;
    px = c.x, py = c.y;
    if (!nothing) cuts.push_back(c);
  }
  return cuts;
}

// LinuxCNC's moves against the path: the cuts appear in order among the
// feed ends within 0.001 mm; every other feed is a plunge or lift at a point
// of the path; no rapid ends below Z 0. yScale: the A words of a rotary
// run stand for y times the factor.
inline void ExpectCutsFollowPath(const std::string& canon, const std::vector<TPathRecord>& records,
                                 double yScale = 0.0) {
  const std::vector<TCut> cuts = CutsOf(records);
  std::vector<std::pair<double, double>> points;
  for (const TPathRecord& r : records)
    if (r.kind == 10 || r.kind == 11 || r.kind == 12 || r.kind == 27 || r.kind == 28)
      points.push_back({double(r.x), double(r.y)});  // copies: the record is packed
  const auto y = [yScale](const TCanonMove& m) { return yScale != 0.0 ? m.args[3] / yScale : m.args[1]; };
  const auto near = [](double a, double b) { return std::fabs(a - b) <= 0.001 + 1e-9; };
  double px = 0, py = 0;
  size_t next = 0;
  for (const TCanonMove& m : ParseCanon(canon)) {
    const double mx = m.args[0], my = y(m);
    if (m.kind == "STRAIGHT_TRAVERSE") {
      EXPECT_GE(m.args[2], -1e-9) << "rapid below the surface at " << mx << " " << my;
    } else if (next < cuts.size() && (m.kind == "ARC_FEED") == cuts[next].arc && near(mx, cuts[next].x) &&
               near(my, cuts[next].y) &&
               (cuts[next].arc ? near(m.args[2], cuts[next].cx) && near(m.args[3], cuts[next].cy) &&
                                     int(m.args[4]) == cuts[next].rotation
                               : near(m.args[2], cuts[next].z))) {
      ++next;
    } else {
      EXPECT_EQ(m.kind, "STRAIGHT_FEED") << "an arc the path does not hold";
      EXPECT_TRUE(near(mx, px) && near(my, py)) << "a feed that is no cut and no plunge: " << mx << " " << my;
      bool atPathPoint = false;
      for (const auto& [x, yy] : points) atPathPoint = atPathPoint || (near(x, mx) && near(yy, my));
      EXPECT_TRUE(atPathPoint) << "a plunge beside the path at " << mx << " " << my;
    }
    px = mx, py = my;
  }
  EXPECT_EQ(next, cuts.size()) << "cuts not found from " << next;
}

// What the path asks for: its deepest cut (tool depths and depth points)
// and its lowest retract height.
inline machinist::TLimits LimitsOf(const std::vector<TPathRecord>& records) {
  machinist::TLimits limits{0.0, 1e9};
  double box[4] = {0.0, 0.0, 0.0, 0.0};  // the start and end positions of the factory: the origin
  int tools = 0;
  for (const TPathRecord& r : records) {
    if (r.kind == 156) {
      limits.deepest = std::max(limits.deepest, double(r.y));
      limits.retract = std::min(limits.retract, double(r.z));
    }
    if (r.kind == 12) limits.deepest = std::max(limits.deepest, double(r.z));
    if (r.kind == 10 || r.kind == 11 || r.kind == 12 || r.kind == 27 || r.kind == 28) {
      box[0] = std::min(box[0], double(r.x)), box[1] = std::min(box[1], double(r.y));
      box[2] = std::max(box[2], double(r.x)), box[3] = std::max(box[3], double(r.y));
    }
    tools += r.kind == 157;
    if (r.kind == 157) limits.tools.push_back(int(std::lround(r.z)));
  }
  std::copy(std::begin(box), std::end(box), limits.box);
  limits.toolChanges = std::max(0, tools - 1);
  return limits;
}

struct TJudgement {
  int exitCode = -1;
  std::string canon;
};

class NcRun : public test_support::WorkFolderTest {
 protected:
  NcRun() : WorkFolderTest("ncrun") {}

  void SetUp() override { Start(""); }

  void Start(const std::string& script) {
    ui_test::StartHeadlessScreen(script);
    dir_ = folder;  // a second start keeps the folder
    core::ResetCheckedFilesState();
    core::ResetRecordChannelsState();
    core::ResetParamStoreState();
    core::ResetParamsToDefaults();
    core::ProgramFolder = core::WorkFolder = dir_;
    core::EditionCode = 18;
    core::IoErrorCode = 0;
    ASSERT_TRUE(core::OpenLanguageTextFile(std::string(HOLVANE_PROGRAM_DIR) + "/TRUV_DE.TX0"));
    nc::NcDateTimeText = [] { return std::string("05.03.24  14:22:10 h "); };
    ShownErrors().clear();
    nc::ShowNcError = [](uint16_t n) { ShownErrors().push_back(n); };
    AskedQuestions().clear();
    QuestionAnswer() = false;
    nc::AskNcQuestion = [](const std::string& q) {
      AskedQuestions().push_back(q);
      return QuestionAnswer();
    };
    nc::NcSinkFactory = nc::MakeNcFileSink;
    SetArcTolerance(0.0f);
    Settings([](core::TNcSettings& s) { core::SetPathField(s.AutoNcOutputFile, "", "AutoNcOutputFile"); });
  }

  void TearDown() override {
    nc::ShowNcError = nullptr;
    nc::AskNcQuestion = nullptr;
    nc::NcSinkFactory = nc::MakeNcFileSink;
    nc::ArcFitPasses = nc::TArcFitPasses{};
    core::CloseLanguageTextFile();
    core::ResetParamStoreState();
  }

  template <typename Change>
  void Settings(Change change) {
    core::TNcSettings s;
    core::ReadParamBlock(core::kNcSettingsBlock, &s, int(sizeof s));
    change(s);
    core::WriteParamBlock(core::kNcSettingsBlock, &s, int(sizeof s));
  }
  void ControllerOptions(void (*change)(core::TNcControllerOptions&)) {
    Settings([&](core::TNcSettings& s) {
      core::TNcControllerOptions o = s.ControllerOptions[0];
      change(o);
      s.ControllerOptions[0] = o;
    });
  }
  void SetArcTolerance(float tolerance) {
    uint8_t b[152];
    core::ReadParamBlock(0, b, int(sizeof b));
    std::memcpy(b + 27, &tolerance, sizeof tolerance);
    core::WriteParamBlock(0, b, int(sizeof b));
  }

  std::string Path(const std::string& name) const { return dir_ + name; }

  std::string WritePath(const std::vector<TPathRecord>& records, const std::string& name = "path.tmp") {
    std::string bytes(records.size() * sizeof(TPathRecord), '\0');
    if (!records.empty()) std::memcpy(bytes.data(), records.data(), bytes.size());
    std::ofstream(Path(name), std::ios::binary) << bytes;
    return Path(name);
  }

  // The program written for controller 0 from the records.
  std::string Program(const std::vector<TPathRecord>& records, nc::TNcRunStatus want = nc::TNcRunStatus::Complete) {
    const std::string path = WritePath(records);
    const nc::TNcRunStatus status = nc::WriteNcProgram(path, Path("prog.ngc"), "prog", true, 0);
    EXPECT_EQ(status, want);
    return test_support::ReadFile(Path("prog.ngc"));
  }

  // LinuxCNC's interpreter on the program, with a tool table of the tools.
  TJudgement Judge(const std::string& program, const std::set<int>& tools) {
    std::string table;
    for (int t : tools) {
      const std::string n = std::to_string(t);
      table.append("T").append(n).append(" P").append(n).append(" Z0 D3.0\n");
    }
    std::ofstream(Path("tool.tbl")) << table;
    std::ofstream(Path("judge.ngc"), std::ios::binary) << program;
    TJudgement j;
    // stdin from /dev/null keeps it in batch mode. Its parameter file and
    // its tool table's memory map are private: runs side by side would
    // share them and break each other.
    j.exitCode = test_support::Rs274(dir_, Path("judge.ngc"), j.canon);
    EXPECT_NE(j.exitCode, -1) << "rs274 did not run";
    return j;
  }

  std::string dir_;
};

// The program as lines without their CR LF; every line must end in CR LF.
inline std::vector<std::string> Lines(const std::string& program) {
  std::vector<std::string> lines;
  size_t p = 0;
  while (p < program.size()) {
    const size_t e = program.find("\r\n", p);
    if (e == std::string::npos) {
      ADD_FAILURE() << "no CR LF after: " << program.substr(p);
      break;
    }
    lines.push_back(program.substr(p, e - p));
    p = e + 2;
  }
  return lines;
}

inline std::string Join(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s.append(l).append("\r\n");
  return s;
}

}  // namespace nc_test
