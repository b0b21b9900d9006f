#pragma once
// The drawing is kept in work files of path records, one file per layer, in
// the work folder. Three families of layer files:
//   drawing layers    "Layer" + n + ".TMP", n = 0..LayerCount: the user's drawing;
//   tool-path layers  "WLayer" + n + ".TMP", n = 0..15: paths written by the
//                     generators, each led by a 12-record tool block;
//   layer tool files  "PLayer" + n + ".TMP", n = 0..15: the same form, only
//                     tested, counted, gathered and deleted.
// This module names them, keeps the layer globals and the per-layer tables,
// tests and counts the families, and holds the byte copies the passes share.
// A missing layer file counts as empty everywhere.
//
// The bounding-box, record and existence helpers the passes also share are
// core's (core/path_files.hpp, core/checked_files.hpp).
#include <array>
#include <cstdint>
#include <string>

#include "core/work_area.hpp"

namespace drawing {

inline constexpr int kLayerSlots = core::kMaxLayerNumber + 1;  // per-layer tables: layers 0..50
inline constexpr int16_t kHighestToolPathLayer = 15;

extern uint8_t LayerCount;   // number of the highest drawing layer; 15 at start
extern uint8_t ActiveLayer;  // the layer being edited, also its tool's entry in block 15
// Records of each drawing layer file: a cache refreshed from the files.
extern std::array<int32_t, kLayerSlots> LayerRecordCounts;
// 1 = the layer takes part in redraws and extents.
extern std::array<uint8_t, kLayerSlots> LayerVisible;
// What the menus know of the generated layers: LayerKindHasData (1) and (2).
extern uint8_t ToolPathLayersPresent;
extern uint8_t LayerToolFilesPresent;

// A work file's full name: names without a folder lie in the work folder.
std::string WorkFilePath(const std::string& name);
// Records of a 13-byte path file by its size; 0 when it is missing (no
// message: a missing work file is an empty one).
int32_t PathFileRecords(const std::string& name);

// ---- Names and colour ---------------------------------------------------------
// A negative n counts as 0; n is taken modulo LayerCount + 1.
std::string LayerFileName(int16_t n);
std::string ToolPathLayerFileName(int16_t n);  // n as it is
std::string LayerToolFileName(int16_t n);      // n as it is
std::string CurrentLayerFileName();
int16_t CurrentLayerColor();

// ---- Tests and counts -----------------------------------------------------------
// Kind 0 drawing layers 0..LayerCount, 1 tool-path layers 0..15, 2 layer tool
// files 0..15: true as soon as one file of the family holds a record. Other
// kinds: false.
bool LayerKindHasData(uint8_t kind);
// The same test over the numbers 0..LayerCount for every family.
bool AnyLayerFileHasData(uint8_t kind);
// Kind 0 the cached counts; 1 and 2 the records of the 16 files; else 0.
int32_t RecordCountOfLayerKind(uint8_t kind);
void CountLayerRecords();
int32_t TotalLayerRecords();
void UpdateCurrentLayerCount();
void RefreshLayerContentFlags();

// ---- Creating and emptying -------------------------------------------------------
void CreateMissingLayerFiles();
void EmptyToolPathLayers();
// Erases the relief safety copy "ROSICH.TMR" of the work folder.
void DeleteReliefSafetyFiles();

// ---- Byte copies -------------------------------------------------------------------
// A whole file into the target: rewritten (through a temporary file that
// replaces it) or, with append, added to its end. A failure leaves the target
// as it was. CopyFileContents reports through FileErrorState, CopyFileBytes
// through IoErrorCode; both return true when the copy is complete.
bool CopyFileContents(const std::string& source, const std::string& target, bool append);
bool CopyFileBytes(const std::string& source, const std::string& target, bool append);

void ResetLayersState();

}  // namespace drawing
