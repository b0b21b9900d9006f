/*
 * Builds and shows the modal help window for one topic. PrepareHelpWindowData turns the topic's
 * lines into the shared HelpWindowData, with the window's size and row count. ShowHelpWindowForm
 * then runs a HelpForm, which reads the window messages itself and scrolls by bar, wheel, keys and
 * thumb drag. It repaints by drawing the whole text onto an off-screen surface shifted by the
 * scroll position. PaintHelpWindowText draws from HelpWindowData alone, colouring each line by its
 * marker and placing the watermark where no line reaches it. The last scroll position and the
 * count of paints stay in gView until the next showing or ResetHelpWindowState.
 */
#include "ui/help_window.hpp"

#include <algorithm>
#include <vector>

#include "core/base_drawing.hpp"
#include "core/crosshair.hpp"
#include "core/display_options.hpp"
#include "core/input_polling.hpp"
#include "core/main_window.hpp"
#include "core/program_entry.hpp"
#include "platform/backend.hpp"
#include "platform/canvas.hpp"
#include "ui/buttons.hpp"
#include "ui/form_parts.hpp"
#include "ui/own_windows.hpp"
#include "ui/view_input.hpp"

namespace ui {

// Set by PrepareHelpWindowData and reset by FreeHelpWindowData; each reader here returns, or gives
// defaults, while it is empty.
std::unique_ptr<THelpWindowData> HelpWindowData;

namespace {

constexpr int16_t kMostRows = 45;
constexpr int16_t kRed = 12, kBlue = 1, kBlack = 274;
constexpr uint32_t kHelpYellow = 0xFFFFB4;  // RGB (255, 255, 180)
// The wheel moves three rows per message, whatever the size of its delta.
constexpr int16_t kWheelStep = 3 * kHelpRowPitch;
constexpr int16_t kPictureLimit = 4096;  // pixels either way: a picture line cannot ask for more

// Reset at each showing; holds the scroll position left at close and the count of panel paints.
THelpWindowView gView;

char Marker(const std::string& line) { return line.empty() ? '\0' : line[0]; }

// Skips blanks and reads up to six digits; ok needs a digit followed by a blank or the end. '120
// 80' from 0 gives 120 with at on the blank; '12x' and '1234567' are not ok; values above 4096 are
// cut to 4096.
int16_t ReadNumber(const std::string& s, size_t& at, bool& ok) {
  while (at < s.size() && s[at] == ' ') ++at;
  int32_t v = 0;
  size_t digits = 0;
  while (at < s.size() && s[at] >= '0' && s[at] <= '9' && digits < 6) v = v * 10 + (s[at++] - '0'), ++digits;
  ok = digits > 0 && (at >= s.size() || s[at] == ' ');
  return int16_t(std::min<int32_t>(v, kPictureLimit));
}

// One modal showing: the frame at the top left corner, the text panel and
// its scroll bar inside, and the screen beneath kept in an own window.
class HelpForm {
 public:
  // Sizes the form from the prepared data, limited to what fits on the screen with border and
  // caption, and puts the client area just below the caption at the top left.
  HelpForm() {
    const THelpWindowGeometry g = GetHelpWindowGeometry();
    title_ = g.title;
    const int16_t width = std::min<int16_t>(g.clientWidth, int16_t(core::ScreenMaxX + 1 - 2 * kFormBorder));
    const int16_t height = std::min<int16_t>(
        g.clientHeight, int16_t(core::ScreenMaxY + 1 - 2 * kFormBorder - kFormCaptionHeight));
    frame_ = FrameAroundClient(kFormBorder, int16_t(kFormBorder + kFormCaptionHeight), width, height);
    client_ = FormClientRect(frame_);
    panel_ = client_;
    // A scroll bar is set up only when the data asks for scrolling, and it takes a strip at the
    // panel's right.
    if (g.scrollRange > 0) {
      panel_.right = int16_t(client_.right - kHelpScrollBarWidth);
      bar_.rect = {1, int16_t(panel_.right + 1), client_.top, client_.right, client_.bottom};
      // A page is the client height, and the bar reaches the text height less one page: a
      // 700-pixel text in a 300-pixel client scrolls from 0 to 400.
      bar_.page = client_.bottom - client_.top + 1;
      bar_.maximum = g.scrollRange - bar_.page;
      ClampScroll(bar_);
    }
    saved_.left = frame_.left;
    saved_.top = frame_.top;
    saved_.right = frame_.right;
    saved_.bottom = frame_.bottom;
    saved_.lines = int16_t((frame_.bottom - frame_.top + 1) / 16 + 2);
  }

  void Run() {
    // The screen under the frame is kept in saved_ before anything is drawn, and the key buffer is
    // emptied both before and after the showing.
    OpenWindow(saved_);
    core::ClearKeyBuffer();
    Draw();
    while (!closed_) {
      platform::Host().Present();
      core::WaitForMessage();
      if (platform::TerminationRequested()) core::TerminateOnSignal();
      // All pending messages are handled before the next wait, stopping as soon as one of them
      // closes the form.
      platform::Message m;
      while (!closed_ && platform::Host().PeekMessage(m)) Handle(m);
    }
    // The scroll position is kept for LastHelpWindowView.
    gView.scrollPosition = bar_.position;
    CloseWindow(saved_);
    core::ClearKeyBuffer();
  }

 private:
  void Draw() {
    core::HideCrosshair();
    DrawFormFrame(frame_, title_);
    PaintPanel();
    if (bar_.rect.shown) DrawScrollBar(bar_);
  }

  void PaintPanel() {
    const int w = panel_.right - panel_.left + 1, h = panel_.bottom - panel_.top + 1;
    // Nothing is painted into an empty panel or when there is no drawing context.
    if (w <= 0 || h <= 0 || core::DrawDC == nullptr) return;
    platform::Surface surface(w, h, kHelpYellow);
    platform::Canvas canvas(surface);
    // The whole text is drawn in its own coordinates; shifting the origin up by the position
    // brings the row at that y to the surface's top, and the surface's edges cut off the rest.
    canvas.SetOrigin(0, -bar_.position);
    platform::Canvas* kept = core::DrawDC;
    // PaintHelpWindowText draws through the global DrawDC, so it points at the surface for the
    // call and is set back afterwards; SetUpPaintDC runs for each context because it sets up
    // whichever one DrawDC holds.
    core::DrawDC = &canvas;
    SetUpPaintDC();
    PaintHelpWindowText();
    core::DrawDC = kept;
    SetUpPaintDC();
    kept->Blit(panel_.left, panel_.top, w, h, surface, 0, 0);
    ++gView.paints;
  }

  void ScrollBy(int32_t delta) {
    if (!bar_.rect.shown) return;
    const int32_t before = bar_.position;
    bar_.position += delta;
    ClampScroll(bar_);
    // Nothing is repainted when clamping leaves the position unchanged, as at the top or bottom.
    if (bar_.position == before) return;
    PaintPanel();
    DrawScrollBar(bar_);
  }

  void Handle(const platform::Message& m) {
    switch (m.id) {
      case platform::kMsgPaint:
        core::MainWindowProc(m);
        OpenWindow(saved_);  // the redraw changed the screen beneath: keep it anew
        Draw();
        break;
      case platform::kMsgClose:
      case platform::kMsgQuit:
        core::MainWindowProc(m);  // the close stays pending for the main loop
        closed_ = true;
        break;
      case platform::kMsgMouseWheel: {
        core::MainWindowProc(m);
        // The wheel's delta is the signed high word of wParam; a positive delta (a turn away from
        // the user) scrolls back, and a turn with the right button held closes the form instead.
        const int16_t delta = int16_t(m.wParam >> 16);
        if ((m.wParam & platform::kMkRButton) != 0) closed_ = true;
        else ScrollBy(delta > 0 ? -kWheelStep : kWheelStep);
        break;
      }
      case platform::kMsgLButtonDown:
      case platform::kMsgLButtonDblClk:
        core::MainWindowProc(m);
        LeftDown(MessageX(m), MessageY(m));
        break;
      case platform::kMsgMouseMove:
        core::MainWindowProc(m);
        // Moves drag the thumb only while a drag begun in LeftDown lasts and the left button is
        // still down.
        if (dragging_ && (m.wParam & platform::kMkLButton) != 0) DragThumb(MessageY(m));
        break;
      case platform::kMsgLButtonUp:
      case platform::kMsgRButtonUp:
      case platform::kMsgMButtonUp:
        ButtonUp(m);
        break;
      case platform::kMsgKeyDown:
        Key(m.wParam);
        break;
      case platform::kMsgChar:
        // Esc closes on its character, so that none is left to the window below.
        if (m.wParam == 27) closed_ = true;
        break;
      case platform::kMsgSysChar:
      case platform::kMsgKeyUp:
        break;  // the window keeps its keys out of the program's key buffer
      default:
        core::MainWindowProc(m);
        break;
    }
  }

  void LeftDown(int x, int y) {
    if (PointIn(FormCloseBox(frame_), x, y)) {
      closed_ = true;
      return;
    }
    switch (HitScrollBar(bar_, x, y)) {
      case ScrollPart::LineBack: ScrollBy(-kHelpRowPitch); break;
      case ScrollPart::LineForward: ScrollBy(kHelpRowPitch); break;
      case ScrollPart::PageBack: ScrollBy(-bar_.page); break;
      case ScrollPart::PageForward: ScrollBy(bar_.page); break;
      case ScrollPart::Thumb:
        dragging_ = true;
        // The grab offset keeps the pressed point of the thumb under the pointer during the drag.
        grabOffset_ = y - ScrollThumbRect(bar_).top;
        break;
      default: break;
    }
  }

  void DragThumb(int y) {
    // Track pixels are counted from below the top arrow box: with the bar's top at 26, a grab
    // offset of 5 and the pointer at 100, this gives 100-5-42 = 53.
    const int32_t target = ScrollPositionAt(bar_, y - grabOffset_ - (bar_.rect.top + kScrollBarSize));
    ScrollBy(target - bar_.position);
  }

  // A release over the text goes to the program's mouse state as the main
  // window hands on its own; the right button closes the window.
  void ButtonUp(const platform::Message& m) {
    // Releasing any button ends a thumb drag.
    dragging_ = false;
    const int x = MessageX(m), y = MessageY(m);
    if (!PointIn(panel_, x, y)) {
      core::MainWindowProc(m);
      return;
    }
    if (core::RepaintFlag == 1) core::RepaintFlag = 0;
    core::MouseMessageX = int16_t(x);
    core::MouseMessageY = int16_t(y);
    // Left up gives 2, right up 4 and the middle button 1; Ctrl adds 8 and Shift 4 to the key
    // flags, so Ctrl+Shift gives 12.
    core::MouseButtonState = m.id == platform::kMsgLButtonUp ? 2 : m.id == platform::kMsgRButtonUp ? 4 : 1;
    core::MouseKeyFlags = uint8_t(((m.wParam & platform::kMkControl) != 0 ? 8 : 0) +
                                  ((m.wParam & platform::kMkShift) != 0 ? 4 : 0));
    if (m.id == platform::kMsgRButtonUp) closed_ = true;
  }

  void Key(uint32_t vk) {
    switch (vk) {
      case platform::kVkUp: ScrollBy(-kHelpRowPitch); break;
      case platform::kVkDown: ScrollBy(kHelpRowPitch); break;
      case platform::kVkPrior: ScrollBy(-bar_.page); break;
      case platform::kVkNext: ScrollBy(bar_.page); break;
      // Home and End scroll by the distance to 0 and to the maximum.
      case platform::kVkHome: ScrollBy(-bar_.position); break;
      case platform::kVkEnd: ScrollBy(bar_.maximum - bar_.position); break;
      default: break;
    }
  }

  std::string title_;
  TFormFrame frame_;
  core::TScreenRect client_{}, panel_{};
  TScrollBar bar_;
  TScreenWindow saved_;
  bool closed_ = false, dragging_ = false;
  int grabOffset_ = 0;
};

}  // namespace

// The name runs from after the marker to the first blank. '&logo.bmp 200 45' gives width 200 and
// height 45, while '&logo.bmp 200' has no blank after the width and leaves width and height as
// THelpPicture starts them.
THelpPicture ParseHelpPictureLine(const std::string& line) {
  THelpPicture p;
  const std::string rest = line.substr(std::min<size_t>(1, line.size()));
  const size_t blank = rest.find(' ');
  p.name = rest.substr(0, blank);
  if (blank != std::string::npos) {
    size_t at = blank + 1;
    bool ok = false;
    const int16_t width = ReadNumber(rest, at, ok);
    // The width counts only when a blank follows it; the height follows that blank.
    if (ok && at < rest.size()) {
      p.width = width;
      ++at;
      const int16_t height = ReadNumber(rest, at, ok);
      if (ok) p.height = height;
    }
  }
  // The height is rounded up to whole rows: a height of one row pitch is one row, and one pixel
  // more makes two.
  p.rows = int16_t((p.height + kHelpRowPitch - 1) / kHelpRowPitch);
  return p;
}

void PrepareHelpWindowData(const std::string& heading, int16_t lineCount, const THelpLines& lines) {
  HelpWindowData = std::make_unique<THelpWindowData>();
  THelpWindowData& d = *HelpWindowData;
  // The count is held to the 401 slots.
  d.lineCount = std::clamp<int32_t>(lineCount, 0, kHelpTopicSlots);
  const std::string title = HelpTopicQuotedTitle(heading);
  // The width starts at the quoted title's width plus 48 pixels; unlike the tip, it has no lower
  // bound.
  int32_t w = core::LabelTextWidth(title) + 48;
  int32_t rows = -1;
  for (int32_t i = 0; i < d.lineCount; ++i) {
    // Each line is cut to 100 characters before it is measured and stored.
    std::string line = lines[size_t(i)].substr(0, kHelpLineChars);
    if (line.empty()) line.assign(1, ' ');  // an empty row, measured as a plain line
    if (Marker(line) == '%') {
      ++rows;
      // '%' lines are measured at 8 pixels a character, marker included.
      w = std::max<int32_t>(w, int32_t(8 * line.size()));
    } else if (Marker(line) == '&') {
      const THelpPicture p = ParseHelpPictureLine(line);
      rows += p.rows;
      // A picture adds its rows, which may be 0, and widens the text to the picture's width.
      w = std::max<int32_t>(w, p.width);
    } else {
      ++rows;
      w = std::max<int32_t>(w, core::LabelTextWidth(line));
    }
    d.lines[size_t(i)] = std::move(line);
  }
  // rowCount holds all the text's rows, while rows, the last row's index, goes on to size the
  // window.
  d.rowCount = rows + 1;
  const int32_t most = std::min<int32_t>(core::ScreenMaxY / kHelpRowPitch - 4, kMostRows);
  // Past the most rows that fit, the window shows that many with a scroll bar: 50 rows give rows
  // 49, and with room for 45 the window keeps 45 and is widened by the bar.
  if (most < rows) {
    d.scrollFlag = 1;
    w += kHelpScrollBarWidth;
    rows = most;
  }
  w = std::min<int32_t>(w, core::ScreenMaxX - 8);
  // The window is 14 pixels wider than the text, and rows+2 row pitches less one pixel tall, one
  // row more than the rows shown.
  d.right = int16_t(w + 14);
  d.bottom = int16_t(kHelpRowPitch * (rows + 2) - 1);
  // The caption is cut to 40 characters.
  d.title = title.substr(0, 40);
  WaitMouseRelease();
  core::HideCrosshair();
}

void ShowHelpWindowForm() {
  if (!HelpWindowData) return;
  // The view is reset for each showing, so no paint count or position carries over from an earlier
  // window.
  gView = {};
  HelpForm form;
  form.Run();
}

void FreeHelpWindowData() { HelpWindowData.reset(); }

THelpWindowGeometry GetHelpWindowGeometry() {
  THelpWindowGeometry g;
  if (!HelpWindowData) return g;
  const THelpWindowData& d = *HelpWindowData;
  // The client size is the prepared rectangle's extent: right less left, bottom less top.
  g.clientHeight = int16_t(d.bottom - d.top);
  g.clientWidth = int16_t(d.right - d.left);
  g.iconFlag = d.iconFlag;
  g.title = d.title;
  // The whole text is scrolled through: pictures take their rows too.
  g.scrollRange = d.scrollFlag ? kHelpRowPitch * (d.rowCount + 2) - 1 : 0;
  return g;
}

void SetUpPaintDC() {
  // With no drawing context nothing is set up; otherwise the context gets the line, text and draw
  // settings the help text is painted with.
  if (core::DrawDC == nullptr) return;
  core::InitDrawContext(*core::DrawDC);
  core::SetLineStyle(0, 0, 1);
  core::SetTextAlignment(0, 2);
  core::SetTextDirection(0, 0);
  core::SetDrawMode(13, kBlack);
}

namespace {

// Logo size in pixels, its inset from the text's bottom right, and the gap it keeps from any line.
constexpr int32_t kLogoWidth = 97, kLogoHeight = 60, kLogoInset = 15, kLogoGap = 8;

// Where a line of the text lies as PaintHelpWindowText draws it: its rows
// and how far right it reaches.
struct TLineExtent {
  int32_t top, bottom, right;
};

// Walks the lines as PaintHelpWindowText does, from textY downwards, advancing by each line's rows
// and stopping at the same 32767 limit.
std::vector<TLineExtent> LineExtents(const THelpWindowData& d) {
  std::vector<TLineExtent> extents;
  int32_t y = d.textY;
  for (int32_t i = 0; i < d.lineCount && y < 32767; ++i) {
    const std::string& line = d.lines[size_t(i)];
    int32_t rows = 1, width = 0;
    switch (Marker(line)) {
      case '|':
      case '!': width = core::LabelTextWidth(line.substr(1)); break;
      case '%': width = core::CurrentFontTextWidth(line.substr(1)); break;
      case '&': {
        const THelpPicture p = ParseHelpPictureLine(line);
        // A picture takes at least one row here.
        rows = std::max<int32_t>(p.rows, 1), width = p.width;
        break;
      }
      default: width = core::LabelTextWidth(line); break;
    }
    // Lines of zero width take room but are not recorded, so they never block the logo.
    if (width > 0) extents.push_back({y, y + kHelpRowPitch * rows, d.textX + width});
    y += kHelpRowPitch * rows;
  }
  return extents;
}

// The watermark stands at the right, as low as it can without touching a
// line of the text; where every place would, it is left out.
void DrawHelpWatermark(const THelpWindowData& d, int16_t textBottom) {
  const int32_t width = d.right - d.left;
  // The logo's left edge is its width plus 15 pixels from the right, and a window too narrow for
  // that gets no logo.
  const int32_t logoLeft = width - kLogoWidth - kLogoInset;
  if (logoLeft <= 0) return;
  const std::vector<TLineExtent> lines = LineExtents(d);
  // The first place tried puts the drawn rectangle's bottom at the text bottom, and each later try
  // is one row higher, down to a top of 0. With textBottom 600, the first try spans 525-585.
  for (int32_t top = textBottom - kLogoHeight - kLogoInset; top >= 0; top -= kHelpRowPitch) {
    const int32_t bottom = top + kLogoHeight;
    // A line blocks a place when its rows overlap the logo's rows and its right end comes within 8
    // pixels of the logo's left edge.
    const bool clear = std::none_of(lines.begin(), lines.end(), [&](const TLineExtent& e) {
      return e.bottom > top && e.top < bottom && e.right + kLogoGap > logoLeft;
    });
    if (!clear) continue;
    // The logo's corner lies kLogoInset inside the rectangle's bottom right.
    const int32_t y2 = bottom + kLogoInset;
    // The rectangle spans the whole width and is four logo heights tall, ending at y2.
    DrawPanelLogo(0, int16_t(y2 - 4 * kLogoHeight), int16_t(width), int16_t(y2), 3.0f);
    return;
  }
}

}  // namespace

void PaintHelpWindowText() {
  if (!HelpWindowData) return;
  const THelpWindowData& d = *HelpWindowData;
  // The text's full height, the same as the scroll range, held to the 16-bit coordinate limit.
  const int16_t textBottom = int16_t(std::min<int32_t>(kHelpRowPitch * (d.rowCount + 2) - 1, 32767));
  // The background is filled and the watermark drawn before any text, so the lines are drawn over
  // both.
  core::FillBar(0, 0, int16_t(d.right - d.left), textBottom, kHelpYellow);
  DrawHelpWatermark(d, textBottom);
  core::SetTextAlignment(0, 2);
  int32_t y = d.textY;
  // Drawing stops once y reaches 32767, the most a 16-bit coordinate holds.
  for (int32_t i = 0; i < d.lineCount && y < 32767; ++i) {
    const std::string& line = d.lines[size_t(i)];
    const int16_t x = d.textX, yy = int16_t(y);
    switch (Marker(line)) {
      // '|' lines in blue, '!' in red and '%' in the fixed pitch are drawn without their marker;
      // other lines are drawn whole in black.
      case '|': core::SetDrawColor(kBlue), core::DrawLabelText(x, yy, line.substr(1)); break;
      case '!': core::SetDrawColor(kRed), core::DrawLabelText(x, yy, line.substr(1)); break;
      case '%': core::SetDrawColor(kBlack), core::DrawTextXY(x, yy, line.substr(1)); break;
      case '&': {
        const THelpPicture p = ParseHelpPictureLine(line);
        core::DrawBitmapResource(x, yy, p.width, p.height, p.name, platform::kSrcCopy);
        // A picture line advances by all its rows: rows-1 here and one more below.
        y += kHelpRowPitch * (p.rows - 1);
        break;
      }
      default: core::SetDrawColor(kBlack), core::DrawLabelText(x, yy, line); break;
    }
    y += kHelpRowPitch;
  }
}

// Holds its values until the next showing or ResetHelpWindowState.
const THelpWindowView& LastHelpWindowView() { return gView; }

void ResetHelpWindowState() {
  HelpWindowData.reset();
  gView = {};
}

}  // namespace ui
