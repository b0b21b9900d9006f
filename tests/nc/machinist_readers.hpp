#pragma once
// Readers of the NC dialects LinuxCNC does not read: a family's rapids,
// feed moves, arcs, feeds, spindle, coolant, tool and stop lines become the
// canonical calls rs274 writes (STRAIGHT_TRAVERSE(x, y, z), SET_FEED_RATE(f),
// CHANGE_TOOL(n), ...), in millimetres with the depth below zero, so that
// machinist::ExpectMachinistAccepts judges them as it judges rs274's.
//
// A family is word-address lines after its own rewrites: its statements
// ("FASTABS", "L ... FMAX", "PTP {...}", "TOOL CALL", ...) are turned into
// G, M, S, T and F words first, lines that do not then start with a word
// (set-up statements, labels) are passed over. The words of a block run in
// rs274's order: feed, speed, tool, change, spindle, coolant, motion, stop,
// end; a Heidenhain control stops spindle and coolant after the move.
#include <cmath>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace machinist {

struct TFamily {
  // (pattern, replacement) in order, on each line before it is read.
  std::vector<std::pair<std::string, std::string>> rewrites;
  std::string letters = "XYZ";      // the program's letters of x, y and z
  double signs[3] = {1.0, 1.0, 1.0};  // their sense against x, y and the height
  double unitsPerMm = 1.0;            // micrometres 1000, inches 1 / 25.4
  double origins[3] = {0.0, 0.0, 0.0};  // the written value of x, y and the surface (a lathe's diameter)
  bool toolWordChanges = false;       // the T word is the change (no M6)
  std::vector<int> spindleOnWords;    // M words besides M3, M4, M13, M14
  bool feedByMachine = false;         // feeds are the machine's: none in the program
  bool stopsAfterMove = false;        // M5 and M9 act at the block's end (Heidenhain)
};

// One rewrite of a family. The regular expression runs only on lines that
// hold its leading literal text (at their start when it is anchored):
// most lines need none, and expressions are slow.
struct TRewrite {
  std::regex pattern;
  std::string to, literal;
  bool anchored = false;
  TRewrite(const std::string& p, std::string replacement) : pattern(p), to(std::move(replacement)) {
    size_t i = 0;
    anchored = !p.empty() && p[0] == '^';
    for (i = anchored ? 1 : 0; i < p.size() && std::string("\\.[](){}*+?|$^").find(p[i]) == std::string::npos; ++i)
      literal += p[i];
    if (i < p.size() && std::string("*?{").find(p[i]) != std::string::npos && !literal.empty()) literal.pop_back();
  }
  void Apply(std::string& line) const {
    if (anchored ? line.rfind(literal, 0) != 0 : line.find(literal) == std::string::npos) return;
    line = std::regex_replace(line, pattern, to);
  }
};

// A line without its comments: "( )", "/* */", and from "//" or ";" on.
inline std::string WithoutComments(const std::string& line) {
  std::string out;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == ';' || line.compare(i, 2, "//") == 0) break;
    const bool slashStar = line.compare(i, 2, "/*") == 0;
    if (line[i] == '(' || slashStar) {
      const size_t close = slashStar ? line.find("*/", i + 2) : line.find(')', i + 1);
      if (close == std::string::npos) break;
      i = close + (slashStar ? 1 : 0);
      continue;
    }
    out += line[i];
  }
  return out;
}

// The words of a line: a capital letter that is not part of a name,
// followed by a number ("G30Z0" holds G30 and Z0, "TRANS Z0" Z0 alone).
inline std::vector<std::pair<char, double>> Words(const std::string& line) {
  std::vector<std::pair<char, double>> words;
  const auto upper = [](char ch) { return ch >= 'A' && ch <= 'Z'; };
  for (size_t i = 0; i < line.size(); ++i) {
    if (!upper(line[i]) || (i > 0 && (upper(line[i - 1]) || line[i - 1] == '_' || line[i - 1] == '$'))) continue;
    size_t end = i + 1;
    if (end < line.size() && (line[end] == '+' || line[end] == '-')) ++end;
    const size_t digits = end;
    while (end < line.size() && ((line[end] >= '0' && line[end] <= '9') || line[end] == '.')) ++end;
    if (end == digits || (end == digits + 1 && line[digits] == '.')) continue;
    words.push_back({line[i], std::stod(line.substr(i + 1, end - i - 1))});
    i = end - 1;
  }
  return words;
}

// The canonical calls of a program, one a line, ending in PROGRAM_END (as
// the G-code judge ends every program with M2).
inline std::string CanonOf(const TFamily& f, const std::string& program) {
  std::vector<TRewrite> rewrites;
  for (const auto& [pattern, to] : f.rewrites) rewrites.push_back(TRewrite(pattern, to));
  // Moves in machine coordinates lift to the machine's top; set-up blocks
  // whose axis words are no positions (dwell, blank, origin, reference,
  // the cylinder's radius).
  const auto machineMove = [](int g) { return g == 28 || g == 30 || g == 53 || g == 76 || g == 79; };
  const auto noMove = [](int g) {
    return g == 4 || g == 22 || g == 50 || g == 60 || g == 92 || g == 98 || g == 107 || g == 115 || g == 150 ||
           g == 193;
  };
  std::ostringstream out;
  out.precision(6);
  out << std::fixed;
  double pos[3] = {0.0, 0.0, 0.0};
  int motion = 0;
  if (f.feedByMachine) out << "SET_FEED_RATE(1)\n";
  std::istringstream in(program);
  double selected = NAN;  // the tool a T word without a change selected
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // A block number ("N10", Heidenhain's bare "10", Spinner's ":10") goes
    // before the family's statements are read.
    const size_t first = line.find_first_not_of(' ');
    if (first != std::string::npos) line = line.substr(first);
    const size_t digitsFrom = !line.empty() && (line[0] == 'N' || line[0] == ':') ? 1 : 0;
    if (line.size() > digitsFrom && line[digitsFrom] >= '0' && line[digitsFrom] <= '9') {
      const size_t code = line.find_first_not_of("0123456789", digitsFrom);
      if (code == std::string::npos || line[code] == ' ')
        line = code == std::string::npos ? std::string() : line.substr(code + 1);
    }
    // The note naming the tool a stop or a change waits for, as rs274
    // writes a comment.
    const size_t note = line.find("Werkzeug wechseln: ");
    if (note != std::string::npos) {
      const size_t noteEnd = line.find_first_of(")*", note);
      out << "COMMENT(\"" << line.substr(note, noteEnd == std::string::npos ? std::string::npos : noteEnd - note)
          << "\")\n";
    }
    for (const TRewrite& r : rewrites) r.Apply(line);
    line = WithoutComments(line);
    const size_t lead = line.find_first_not_of(' ');
    if (lead == std::string::npos) continue;
    line = line.substr(lead);
    const std::vector<std::pair<char, double>> words = Words(line);
    if (words.empty() || line[0] != words[0].first) continue;
    std::vector<int> g, m;
    double axis[3] = {NAN, NAN, NAN}, feed = NAN, speed = NAN, tool = NAN;
    for (const auto& [letter, v] : words) {
      const size_t a = f.letters.find(letter);
      if (a != std::string::npos) axis[a] = (v - f.origins[a]) / f.unitsPerMm * f.signs[a];
      if (letter == 'G') g.push_back(int(std::lround(v * 10)));  // G12.1 as 121
      if (letter == 'M') m.push_back(int(std::lround(v)));
      if (letter == 'F') feed = v;
      if (letter == 'S') speed = v;
      if (letter == 'T') tool = v;
    }
    const auto hasM = [&m](std::initializer_list<int> words) {
      for (int w : words)
        for (int x : m)
          if (x == w) return true;
      return false;
    };
    bool spindleOn = hasM({3, 4, 13, 14});
    for (int w : f.spindleOnWords) spindleOn = spindleOn || hasM({w});
    if (!std::isnan(feed)) out << "SET_FEED_RATE(" << feed << ")\n";
    if (!std::isnan(speed)) out << "SET_SPINDLE_SPEED(0, " << speed << ")\n";
    const bool change = hasM({6, 66});  // M66: the options' second change word
    if (!std::isnan(tool) && (change || f.toolWordChanges)) out << "CHANGE_TOOL(" << tool << ")\n";
    if (!std::isnan(tool) && !change && !f.toolWordChanges) out << "SELECT_TOOL(" << tool << ")\n", selected = tool;
    if (std::isnan(tool) && change) out << "CHANGE_TOOL(" << (std::isnan(selected) ? 0.0 : selected) << ")\n";
    if (spindleOn) out << "START_SPINDLE_CLOCKWISE()\n";
    const auto stops = [&] {
      if (hasM({5})) out << "STOP_SPINDLE_TURNING()\n";
      if (hasM({9})) out << "FLOOD_OFF()\n";
    };
    if (!f.stopsAfterMove) stops();
    if (hasM({7, 8, 13, 14})) out << "FLOOD_ON()\n";
    bool skipAxes = false, lift = false;
    for (int code : g) {
      if (code % 10 == 0 && code / 10 <= 3) motion = code / 10;
      skipAxes = skipAxes || machineMove(code / 10) || noMove(code / 10);
      lift = lift || machineMove(code / 10);
    }
    const bool moves = !std::isnan(axis[0]) || !std::isnan(axis[1]) || !std::isnan(axis[2]);
    if (lift && !std::isnan(axis[2])) {
      pos[2] = 1000.0;
      out << "STRAIGHT_TRAVERSE(" << pos[0] << ", " << pos[1] << ", " << pos[2] << ")\n";
    } else if (moves && !skipAxes) {
      for (int a = 0; a < 3; ++a)
        if (!std::isnan(axis[a])) pos[a] = axis[a];
      const char* call = motion == 0 ? "STRAIGHT_TRAVERSE(" : motion == 1 ? "STRAIGHT_FEED(" : "ARC_FEED(";
      out << call << pos[0] << ", " << pos[1];
      if (motion >= 2) out << ", 0, 0, 0";  // the centre: the checks read the end alone
      out << ", " << pos[2] << ")\n";
    }
    if (f.stopsAfterMove) stops();
    if (hasM({0, 1})) out << "PROGRAM_STOP()\n";
    if (hasM({2, 30})) out << "PROGRAM_END()\n";
  }
  out << "PROGRAM_END()\n";
  return out.str();
}

}  // namespace machinist
