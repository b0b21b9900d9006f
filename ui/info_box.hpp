#pragma once
// The info box: the program's name, title and version and the working
// times in a panel in the middle of the screen, with the program's picture
// scrolling as a banner and the info sound playing, until a key or a click.
#include <cstdint>
#include <memory>

#include "core/base_drawing.hpp"
#include "ui/own_windows.hpp"
#include "ui/pictures.hpp"

namespace ui {

inline constexpr int16_t kInfoBoxRows = 28;
inline constexpr int16_t kInfoBoxTextRow = 21;
inline constexpr const char* kInfoPicture = "_Info-Quorvel.gif";

// While the box is open.
struct TInfoBoxRecord {
  TScreenWindow window;
  int16_t firstTextY = 0;                   // y of text row 0
  int16_t textStartRow = kInfoBoxTextRow;
  core::TBitmap picture;                    // the picture whole
  TBannerColumns columns;                   // and as banner columns
};
extern std::unique_ptr<TInfoBoxRecord> InfoBoxRecord;

// The command: opens, draws, runs the banner until a key or a click, closes.
void ShowInfoBox();
void OpenInfoBox();
void DrawInfoBox();  // also the box's repaint procedure
void RunInfoBoxPicture();
void CloseInfoBox();

}  // namespace ui
