#pragma once
// The work files of a job: prepared when the program starts and deleted or
// emptied, kind by kind, when a new job starts.
#include <cstdint>

namespace drawing {

// Kind bits of DeleteWorkFiles.
enum : uint16_t {
  kWorkMarkedPoints = 0x0001,   // the marked points of block 37
  kWorkLayers = 0x0002,         // drawing layers, relief safety copy, editor data, "RCStege.TMP"
  kWorkProperties = 0x0004,     // "EIGENSCH.TMP"
  kWorkSelection = 0x0008,
  kWorkTextLines = 0x0010,
  kWorkUndo = 0x0020,           // the undo store renewed
  kWorkAuxLines = 0x0040,       // blocks 1 and 44
  kWorkFrame = 0x0080,          // "RAHMEN.TMP" and the frame option
  kWorkToolPaths = 0x0100,      // tool-path layers emptied
  kWorkLayerTools = 0x0200,     // layer tool files deleted
  kWorkLdp = 0x0400,            // "LG_LDP.TMP"
  kWorkRelief = 0x0800,         // relief, background and gathered-elements files
  kWorkScan = 0x1000,           // "Scan0.TMP" and block 8
  kWorkLayerToolTable = 0x2000, // the layer tools reset; only with block 0 byte 103 bit 0
  kWorkEverything = 0xFFFF,
};

// What other parts of the drawing clear with the work files. Every slot may
// stay empty.
struct TWorkFileHooks {
  void (*ClearTextLines)() = nullptr;  // the text note and the text lines
};
inline TWorkFileHooks WorkFileHooks{};

// The kept settings of the selection's transform dialog.
struct TTransformSettings {
  int16_t operation = 1;       // 1 move
  int16_t mode = 2;
  int16_t referencePoint = 5;  // 5 the centre
  uint8_t copyOption = 1;
  float values[3] = {};
};
extern TTransformSettings TransformSettings;
void ResetTransformSettings();

// Deletes or empties the work files of the kinds, then redraws the active
// layer on the work area, forgets the drawing's name, renews the title,
// reloads the text parameters and saves the settings. Nothing for 0.
void DeleteWorkFiles(uint16_t kinds);
// Tool entries 0..49 of block 15 back to their factory values, each with
// the colour of its layer; entries 50..199 keep theirs.
void ResetLayerTools();
// Creates "CAMEdDB.TMP" empty when it is missing.
void EnsureCamEdDbFile();
// At the start of the main loop: the missing layer files created, the
// tool-path layers emptied, the editor database present, the transform
// settings reset.
void PrepareWorkFiles();

}  // namespace drawing
