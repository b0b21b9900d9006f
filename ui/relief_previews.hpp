#pragma once
// Previews of relief files and picture files, scaled down (never up) into a
// box: the file dialog's paint box calls the plain variants with `DrawDC`
// pointed at it, the thumbnail browser calls the framed variants on the
// screen. Box convention: a plain preview draws the picture area
// w = x2 - x1 by h = y2 - y1 from pixel (0, 0) of the current `DrawDC`;
// a framed variant clips to (x1 + 1, y1 + 1)-(x2 - 1, y2 - 1) with its origin
// there and draws the plain preview with x2 and y2 reduced by 2.
//
// Every file here is outside input: heads are checked against the file's
// size, rows are read only as far as the file holds them, table indices are
// clamped and a zero height range draws flat grey. A damaged file draws
// nothing. No preview writes, renames or opens for writing a file of the
// work folder: conversions go into a private scratch folder that is removed
// afterwards.
#include <cstdint>
#include <string>

#include "core/base_drawing.hpp"
#include "platform/canvas.hpp"
#include "ui/pictures.hpp"

namespace ui {

// The relief engine's conversions, set at start-up by the relief library.
// While a hook is empty the preview that needs it draws nothing.
struct TReliefPreviewHooks {
  // Rebuilds a plain 16-bit relief file from a packed ".VRP" file.
  void (*unpackReliefFile)(const std::string& packedName, const std::string& reliefName) = nullptr;
  // Converts a TIFF picture (mode 0) into a 16-bit relief file; status 0 = done.
  void (*imageToRelief)(const std::string& pictureName, const std::string& reliefName, int16_t mode,
                        int16_t& status) = nullptr;
};
extern TReliefPreviewHooks ReliefPreviewHooks;

// Widest drawn row; wider boxes are drawn this wide.
inline constexpr int32_t kPreviewMaxRowPixels = 3200;

// 16-bit relief (".VRL", ".TMR", ".BAK"): colours of the height palette.
void PreviewRelief(const std::string& fileName, int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void PreviewReliefFramed(const std::string& fileName, int16_t x1, int16_t y1, int16_t x2, int16_t y2);
// Float relief (".VRS", ".TMR", ".BAK") in grey; sets its own viewport.
void PreviewFloatRelief(const std::string& fileName, int16_t x1, int16_t y1, int16_t x2, int16_t y2);
// Relief of LANG machines (".RLF", ".BAK" or no extension) in grey, rows
// padded to 8 cells; sets its own viewport.
void PreviewLangRelief(const std::string& fileName, int16_t x1, int16_t y1, int16_t x2, int16_t y2);
// By extension: ".VRP" unpacked, ".VRL", ".VRS", ".RLF"; others draw nothing.
void PreviewPackedRelief(const std::string& fileName, int16_t x1, int16_t y1, int16_t x2, int16_t y2);
// A TIFF converted to a relief (through ReliefPreviewHooks), drawn framed.
void PreviewTiff(const std::string& fileName, int16_t x1, int16_t y1, int16_t x2, int16_t y2);
// PCX of 1, 4 or 8 bits and one plane, in grey (palette ignored), from row 0.
void PreviewPcx(const std::string& fileName, int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void PreviewPcxFramed(const std::string& fileName, int16_t x1, int16_t y1, int16_t x2, int16_t y2);
// Picture types: 0 BMP, 1 GIF, 2 JPEG; in grey, from drawn row 1.
void PreviewPicture(const std::string& fileName, int16_t type, int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void PreviewPictureFramed(const std::string& fileName, int16_t type, int16_t x1, int16_t y1, int16_t x2,
                          int16_t y2);

// The file dialog's own preview of an ".rlf" file into `dc`: the relief in
// grey, fitted and centred in (0, 0)-(right, bottom); "ERROR !!!" for a file
// that cannot be read or whose head is out of bounds.
void PreviewRlfFile(platform::Canvas& dc, int32_t right, int32_t bottom, const std::string& name);

// A picture of an archive (".BMP", ".GIF", ".JPG", ".JPEG" member), decoded
// in memory, as a whole-picture bitmap and its banner columns. Nothing is
// loaded when the member is missing or cannot be decoded.
void LoadPictureFromArchive(const std::string& archive, const std::string& picture, core::TBitmap& whole,
                            TBannerColumns& columns);

}  // namespace ui
