#pragma once
// The command languages of the plotter-like engravers: plain HP-GL and the
// makers' relatives (PERITEC, SEI, PORTATEC, TEETZ, Zünd, Mimaki, Roland,
// MultiCam, vhf, Gravograph, VISION). The output driver (plotter_output)
// walks the path and calls these writers for the header, speeds, moves,
// arcs, tool changes and the closing lines; all they remember lives in the
// run state below, made anew for every output.
#include <cstdint>
#include <string>

#include "core/param_records.hpp"
#include "core/path_records.hpp"
#include "core/tool_record.hpp"

namespace exchange {

inline constexpr int16_t kFirstPlotDialect = -1, kLastPlotDialect = 17;
inline constexpr int16_t kPlotDialectHpgl = -1;

// Where the text of one run goes.
enum class TPlotTarget : uint8_t { Serial = 0, File = 1, PrinterQueue = 2 };

struct TPlotterState {
  int16_t dialect = kPlotDialectHpgl;
  core::TPortSettings port{};
  TPlotTarget target = TPlotTarget::File;
  // File and printer targets: the whole text, written in one go at the end
  // (so a cancelled run never leaves half a file in place of a good one).
  std::string text;
  // Double precision keeps the relative dialects free of drift over
  // millions of steps.
  double x = 0, y = 0, z = 0;
  uint8_t lastKind = 11;
  bool penUp = true, firstMove = true, afterToolChange = false, portatecPen = false;
  core::TPathRecord pendingArc{};  // kind 0: no arc pending
  int16_t machineTool = 0, pathTool = 0;
  float lastSpeed = 0, spindle = 1000.0f, lastSpindle = 0;
  float feedZ = 1.0f, feedXY = 1.0f, depth = 0, retract = 0.5f, depthRetract = 0.5f;
  core::TToolRecord tool{};
  bool visionToolActive = false;
  float lastGa = -9999.0f;
  bool aborted = false;
  // Taken from the port settings at the start of the run.
  double unit = 0.025;
  char separator = ' ';
  float lift = 0.5f;
  // Dialect 17's header: the blank's number and the plot file's bare name.
  std::string blankNumber, blankName;
};

// ---- Numbers ------------------------------------------------------------------------
// Rounded to the nearest integer, halves to even; a value that is no
// number gives "0", one beyond 64 bits is held at the limit.
std::string PlotIntText(double value);
// Four decimals, the trailing zeros (and a bare point) dropped.
std::string PlotFloatText(float value);
float PlotSpeedValue(float v);        // v / 0.06 held to 1..1000
float PlotSpeedValueVision(float v);  // v x 1.524 x 10 rounded, held to 1..30
float PlotSpeedValueZuend(float v);   // v / 0.06 / 10 held to 0.2..5

// "unbekannt" for 17 and every number outside -1..16.
std::string PlotterDialectName(int16_t dialect);
// Dialects whose moves carry the depth (the others plot flat, with the
// retract added).
bool PlotDialectUsesDepth(int16_t dialect);

// ---- Writers --------------------------------------------------------------------------
// Text without and with CR LF; nothing once the run is aborted.
void WritePlotText(TPlotterState& s, const std::string& text);
void WritePlotLine(TPlotterState& s, const std::string& text);

void WritePlotHeader(TPlotterState& s);
void WritePlotSpeed(TPlotterState& s, float v);
void WritePlotMove(TPlotterState& s, uint8_t kind, double z, double y, double x);
void WritePlotArc(TPlotterState& s);
void WritePlotToolChange(TPlotterState& s, int16_t n);
void WritePlotToolText(TPlotterState& s, const std::string& prefix, const std::string& suffix);
void ParkPlotter(TPlotterState& s);
void WritePlotTrailer(TPlotterState& s);
void WritePlotGaValue(TPlotterState& s, float value);

}  // namespace exchange
