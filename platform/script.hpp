#pragma once
// The input script of a scripted run: one step a line, "#" starts a comment.
//   key F5 | key Ctrl+Home       text Hallo          click 120 45 [right|middle|double] [quick] [shift] [ctrl]
//   move 300 200                 drag 10 10 200 200  wheel -1
//   press 10 10                  release 200 200     (the left button held across other steps)
//   wait 500                     answer yes|by-hand  shot main.png
//   file-dialog /abs/path.jpg    close
//   idle                         mark import-end     texts words.txt
// Steps are taken one at a time when the program polls an empty queue, so
// the input of one step is handled before the next step is read; "wait"
// holds the following steps back for that many milliseconds of the clock,
// "idle" until the program polls from a loop that has had nothing to do for
// kIdlePeeksForIdleStep polls in a row (about a second in the window; long
// work looking for Esc does not count, nor does a loop that only waits a
// moment for a button's release), whatever that takes. "mark" notes its name
// and the time on the machine's clock on stderr; directly after "idle", the
// time at which the program began to wait. "texts" writes the words the
// screen shows, a line each: "left top right bottom whole|cut text" (the
// cell box in pixels, "cut" when the clip or the screen edge cut some of
// it off, the text in UTF-8); only texts drawn upright and not drawn over
// since count. A script with a "texts" step keeps the texts drawn from the
// start (platform::KeepDrawnTexts).
// A click, double click or drag is delivered in parts (the move, button
// down, further moves, button up), each at its own poll, so that a polling
// loop sees the pointer in place before the press and the button held.
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend.hpp"
#include "platform/keys.hpp"

namespace platform {

inline constexpr int kIdlePeeksForIdleStep = kIdlePeeksBeforeLongWait;

struct ScriptStep {
  enum class Kind : uint8_t {
    Key, Text, Click, Move, Drag, Press, Release, Wheel, Wait, Answer, Shot, FileDialog, Close, Idle, Mark, Texts
  };
  Kind kind = Kind::Wait;
  KeyPress key;             // Key
  std::string text;         // Text (UTF-8), Shot, FileDialog and Texts paths, Mark name
  int x = 0, y = 0, x2 = 0, y2 = 0;
  int amount = 0;           // Wait: ms; Wheel: notches
  MouseButton button = MouseButton::Left;
  bool doubleClick = false;
  bool quick = false;  // press and release reach the program together (a tap)
  bool shift = false, ctrl = false;
  BoxAnswer answer = BoxAnswer::None;
  int line = 0;
};

// Parses a whole script; false with "line N: ..." in error.
bool ParseScript(std::string_view text, std::vector<ScriptStep>& steps, std::string& error);

class ScriptRunner {
 public:
  explicit ScriptRunner(std::vector<ScriptStep> steps);

  // Takes the steps that are due at `now` until one of them queued input.
  // Returns true when messages were appended to `out`. `idle`: the poll comes
  // from a loop that has had nothing to do for a while (an "idle" step ahead
  // holds every later step back until such a poll), for `idleForMs` of real
  // time.
  bool Feed(uint32_t now, std::vector<Message>& out, const Surface& screen, bool idle = true,
            uint32_t idleForMs = 0);

  // The clock time at which the next held-back step becomes due, if any.
  std::optional<uint32_t> PendingWaitEnd() const;
  bool Exhausted() const { return next_ >= steps_.size(); }

  // What the program does once the script has run out while it still waits
  // for input: first a close request (answered yes), then a failed run.
  bool AutoCloseSent() const { return autoCloseSent_; }
  uint32_t AutoCloseTime() const { return autoCloseAt_; }

  // The answer for the message box now showing. Queued answers come first,
  // then "answer" steps directly ahead (waits before them are applied through
  // advanceClock). None when the script has no answer for it.
  // Every answer is noted on stderr with the clock time and the box's text
  // (UTF-8, its line breaks shown as " | "), so that a scripted run can be
  // followed (and tests can count the questions and read what they said).
  BoxAnswer TakeAnswer(bool exitQuestion, const std::function<void(uint32_t)>& advanceClock,
                       const std::function<uint32_t()>& clock, std::string_view textUtf8 = {});

  // The name the next file dialog returns without showing itself.
  std::optional<std::string> TakeFileDialogName();

  InputTranslator& Translator() { return translator_; }

 private:
  void Apply(const ScriptStep& s, std::vector<Message>& out, const Surface& screen);
  // Splits a click or drag into the parts delivered at separate polls.
  void QueueMouseParts(const ScriptStep& s);

  std::deque<std::vector<Message>> parts_;  // what is left of a mouse step

  std::vector<ScriptStep> steps_;
  size_t next_ = 0;
  uint32_t dueAt_ = 0;
  bool waiting_ = false;
  uint32_t idleForMs_ = 0;  // of the "idle" step just taken, for a "mark" after it
  std::deque<BoxAnswer> answers_;
  std::deque<std::string> fileNames_;
  InputTranslator translator_;
  bool autoCloseSent_ = false;
  uint32_t autoCloseAt_ = 0;
};

}  // namespace platform
