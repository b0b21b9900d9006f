// The backend without a window: a fixed client size, a virtual clock that
// advances on every sleep and poll, input from the script. A run never hangs:
// when the script has run out the program gets a close request, and if it
// still waits for input long after that the run fails.
#include <cstdio>

#include "platform/backend.hpp"
#include "platform/script.hpp"

namespace platform {
namespace {

// How long (virtual) a program may go on waiting for input after the
// script ran out and the close request was sent.
constexpr uint32_t kGraceAfterScriptMs = 60000;


class HeadlessBackend final : public Backend {
 public:
  HeadlessBackend(int w, int h, std::vector<ScriptStep> steps) : screen_(w, h) {
    script_ = std::make_unique<ScriptRunner>(std::move(steps));
  }

  bool CreateWindow(std::string_view title, bool) override {
    title_ = title;
    // The first paint of the whole client area, as a window that is shown.
    queue_.push_back({kMsgPaint, 0, 0, {0, 0, screen_.width, screen_.height}});
    return true;
  }
  void SetTitle(std::string_view title) override { title_ = title; }
  void DestroyWindow() override {}
  Surface& Screen() override { return screen_; }
  void Present() override {}

  // A pump drains the queue until a peek finds it empty. The next script step
  // comes only after a few more empty peeks, so that each step (and each part
  // of a click) is seen by a poll of its own even when one poll pumps more
  // than once, as real input arriving between polls would be.
  bool PeekMessage(Message& msg) override { return Peek(msg, true); }

  // Long work: the same pace, but never an idle poll for the script.
  bool PeekMessageDuringWork(Message& msg) override { return Peek(msg, false); }

  void WaitMessage() override {
    while (QueueEmpty() && !TerminationRequested()) {
      if (script_->Feed(now_, queue_, screen_)) return;
      if (auto end = script_->PendingWaitEnd(); end && int32_t(*end - now_) > 0) {
        now_ = *end;
        continue;
      }
      CheckStillWaiting();
      now_ += 10;
    }
  }

  // The virtual clock moves on to the deadline at the most.
  void WaitMessageUntil(uint32_t tick) override {
    auto due = [&] { return int32_t(now_ - tick) >= 0; };
    while (QueueEmpty() && !TerminationRequested() && !due()) {
      if (script_->Feed(now_, queue_, screen_)) return;
      if (auto end = script_->PendingWaitEnd(); end && int32_t(*end - now_) > 0) {
        now_ = int32_t(*end - tick) > 0 ? tick : *end;
        continue;
      }
      CheckStillWaiting();
      now_ = int32_t(now_ + 10 - tick) > 0 ? tick : now_ + 10;
    }
  }

  uint32_t TickCount() override { return now_; }
  void Sleep(uint32_t ms) override { now_ += ms; }

  void SetCursor(CursorKind) override {}
  void WarpPointer(int, int) override {}
  void CaptureMouse(bool) override {}
  void PlayWav(const std::string& path) override { sounds_.push_back(path); }
  void StopSound() override { sounds_.emplace_back(kSoundStopped); }
  void Beep(int kind) override { beeps_.push_back(kind); }
  std::string Clipboard() override { return clipboard_; }
  void SetClipboard(std::string_view utf8) override { clipboard_ = utf8; }
  bool Headless() const override { return true; }

 private:
  bool Peek(Message& msg, bool mayIdle) {
    if (TakeQueued(msg)) {
      emptyPeeks_ = 0;
      return true;
    }
    if (mayIdle) ++emptyPeeks_;
    else emptyPeeks_ = 0;
    if (StepDue(idlePeeks_)) {
      idlePeeks_ = 0;
      if (script_->Feed(now_, queue_, screen_, emptyPeeks_ >= kIdlePeeksForIdleStep) && TakeQueued(msg)) {
        emptyPeeks_ = 0;
        return true;
      }
    }
    ++idlePeeks_;
    CheckStillWaiting();
    ++now_;
    return false;
  }

  void CheckStillWaiting() {
    if (script_->AutoCloseSent() && script_->Exhausted() && now_ - script_->AutoCloseTime() > kGraceAfterScriptMs)
      FailRun("the program still waits for input after the script ended and the close request was answered");
  }

  Surface screen_;
  uint32_t now_ = 0;
  int idlePeeks_ = kIdlePeeksBetweenSteps;
  int emptyPeeks_ = 0;  // in a row, by loops that may be idle
  std::string title_;
  std::string clipboard_;
};

}  // namespace

std::unique_ptr<Backend> CreateHeadlessBackend(int width, int height, std::string_view scriptText) {
  std::vector<ScriptStep> steps;
  std::string error;
  if (!ParseScript(scriptText, steps, error)) FailRun("script " + error);
  return std::make_unique<HeadlessBackend>(width, height, std::move(steps));
}

}  // namespace platform
