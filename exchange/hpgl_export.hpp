#pragma once
// Plain HP-GL out of a path file: one initialisation, the pen speed, pen
// selections and pen-up / pen-down moves in plotter steps, one command a
// line. The plotter dialects with their headers and 3D moves are written
// elsewhere; this is the plain form any HP-GL reader takes.
#include <cstdint>
#include <functional>
#include <string>

#include "core/path_records.hpp"
#include "drawing/record_pages.hpp"

namespace exchange {

// The plotter settings the writer uses (from block 2).
struct THpglSettings {
  double unit = 0.025;  // mm per plotter step
  double penSpeed = 38.1;
  int32_t offsetX = 0, offsetY = 0;  // plotter steps
  char separator = ' ';
};

inline constexpr int32_t kHpglLargestStep = 1000000;

THpglSettings ReadHpglSettings();
// A length as a whole number of plotter steps: mm / unit + offset, rounded
// (halves to even) and limited to +-kHpglLargestStep; a missing number is 0.
int32_t HpglStep(double mm, double unit, int32_t offset);

// The records of an open path file page by page to `record`, drawn in the
// export colour as they go, with the progress bar and an Esc check between
// pages. False when a page cannot be read (IoErrorCode 1011 unless set) or
// on Esc; `total` is the record count the bar runs to.
bool WalkExportPages(drawing::TChannel& in, int32_t total, const std::function<void(const core::TPathRecord&)>& record);

// The HP-GL text of the path file, each line ending in CR LF. False when
// the path file cannot be read whole or the user cancelled with Esc (then
// IoErrorCode is at least 1); text is then incomplete and must not be kept.
bool BuildHpglText(const std::string& pathFile, const THpglSettings& settings, std::string& text);

// The text of the path file in place of the target, only when whole: a
// failure keeps the old target. False with IoErrorCode set on failure.
bool WriteHpglFile(const std::string& pathFile, const std::string& target);

// Command 3103: asks for the output file (extension of the plotter
// settings, folder of the last export) and writes it. A failure is left in
// IoErrorCode for the dispatcher's report; a cancel shows write error 8.
void ExportHpgl(const std::string& pathFile, int16_t target);

}  // namespace exchange
