#include "core/main_window.hpp"

#include <cstdlib>
#include <memory>

#include "core/base_drawing.hpp"
#include "core/crosshair.hpp"
#include "core/display_options.hpp"
#include "core/dos_charset.hpp"
#include "core/input_polling.hpp"
#include "core/program_hooks.hpp"
#include "platform/backend.hpp"
#include "platform/canvas.hpp"
#include "platform/codepage.hpp"

namespace core {

ScreenHook RedrawHook = nullptr;
ScreenHook PrePaintHook = nullptr;
ScreenHook ViewRedrawHook = nullptr;
ScreenHook HelpHook = nullptr;
platform::Rect UpdateRect{};
bool CloseRequested = false;
uint32_t CloseRequestCount = 0;

namespace {

std::unique_ptr<platform::Canvas> gScreenCanvas;
bool gWindowCreated = false;

// Windows exit codes of a failed class registration (1) and window creation (2).
constexpr int kExitWindowFailed = 2;

void StoreMouseMessage(const platform::Message& m) {
  MouseMessageX = int16_t(m.lParam & 0xFFFF);
  MouseMessageY = int16_t(m.lParam >> 16);
}

// The screen's canvas goes, and drawing with it stops until the next acquire.
void DropScreenCanvas() {
  if (DrawDC == gScreenCanvas.get()) DrawDC = nullptr;
  gScreenCanvas.reset();
  ScreenDCState = 0;
}

}  // namespace

void CreateMainWindow(int32_t style, int16_t showMode) {
  ScreenDCState = 0;
  const bool maximised = (style & kWsMaximize) != 0 || (showMode != 1 && showMode != 2);
  if (!platform::Host().CreateWindow("", maximised)) std::exit(kExitWindowFailed);
  gWindowCreated = true;
  CurrentColorNumber = 0;
  MouseButtonState = 0;
  platform::Host().SetCursor(platform::CursorKind::Arrow);
  // The first paint is handled at once; it draws nothing while no context is acquired.
  PumpMessages();
}

void AcquireScreenDC() {
  // A backend put in place of this one takes its screen along: the canvas
  // on it goes first, and the next acquire makes one on the new screen.
  platform::SetHostReplacedListener(DropScreenCanvas);
  if (ScreenDCState != 0) return;
  if (!gScreenCanvas || &gScreenCanvas->Target() != &platform::Host().Screen())
    gScreenCanvas = std::make_unique<platform::Canvas>(platform::Host().Screen());
  else
    gScreenCanvas->ResetClip();
  DrawDC = gScreenCanvas.get();
  InitDrawContext(*DrawDC);
  ScreenDCState = 2;
}

void ReleaseScreenDC() {
  if (ScreenDCState != 2) return;
  if (DrawDC == gScreenCanvas.get()) DrawDC = nullptr;
  ScreenDCState = 1;
}

void CloseMainWindow() {
  platform::Host().SetCursor(platform::CursorKind::Arrow);
  ReleaseScreenDC();
  platform::Host().DestroyWindow();
  std::exit(0);
}

void ReadClientSize(int16_t& maxX, int16_t& maxY) {
  const platform::Surface& s = platform::Host().Screen();
  maxX = int16_t(s.width - 1);
  maxY = int16_t(s.height - 1);
}

void SetMainWindowTitle(const std::string& dosText) {
  std::string win = dosText;
  for (auto& c : win) c = char(DosToWinChar(uint8_t(c)));
  platform::Host().SetTitle(platform::Cp1252ToUtf8(win));
}

bool RectNeedsRepaint(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  return x1 < UpdateRect.right && x2 > UpdateRect.left && y1 < UpdateRect.bottom && y2 > UpdateRect.top;
}

void MainWindowProc(const platform::Message& m) {
  using namespace platform;
  switch (m.id & 0xFFFF) {
    case kMsgPaint:
      HandlePaint(m.update);
      break;
    case kMsgClose:
    case kMsgQuit:
      CloseRequested = true;
      ++CloseRequestCount;
      break;
    case kMsgKeyDown:
      HandleKeyDown(m.wParam, m.lParam);
      break;
    case kMsgKeyUp:
      HandleKeyUp(m.wParam, m.lParam);
      break;
    case kMsgChar:
      PushKeyCode(WinToDosChar(uint8_t(m.wParam & 0xFF)));
      break;
    case kMsgSysChar:
      if ((m.lParam & kKeyAltBit) != 0) PushAltKeyCode(uint8_t(m.wParam & 0xFF));
      break;
    // The second press of a double click is a press like the first: the
    // loops count clicks themselves (the file dialog opens an entry by two
    // clicks in a short time).
    case kMsgMouseMove:
    case kMsgLButtonDown:
    case kMsgLButtonDblClk:
    case kMsgLButtonUp:
    case kMsgRButtonDown:
    case kMsgRButtonDblClk:
    case kMsgRButtonUp:
      MouseButtonState = uint8_t((m.wParam & 3) * 2);
      MouseKeyFlags = uint8_t(m.wParam & 0xFF);
      StoreMouseMessage(m);
      break;
    case kMsgMButtonDown:
    case kMsgMButtonDblClk:
      if ((m.wParam & kMkMButton) != 0) MouseButtonState = 1;
      MouseKeyFlags = 0x80;
      StoreMouseMessage(m);
      break;
    case kMsgMButtonUp:
      // The release clears the middle button at once, so that a wait for the
      // buttons' release does not hang on until the next mouse move.
      MouseButtonState = uint8_t((m.wParam & 3) * 2);
      MouseKeyFlags = uint8_t(m.wParam & 0xFF);
      StoreMouseMessage(m);
      break;
    case kMsgMouseWheel:
      WheelDelta = int16_t(m.wParam >> 16);
      break;
    default:
      break;
  }
}

void PrePaintCleanup() {
  HideCrosshair();
  CallHook(Hooks.FreeClipUnitBuffer);
}

void HandlePaint(const platform::Rect& update) {
  if (ScreenDCState == 0) return;
  UpdateRect = update;
  if (update.Width() < 3 || update.Height() < 3) return;
  if (DisplayMode < 254 && PrePaintHook != nullptr) PrePaintHook();
  if (DisplayMode < 254 && DrawDC != nullptr) {
    DrawDC->SetBackgroundColor(ColorOfNumber(260));
    DrawDC->SetBackgroundMode(platform::BackgroundMode::Transparent);
    RepaintFlag = 0;
    if (RedrawHook != nullptr) RedrawHook();
  }
  platform::Host().Present();
}

void ResetMainWindowState() {
  RedrawHook = PrePaintHook = ViewRedrawHook = HelpHook = nullptr;
  UpdateRect = {};
  CloseRequested = false;
  DropScreenCanvas();
}

}  // namespace core
