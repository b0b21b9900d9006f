/*
 * Tests exchange::ReadWmfOutlines, which reads a metafile's outlines into a path file. Helpers
 * build metafiles byte by byte in little-endian order. Record frames parameters with a size and a
 * function word; Poly, PolyPolygon and Text build parameter blocks; Metafile adds the optional
 * placeable header, the standard header and the end record. The fixture's Import writes such a
 * file, runs the reader, checks the status and the count of message boxes, and returns the path
 * records. Imported outlines are compared with what the wmf2svg converter draws from the same
 * file, up to one scale and offset per axis.
 */
#include "exchange/wmf_import.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <regex>

#include "exchange_fixture.hpp"

namespace exchange_test {
namespace {

using Bytes = std::string;
using Points = std::vector<std::pair<int16_t, int16_t>>;

// Low byte first.
void Put16(Bytes& b, uint16_t v) { b += char(v & 0xFF), b += char(v >> 8); }
void Put32(Bytes& b, uint32_t v) { Put16(b, uint16_t(v & 0xFFFF)), Put16(b, uint16_t(v >> 16)); }

// A record of the given function around its parameters; words overrides its size.
Bytes Record(uint16_t function, const Bytes& params, int64_t words = -1) {
  Bytes b;
  // The size counts 16-bit words, 3 of them for the size and function fields, so 6 parameter bytes
  // give 6. A given words value lets cases write sizes that are too small or that reach past the
  // file.
  Put32(b, uint32_t(words >= 0 ? words : int64_t(3 + params.size() / 2)));
  Put16(b, function);
  return b + params;
}

Bytes PointBytes(const Points& points) {
  Bytes b;
  // Each point as x then y, 16 bits each.
  for (const auto& [x, y] : points) Put16(b, uint16_t(x)), Put16(b, uint16_t(y));
  return b;
}

Bytes Poly(uint16_t function, const Points& points, int count = -1) {
  Bytes p;
  // A count other than the number of points lets a case claim more points than the record holds.
  Put16(p, uint16_t(count >= 0 ? count : int(points.size())));
  return Record(function, p + PointBytes(points));
}

Bytes PolyPolygon(const std::vector<Points>& polygons) {
  // The polygon count, then each polygon's point count, then all points in polygon order.
  Bytes p;
  Put16(p, uint16_t(polygons.size()));
  for (const Points& q : polygons) Put16(p, uint16_t(q.size()));
  for (const Points& q : polygons) p += PointBytes(q);
  return Record(0x0538, p);
}

Bytes Text(const std::string& s) {
  Bytes p;
  Put16(p, uint16_t(s.size()));
  p += s;
  // An odd-length string gets one zero byte, so the record stays a whole number of words; Hallo
  // takes 6 bytes.
  if (s.size() % 2) p += '\0';
  Put16(p, 10), Put16(p, 10);
  return Record(0x0521, p);
}

// The metafile around the records, with its end record; type 1 or 2, with
// or without the placeable header.
Bytes Metafile(const std::vector<Bytes>& records, bool placeable, uint16_t type = 1, bool end = true) {
  Bytes body;
  // Starts at 3, the end record's size. Only the low word of each record's size is read.
  uint32_t largest = 3;
  for (const Bytes& r : records) {
    body += r;
    if (r.size() >= 4) largest = std::max<uint32_t>(largest, uint8_t(r[0]) | uint8_t(r[1]) << 8);
  }
  if (end) body += Record(0, {});
  Bytes b;
  if (placeable) {
    Bytes p;
    // The placeable header: the key, then 16-bit words and a zero 32-bit field, then a checksum
    // that XORs every 16-bit word before it.
    Put32(p, exchange::kWmfPlaceableKey);
    for (const uint16_t v : {0, 0, 0, 2000, 2000, 600}) Put16(p, v);
    Put32(p, 0);
    uint16_t sum = 0;
    for (size_t i = 0; i < p.size(); i += 2) sum ^= uint16_t(uint8_t(p[i]) | uint8_t(p[i + 1]) << 8);
    Put16(p, sum);
    b += p;
  }
  Put16(b, type), Put16(b, 9), Put16(b, 0x300);
  // The file size in words counts the 18-byte standard header plus the body; the placeable header
  // is left out.
  Put32(b, uint32_t((18 + body.size()) / 2));
  Put16(b, 0), Put32(b, largest), Put16(b, 0);
  return b + body;
}

// Three points drawn as one contour: a move and two lines.
const Points kPolyline = {{600, 1200}, {0, 0}, {1200, 0}};
const std::vector<Points> kTriangles = {{{0, 0}, {100, 0}, {0, 100}}, {{200, 200}, {300, 200}, {200, 300}}};

class WmfImport : public ExchangeFixture {
 protected:
  void SetUp() override {
    ExchangeFixture::SetUp();
    boxes_ = 0;
    // Counts message boxes instead of showing them. boxes_ is static, so the captureless lambda
    // can reach it.
    core::MessageBoxObserver = [](const std::string&, const std::string&) { ++boxes_; };
  }
  void TearDown() override {
    core::MessageBoxObserver = nullptr;
    ExchangeFixture::TearDown();
  }
  Records Import(const Bytes& file, exchange::TWmfStatus expected, const std::string& name = "in.wmf") {
    std::ofstream(Path(name), std::ios::binary | std::ios::trunc) << file;
    // The target starts as an empty path file, so the records read back come only from this
    // import.
    WritePath(Path("target.tmp"), {});
    // Only a failing import shows a message, and the script answers it.
    if (expected != exchange::TWmfStatus::Complete) Start("answer ok\nwait 100000\n");
    boxes_ = 0;
    const exchange::TWmfResult r = exchange::ReadWmfOutlines(Path(name), Path("target.tmp"));
    EXPECT_EQ(int(r.status), int(expected));
    // Any status other than Complete must come with exactly one message.
    EXPECT_EQ(boxes_, expected == exchange::TWmfStatus::Complete ? 0 : 1);
    const Records got = ReadPath(Path("target.tmp"));
    EXPECT_EQ(size_t(r.records), got.size());
    return got;
  }
  static inline int boxes_ = 0;
};

// libwmf's converter accepts the file; its outlines' point lists, one per
// contour (a path's sub-paths each), in the order drawn.
std::vector<std::vector<double>> Wmf2SvgOutlines(const std::string& wmf, const std::string& svg) {
  // Both paths go into the shell command in single quotes. Output is discarded, and only the exit
  // code is checked.
  const int rc = std::system(("wmf2svg -o '" + svg + "' '" + wmf + "' >/dev/null 2>&1").c_str());
  EXPECT_EQ(rc, 0) << "wmf2svg refused " << wmf;
  const std::string text = test_support::ReadFile(svg);
  std::vector<std::vector<double>> outlines;
  // Matches the point list of a polyline or polygon, or a path's data.
  static const std::regex element(R"re(<(polyline|polygon) points="([^"]*)"|<path d="([^"]*)")re");
  // Signed decimals without exponents; command letters and separators between them are skipped.
  static const std::regex number(R"(-?[0-9]+(\.[0-9]+)?)");
  for (std::sregex_iterator it(text.begin(), text.end(), element), end; it != end; ++it) {
    std::string list = (*it)[2].matched ? (*it)[2].str() : (*it)[3].str();
    std::vector<std::string> parts;
    // Path data is split at each M, so every sub-path becomes its own contour.
    if ((*it)[3].matched) {
      size_t at = list.find('M');
      while (at != std::string::npos) {
        const size_t next = list.find('M', at + 1);
        parts.push_back(list.substr(at, next == std::string::npos ? std::string::npos : next - at));
        at = next;
      }
    } else {
      parts.push_back(list);
    }
    for (const std::string& part : parts) {
      std::vector<double> v;
      for (std::sregex_iterator n(part.begin(), part.end(), number), e; n != e; ++n) v.push_back(std::stod(n->str()));
      outlines.push_back(v);
    }
  }
  return outlines;
}

// Our contours against the converter's: the same contours with the same
// points (a polygon may be closed by one more there), one scale and offset
// per axis mapping ours onto its picture.
void ExpectSameOutlines(const Records& ours, const std::vector<std::vector<double>>& theirs) {
  // Each kind 11 record starts a contour that runs up to the next one; a record before the first
  // kind 11 fails the check.
  std::vector<std::vector<std::pair<double, double>>> contours;
  for (const TPathRecord& r : ours) {
    if (r.kind == 11) contours.emplace_back();
    ASSERT_FALSE(contours.empty());
    contours.back().push_back({+r.x, +r.y});
  }
  ASSERT_EQ(contours.size(), theirs.size());
  std::vector<std::pair<double, double>> a, b;
  for (size_t c = 0; c < contours.size(); ++c) {
    const size_t n = contours[c].size();
    // The converter may repeat a polygon's first point to close it, which adds two numbers; that
    // extra point is not compared.
    ASSERT_TRUE(theirs[c].size() == 2 * n || theirs[c].size() == 2 * n + 2) << "contour " << c;
    for (size_t i = 0; i < n; ++i) a.push_back(contours[c][i]), b.push_back({theirs[c][2 * i], theirs[c][2 * i + 1]});
  }
  // Per axis, the points where ours is smallest and largest fix the scale and offset. The scale
  // may be negative, so a flipped axis still fits. When all values are equal, the scale is 0 and
  // the offset maps everything onto the smallest point's partner.
  const auto fit = [&](auto get) {
    size_t lo = 0, hi = 0;
    for (size_t i = 0; i < a.size(); ++i) {
      if (get(a[i]) < get(a[lo])) lo = i;
      if (get(a[i]) > get(a[hi])) hi = i;
    }
    const double s = get(a[hi]) == get(a[lo]) ? 0 : (get(b[hi]) - get(b[lo])) / (get(a[hi]) - get(a[lo]));
    return std::pair{s, get(b[lo]) - s * get(a[lo])};
  };
  const auto [sx, ox] = fit([](const auto& p) { return p.first; });
  const auto [sy, oy] = fit([](const auto& p) { return p.second; });
  // Every point, not only the two used for the fit, must land within 0.01.
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_NEAR(sx * a[i].first + ox, b[i].first, 0.01) << i;
    EXPECT_NEAR(sy * a[i].second + oy, b[i].second, 0.01) << i;
  }
}

TEST_F(WmfImport, OutlinesAreReadAsWmf2SvgDrawsThem) {
  const std::vector<Bytes> records = {Poly(0x0325, kPolyline), Text("Hallo"), PolyPolygon(kTriangles), Text("x")};
  for (const bool placeable : {true, false}) {
    SCOPED_TRACE(placeable);
    const Records r = Import(Metafile(records, placeable), exchange::TWmfStatus::Complete);
    // The polyline's three records plus the two triangles' six; the text records add none.
    ASSERT_EQ(r.size(), 9u);
    EXPECT_EQ(+r[0].kind, 11);
    // At 600 units per inch, (600, 1200) reads as (25.4, 50.8) millimetres, with or without the
    // placeable header.
    EXPECT_NEAR(+r[0].x, 25.4, 1e-4);
    EXPECT_NEAR(+r[0].y, 50.8, 1e-4);
    // Two triangles: two contours of a move and two lines each.
    for (size_t i = 3; i < 9; ++i) EXPECT_EQ(+r[i].kind, (i == 3 || i == 6) ? 11 : 10) << i;
    ExpectSameOutlines(r, Wmf2SvgOutlines(Path("in.wmf"), Path("out.svg")));
  }
  // Text records between the outlines change nothing.
  const Records plain = Import(Metafile({Poly(0x0325, kPolyline) + PolyPolygon(kTriangles)}, true),
                               exchange::TWmfStatus::Complete);
  // Here the two outlines follow each other with no text record between them.
  EXPECT_EQ(plain.size(), 9u);
  // A disk metafile (type 2) without the placeable header reads the same records.
  EXPECT_EQ(Import(Metafile(records, false, 2), exchange::TWmfStatus::Complete).size(), 9u);
}

TEST_F(WmfImport, InkscapesDrawingReadsItsPolygonsAndPolyline) {
  const std::string file = std::string(HOLVANE_SOURCE_DIR) + "/tests/fixtures/wmf/inkscape_drawing.wmf";
  std::ofstream(Path("ink.wmf"), std::ios::binary) << test_support::ReadFile(file);
  const Records r = Import(test_support::ReadFile(file), exchange::TWmfStatus::Complete, "ink.wmf");
  ASSERT_EQ(r.size(), 5u + 69 + 30 + 4);
  EXPECT_NEAR(+r[0].x, 472 * 25.4 / 600, 1e-4);
  EXPECT_NEAR(+r[0].y, 1890 * 25.4 / 600, 1e-4);
  ExpectSameOutlines(r, Wmf2SvgOutlines(Path("ink.wmf"), Path("ink.svg")));
}

TEST_F(WmfImport, MalformedFilesStopWithTheMessageAndKeepWhatWasRead) {
  const Bytes good = Poly(0x0325, kPolyline);
  // 17500 points at 4 bytes each fill the 70,000 bytes after the count.
  Bytes big;
  Put16(big, 17500);
  big += Bytes(70000, '\0');
  const Bytes whole = Metafile({good, Poly(0x0324, kPolyline)}, true);
  struct TCase {
    const char* what;
    Bytes file;
    size_t kept;
  };
  // Each damaged part follows the good polyline, whose three records are kept. A bad header stops
  // the reader before any record.
  const TCase cases[] = {
      {"record size 0", Metafile({good, Record(0x0324, "", 0)}, true), 3},
      {"record size 1", Metafile({good, Record(0x0324, "", 1)}, false), 3},
      {"record size 2", Metafile({good, Record(0x0324, "", 2)}, true), 3},
      {"a count beyond its record", Metafile({good, Poly(0x0325, kPolyline, 4)}, true), 3},
      {"poly-polygon counts beyond the record", Metafile({good, Record(0x0538, Bytes("\x02\x00\x03\x00\x03\x00", 6))}, true), 3},
      {"70,000 parameter bytes", Metafile({good, Record(0x0325, big)}, true), 3},
      {"a record beyond the file", Metafile({good, Record(0x0325, "", 1000)}, true, 1, false), 3},
      {"a truncated file", whole.substr(0, whole.size() - 9), 3},
      {"no end record", Metafile({good}, true, 1, false), 3},
      {"a header of another type", Metafile({good}, false, 7), 0},
      {"a header cut short", Metafile({}, false).substr(0, 10), 0},
  };
  // In the truncated case, cutting 9 bytes from whole removes the 6-byte end record and the last 3
  // bytes of the second outline's 20-byte record.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Import(c.file, exchange::TWmfStatus::Malformed).size(), c.kept);
  }
}

}  // namespace
}  // namespace exchange_test
