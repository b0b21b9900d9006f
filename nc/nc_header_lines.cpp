/*
 * Shows the stored header lines in a window and lets the user edit them one at a time until OK or
 * cancel. It reads the settings block into the caller's lines before drawing, so the window starts
 * from what was saved. The loop edits the current 1-based line, stores the result and redraws it.
 * Then it either hit-tests a mouse click or moves to another line by key. Only OK writes the block
 * back; in-memory edits made before a cancel stay in `lines`.
 */
#include "nc/nc_header_lines.hpp"

#include <algorithm>

#include "core/crosshair.hpp"
#include "core/input_polling.hpp"
#include "core/language_texts.hpp"
#include "core/param_store.hpp"
#include "ui/form_parts.hpp"
#include "ui/info_lines.hpp"
#include "ui/line_edit.hpp"
#include "ui/own_windows.hpp"
#include "ui/screen_text.hpp"
#include "ui/view_input.hpp"

namespace nc {

namespace {

constexpr int16_t kWindowColumns = 52, kWindowLines = 7;
constexpr int16_t kTextColumn = 1, kFirstTextRow = 2;
constexpr int16_t kWhite = 261, kBlack = 274;
constexpr uint8_t kExitEnter = 2, kExitCancel = 3, kExitUp = 4, kExitDown = 5, kExitPageDown = 6, kExitPageUp = 7,
                  kExitOk = 8;
constexpr uint8_t kLeftButton = 2;
constexpr int16_t kCaptionText = 2521;

// Resizing both pads and truncates, so each row is drawn at full width and covers what a longer
// earlier text left behind.
std::string Padded(std::string s) {
  s.resize(kNcHeaderLineLength, ' ');
  return s;
}

void ShowLine(const TNcHeaderLines& lines, int n) {
  ui::GridText(kTextColumn, int16_t(kFirstTextRow + n), Padded(lines.Lines[n].Get()), kWhite, kBlack, false);
}

}  // namespace

void EditNcHeaderLines(const std::string& controllerName, TNcHeaderLines& lines) {
  core::HideCrosshair();
  core::CursorMode = 4;
  // This replaces whatever the caller passed in `lines` with the stored block.
  core::ReadParamBlock(kNcHeaderLinesBlock, &lines, int(sizeof lines));
  std::string name = ui::WinToDosText(controllerName);
  ui::TrimTrailingBlanks(name);
  ui::TScreenWindow window;
  window.lines = kWindowLines + 1;  // the saved area starts a pixel above the window
  ui::TButtonRect cancel{}, ok{};
  ui::OpenOkCancelWindow(window, 0, kWindowColumns, kWindowLines, name + ": " + core::LanguageText(kCaptionText, -39),
                         cancel, ok);
  // Each text row is 16 pixels high: the text area starts at row 2 and spans one row per header
  // line.
  const int16_t textTop = int16_t(16 * kFirstTextRow), textBottom = int16_t(textTop + 16 * kNcHeaderLineCount);
  ui::DrawFieldBox(4, int16_t(textTop - 2), int16_t(window.right - 4), int16_t(textBottom + 1), 0);
  for (int n = 0; n < kNcHeaderLineCount; ++n) ShowLine(lines, n);
  // 1-based line number; the arrays are indexed with line - 1.
  int32_t line = 1;
  uint8_t code = 0;
  while (code != kExitCancel && code != kExitOk) {
    std::string text = lines.Lines[line - 1].Get();
    code = 0;
    ui::EditFieldFromEnd(kTextColumn, int16_t(kFirstTextRow + line - 1), kNcHeaderLineLength, 0, text, kWhite, kBlack,
                         code);
    // A cancelled edit keeps the stored line; any other exit stores the text cut to the line
    // length.
    if (code != kExitCancel) lines.Lines[line - 1].Set(text.substr(0, kNcHeaderLineLength));
    ShowLine(lines, int(line - 1));
    if (core::MouseButtonState == kLeftButton) {
      // A click: OK, cancel, or the line it points at.
      code = 0;
      // The hit test may change `line` to the clicked row or set `code` to OK or cancel, which
      // ends the loop.
      ui::HitOkCancelWindow(0, int16_t(textTop - 1), window.right, textBottom, 1, kNcHeaderLineCount, ok, cancel, line,
                            code);
      continue;
    }
    if (code == kExitEnter || code == kExitDown || code == kExitPageDown)
      line = std::min<int32_t>(line + 1, kNcHeaderLineCount);
    else if (code == kExitUp || code == kExitPageUp)
      line = std::max<int32_t>(line - 1, 1);
  }
  // The window is closed only after the mouse button has been released.
  ui::WaitMouseRelease();
  ui::CloseWindow(window);
  core::CursorMode = 0;
  // Cancel leaves the stored block untouched.
  if (code == kExitOk) core::WriteParamBlock(kNcHeaderLinesBlock, &lines, int(sizeof lines));
}

}  // namespace nc
