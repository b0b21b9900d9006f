#pragma once
// Backup and undo of the work files.
//
// The relief work file is copied on disk into a chain of up to five backups
// "RelSichU0.TMP" (newest) .. "RelSichU4.TMP" before a relief operation
// changes it. The drawing's work files (layers, selection, text lines,
// object properties, gathered elements, overlay layer, work area) are
// recorded in memory in the undo store: five undo slots, newest first, and
// two redo slots. UnDo writes the newest undo point back and keeps the
// present state as a redo point; ReDo the other way round.
//
// Slot layout: a header record (TPathRecord kind 128, x -1, y 1, z = the
// point's flags), then per recorded part a header record (kind 128, x = the
// part's number, y = its size, z = its flag, or flag % 128 + 128 while a
// selection exists) and the part's bytes. A file part larger than 16 MiB is
// stored as several parts of the same flag and number, so that every size
// is exact as a float; they are joined again when written back.
//
// Besides: five probes of what a path file holds.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "core/path_records.hpp"

namespace core {

// ---- Flags of an undo point ------------------------------------------------------
enum : uint16_t {
  kUndoActiveLayer = 1,  // "Layer" + ActiveLayer + ".TMP"
  kUndoSelection = 2,    // "VekAR1.TMP", only while a selection exists
  kUndoAllLayers = 4,    // "Layer" + n + ".TMP", n = 0..LayerCount
  kUndoTextLines = 8,    // "VS01.TMP": head and the 160 parameter bytes of each line
  kUndoProperties = 16,  // "EIGENSCH.TMP"
  kUndoGathered = 32,    // "VekArZw.TMP"
  kUndoOverlay = 64,     // the file named by OverlayLayerFile
  kUndoWorkArea = 256,   // WorkAreaBox
  kUndoAllFlags = 383,
};

inline constexpr int32_t kUndoBlockBytes = 32768;
inline constexpr int32_t kUndoBlockCount = 4000;
inline constexpr int32_t kUndoSlotLimit = kUndoBlockBytes * kUndoBlockCount;  // 131,072,000
inline constexpr int kUndoSlotCount = 5;
inline constexpr int kRedoSlotCount = 2;

// Slot errors: 0; -1 logical error; -2 block number 4000 or more.
struct TUndoSlot {
  int32_t storedLength = 0;   // highest byte position written
  int32_t writePosition = 0;  // where the next bytes go
  std::array<std::unique_ptr<uint8_t[]>, kUndoBlockCount> blocks;
  int16_t error = 0;
};

using TUndoSlots = std::array<TUndoSlot, kUndoSlotCount>;
using TRedoSlots = std::array<TUndoSlot, kRedoSlotCount>;

// Null until AllocUndoStore.
extern std::unique_ptr<TUndoSlots> UndoSlots;
extern std::unique_ptr<TRedoSlots> RedoSlots;

// The layer the relief view can draw over the relief, recorded under flag 64
// with OverlayLayerNumber (core/work_area.hpp) as its number.
extern std::string OverlayLayerFile;  // initially "VekArZw.TMP"; a bare name lies in WorkFolder

// What the undo store needs of the drawing and the screen toolkit, which
// live above core/. app/main.cpp fills them at start-up; each empty slot has
// the fallback named beside it.
struct TUndoHooks {
  uint8_t (*LayerCount)() = nullptr;                  // 0
  uint8_t (*ActiveLayer)() = nullptr;                 // 0
  std::string (*LayerFileName)(int16_t n) = nullptr;  // "Layer" + n + ".TMP" in WorkFolder
  int32_t (*LayerRecordCount)(int16_t n) = nullptr;   // the layer file's size / 13
  bool (*HasSelection)() = nullptr;                   // false
  void (*SetHasSelection)(bool on) = nullptr;         // nothing
  void (*CountLayerRecords)() = nullptr;              // nothing
  std::string (*ReliefWorkName)() = nullptr;          // "RELAR0.TMR"
  void (*WriteInfoLine)(int16_t line, const std::string& text, int16_t background,
                        int16_t textColor) = nullptr;  // nothing
  void (*AlertBeep)() = nullptr;                      // PlayMessageBeep (0)
};
extern TUndoHooks UndoHooks;

// ---- Relief backups --------------------------------------------------------------
// "RelSichU" + n + ".TMP" and "RelSichR" + n + ".TMP" (n limited to 0..4),
// in WorkFolder: the relief's undo and redo points, newest at 0.
std::string ReliefUndoName(int16_t n);
std::string ReliefRedoName(int16_t n);
// Before a relief operation changes the relief work file: the redo copies are
// deleted; when the file fits on the drive the chain moves one place on (the
// oldest is lost) and the work file is copied into "RelSichU0.TMP", the
// newest undo point.
void SaveReliefUndoCopy();
// True when the file is smaller than the free space of the work folder's
// drive; else the warning "Laufwerk voll - keine Datensicherung!".
bool ReliefBackupFits(const std::string& name);
// Free bytes of the work folder's file system, at most 2147483647 (also when
// WorkFolder is empty).
int32_t FreeSpaceOfWorkDrive();
// Byte copy of a whole file over the target, through a temporary file; false
// (reported, target unchanged) on failure.
bool CopyFileBlocks(const std::string& source, const std::string& target);
void DeleteReliefBackups();
void DeleteReliefRedoCopies();

// ---- Undo store -----------------------------------------------------------------
void AllocUndoStore();
void FreeUndoStore();  // nothing when the store is not allocated
bool UndoStoreAllocated();

// Takes an undo point of the flagged parts (redo points are dropped).
void SaveUndoState(uint16_t flags);
// SaveUndoState (1) of the given layer instead of the active one.
void SaveUndoOfLayer(int16_t layer);
// Whether the flagged parts are estimated below 131,072,000 bytes; else the
// two info lines and the attention sound.
bool UndoDataFits(uint16_t flags);
// Records the flagged parts into the slot (emptied first).
void SaveWorkFilesToSlot(TUndoSlot& slot, uint16_t flags);

// UnDo: writes the newest undo point back, keeping the present state of the
// same parts as redo point 0. The newest point is the drawing's or the
// relief's, whichever was taken last (the relief's always while the relief
// is shown, WorkMode 1): the relief's restores "RelSichU0.TMP" into the
// relief work file, the present relief going on top of the redo copies,
// and the older copies move up. Nothing to undo: info line "UnDo is not
// available!" and the attention sound. True when something was restored.
bool RestoreUndoPoint();
// ReDo: the same from redo point 0 (or "RelSichR0.TMP"), keeping the present
// state as an undo point.
bool RestoreRedoPoint();

// Slot primitives: bytes stored at the write position (0 after an error,
// whose message is shown); bytes read from a byte position.
int32_t StoreSlotBytes(TUndoSlot& slot, const void* data, int32_t count);
int32_t ReadSlotBytes(const TUndoSlot& slot, int32_t position, void* data, int32_t count);
void FreeUndoSlot(TUndoSlot& slot);
bool UndoSlotEmpty(const TUndoSlot& slot);

// ---- Probes of a path file (13-byte records) ----------------------------------
// 1 when one of the first 500 records is a tool record (150, 151, 155, 156, 157).
uint8_t VectorFileHasToolRecords(const std::string& name);
bool VectorFileHasKind131(const std::string& name);  // within the first 5000 records
// The file holds a kind-12 point and PointDisplayOption is on.
bool VectorFileHasPoints(const std::string& name);
// Bit 0: a kind-12 or kind-27 record; bit 1: a record of kinds 150-157.
uint8_t VectorFileContentFlags(const std::string& name);
// The lowest z of the kind-12 records (0 when none lies below 9999.999) minus
// the offset; also stored in z.
float LowestPointZOfVectorFile(const std::string& name, float& z, float offset);

void ResetWorkBackupState();

}  // namespace core
