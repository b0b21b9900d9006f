#pragma once
// The window system under the program: one window with one pixel surface, a
// message queue, a clock, cursors, sounds and the clipboard. Two
// implementations: SDL2 (a real window) and headless (a fixed client size, a
// virtual clock, input from a script). The rest of the program cannot tell
// them apart, except by the client size.
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/events.hpp"
#include "platform/surface.hpp"

namespace platform {

// Empty peeks between two script steps: a poll that pumps more than once
// still sees each step (and each part of a click) on its own.
inline constexpr int kIdlePeeksBetweenSteps = 4;
inline constexpr int kIdlePeeksAfterPress = 40;
// How long a press is seen before its release, at the least (TakeQueued).
// Below the gap the script leaves after a press, so scripted clicks keep
// their pace; far below what a person notices.
inline constexpr int kPressSeenPumps = 8;
inline constexpr uint32_t kPressSeenMs = 30;
inline constexpr int kPressHeldPumpsAtMost = 1000;
// A polling loop that keeps finding nothing is idle: once this many peeks in
// a row found nothing, the window waits at each further empty peek for the
// next event, a few milliseconds at most, longer once the loop has been idle
// a while. Input ends a wait at once; what the waits delay is only what goes
// by the clock (caret, script waits), by milliseconds. (The headless
// backend's clock moves on by a millisecond at every empty peek.) More peeks
// than the gap after a press, so that script steps keep their pace.
inline constexpr int kIdlePeeksBeforeWait = 50;
inline constexpr int kIdlePeeksBeforeLongWait = 250;
inline constexpr uint32_t kIdleWaitMs = 5;
inline constexpr uint32_t kLongIdleWaitMs = 30;
inline constexpr uint32_t kWorkLookMs = 4;
constexpr uint32_t IdleWaitMs(int emptyPeeks) {
  return emptyPeeks < kIdlePeeksBeforeWait       ? 0
         : emptyPeeks < kIdlePeeksBeforeLongWait ? kIdleWaitMs
                                                 : kLongIdleWaitMs;
}

class ScriptRunner;

enum class CursorKind : uint8_t { Arrow, Cross, Hidden, Relief, Help };

// Answers of a message box, as the script names them.
// ByHand: the box is shown and waits for the input (clicks, keys, the
// window's close button) as in a run without a script.
enum class BoxAnswer : uint8_t { None, Yes, No, Ok, Cancel, Abort, Retry, Ignore, ByHand };

class Backend {
 public:
  virtual ~Backend();

  virtual bool CreateWindow(std::string_view titleUtf8, bool maximised) = 0;
  virtual void SetTitle(std::string_view titleUtf8) = 0;
  virtual void DestroyWindow() = 0;
  virtual Surface& Screen() = 0;
  // Shows what was drawn; the SDL backend also presents by itself at most
  // every 16 ms while polling and before a blocking wait.
  virtual void Present() = 0;

  virtual bool PeekMessage(Message& msg) = 0;  // the message pump of the polling loops
  // The pump of long work looking for Esc between pieces of its work: it
  // never waits, whatever came before, and the real window is looked at
  // only every kWorkLookMs (a look costs more than a small piece of work).
  // Headless, the same as PeekMessage: the virtual clock never sleeps.
  virtual bool PeekMessageDuringWork(Message& msg) { return PeekMessage(msg); }
  virtual void WaitMessage() = 0;              // blocks until a message is queued
  // The same, but returns by the time the clock reaches `tick` at the latest
  // (something due then, as a help tip, wakes the loop without input).
  virtual void WaitMessageUntil(uint32_t tick) { (void)tick; WaitMessage(); }
  virtual void PostMessage(const Message& msg);

  virtual uint32_t TickCount() = 0;  // milliseconds; virtual in the headless backend
  virtual void Sleep(uint32_t ms) = 0;

  virtual void SetCursor(CursorKind kind) = 0;
  virtual void WarpPointer(int x, int y) = 0;  // client coordinates
  virtual void CaptureMouse(bool on) = 0;

  virtual void PlayWav(const std::string& path) = 0;  // asynchronous; errors ignored
  virtual void StopSound() = 0;
  virtual void Beep(int kind) = 0;  // the message-beep kind; -1 the simple beep

  virtual std::string Clipboard() = 0;  // UTF-8
  virtual void SetClipboard(std::string_view utf8) = 0;

  virtual bool Headless() const = 0;

  // Left presses handed on so far, and the clock time (TickCount) at which
  // the last one happened, as the window system timed it: a loop that tells
  // a double click from two clicks counts by these, not by when it looked,
  // and a press that came and went while it was busy still counts.
  uint32_t LeftPresses() const { return leftPresses_; }
  uint32_t LeftPressTime() const { return leftPressTime_; }

  // The input script, or nullptr when the run is interactive.
  ScriptRunner* Script() { return script_.get(); }

  // Beeps sounded so far (recorded by the headless backend, for tests).
  const std::vector<int>& Beeps() const { return beeps_; }
  // Sounds asked for so far, in order: the path of each ".wav" played, and
  // kSoundStopped for each stop (recorded by both backends, for tests).
  static constexpr const char* kSoundStopped = "stop";
  const std::vector<std::string>& Sounds() const { return sounds_; }

 protected:
  std::unique_ptr<ScriptRunner> script_;
  std::vector<Message> queue_;  // oldest first
  size_t queueHead_ = 0;
  std::vector<int> beeps_;
  std::vector<std::string> sounds_;
  // Empty peeks before the next script step. After a button press the gap
  // is longer: a poll that pumps several times before it reads the buttons
  // must still see the button down, as it would see a real click, which
  // lasts far longer than a few pumps.
  int stepGap_ = kIdlePeeksBetweenSteps;
  // The next message, if one may be handed on: the loops read the buttons
  // as a level, so each change of the buttons held (a press, a release, a
  // move with other buttons) is seen for kPressSeenPumps pumps and
  // kPressSeenMs at least before the next change is handed on. A short
  // click or a touchpad tap, whose press and release arrive together, still
  // counts as a click, and the two clicks of a double click as two.
  bool TakeQueued(Message& msg);
  bool QueueEmpty() const { return queueHead_ >= queue_.size(); }
  // When the left presses still queued happened, oldest first, where the
  // window system says so (SDL's event times); others happen when handed on.
  std::deque<uint32_t> pressTimes_;
  bool StepDue(int idlePeeks) const { return idlePeeks >= stepGap_; }

 private:
  bool ButtonsStillYoung();
  uint32_t buttons_ = 0;  // the buttons' key-state bits as the last mouse message handed on left them
  uint32_t changeTick_ = 0;
  int pumpsSinceChange_ = kPressHeldPumpsAtMost;  // pumps that ended (found nothing to hand on) since they changed
  uint32_t leftPresses_ = 0, leftPressTime_ = 0;
};

// The backend of this run. Host() creates it from the environment on first
// use: HOLVANE_HEADLESS=1 or no display -> headless; HOLVANE_SCRIPT=file, the
// input script; HOLVANE_SIZE=WxH, the client size (default 1024x768 headless,
// maximised otherwise).
Backend& Host();
// Puts another backend in place; the old one, and its screen, go. The
// listener (one: the holder of the screen's canvas) hears of it first.
void SetHost(std::unique_ptr<Backend> backend);
void SetHostReplacedListener(void (*listener)());
bool HostCreated();
std::unique_ptr<Backend> CreateBackendFromEnvironment();
std::unique_ptr<Backend> CreateHeadlessBackend(int width, int height, std::string_view scriptText);
std::unique_ptr<Backend> CreateSdlBackend(int width, int height, bool fixedSize, std::string_view scriptText);

// Ends a run that cannot go on (a scripted run waiting for input that will
// never come): a message on stderr and exit code 3.
[[noreturn]] void FailRun(std::string_view why);

// SIGTERM, SIGHUP and SIGINT (the last two unless the starting shell set
// them to be ignored): the handler only notes them; the next message pump
// acts on it.
void InstallTerminationHandler();
bool TerminationRequested();
void ResetTerminationRequest();

// The window system went away under the program (its server ended, the
// display dropped): `handler` saves what has to be saved and ends the
// process; it must not return. Called from inside the window system's
// library, where nothing may talk to the window system any more.
void SetWindowSystemLostHandler(void (*handler)());
[[noreturn]] void OnWindowSystemLost();
bool WindowSystemLost();

}  // namespace platform
