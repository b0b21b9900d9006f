#pragma once
// What a machinist checks in a program before it runs, read from LinuxCNC's
// canonical moves (rs274 -g) and the program's text: units set, absolute
// positions, the first move a Z move up, every rapid XY move at or above the
// retract height, spindle and feed set before the first cut, no cut
// slanting in from above the work, no cut deeper than asked, the tool out
// of the material before coolant and spindle stop and before a tool change
// or program stop, the spindle turning with a speed at every cut (also
// after a change or stop), a tool call or a stop for every change of tool,
// naming the tool that comes (its number in the call, or a comment naming
// it before the stop), no move beyond the path's box, and the program end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace machinist {

struct TLimits {
  double deepest = 0.0;  // the deepest cut asked for, mm (positive)
  double retract = 0.0;  // the lowest height a rapid XY move may run at, mm
  bool unitsAsked = true;  // false: start words without units were asked for
  bool spindleSwitched = true;  // false: the dialect leaves starting the spindle to the machine
  double box[4] = {-1e9, -1e9, 1e9, 1e9};  // x and y a move may reach: left, bottom, right, top
  int toolChanges = 0;  // the changes of tool the path asks for
  std::vector<int> tools;  // the numbers of the path's tools, in their order
  bool movesRead = true;   // false: the dialect's moves have no reader, only its tool changes are judged
};

struct TCanonLine {
  std::string call;
  std::vector<double> args;
  std::string text;  // the whole argument text (a comment's words)
};

// The calls of rs274's canonical output in order, with their numeric arguments.
inline std::vector<TCanonLine> CanonLines(const std::string& canon) {
  std::vector<TCanonLine> lines;
  static const std::regex call(R"(([A-Z_]+)\(([^)]*)\))");
  std::istringstream in(canon);
  for (std::string text; std::getline(in, text);) {
    std::smatch m;
    if (!std::regex_search(text, m, call)) continue;
    TCanonLine line{m[1], {}, m[2]};
    std::string list = m[2];
    std::replace(list.begin(), list.end(), ',', ' ');
    std::istringstream args(list);
    for (double v; args >> v;) line.args.push_back(v);
    lines.push_back(line);
  }
  return lines;
}

// The words before the program's first motion word (G0 to G3) hold the
// given word: G21 and G90 must come before any move.
inline bool WordBeforeFirstMove(const std::string& program, const std::string& word) {
  static const std::regex move(R"((^|[^0-9.])G0?[0-3]([^0-9.]|$))");
  std::istringstream in(program);
  const std::regex wanted("(^|[^0-9.A-Z])" + word + "([^0-9.]|$)");
  for (std::string line; std::getline(in, line);) {
    const std::string code = std::regex_replace(line, std::regex(R"(\([^)]*\))"), "");
    if (std::regex_search(code, wanted)) return true;
    if (std::regex_search(code, move)) return false;
  }
  return false;
}

// The checks over one program and its canonical moves.
inline void ExpectMachinistAccepts(const std::string& program, const std::string& canon, const TLimits& limits) {
  const double eps = 1e-6;
  if (limits.unitsAsked) {
    EXPECT_TRUE(WordBeforeFirstMove(program, "G21")) << "no units before the first move";
    EXPECT_TRUE(WordBeforeFirstMove(program, "G90")) << "not absolute before the first move";
  }
  double x = 0, y = 0, z = 0;  // rs274 starts at the origin
  double speed = 0.0;
  bool anyMove = false, reset = false, unitsSet = false, spindleOn = false, coolantOn = false, feedSet = false,
       cutting = false, ended = false;
  int failures = 0, changes = 0;
  // The tools a change after the first move names: by its number in the
  // call, or by a comment naming it before the stop or the change.
  std::vector<int> named;
  int commentTool = -1;
  static const std::regex toolNote("Werkzeug wechseln: T([0-9]+)");
  const auto fail = [&failures](const std::string& what) {
    if (++failures <= 5) ADD_FAILURE() << what;
  };
  for (const TCanonLine& l : CanonLines(canon)) {
    if (l.call == "ON_RESET") reset = true;
    if (l.call == "PROGRAM_END") ended = true;
    if (ended) continue;  // rs274's own stop after the end
    // rs274 sets its default units before its reset; the program's own come after it.
    if (l.call == "USE_LENGTH_UNITS" && reset && !anyMove) unitsSet = true;
    // A running spindle or flowing coolant stops only with the tool out of
    // the material (a stop before the first start is no stop).
    const bool spindleStops = l.call == "STOP_SPINDLE_TURNING" ||
                              (l.call == "SET_SPINDLE_SPEED" && l.args.size() >= 2 && l.args[1] <= 0);
    if (spindleStops && spindleOn && anyMove && z < limits.retract - eps)
      fail("spindle stopped in the material at Z " + std::to_string(z));
    // A tool is changed, and a program stopped, only out of the material
    // (before the first move nothing is in it); the spindle must be started
    // again afterwards.
    std::smatch note;
    if (l.call == "COMMENT" && std::regex_search(l.text, note, toolNote)) commentTool = std::stoi(note[1]);
    if (l.call == "CHANGE_TOOL" || l.call == "PROGRAM_STOP") {
      if (anyMove && z < limits.retract - eps) fail(l.call + " in the material at Z " + std::to_string(z));
      spindleOn = false;
      changes += anyMove;
      if (anyMove && commentTool >= 0) named.push_back(commentTool);
      commentTool = -1;
    }
    // A tool word alone calls the tool where the control changes by it.
    if (l.call == "SELECT_POCKET" || l.call == "SELECT_TOOL") changes += anyMove;
    const bool call = l.call == "SELECT_POCKET" || l.call == "SELECT_TOOL" || l.call == "CHANGE_TOOL";
    if (call && anyMove && !l.args.empty()) named.push_back(int(std::lround(l.args[0])));
    if (l.call == "SET_SPINDLE_SPEED" && l.args.size() >= 2) speed = l.args[1];
    if (l.call == "START_SPINDLE_CLOCKWISE" || l.call == "START_SPINDLE_COUNTERCLOCKWISE") spindleOn = true;
    if (l.call == "STOP_SPINDLE_TURNING") spindleOn = false;
    if (l.call == "FLOOD_ON" || l.call == "MIST_ON") coolantOn = true;
    if ((l.call == "FLOOD_OFF" || l.call == "MIST_OFF") && coolantOn && anyMove && z < limits.retract - eps)
      fail("coolant stopped in the material at Z " + std::to_string(z));
    if (l.call == "SET_FEED_RATE" && l.args.size() == 1) feedSet = l.args[0] > 0;
    const bool traverse = l.call == "STRAIGHT_TRAVERSE", feed = l.call == "STRAIGHT_FEED", arc = l.call == "ARC_FEED";
    if (!traverse && !feed && !arc) continue;
    if (!limits.movesRead) {  // no height is read: the changes and stops alone are judged
      anyMove = true;
      z = limits.retract;
      continue;
    }
    if (l.args.size() < (arc ? 6u : 3u)) {
      fail("a move without its end: " + l.call);
      continue;
    }
    const double nx = l.args[0], ny = l.args[1], nz = arc ? l.args[5] : l.args[2];
    const bool xyChanges = std::fabs(nx - x) > eps || std::fabs(ny - y) > eps;
    if (traverse && !xyChanges && std::fabs(nz - z) <= eps) continue;  // a "G0" without axis words goes nowhere
    if (!anyMove && (xyChanges || nz <= z + eps)) fail("the first move is no Z move up");
    anyMove = true;
    if (nx < limits.box[0] - 1e-3 || ny < limits.box[1] - 1e-3 || nx > limits.box[2] + 1e-3 || ny > limits.box[3] + 1e-3)
      fail("a move beyond the path's box to " + std::to_string(nx) + " " + std::to_string(ny));
    if (traverse && xyChanges && (z < limits.retract - eps || nz < limits.retract - eps))
      fail("rapid XY move below the retract height to " + std::to_string(nx) + " " + std::to_string(ny) + " " +
           std::to_string(nz));
    if (traverse && nz < -eps) fail("a rapid into the material to Z " + std::to_string(nz));
    // A cut enters the work from the surface or goes down in place: never
    // slanting in from the height of the rapids.
    if ((feed || arc) && xyChanges && z >= limits.retract - eps && nz < -eps)
      fail("a cut slanting into the work from Z " + std::to_string(z) + " to " + std::to_string(nx) + " " +
           std::to_string(ny) + " " + std::to_string(nz));
    if ((feed || arc) && nz < -eps && !cutting) {
      cutting = true;
      if (!feedSet) fail("the first cut without a feed");
    }
    if ((feed || arc) && nz < -eps && limits.spindleSwitched && (!spindleOn || !(speed > 0.0)))
      fail("a cut with the spindle standing or without a speed at " + std::to_string(nx) + " " + std::to_string(ny));
    if ((feed || arc) && nz < -limits.deepest - 5e-4)
      fail("a cut to Z " + std::to_string(nz) + " below the asked depth " + std::to_string(limits.deepest));
    x = nx, y = ny, z = nz;
  }
  EXPECT_TRUE(unitsSet || !limits.unitsAsked) << "rs274 saw no units of the program";
  EXPECT_TRUE(ended) << "no program end";
  EXPECT_GE(changes, limits.toolChanges) << "a change of tool without a tool call or a stop";
  for (size_t k = 1; k < limits.tools.size(); ++k) {
    if (limits.tools[k] != limits.tools[k - 1]) {
      EXPECT_NE(std::find(named.begin(), named.end(), limits.tools[k]), named.end())
          << "no change names tool " << limits.tools[k];
    }
  }
  if (limits.movesRead) {
    EXPECT_EQ(cutting, limits.deepest > 0.0) << "a cut, or none, where the path asks for the other";
  }
}

}  // namespace machinist
