#pragma once
// The outlines of Windows metafiles (command 3018): polylines, polygons and
// poly-polygons become contours appended to the target path file; every
// other record, text included, is passed over. Metafile units are taken as
// 1/600 inch, y as it stands.
#include <cstdint>
#include <string>

namespace exchange {

enum class TWmfStatus : uint8_t { Complete, NotOpened, Malformed, WriteFailed, Cancelled };

struct TWmfResult {
  TWmfStatus status = TWmfStatus::NotOpened;
  int32_t records = 0;  // path records appended
};

// The most parameter bytes an outline record may have.
inline constexpr int32_t kWmfMaxParameterBytes = 65534;
// The key of the placeable header that may stand in front of the metafile.
inline constexpr uint32_t kWmfPlaceableKey = 0x9AC6CDD7u;

// Appends the outlines to the target. Every read is bounded by its record
// and by the file: a malformed header or record (a size below 3 words or
// beyond the file, a point count beyond its record, outline parameters
// above kWmfMaxParameterBytes, a file ending without its end record) stops
// the reading with a warning, keeping the outlines read before it.
TWmfResult ReadWmfOutlines(const std::string& wmfFile, const std::string& targetPathFile);

// Command 3018: the file dialog (".WMF", from the import folder), then the import.
void ImportWmfFile(const std::string& targetPathFile);

}  // namespace exchange
