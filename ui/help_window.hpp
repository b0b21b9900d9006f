#pragma once
// The help window: one full help topic in a modal window of its own at the
// top left corner of the screen. The topic's lines are copied into
// HelpWindowData before the window opens; the record decides its size,
// caption and scroll range, and the painting draws from it with the base
// drawing layer on a canvas of its own made DrawDC for the time of a paint.
// The wheel and the scroll bar scroll; a right click on the text, Esc or the
// close box close it.
#include <cstdint>
#include <memory>
#include <string>

#include "ui/help_topics.hpp"

namespace ui {

inline constexpr int16_t kHelpRowPitch = 14;
inline constexpr int16_t kHelpScrollBarWidth = 18;

struct THelpWindowData {
  int16_t left = 0, top = 0, right = 0, bottom = 0;  // (0, 0, W + 14, 14 (L + 2) - 1)
  std::string title;         // the quoted topic title, the caption (at most 40 characters)
  int32_t iconFlag = 0;
  int32_t lineCount = 0;
  THelpLines lines;          // with their marker characters; an empty line holds a blank
  int16_t textX = 8, textY = 14;
  uint8_t scrollFlag = 0;    // more rows than fit the screen
  int32_t rowCount = 0;      // rows of all lines (a picture takes several)
};
extern std::unique_ptr<THelpWindowData> HelpWindowData;

struct THelpWindowGeometry {
  int16_t clientHeight = 0, clientWidth = 0, left = 0, top = 0;
  int32_t iconFlag = 0;
  std::string title;
  int32_t scrollRange = 0;  // the height to scroll through; 0 without a scroll bar
};

void PrepareHelpWindowData(const std::string& heading, int16_t lineCount, const THelpLines& lines);
// Shows the window modally and returns when it is closed.
void ShowHelpWindowForm();
void FreeHelpWindowData();
THelpWindowGeometry GetHelpWindowGeometry();

// "&name width height": the name up to the first blank; width 256, height
// 80 unless given (the width only when a blank follows it); rows = height
// / 14 rounded up.
struct THelpPicture {
  std::string name;
  int16_t rows = 6, height = 80, width = 256;
};
THelpPicture ParseHelpPictureLine(const std::string& line);

// Paints the record on the current DrawDC (row 0 at text y).
void PaintHelpWindowText();
// Prepares the current DrawDC for the base drawing layer.
void SetUpPaintDC();

// The window's last showing, for the caller's checks after it closed.
struct THelpWindowView {
  int32_t scrollPosition = 0;  // when it closed
  int32_t paints = 0;
};
const THelpWindowView& LastHelpWindowView();

void ResetHelpWindowState();

}  // namespace ui
