// Every export format with a reader of our own, written and read back: a
// drawing of lines and an arc (2D), or a tool path of a hatch whose depths
// change along its rows as a photo hatch's do and a contour at depth (3D),
// comes back within the format's step (and the arc fitting's tolerance where
// arcs are fitted).
// Both ways are measured: every point read lies on the path written, and
// every point written lies on the path read. The peers' readers (ezdxf,
// Ghostscript, hp2xx, rs274) judge in the formats' own tests.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "core/param_records.hpp"
#include "drawing/vector_files.hpp"
#include "exchange/ascii_points.hpp"
#include "exchange/baublys_files.hpp"
#include "exchange/dxf_export.hpp"
#include "exchange/dxf_import.hpp"
#include "exchange/eps_export.hpp"
#include "exchange/eps_import.hpp"
#include "exchange/hpgl_export.hpp"
#include "exchange/hpgl_import.hpp"
#include "exchange/log_files.hpp"
#include "exchange/mcr_files.hpp"
#include "exchange/nci_files.hpp"
#include "exchange/plot_file_import.hpp"
#include "exchange/plotter_output.hpp"
#include "exchange/sor_exchange.hpp"
#include "exchange/sor_program.hpp"
#include "exchange_fixture.hpp"

namespace exchange_test {
namespace {

struct TPoint3 {
  double x, y, z;  // z: the depth below the surface, positive
};
using TContour = std::vector<TPoint3>;

// The cuts of a path: each contour from its start through its points; a 3D
// contour starts at the surface above its first point and ends with the lift
// back to the surface.
std::vector<TContour> Cuts(const Records& path, bool depth) {
  std::vector<TContour> out;
  TContour current;
  bool open = false;
  const auto close = [&] {
    if (current.size() >= 2) {
      if (depth) current.push_back({current.back().x, current.back().y, 0});
      out.push_back(current);
    }
    current.clear();
    open = false;
  };
  for (const TPathRecord& r : path) {
    const uint8_t k = r.kind;
    if (k == 11 || k == 27) {
      close();
      current.push_back({r.x, r.y, 0});
      open = true;
    } else if (k == 10 || k == 12) {
      if (!open) current.push_back({r.x, r.y, 0}), open = true;
      current.push_back({r.x, r.y, depth ? double(r.z) : 0.0});
    } else if (k == 13 && !current.empty()) {
      // An arc record from the current point: radius, start angle, sweep.
      const TPoint3 from = current.back();
      const double radius = r.x, a = r.y, sweep = r.z;
      const double cx = from.x - radius * std::cos(a), cy = from.y - radius * std::sin(a);
      for (int i = 1; i <= 360; ++i) {
        const double t = a + sweep * i / 360;
        current.push_back({cx + radius * std::cos(t), cy + radius * std::sin(t), from.z});
      }
    }
  }
  close();
  return out;
}

double DistanceToSegment(const TPoint3& p, const TPoint3& a, const TPoint3& b) {
  const double dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
  const double len2 = dx * dx + dy * dy + dz * dz;
  double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy + (p.z - a.z) * dz) / len2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy, p.z - a.z - t * dz);
}

// The farthest any point of `from` lies from the contours of `to`.
double FarthestPoint(const std::vector<TContour>& from, const std::vector<TContour>& to) {
  double worst = 0;
  for (const TContour& c : from) {
    for (const TPoint3& p : c) {
      double best = 1e300;
      for (const TContour& d : to)
        for (size_t i = 0; i + 1 < d.size(); ++i) best = std::min(best, DistanceToSegment(p, d[i], d[i + 1]));
      worst = std::max(worst, best);
    }
  }
  return worst;
}

// A drawing: a closed contour of lines, and a half circle as short lines.
Records Drawing2D() {
  Records r = {{11, 10, 10, 0}, {10, 60, 10, 0}, {10, 60, 40, 0}, {10, 10, 40, 0}, {10, 10, 10, 0}, {11, 90, 25, 0}};
  for (int k = 1; k <= 60; ++k) {
    const double a = std::numbers::pi * k / 60;
    r.push_back({10, float(80 + 10 * std::cos(a)), float(25 + 10 * std::sin(a)), 0});
  }
  return r;
}

// A tool path: hatch rows whose depth changes every few points, then a
// contour at one depth with an arc.
Records ToolPath3D() {
  Records r = {{156, 1, 0.3f, 1}, {157, 0, 0, 1}};
  for (int row = 0; row < 4; ++row) {
    r.push_back({11, 10, float(10 + row), 0});
    for (int k = 0; k <= 24; ++k) {
      const float depth = 0.1f + 0.05f * float((k / 3 + row) % 6);
      r.push_back({12, float(10 + k), float(10 + row), depth});
    }
  }
  r.push_back({11, 90, 25, 0});
  r.push_back({12, 90, 25, 0.4f});
  for (int k = 1; k <= 60; ++k) {
    const double a = std::numbers::pi * k / 60;
    r.push_back({12, float(80 + 10 * std::cos(a)), float(25 + 10 * std::sin(a)), 0.4f});
  }
  return r;
}

using TWrite = bool (*)(const std::string& path, const std::string& file);
using TRead = bool (*)(const std::string& file, const std::string& out, const std::string& folder);

struct TRoundTrip {
  const char* name;
  const char* file;
  bool threeD;     // the tool path with depths, else the drawing
  double step;     // how far a point may move: the format's step (and the arc fitting)
  float arcs;      // the export tolerance of arc fitting (0: none)
  TWrite write;
  TRead read;
  double zSign = 1;   // read z times this is the depth
  double xySign = 1;  // read x and y times this are the drawing's
};

bool ReadDxf(const std::string& file, const std::string& out, const std::string& folder) {
  return exchange::ParseDxfFile(file, out, folder + "dxf.txt", folder + "dxf.lt").error == exchange::kDxfOk;
}

// The pens' lines go to the layers: all of them together are the drawing.
bool ReadHpglWithLayers(const std::string& file, const std::string& out, const std::string&) {
  for (int16_t n = 0; n <= 15; ++n) fs::remove(drawing::LayerFileName(n));
  if (!exchange::ReadHpglFile(file, out).complete) return false;
  Records all = ReadPath(out);
  for (int16_t n = 0; n <= 15; ++n) {
    const Records layer = ReadPath(drawing::LayerFileName(n));
    all.insert(all.end(), layer.begin(), layer.end());
  }
  WritePath(out, all);
  return true;
}

const TRoundTrip kFormats[] = {
    {"DXF polylines", "p.dxf", false, 0.0001, 0,
     [](const std::string& p, const std::string& f) { return exchange::WriteDxfFile(p, f, 4, exchange::kDxfPolylines, 1); },
     ReadDxf},
    {"DXF 3D polylines", "p3.dxf", true, 0.0001, 0,
     [](const std::string& p, const std::string& f) { return exchange::WriteDxfFile(p, f, 4, exchange::kDxfPolylines, 1); },
     ReadDxf},
    {"DXF lines and arcs", "l.dxf", false, 0.02, 0.01f,
     [](const std::string& p, const std::string& f) {
       return exchange::WriteDxfFile(p, f, 4, exchange::kDxfLinesAndArcs, 1);
     },
     ReadDxf},
    {"HP-GL", "h.plt", false, 0.026, 0, exchange::WriteHpglFile,
     ReadHpglWithLayers},
    {"EPS", "e.eps", false, 0.001, 0,
     [](const std::string& p, const std::string& f) { return exchange::WriteEpsFile(p, f, exchange::kEpsCorel5); },
     [](const std::string& f, const std::string& out, const std::string&) {
       return exchange::ReadEpsPaths(f, out, 8).status == 1;
     }},
    {"SOR", "s.sor", true, 0.001, 0,
     [](const std::string& p, const std::string& f) { return exchange::WriteSorProgram(p, f, false, -1, true); },
     [](const std::string& f, const std::string& out, const std::string& folder) {
       std::string info;
       int16_t error = -1;
       exchange::ImportSorProgram(f, out, info, error, 255, folder);
       return error == 0;
     }},
    {"NCI 3D", "n.nci", true, 0.02, 0.01f,
     [](const std::string& p, const std::string& f) { return exchange::WriteNciProgram(p, f, {0, 0, 5}); },
     [](const std::string& f, const std::string& out, const std::string&) {
       return exchange::ConvertNciToPath(f, out, exchange::TNciMode::ThreeD).opened;
     }},
    {"NCI 2D", "n2.nci", false, 0.02, 0.01f,
     [](const std::string& p, const std::string& f) { return exchange::WriteNciProgram(p, f, {0, 0, 5}); },
     [](const std::string& f, const std::string& out, const std::string&) {
       return exchange::ConvertNciToPath(f, out, exchange::TNciMode::TwoD).opened;
     }},
    {"ASCII points", "a.txt", true, 0.001, 0, exchange::WriteAsciiPointFile,
     [](const std::string& f, const std::string& out, const std::string&) {
       return exchange::ReadAsciiPointFile(f, out);
     }},
    {"Generic CADD MCR", "m.mcr", false, 0.001, 0, exchange::WriteMcrFile,
     [](const std::string& f, const std::string& out, const std::string&) { return exchange::ReadMcrFile(f, out); }},
    {"LOG", "g.log", false, 0.02, 0.01f,
     [](const std::string& p, const std::string& f) {
       core::TBox3D box{};
       drawing::VectorFileExtents(p, true, box);
       return exchange::WriteLogFile(p, f, box);
     },
     [](const std::string& f, const std::string& out, const std::string&) {
       return exchange::ConvertLogToLayer(f, out).opened;
     }},
    {"Baublys Zq3", "z.zq3", true, 0.0001, 0, exchange::WriteZq3Records,
     [](const std::string& f, const std::string& out, const std::string&) { return exchange::ReadZq3File(f, out); }},
    {"Baublys DIG", "d.dig", false, 0.01, 0,
     [](const std::string& p, const std::string& f) {
       bool dropped = false;
       return exchange::WriteDigFile(p, f, dropped);
     },
     [](const std::string& f, const std::string& out, const std::string&) { return exchange::ReadDigFile(f, out); }},
    {"plotter HP-GL (dialect -1)", "pl.plt", false, 0.026, 0,
     [](const std::string& p, const std::string& f) { return exchange::OutputPlotterDialectToFile(p, f, -1); },
     ReadHpglWithLayers},
    // The 3D plotter's plot file holds the points mirrored in x and y.
    // The factory port settings (0.025 mm, blank) are not its machines'
    // micrometres and commas: the file names them for the reader.
    {"plot file (dialect 17)", "p17.plt", true, 0.025, 0,
     [](const std::string& p, const std::string& f) { return exchange::OutputPlotterDialectToFile(p, f, 17); },
     [](const std::string& f, const std::string& out, const std::string&) { return exchange::ReadPlotFile(f, out); },
     1, -1},
};

class ExportRoundTrip : public ExchangeFixture {
 protected:
  void SetUp() override {
    ExchangeFixture::SetUp();
    Start("answer ok\nanswer ok\nwait 100000\n");
  }
  static void SetArcTolerance(float t) {
    ChangeBlock(0, 152, [t](uint8_t* b) { std::memcpy(b + 27, &t, sizeof t); });
  }
};

TEST_F(ExportRoundTrip, EveryFormatReadsBackWithinItsStep) {
  for (const TRoundTrip& c : kFormats) {
    SCOPED_TRACE(c.name);
    SetArcTolerance(c.arcs);
    const Records path = c.threeD ? ToolPath3D() : Drawing2D();
    WritePath(Path("path.tmp"), path);
    fs::remove(Path("back.tmp"));
    WritePath(Path("back.tmp"), {});
    ASSERT_TRUE(c.write(Path("path.tmp"), Path(c.file)));
    ASSERT_TRUE(c.read(Path(c.file), Path("back.tmp"), folder));
    Records back = ReadPath(Path("back.tmp"));
    for (TPathRecord& r : back) {
      r.z = float(double(r.z) * c.zSign);
      if (r.kind == 10 || r.kind == 11 || r.kind == 12 || r.kind == 27)
        r.x = float(double(r.x) * c.xySign), r.y = float(double(r.y) * c.xySign);
    }
    const std::vector<TContour> written = Cuts(path, c.threeD), read = Cuts(back, c.threeD);
    ASSERT_FALSE(read.empty());
    EXPECT_LE(FarthestPoint(read, written), c.step);
    EXPECT_LE(FarthestPoint(written, read), c.step);
  }
}

}  // namespace
}  // namespace exchange_test
