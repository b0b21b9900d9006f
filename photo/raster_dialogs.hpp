#pragma once
// The entry of the point-matrix method: the raster dialog (patterns 1-4)
// or the dither dialog (patterns 8-10), each a choice menu at the right
// edge of the view with a picture, every entry showing a value and opening
// the stepping-value dialog, a toggle or a cycle; an info window at the top
// right shows the relief's size and the cell counts. On OK the values go
// into the photo-engraving settings (block 27) and the generator writes
// tool-path layer file 0; the right button leaves the settings untouched.
#include <cstdint>
#include <string>

#include "core/param_records.hpp"
#include "photo/raster_cut.hpp"

namespace photo {

inline constexpr uint8_t kRasterDialog = 0, kDitherDialog = 1;

// True when the generator ran to its end (also after an Esc that it
// confirmed: no); false for no relief (text 42), a cancelled dialog and a
// generator that refused, failed or placed no point (said in a box).
bool RasterCutRun(uint8_t kind);
// The status of the generator's last run from RasterCutRun; Refused when
// the dialog did not get that far.
TRasterStatus LastRasterCutStatus();

// The two dialogs on RasterCutRun's working copy of the settings: the raster
// dialog (patterns 1-4) and the dither dialog (patterns 8-10). The exit
// code: kDialogAccepted, or kDialogCancelled by the right button (the copy
// may then hold changed values, which the caller drops).
inline constexpr uint8_t kDialogAccepted = 2, kDialogCancelled = 3;
uint8_t RasterDialog(core::TPhotoEngravingParams& p);
uint8_t DitherDialog(core::TPhotoEngravingParams& p);

// ---- The dialogs' arithmetic -------------------------------------------------------
// Cell pitch p = sqrt(PointMatrix) x TipWidth x 2.
float RasterPitch(const core::TPhotoEngravingParams& p);
// The depth the info panel shows: the deepest cut of the generator with
// these values (RasterCutDepth), for the raster and the dither dialog alike.
float RasterDialogDepth(const core::TPhotoEngravingParams& p);
// Dot size w = 2 x MaxDepth x tan(ToolAngle) + TipWidth.
float DitherDotSize(const core::TPhotoEngravingParams& p);
// PointMatrix := (pitch / TipWidth / 2)^2: after a new tip width the
// pitch stays, after a new pitch the tip width stays.
void TakeRasterPitch(core::TPhotoEngravingParams& p, float pitch);
// When the raster dialog ends: a pitch below four tip widths is raised to
// four tip widths.
void FinishRasterDialog(core::TPhotoEngravingParams& p);
// The pattern each dialog opens with: the raster dialog makes a pattern
// above 4 into 4, the dither dialog one other than 8-10 into 9.
uint16_t RasterDialogPattern(uint16_t pattern);
uint16_t DitherDialogPattern(uint16_t pattern);

// Labels of the entries.
std::string RasterPatternName(uint16_t pattern);
std::string DitherPatternName(uint16_t pattern);
std::string InvertStateText(uint8_t flag);

// A menu line of a catalogue label padded to its column, a literal (a unit,
// a colon) and a value: the literal follows the label's last word and the
// padding comes after it, so the values still line up and no gap opens in
// the label; a label that ends in a colon takes no second one.
std::string LabelledValue(const std::string& paddedLabel, const std::string& literal, const std::string& value);

}  // namespace photo
