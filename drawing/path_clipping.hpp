#pragma once
// A path file cut to a rectangle: line pieces are clipped at its edges
// (Cohen-Sutherland outcodes), parts outside are dropped, a contour start is
// inserted where a path comes back in, and the kept points can be shifted at
// the same time; objects left without drawing records are removed. Also two
// small helpers other subsystems use: the line ends of a text file and the
// release of the module's work buffer.
#include <cstdint>
#include <string>

namespace drawing {

// Clips the source into the destination (rewritten): object, box and tool
// records (kinds 1, 5, 6, 7, 9, 150-157) pass unchanged, contour starts and
// lines (kinds 11, 10, 12) are clipped, other kinds dropped; draw set draws
// every written record (colour 12); kinds 10-12 are written shifted by
// (-dx, -dy). Then RemoveEmptyObjects on the destination. A source that
// cannot be read leaves the destination alone (code in IoErrorCode).
void ClipVectorFile(const std::string& source, const std::string& destination, uint8_t draw, float xmin, float ymin,
                    float xmax, float ymax, float dx, float dy);
// Drops every object (kind 1 through kind 9) that holds no record of kind
// 10, 11 or 12. A file that cannot be read whole is left as it was.
void RemoveEmptyObjects(const std::string& fileName);
// The line ends among the first 255 bytes: 0 none, 1 CR only, 2 LF only,
// 3 both (also for a file that cannot be read: 0).
int32_t TextFileLineEnds(const std::string& fileName);
// Frees the module's optional work buffer; nothing sets it today.
void FreeClipUnitBuffer();

}  // namespace drawing
