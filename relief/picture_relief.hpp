#pragma once
// Pictures into int16 reliefs: a cell per pixel, the picture's top line as
// relief row 0, origin (0, 0), z offset 0. A JPEG whose EXIF block names an
// orientation is turned as a viewer shows it.
//
//   road                raw value of a cell          ZScale                  steps (mm per pixel)
//   BMP, GIF, JPEG      grey grid value (0..255,     0.02 below 256,         BMP 1000 / pixels per metre,
//   (grey grids)        0..25500 for true colour)    else 0.0002             GIF 100 / (longer side - 1),
//                                                                            JPEG 25.4 / JFIF density
//   PCX indexed         grey of the palette colour   0.01                    25.4 / dpi, 1 mm without
//   PCX 24 bits         grey of the fine scale       0.0002                  the same
//   8-bit BMP (direct)  pixel byte (palette index)   0.01                    1000 / pixels per metre
//
// Every conversion writes its relief through TNewReliefFile: the target
// (and, for the work file, its backup) changes only when the whole relief
// was written. A progress bar runs over the rows and a confirmed Esc ends
// the conversion with nothing changed. Each returns whether the target now
// holds the new relief; a failure has shown its message.
#include <cstdint>
#include <span>
#include <string>

#include "core/relief_header.hpp"

namespace relief {

// Grey-grid kinds.
inline constexpr int16_t kGridBmp = 0, kGridGif = 1, kGridJpeg = 2;

// ---- Steps --------------------------------------------------------------------------
// 1000 / pixels per metre of the BMP head (0 or less counts as 1); both
// divided by 10 while the picture would be wider or higher than 10000 mm.
void BmpPixelStep(const std::string& name, float& stepX, float& stepY);
// The longer side becomes 100 mm (a single pixel 100 mm).
void GifPixelStep(int32_t width, int32_t height, float& stepX, float& stepY);
// 25.4 / 72 unless the last JFIF APP0 segment before the scan gives a
// density: units 1 (dots per inch) 25.4 / density, units 2 (dots per cm)
// 10 / density; units 0 (an aspect ratio) keeps 25.4 / 72.
void JpegPixelStep(const std::string& name, float& stepX, float& stepY);
void JpegDensitySteps(std::span<const uint8_t> file, float& stepX, float& stepY);
// The orientation of the first EXIF block (APP1 "Exif") before the scan
// that has one, as a TIFF orientation (picture_orientation.hpp); 1 without.
uint16_t JpegOrientation(std::span<const uint8_t> file);
// The steps and the orientation of a JPEG file.
void JpegHead(const std::string& name, float& stepX, float& stepY, uint16_t& orientation);

// ---- Pictures a relief cannot take ----------------------------------------------------
// A picture of width x height pixels, as shown, fits a relief: at most
// 32768 columns and 65535 rows.
bool PictureFitsRelief(uint64_t width, uint64_t height);
// The picture is larger than a relief, or than the picture reader of its
// road takes: the message names the limit.
void ShowPictureTooLarge(int32_t maxColumns = core::kMaxReliefColumns, int32_t maxRows = core::kMaxReliefRows);
// The memory had no room for the picture: the message says so, and that
// the relief stays as it was.
void ShowPictureTooLargeForMemory();
// The picture's see-through pixels went in as white: said once a picture,
// with what "Invert" of the raster methods makes of them (white becomes
// the deepest cut).
void ShowSeeThroughWhite();

// ---- Conversions --------------------------------------------------------------------
// A BMP, GIF or JPEG picture through its grey grid (fine values). A picture
// whose format the loader has no grey for shows message 200; a damaged one
// error 28; one larger than a relief, or than the memory holds turned, the
// messages above.
bool GreyGridPictureToRelief(const std::string& pictureName, int16_t kind, const std::string& reliefName);
// A PCX picture: 1 bit in 1..4 planes, 4 or 8 bits in one plane, or 24 bits
// in three planes. A palette picture's cells are the grey (normal scale) of
// each pixel's colour: 8 bits from the 256 colours at the file's end, fewer
// from the head's 16 (a one-plane 1-bit picture from its first two);
// without a palette (none at the end, or head entries all alike) the index,
// a one-plane 1-bit picture 0 and 255. Error 28 for a picture that cannot
// be decoded, 8 for a relief that cannot be written.
bool PcxToRelief(const std::string& pcxName, const std::string& reliefName);
// An 8-bit BMP directly, the pixel bytes as raw values; any other BMP, or
// one wider than 8191 pixels, shows warning 26.
bool GreyBmpToRelief(const std::string& bmpName, const std::string& reliefName);

}  // namespace relief
