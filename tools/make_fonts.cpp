// Builds engraving fonts (".VZE") from our line-based font sources:
//   <folder>/NAME.txt -> <output folder>/NAME.VZE
//
// Source format, one item per line; "#" starts a comment line:
//   description <text>           the catalogue's name of the font (ASCII, at most 32)
//   matrix                       kerning by a class matrix instead of the built-in pairs
//   kern <c1> <c2> <units>       the amount between two characters (font units)
//   glyph <code> <advance>       a glyph; its stroke lines follow
//   part <name> <advance>        a named piece (accents, a dotless i) for compose
//   compose <code> <base> <accent> <dx> <dy>
//                                the glyph as the base's strokes and advance plus
//                                the accent's strokes moved by (dx, dy)
// A code is a character in single quotes ('A', ''' the apostrophe), a
// decimal number or 0x and hex digits (code page 437). Stroke lines, in
// font units (1 unit = 1 mm at 10 mm height), angles of arc/arccw in degrees:
//   move x y | line x y | path x1 y1 x2 y2 ... (a move, then lines)
//   arc r start sweep | arccw r start sweep | arcrad r start sweep (radians, signed)
//   bezier1 x y | bezier2 x y | bezier3 x y | spline x y | through x y
//   control x y | segment x y | pen x y | end
//   long <stroke> x y            the f32 form of a point stroke
// Every glyph ends with an end record, so a glyph without strokes (the
// space) is still defined. The output depends on nothing but the source, so
// two builds give the same bytes.
//
// Usage: make_fonts <output folder> <source.txt>...
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "drawing/engraving_font.hpp"
#include "drawing/glyph_render.hpp"

namespace {

struct Stroke {
  std::string op;
  std::vector<double> args;
};
struct Piece {
  double advance = 0.0;
  std::vector<Stroke> strokes;
};

struct FontSource {
  std::string description = "KeinName";
  bool matrix = false;
  std::vector<std::pair<std::pair<uint8_t, uint8_t>, double>> kerns;
  std::map<int, Piece> glyphs;
  std::map<std::string, Piece> parts;
};

struct Failure {
  std::string what;
};

const std::map<std::string, uint8_t>& PointOps() {
  static const std::map<std::string, uint8_t> ops = {
      {"move", drawing::kGlyphMove},          {"line", drawing::kGlyphLine},
      {"bezier1", drawing::kGlyphBezier1},    {"bezier2", drawing::kGlyphBezier2},
      {"bezier3", drawing::kGlyphBezierEnd},  {"spline", drawing::kGlyphSplineEnd},
      {"through", drawing::kGlyphSplinePoint}, {"control", drawing::kGlyphCurveControl},
      {"segment", drawing::kGlyphCurveEnd},   {"pen", drawing::kGlyphPen}};
  return ops;
}

uint8_t LongOp(uint8_t shortOp) {
  for (int op = drawing::kGlyphLongFirst; op <= drawing::kGlyphLongLast; ++op)
    if (drawing::GlyphShortForm(uint8_t(op)) == shortOp) return uint8_t(op);
  throw Failure{"no long form of this stroke"};
}

std::optional<int> ParseCode(const std::string& t) {
  if (t.size() == 3 && t.front() == '\'' && t.back() == '\'' && uint8_t(t[1]) < 0x80) return uint8_t(t[1]);
  try {
    size_t used = 0;
    const int v = std::stoi(t, &used, 0);
    if (used == t.size() && v >= 0 && v <= 255) return v;
  } catch (...) {
  }
  return std::nullopt;
}

int Code(const std::string& t) {
  const auto c = ParseCode(t);
  if (!c) throw Failure{"not a character code: " + t};
  return *c;
}

double Number(std::istringstream& in) {
  std::string t;
  if (!(in >> t)) throw Failure{"a number is missing"};
  try {
    size_t used = 0;
    const double v = std::stod(t, &used);
    if (used == t.size() && std::isfinite(v)) return v;
  } catch (...) {
  }
  throw Failure{"not a number: " + t};
}

void ExpectEnd(std::istringstream& in) {
  std::string rest;
  if (in >> rest) throw Failure{"unexpected: " + rest};
}

Stroke ParseStroke(const std::string& word, std::istringstream& in) {
  Stroke s{word, {}};
  size_t count = 2;
  if (word == "long") {
    in >> s.op;
    if (!PointOps().count(s.op) || s.op == "pen") throw Failure{"no long form of: " + s.op};
    s.op = "long " + s.op;
  } else if (word == "arc" || word == "arccw" || word == "arcrad") {
    count = 3;
  } else if (word == "end") {
    count = 0;
  } else if (word == "path") {
    while (in >> std::ws && !in.eof()) s.args.push_back(Number(in));
    if (s.args.size() < 4 || s.args.size() % 2 != 0) throw Failure{"a path needs pairs of x y, at least two"};
    return s;
  } else if (!PointOps().count(word)) {
    throw Failure{"unknown line: " + word};
  }
  for (size_t i = 0; i < count; ++i) s.args.push_back(Number(in));
  ExpectEnd(in);
  return s;
}

const Piece& FindPiece(const FontSource& font, const std::string& name) {
  if (const auto code = ParseCode(name)) {
    const auto g = font.glyphs.find(*code);
    if (g != font.glyphs.end()) return g->second;
  }
  const auto p = font.parts.find(name);
  if (p == font.parts.end()) throw Failure{"no glyph or part defined before: " + name};
  return p->second;
}

// Point strokes move with the accent; arcs run from the current point.
Stroke Moved(Stroke s, double dx, double dy) {
  if (s.op.rfind("arc", 0) == 0 || s.op == "end") return s;
  for (size_t i = 0; i + 1 < s.args.size(); i += 2) s.args[i] += dx, s.args[i + 1] += dy;
  return s;
}

Piece Compose(const FontSource& font, std::istringstream& in) {
  std::string base, accent;
  in >> base >> accent;
  Piece out = FindPiece(font, base);
  const Piece& a = FindPiece(font, accent);
  const double dx = Number(in), dy = Number(in);
  ExpectEnd(in);
  for (const Stroke& s : a.strokes) out.strokes.push_back(Moved(s, dx, dy));
  return out;
}

void ParseLine(FontSource& font, Piece*& open, const std::string& line) {
  std::istringstream in(line);
  std::string word;
  if (!(in >> word)) return;
  if (word == "description") {
    std::getline(in >> std::ws, font.description);
    if (font.description.size() > 32) throw Failure{"a description has at most 32 characters"};
    for (char c : font.description)
      if (uint8_t(c) >= 0x80) throw Failure{"descriptions are ASCII"};
  } else if (word == "matrix") {
    font.matrix = true;
  } else if (word == "kern") {
    std::string a, b;
    in >> a >> b;
    const double units = Number(in);
    font.kerns.push_back({{uint8_t(Code(a)), uint8_t(Code(b))}, units});
  } else if (word == "glyph" || word == "compose") {
    std::string code;
    in >> code;
    const int c = Code(code);
    if (c < drawing::kFirstGlyphCode) throw Failure{"glyphs start at code 32"};
    if (font.glyphs.count(c)) throw Failure{"glyph defined twice: " + code};
    if (word == "compose") {
      font.glyphs[c] = Compose(font, in);
      open = nullptr;
      return;
    }
    open = &font.glyphs[c];
    open->advance = Number(in);
  } else if (word == "part") {
    std::string name;
    in >> name;
    open = &font.parts[name];
    open->advance = Number(in);
  } else {
    if (open == nullptr) throw Failure{"a stroke outside a glyph"};
    open->strokes.push_back(ParseStroke(word, in));
  }
}

FontSource ReadSource(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw Failure{path + ": cannot be read"};
  FontSource font;
  Piece* open = nullptr;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    try {
      ParseLine(font, open, line);
    } catch (const Failure& f) {
      throw Failure{path + ":" + std::to_string(number) + ": " + f.what};
    }
  }
  return font;
}

// ---- Encoding ---------------------------------------------------------------------

template <typename T>
void Put(std::string& out, T v) {
  char b[sizeof v];
  std::memcpy(b, &v, sizeof v);
  out.append(b, sizeof v);
}

int16_t Hundredths(double v) {
  const double h = std::round(v * 100.0);
  if (h < -32768.0 || h > 32767.0) throw Failure{"coordinate out of range: " + std::to_string(v)};
  return int16_t(h);
}

uint16_t UnsignedHundredths(double v) {
  const double h = std::round(v * 100.0);
  if (h < 0.0 || h > 65535.0) throw Failure{"value out of 0..655.35: " + std::to_string(v)};
  return uint16_t(h);
}

void EncodeStroke(const Stroke& s, std::string& out) {
  if (s.op == "end") {
    out += '\0';
  } else if (s.op == "path") {
    for (size_t i = 0; i < s.args.size(); i += 2)
      EncodeStroke({i == 0 ? "move" : "line", {s.args[i], s.args[i + 1]}}, out);
  } else if (s.op == "arc" || s.op == "arccw") {
    out += char(s.op == "arc" ? drawing::kGlyphArcCcw : drawing::kGlyphArcCw);
    for (double v : s.args) Put(out, UnsignedHundredths(v));
  } else if (s.op == "arcrad") {
    out += char(drawing::kGlyphArcRadians);
    for (double v : s.args) Put(out, float(v));
  } else if (s.op.rfind("long ", 0) == 0) {
    out += char(LongOp(PointOps().at(s.op.substr(5))));
    for (double v : s.args) Put(out, float(v));
  } else {
    out += char(PointOps().at(s.op));
    for (double v : s.args) Put(out, Hundredths(v));
  }
}

void SetKerning(const FontSource& font, std::vector<int8_t>& matrix) {
  for (const auto& [pair, units] : font.kerns) {
    const double tenths = std::round(units * 10.0);
    if (tenths < -128.0 || tenths > 127.0) throw Failure{"kerning amount out of range"};
    if (font.matrix) {
      const uint8_t k1 = drawing::KerningClass(pair.first), k2 = drawing::KerningClass(pair.second);
      if (k1 == 0 || k2 == 0) throw Failure{"a character without kerning class in the matrix"};
      matrix[size_t(drawing::KerningMatrixIndex(k1, k2))] = int8_t(tenths);
      continue;
    }
    const int16_t number = drawing::KerningPairNumber(pair.first, pair.second);
    if (number < 0) throw Failure{"not a built-in kerning pair: " + std::string{char(pair.first), char(pair.second)}};
    drawing::FontHeader.pairKerning[number] = int8_t(tenths);
  }
}

std::string BuildFont(const FontSource& font) {
  drawing::ResetEngravingFontState();
  drawing::FontHeader.description.Set(font.description);
  std::string data;
  for (int c = drawing::kFirstGlyphCode; c <= 256; ++c) {
    drawing::TGlyphEntry& entry = drawing::FontHeader.glyphs[c - drawing::kFirstGlyphCode];
    entry.offset = int32_t(data.size());
    const auto g = font.glyphs.find(c);
    if (g == font.glyphs.end()) continue;
    try {
      entry.advance = UnsignedHundredths(g->second.advance);
      for (const Stroke& s : g->second.strokes) EncodeStroke(s, data);
    } catch (const Failure& f) {
      throw Failure{"glyph " + std::to_string(c) + ": " + f.what};
    }
    data += '\0';
  }
  std::vector<int8_t> matrix(size_t(drawing::kKerningMatrixBytes), 0);
  SetKerning(font, matrix);
  std::string file(reinterpret_cast<const char*>(&drawing::FontHeader), sizeof drawing::FontHeader);
  file += data;
  if (font.matrix) file.append(reinterpret_cast<const char*>(matrix.data()), matrix.size());
  return file;
}

void WriteFont(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  out.close();
  if (!out) throw Failure{path + ": cannot be written"};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: make_fonts <output folder> <source.txt>...\n";
    return 2;
  }
  try {
    for (int i = 2; i < argc; ++i) {
      const std::filesystem::path source(argv[i]);
      std::string bytes;
      try {
        bytes = BuildFont(ReadSource(source.string()));
      } catch (const Failure& f) {
        throw Failure{f.what.rfind(source.string(), 0) == 0 ? f.what : source.string() + ": " + f.what};
      }
      WriteFont((std::filesystem::path(argv[1]) / (source.stem().string() + ".VZE")).string(), bytes);
    }
  } catch (const Failure& f) {
    std::cerr << f.what << "\n";
    return 1;
  }
  return 0;
}
