/*
 * Runs the message box that message calls go through, plus thin wrappers over the host backend for
 * beeps, mouse capture, ticks, starting processes and opening documents. A box call first tells
 * the test observer, beeps, and records the text. If a script runner is active, the script is
 * asked for the answer. Only without a script, or when it answers ByHand, does the program draw
 * its own box centred on the window and pump messages until a key or a click answers. The box
 * saves the screen under itself before drawing and puts it back before it returns. An answer
 * becomes either a bool or one of the kId codes.
 */
#include "core/system_helpers.hpp"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/base_drawing.hpp"
#include "core/dos_charset.hpp"
#include "core/input_polling.hpp"
#include "core/language_texts.hpp"
#include "core/main_window.hpp"
#include "core/program_entry.hpp"
#include "platform/backend.hpp"
#include "platform/codepage.hpp"
#include "platform/process.hpp"
#include "platform/script.hpp"

namespace core {

// EditionName gives a name only for 18.
int16_t EditionCode = 0;
bool ExitQuestionShowing = false;
// Set before the answer is known, for both scripted and drawn boxes.
std::string LastMessageBoxText;

namespace {

// Text number of the warning shown when no desktop opener could open a target.
constexpr int16_t kTextNoOpener = 4302;

enum class BoxResult : uint8_t { Ok, Cancel, Abort, Retry, Ignore, Yes, No };

struct BoxButton {
  BoxResult result;
  int16_t textNumber;    // its word in the session's language
  const char* fallback;  // the word before the text file is open (the German set's)
};

// Every button's word comes from the text file: German, with "Abbrechen"
// for both cancel and abort as the German system words them, or English.
constexpr BoxButton kOk{BoxResult::Ok, 192, "OK"};
constexpr BoxButton kCancel{BoxResult::Cancel, 668, "Abbrechen"};
constexpr BoxButton kAbort{BoxResult::Abort, 6090, "Abbrechen"};
constexpr BoxButton kRetry{BoxResult::Retry, 6091, "Wiederholen"};
constexpr BoxButton kIgnore{BoxResult::Ignore, 6092, "Ignorieren"};
constexpr BoxButton kYes{BoxResult::Yes, 100, "Ja"};
constexpr BoxButton kNo{BoxResult::No, 101, "Nein"};

// The order is the drawing order, left to right, and the first button is the one Enter picks; any
// unlisted set, kMbOk included, gets a lone OK.
std::vector<BoxButton> ButtonsOf(uint16_t set) {
  switch (set) {
    case kMbOkCancel: return {kOk, kCancel};
    case kMbAbortRetryIgnore: return {kAbort, kRetry, kIgnore};
    case kMbYesNoCancel: return {kYes, kNo, kCancel};
    case kMbYesNo: return {kYes, kNo};
    case kMbRetryCancel: return {kRetry, kCancel};
    default: return {kOk};
  }
}

// Abort and Ignore count as true along with OK and Yes; Retry, No and Cancel are false, so in an
// abort/retry/ignore box only Retry returns false.
bool IsTrueResult(BoxResult r) {
  return r == BoxResult::Ok || r == BoxResult::Abort || r == BoxResult::Ignore || r == BoxResult::Yes;
}

// The script's answer is not checked against the box's button set; any answer outside the six
// becomes Cancel.
BoxResult FromScript(platform::BoxAnswer a) {
  switch (a) {
    case platform::BoxAnswer::Yes: return BoxResult::Yes;
    case platform::BoxAnswer::No: return BoxResult::No;
    case platform::BoxAnswer::Ok: return BoxResult::Ok;
    case platform::BoxAnswer::Abort: return BoxResult::Abort;
    case platform::BoxAnswer::Retry: return BoxResult::Retry;
    case platform::BoxAnswer::Ignore: return BoxResult::Ignore;
    default: return BoxResult::Cancel;
  }
}

// Starts with one empty line, so an empty text still gives one line; CRs are dropped wherever they
// stand and each LF opens a new line, so "a\r\nb\n" gives "a", "b", "".
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines(1);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') continue;
    if (text[i] == '\n') lines.emplace_back();
    else lines.back() += text[i];
  }
  return lines;
}

std::string ButtonLabel(const BoxButton& b) {
  // Texts are asked for only while the text file is open: a box shown
  // before start-up opened it must not journal a failed read.
  if (LanguageTextFile.stream.IsOpen()) {
    // An empty text from the file also falls back to the built-in word.
    const std::string t = LanguageText(b.textNumber, -39);
    if (!t.empty()) return t;
  }
  return b.fallback;
}

// The box drawn by the program itself, centred on the window.
class MessageBoxView {
 public:
  MessageBoxView(const std::string& caption, const std::string& text, std::vector<BoxButton> buttons, bool convert)
      : caption_(caption), lines_(SplitLines(text)), buttons_(std::move(buttons)), convert_(convert) {
    size_t cols = caption_.size() + 4;
    for (const auto& l : lines_) cols = std::max(cols, l.size());
    const int buttonsWidth = int(buttons_.size()) * (kButtonW + 10);
    const int w = std::max(int(cols) * 8 + 40, buttonsWidth + 30);
    const int h = 24 + int(lines_.size()) * 16 + 24 + kButtonH + 14;
    // A box larger than the screen is pinned at 0 and runs past the far edge.
    left_ = std::max(0, (ScreenMaxX + 1 - w) / 2);
    top_ = std::max(0, (ScreenMaxY + 1 - h) / 2);
    right_ = left_ + w - 1;
    bottom_ = top_ + h - 1;
  }

  // SaveUnder must run before Draw so that RestoreUnder can put the window's pixels back when the
  // box closes.
  void SaveUnder() { saved_ = CopyScreenToBitmap(int16_t(left_), int16_t(top_), int16_t(right_), int16_t(bottom_)); }
  void RestoreUnder() { PutBitmapAndFree(int16_t(left_), int16_t(top_), saved_); }

  void Draw() {
    FillBar(int16_t(left_), int16_t(top_), int16_t(right_), int16_t(bottom_), 0xD8D8D8);
    FillBar(int16_t(left_), int16_t(top_), int16_t(right_), int16_t(top_ + 20), 0x18A0EE);
    SetLineStyle(0, 0, 1);
    SetDrawMode(13, 274);
    DrawRectOutline(int16_t(left_), int16_t(top_), int16_t(right_), int16_t(bottom_));
    SetTextAlignment(0, 2);
    SetDrawColor(261);
    DrawCaptionText(int16_t(left_ + 8), int16_t(top_ + 6), caption_);
    SetDrawColor(274);
    int y = top_ + 34;
    for (const auto& l : lines_) {
      // The convert flag applies only to the text lines; the caption and button labels always go
      // through their converting calls.
      if (convert_) DrawTextXY(int16_t(left_ + 20), int16_t(y), l);
      else DrawTextXYRaw(int16_t(left_ + 20), int16_t(y), l);
      y += 16;
    }
    for (size_t i = 0; i < buttons_.size(); ++i) DrawButton(i);
  }

  // The button under a client point, or -1.
  int Hit(int x, int y) const {
    for (size_t i = 0; i < buttons_.size(); ++i) {
      const int bx = ButtonLeft(i), by = ButtonTop();
      if (x >= bx && x < bx + kButtonW && y >= by && y < by + kButtonH) return int(i);
    }
    return -1;
  }

  const std::vector<BoxButton>& Buttons() const { return buttons_; }

 private:
  static constexpr int kButtonW = 96, kButtonH = 24;

  int ButtonLeft(size_t i) const {
    // Centres the row of buttons with 10-pixel gaps between them. Example: three buttons give a
    // total of 3·106−10 = 308; for a box from 0 to 399 the lefts are 46, 152 and 258.
    const int total = int(buttons_.size()) * (kButtonW + 10) - 10;
    return (left_ + right_ + 1 - total) / 2 + int(i) * (kButtonW + 10);
  }
  int ButtonTop() const { return bottom_ - kButtonH - 10; }

  void DrawButton(size_t i) {
    const int x = ButtonLeft(i), y = ButtonTop();
    FillBar(int16_t(x), int16_t(y), int16_t(x + kButtonW - 1), int16_t(y + kButtonH - 1), 0xF0F0F0);
    SetDrawMode(13, 274);
    DrawRectOutline(int16_t(x), int16_t(y), int16_t(x + kButtonW - 1), int16_t(y + kButtonH - 1));
    const std::string label = ButtonLabel(buttons_[i]);
    SetTextAlignment(1, 2);
    DrawTextXY(int16_t(x + kButtonW / 2), int16_t(y + 7), label);
    // Restored to left alignment, which the lines and caption are drawn with.
    SetTextAlignment(0, 2);
  }

  std::string caption_;
  std::vector<std::string> lines_;
  std::vector<BoxButton> buttons_;
  bool convert_;
  int left_ = 0, top_ = 0, right_ = 0, bottom_ = 0;
  TBitmap saved_;
};

// Keys that answer a box: Enter the first button, Esc the cancelling one,
// J/Y yes, N no, O OK.
bool KeyAnswer(const std::vector<BoxButton>& buttons, uint32_t ch, BoxResult& out) {
  auto find = [&](BoxResult r) {
    for (const auto& b : buttons)
      if (b.result == r) return true;
    return false;
  };
  // Only a–z are upper-cased. Esc tries Cancel, then No, then OK, so Esc does nothing in an
  // abort/retry/ignore box; J or Y, N and O work only when their button is present.
  const uint32_t c = ch >= 'a' && ch <= 'z' ? ch - 32 : ch;
  if (c == 13) return out = buttons.front().result, true;
  if (c == 27) {
    for (BoxResult r : {BoxResult::Cancel, BoxResult::No, BoxResult::Ok})
      if (find(r)) return out = r, true;
    return false;
  }
  if ((c == 'J' || c == 'Y') && find(BoxResult::Yes)) return out = BoxResult::Yes, true;
  if (c == 'N' && find(BoxResult::No)) return out = BoxResult::No, true;
  if (c == 'O' && find(BoxResult::Ok)) return out = BoxResult::Ok, true;
  return false;
}

BoxResult RunInteractiveBox(const std::string& caption, const std::string& text, uint16_t set, bool convert) {
  MessageBoxView box(caption, text, ButtonsOf(set), convert);
  // Without a screen device context nothing is drawn and the answer is Cancel.
  if (ScreenDCState == 0) return BoxResult::Cancel;
  box.SaveUnder();
  box.Draw();
  int pressed = -1;
  for (;;) {
    platform::Host().Present();
    WaitForMessage();
    // The box pumps for itself, so it looks at SIGTERM itself: it closes as
    // on a close request, and the program saves its settings and ends.
    if (platform::TerminationRequested()) {
      box.RestoreUnder();
      // The screen is restored first so the program's own closing work sees the window without the
      // box.
      TerminateOnSignal();
    }
    platform::Message m;
    while (platform::Host().PeekMessage(m)) {
      BoxResult r;
      switch (m.id) {
        case platform::kMsgPaint:
          // The main window repaints first; the box then re-saves the freshly painted area and
          // draws itself over it.
          MainWindowProc(m);
          box.SaveUnder();
          box.Draw();
          break;
        case platform::kMsgChar:
          // The box keeps its keys out of the key buffer.
          if (KeyAnswer(box.Buttons(), m.wParam & 0xFF, r)) {
            box.RestoreUnder();
            return r;
          }
          break;
        case platform::kMsgLButtonDown:
        case platform::kMsgLButtonDblClk:
          MainWindowProc(m);
          // The press is remembered; a release answers only over the same button, and a release
          // anywhere else forgets the press.
          pressed = box.Hit(int16_t(m.lParam & 0xFFFF), int16_t(m.lParam >> 16));
          break;
        case platform::kMsgLButtonUp: {
          MainWindowProc(m);
          const int hit = box.Hit(int16_t(m.lParam & 0xFFFF), int16_t(m.lParam >> 16));
          if (hit >= 0 && hit == pressed) {
            box.RestoreUnder();
            return box.Buttons()[size_t(hit)].result;
          }
          pressed = -1;
          break;
        }
        // Swallowed so that the main window does not act on keys while the box is open.
        case platform::kMsgKeyDown:
        case platform::kMsgKeyUp:
        case platform::kMsgSysChar:
          break;
        default:
          // Every other message still reaches the main window, so it keeps working behind the box.
          MainWindowProc(m);
          break;
      }
    }
  }
}

std::string DosToUtf8(const std::string& s) {
  std::string w = s;
  // Byte by byte into Windows-1252, then the whole text into UTF-8.
  for (auto& c : w) c = char(DosToWinChar(uint8_t(c)));
  return platform::Cp1252ToUtf8(w);
}

// Caption and text are in the DOS code page and converted when drawn; with
// convert false the text is drawn as it stands.
BoxResult RunBoxResult(const std::string& caption, const std::string& text, uint16_t set, bool convert) {
  if (MessageBoxObserver != nullptr) MessageBoxObserver(caption, text);
  PlayMessageBeep(4);
  LastMessageBoxText = text;
  platform::Backend& host = platform::Host();
  if (platform::ScriptRunner* script = host.Script()) {
    // With convert false the text is taken as already Windows-1252 and only turned into UTF-8.
    const std::string shown = DosToUtf8(caption) + ": " + (convert ? DosToUtf8(text) : platform::Cp1252ToUtf8(text));
    // The runner gets the exit-question flag plus sleep and tick functions to wait on the host's
    // clock.
    const platform::BoxAnswer a = script->TakeAnswer(
        ExitQuestionShowing, [&](uint32_t ms) { host.Sleep(ms); }, [&] { return host.TickCount(); }, shown);
    // A missing answer goes to FailRun; ByHand falls through to the drawn box.
    if (a == platform::BoxAnswer::None) platform::FailRun("a message box has no answer in the script: " + shown);
    if (a != platform::BoxAnswer::ByHand) return FromScript(a);
  }
  return RunInteractiveBox(caption, text, set, convert);
}

bool RunBox(const std::string& caption, const std::string& text, uint16_t set, bool convert) {
  return IsTrueResult(RunBoxResult(caption, text, set, convert));
}

}  // namespace

void (*MessageBoxObserver)(const std::string& caption, const std::string& text) = nullptr;

// Kinds 2 to 6 are passed on as they are; every other kind becomes -1.
void PlayMessageBeep(int16_t kind) { platform::Host().Beep(kind >= 2 && kind <= 6 ? kind : -1); }

bool ShowMessageBox(const std::string& caption, const std::string& text, uint16_t buttons) {
  return RunBox(caption, text, buttons, true);
}

bool ShowMessageBoxZ(const std::string& caption, const std::string& text, uint16_t buttons) {
  return RunBox(caption, text, buttons, false);
}

int16_t ShowMessageBoxButton(const std::string& caption, const std::string& text, uint16_t buttons) {
  // Cancel and any other unmatched result become kIdCancel.
  switch (RunBoxResult(caption, text, buttons, true)) {
    case BoxResult::Ok: return kIdOk;
    case BoxResult::Abort: return kIdAbort;
    case BoxResult::Retry: return kIdRetry;
    case BoxResult::Ignore: return kIdIgnore;
    case BoxResult::Yes: return kIdYes;
    case BoxResult::No: return kIdNo;
    default: return kIdCancel;
  }
}

void CaptureMouse() { platform::Host().CaptureMouse(true); }

void ReleaseMouseCapture() { platform::Host().CaptureMouse(false); }

uint32_t TickCountMs() { return platform::Host().TickCount(); }

std::string EditionName() { return EditionCode == 18 ? "Holvane" : ""; }

bool RunProgram(const std::vector<std::string>& argv, const std::string& folder) {
  int err = 0;
  if (!argv.empty() && platform::StartProgram(argv, err, folder)) return true;
  // An empty argv is reported as "?"; otherwise the warning names the program and the system error
  // text from err.
  ShowWarning(argv.empty() ? std::string("?") : argv.front() + ": " + std::strerror(err));
  return false;
}

bool RunProcessAndWait(const std::vector<std::string>& argv, bool hidden) {
  int exitCode = 0, err = 0;
  // Warns only when err is set; a failure with err left at 0 returns false without a warning.
  if (!argv.empty() && platform::RunProcessAndWait(argv, hidden, exitCode, err)) return true;
  if (err != 0) ShowWarning(argv.empty() ? std::string("?") : argv.front() + ": " + std::strerror(err));
  return false;
}

bool OpenDocumentOrLink(const std::string& target) {
  if (platform::OpenDocument(target)) return true;
  // Without a desktop opener (xdg-open) nothing would happen at all.
  ShowWarning(LanguageText(kTextNoOpener, -39) + "\r\n" + target);
  return false;
}

std::string WindowsFolder() { return {}; }

std::string FileRecordName(std::string_view rawName) {
  // Cuts at the first zero byte, at the view's end, or after 184 characters, whichever comes
  // first; a missing zero gives npos, which never wins the min. Example: "ABC\0xyz" gives "ABC".
  const size_t end = std::min({rawName.find('\0'), rawName.size(), size_t(184)});
  return std::string(rawName.substr(0, end));
}

}  // namespace core
