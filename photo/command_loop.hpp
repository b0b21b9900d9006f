#pragma once
// The product's outer loop: start-up, the main loop with its exit question,
// and the command loop that opens the photo-engraving wizard and executes
// what the screen asks for: view and zoom, the relief operations, the
// raster methods, the direct chain, the result preview, the tool library,
// and the export of the finished tool path. Import and export codes of the
// exchange formats and the machine screen go to the dispatcher.
//
// Tool paths survive the command loop: the tool-path layers are deleted on
// the first entry only (a no to the exit question keeps them and the kind
// of the last result); the selection file "VekAR1.TMP" is emptied whenever
// the loop ends.
#include <cstdint>
#include <string>

namespace photo {

extern std::string BuildIdentity;  // the identification text before ";"

// What one activation of the command loop holds and its sub-procedures share.
struct TCommandLoopState {
  uint8_t savedReliefDisplayMode = 0;  // settings block 58 byte 6 on entry
  int16_t savedPaletteKind = 1006;     // settings block 3 word 50 on entry
  uint16_t previewKind = 1;            // working copies of the preview settings
  uint16_t previewPalette = 1006;
  float PreviewDepth = 20.0f;          // mm down to which the material-removal preview simulates
  uint16_t LastResultKind = 0;         // 1 point raster, 2 dither or dot raster, 3 hatching
};
extern TCommandLoopState CommandLoopState;

void SetEditionIdentity(const std::string& ident, uint8_t flag);
void StartUp(const std::string& ident);
void MainLoop();
void CommandLoop(bool openWizard);
// One command of the loop's table; codes the table does not list do nothing.
void ExecuteProductCommand(uint16_t code);
// True for the codes of the loop's own table; the dispatcher's codes (the
// imports, exports and machine screen it hands on) are not among them.
bool ProductTableHas(uint16_t code);
// True for a code the loop hands to the dispatcher.
bool HandsToDispatcher(uint16_t code);
// The loop ends on 9998 (the window's close) and above.
bool EndsCommandLoop(uint16_t code);

// Settings block 3: menu entries shown as text (byte 63 := 1), a yes/no
// screen option off (byte 86 := 0).
void SetMenuDisplayDefaults();
// Deletes WLayer0.TMP .. WLayer15.TMP.
void DeleteToolPathLayers();
// Reads the record of text line k from "VS01.TMP" in the work folder into
// the current text parameters and placement; a line the file does not hold
// (or beyond its line count) is made new and written there. The file is
// created when it is missing.
void LoadTextLineRecord(int16_t k);
// Settings block 58 byte 6 (the relief display mode) returned and set to 1,
// and written back; the palette kind of block 3.
void SaveReliefDisplayMode(uint8_t& mode);
void RestoreReliefDisplayMode(uint8_t mode);
void SavePaletteKind(int16_t& kind);
void RestorePaletteKind(int16_t kind);
void LoadResultPreviewSettings(uint16_t& kind, uint16_t& palette);
// The view pad of command 1104: start points marked as dots after a point
// or dither result, the path-display option of block 7 byte 52 off meanwhile.
void ResultViewPad();
void EndCommandLoop();

void ResetCommandLoopState();

}  // namespace photo
