#pragma once
// TIFF pictures (grey scans and height images) into int16 reliefs.
//
// Two readers: our own for the plain kind (little-endian, uncompressed, one
// grey sample of 8 or 16 bits, in strips; no tag 258 means 1 bit; samples
// of a picture tagged MinIsWhite turned round), and
// libtiff for every other kind (compressed, tiled, big-endian, colour,
// palette, 1-bit), whose rows go through RawToRelief as the outside converter's ".RAW" layout describes
// them. Samples become raw values: 8 bits the byte, 16 bits
// trunc((s - 32768) / 2); colours the grey of the normal scale, see-through
// pixels over white; 1 bit 0 black, 255 white.
// Steps: 25.4 / resolution (unit inch) or 10 / resolution (unit cm), else
// 0.05 mm. Cell (r, k) is pixel k of row r of the picture as a viewer shows
// it: an orientation tag (274) is applied, both readers alike, by turning
// and mirroring the stored rows (relief/picture_orientation.hpp).
//
// The new relief replaces the target only when complete (TNewReliefFile).
#include <cstdint>
#include <functional>
#include <string>

namespace relief {

// Status of the TIFF road.
inline constexpr int16_t kTiffDone = 0;          // done, or nothing to do (no name)
inline constexpr int16_t kTiffCancelled = 1;     // the user ended it with Esc
inline constexpr int16_t kTiffCompressed = -2;   // compressed data (own reader)
inline constexpr int16_t kTiffUnsupported = -3;  // not a TIFF, or a kind not read
inline constexpr int16_t kTiffDamaged = -4;      // cut short or corrupt; or the relief could not be written
inline constexpr int16_t kTiffTooLarge = -5;     // larger, as shown, than a relief holds
inline constexpr int16_t kTiffNoMemory = -6;     // turned, too large for the memory

// Mode 0: our reader for its kind, libtiff for the others and for a file
// whose strips our reader finds damaged; 1 our reader only; 2 libtiff only.
void ImageToRelief(const std::string& pictureName, const std::string& reliefName, int16_t mode, int16_t& status);
// The last conversion by libtiff put (partly) see-through pixels over the
// white background; ImageToRelief clears it first.
extern bool TransparentPixelsConverted;
// libtiff is part of the program.
bool ImageConverterPresent();
// Our reader; the relief is named after the picture (no folder, no extension).
void TiffToReliefOwn(const std::string& pictureName, const std::string& reliefName, int16_t& status);
void TiffToRelief(const std::string& pictureName, const std::string& reliefName, const std::string& reliefTitle,
                  int16_t& status);
// libtiff's reading of the first image, handed to RawToRelief.
void TiffToReliefWithConverter(const std::string& pictureName, const std::string& reliefName, int16_t& status);
// The converter itself (libtiff is the program's image converter): the
// picture's first image through platform::TiffReader, colours as the grey of
// the normal scale, into RawToRelief. Returns the status.
int16_t ConvertTiffWithImageConverter(const std::string& pictureName, const std::string& reliefName);

// What the converter hands over: the ".RAW" head (width and height above 1;
// 1 byte a sample, any other count 2 bytes little-endian; resolutions in
// dots per inch) and its rows, top first.
struct TRawPicture {
  uint32_t width = 0, height = 0, bytesPerSample = 1;
  double dpiX = 0, dpiY = 0;
  uint16_t orientation = 1;  // the TIFF orientation of the stored rows
};
// Fills the next row's width samples; false when it cannot be read.
using TRawRowSource = std::function<bool(uint8_t* samples)>;
// A resolution of 0 is the other one when more images follow, then both
// become 508 dpi (0.05 mm) when either is 0. Returns the status.
int16_t RawToRelief(const TRawPicture& raw, const TRawRowSource& nextRow, const std::string& reliefName,
                    const std::string& reliefTitle, bool moreImages);

}  // namespace relief
