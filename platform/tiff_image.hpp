#pragma once
// TIFF pictures through libtiff: the first image of a file as rows of
// samples, top row first, for every kind libtiff reads (compressed, tiled,
// big-endian, colour, palette, 1-bit). Grey images of 8 or 16 bits keep
// their samples, MinIsWhite ones turned round (0 black, as a viewer shows
// them); 1-bit images give 0 for black and 255 for white by their
// photometric interpretation; every other kind libtiff can turn into
// colours comes as R, G, B bytes, a pixel with alpha laid over white (grey
// with alpha too, 8 or 16 bits, associated or not, in strips or tiles).
// Samples of a signed or floating-point format and kinds libtiff cannot
// read at all are refused.
//
// Rows come as stored, whatever the Orientation tag says; Info tells the
// tag, for the reader to turn the picture as a viewer shows it.
//
// Rows are read in order and a band at a time, so a picture is never held
// whole in memory. libtiff's error and warning messages are not shown.
// libtiff is loaded by the first Open (late_libraries.hpp); where it cannot
// be, every file is Unsupported.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

enum class TiffSamples : uint8_t {
  Grey8,   // one byte a pixel
  Grey16,  // two bytes a pixel, in the machine's (little-endian) order
  Rgb,     // red, green, blue bytes
};

enum class TiffResult : uint8_t {
  Done,
  Unsupported,  // not a TIFF, or an image kind or sample format not read
  Damaged,      // a TIFF whose data cannot be read (cut short, corrupt)
};

struct TiffImageInfo {
  uint32_t width = 0;
  uint32_t height = 0;
  TiffSamples samples = TiffSamples::Grey8;
  // XResolution and YResolution as stored (0 when missing) and the
  // ResolutionUnit (1 when missing: libtiff's default of 2 is not taken).
  double resolutionX = 0, resolutionY = 0;
  uint16_t resolutionUnit = 1;
  bool moreImages = false;  // further images follow the first
  uint16_t orientation = 1;  // the Orientation tag (1..8; 1 when missing)
};

// Bytes one pixel of a kind takes in a row.
inline int TiffSampleBytes(TiffSamples s) { return s == TiffSamples::Grey8 ? 1 : s == TiffSamples::Grey16 ? 2 : 3; }

class TiffReader {
 public:
  TiffReader();
  ~TiffReader();
  TiffReader(const TiffReader&) = delete;
  TiffReader& operator=(const TiffReader&) = delete;

  // Opens the first image of the file (a Windows-1252 name).
  TiffResult Open(const std::string& path);
  const TiffImageInfo& Info() const { return info_; }
  // The next row: width x TiffSampleBytes bytes into row; false when it
  // cannot be read (the data is damaged) or every row was read.
  bool NextRow(uint8_t* row);
  // A pixel read so far was (partly) see-through.
  bool TransparencyFound() const;
  void Close();

 private:
  struct State;
  std::unique_ptr<State> state_;
  TiffImageInfo info_;
};

}  // namespace platform
