#pragma once
// The relief, or a part of the screen, as an 8-bit BMP picture with a
// 256-entry colour table, rows padded to 4 bytes and the size fields
// counting the padded rows; written through a temporary file.
#include <cstdint>
#include <string>

#include "platform/images.hpp"

namespace relief {

// An empty 8-bit picture of that size whose head carries
// round(1000 / step) pixels per metre; false beyond the picture limits.
bool InitBmp8Header(platform::Image& image, int32_t width, int32_t height, float stepY, float stepX);

// Asks for a ".BMP" name (mode 0 open, 1 save), starting in the picture
// folder of the settings, which takes the folder of a chosen name.
bool AskBmpFileName(std::string& name, uint8_t mode);
// Asks for a name and writes the relief work file there (without a relief
// the warning of text 3178).
void ExportReliefAsBmp();
// Cell (raw - RawMin) x 255 / (RawMax - RawMin) (integer division, limited
// to 0..255; 0 when the range is empty) in the colours of the display
// palette; a float relief by its heights over ZMin..ZMax. The relief's top
// row is the picture's top line. False (and error 8) when nothing was written.
bool ReliefToGreyBmp(const std::string& reliefName, const std::string& bmpName);

// The view as a picture: a menu of the work frame or the whole view, a
// name, then the screen's pixels as palette indices at 300 dpi.
void SaveViewAsBmpMenu();
// choice 1 the work frame, 2 the whole view.
void SaveViewAreaAsBmp(int16_t choice);
bool SaveScreenRectAsBmp(const std::string& bmpName, int16_t x1, int16_t y1, int16_t x2, int16_t y2);

}  // namespace relief
