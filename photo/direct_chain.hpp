#pragma once
// The direct road from a picture to an NC program: the picture the user
// picks (the last one offered first) becomes the relief work file at the
// width given in the photo-engraving settings, its height by its aspect,
// is mirrored in Z and smoothed when the options say so, is rastered with
// the stored point-matrix settings and leaves as the NC program for the
// current controller. Also here: the
// chain's options form, the showing of a finished raster result and the
// switch of the relief palette that it needs.
//
// The chain keeps the relief from before it as the undo copy "RELAR0.BAK"
// (the undo command takes the whole chain back), whatever its inner steps
// do with the backup, and the work file's new head is written through a
// temporary file.
#include <cstdint>
#include <string>

namespace photo {

inline constexpr int16_t kPaletteGrey = 1006, kPaletteGreyInverted = 1007;

// The chain's result codes (messages shown by the chain).
enum : int16_t {
  kChainDone = 0,
  kChainNoPicture = -1,      // no picture file named: text 2357
  kChainFlatPicture = -3,    // fewer than two columns or rows, no tone range, or one grey: text 2359
  kChainUnsupported = 2,     // no picture type of the import: a message of its own (text 4605)
  kChainStepFailed = 3,      // a raster that cuts nothing by the settings (said before a picture is
                             // asked for), a conversion, an operation, the raster or the NC output failed
};

// The picture is asked for at every run, starting at the last one; the
// chain reads every picture type of the picture import (BMP, GIF, JPEG, PCX,
// TIFF), which are the types its file dialog offers. The picture is
// engraved at the stored width with its own aspect.
// True only when the NC output reported a complete program.
bool DirectImageToNc();
// The code of the last run of DirectImageToNc.
int16_t LastDirectChainCode();
// The extension of a file name with its dot, upper-cased (".JPG").
std::string ImageFileExtension(const std::string& fileName);
// The two yes/no options (mirror Z, smooth) of the chain and the picture's
// width and height in mm (a change of one keeps the aspect); stored on OK
// when a value changed.
void DirectChainOptionsDialog();

// 1007 stays, any other kind becomes 1006; stored as the palette kind of
// settings block 3 and applied.
void SetReliefPaletteKind(int16_t kind);
// Tool-path layer file 0 shown: kind 0 as paths on the drawing, 1 as the
// material-removal preview in the palette, 2 the same rendered; the
// palette kind is 1006 afterwards. Other kinds show nothing.
void ShowRasterResult(uint16_t kind, uint16_t palette, float previewDepth);

}  // namespace photo
