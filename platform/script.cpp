/*
 * Parses a text script of user-interface steps and replays it as window messages, polled by the
 * program's loop. ParseScript strips comments and blank lines, and ParseLine turns each remaining
 * line into a ScriptStep. ScriptRunner keeps the steps with a next_ index. Each Feed call takes
 * the current time, handles waits and idle steps, and runs steps until one produces messages.
 * Mouse steps and modified keys are split into parts_ that go out one per Feed call, so the
 * program sees them at separate polls. "answer" and "file-dialog" steps queue values that
 * TakeAnswer and TakeFileDialogName use, and these two can also read steps ahead while a modal box
 * or dialog is open. When the steps run out, Feed sends one close message.
 */
#include "platform/script.hpp"

#include <cctype>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <string>

#include "platform/codepage.hpp"
#include "platform/images.hpp"

namespace platform {
namespace {

// Characters are widened through uint8_t, so bytes above 127 do not reach isspace as negative
// values.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(uint8_t(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(uint8_t(s.back()))) s.remove_suffix(1);
  return s;
}

// The words are views into s, so s must outlive them; an all-blank string gives no words.
std::vector<std::string_view> Words(std::string_view s) {
  std::vector<std::string_view> w;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && std::isspace(uint8_t(s[i]))) ++i;
    size_t j = i;
    while (j < s.size() && !std::isspace(uint8_t(s[j]))) ++j;
    if (j > i) w.push_back(s.substr(i, j - i));
    i = j;
  }
  return w;
}

// The whole word must be a number: "12px" and "" fail, and from_chars refuses a leading "+".
bool ToInt(std::string_view s, int& v) {
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

std::string Lower(std::string_view s) {
  std::string r(s);
  for (auto& c : r) c = char(std::tolower(uint8_t(c)));
  return r;
}

// Case does not matter; an unknown word gives None, which ParseLine reports as an error.
BoxAnswer AnswerOf(std::string_view w) {
  static const std::pair<const char*, BoxAnswer> kAnswers[] = {
      {"yes", BoxAnswer::Yes}, {"no", BoxAnswer::No}, {"ok", BoxAnswer::Ok},
      {"cancel", BoxAnswer::Cancel}, {"abort", BoxAnswer::Abort}, {"retry", BoxAnswer::Retry},
      {"ignore", BoxAnswer::Ignore}, {"by-hand", BoxAnswer::ByHand}};
  const std::string l = Lower(w);
  for (auto [n, a] : kAnswers)
    if (l == n) return a;
  return BoxAnswer::None;
}

// Parses one non-empty line into a step; an error text when it is not one.
std::string ParseLine(std::string_view line, ScriptStep& s) {
  // ParseScript passes only trimmed, non-empty lines, so words[0] exists.
  const auto words = Words(line);
  const std::string verb = Lower(words[0]);
  // Inner spacing is kept: "text  a  b" gives "a  b".
  const std::string_view rest = Trim(line.substr(words[0].size()));
  using K = ScriptStep::Kind;
  // Reads the n words after the verb, in order. It needs at least n of them but does not refuse
  // extra words; each verb checks the word count itself where that matters.
  auto ints = [&](size_t n, std::initializer_list<int*> out) {
    if (words.size() < n + 1) return false;
    size_t i = 1;
    for (int* p : out)
      if (!ToInt(words[i++], *p)) return false;
    return true;
  };
  if (verb == "key") {
    s.kind = K::Key;
    if (words.size() != 2 || !ParseKeyName(words[1], s.key)) return "unknown key";
  } else if (verb == "text") {
    s.kind = K::Text;
    s.text = std::string(rest);
  } else if (verb == "click") {
    s.kind = K::Click;
    if (!ints(2, {&s.x, &s.y})) return "click needs x and y";
    // Options follow the coordinates in any order: "click 10 20 right double" is a right-button
    // double click.
    for (size_t i = 3; i < words.size(); ++i) {
      const std::string w = Lower(words[i]);
      if (w == "right") s.button = MouseButton::Right;
      else if (w == "middle") s.button = MouseButton::Middle;
      else if (w == "left") s.button = MouseButton::Left;
      else if (w == "double") s.doubleClick = true;
      else if (w == "quick") s.quick = true;
      else if (w == "shift") s.shift = true;
      else if (w == "ctrl") s.ctrl = true;
      else return "unknown click option";
    }
  } else if (verb == "move") {
    s.kind = K::Move;
    if (words.size() != 3 || !ints(2, {&s.x, &s.y})) return "move needs x and y";
  } else if (verb == "drag") {
    s.kind = K::Drag;
    if (words.size() != 5 || !ints(4, {&s.x, &s.y, &s.x2, &s.y2})) return "drag needs x1 y1 x2 y2";
  } else if (verb == "press" || verb == "release") {
    s.kind = verb == "press" ? K::Press : K::Release;
    if (words.size() != 3 || !ints(2, {&s.x, &s.y})) return std::string(verb) + " needs x and y";
  } else if (verb == "wheel") {
    s.kind = K::Wheel;
    if (words.size() != 2 || !ints(1, {&s.amount})) return "wheel needs a number of notches";
  } else if (verb == "wait") {
    s.kind = K::Wait;
    // A negative wait is refused.
    if (words.size() != 2 || !ints(1, {&s.amount}) || s.amount < 0) return "wait needs milliseconds";
  } else if (verb == "answer") {
    s.kind = K::Answer;
    if (words.size() != 2 || (s.answer = AnswerOf(words[1])) == BoxAnswer::None) return "unknown answer";
  } else if (verb == "shot") {
    s.kind = K::Shot;
    if (rest.empty()) return "shot needs a file name";
    s.text = std::string(rest);
  } else if (verb == "texts") {
    s.kind = K::Texts;
    if (rest.empty()) return "texts needs a file name";
    s.text = std::string(rest);
  } else if (verb == "file-dialog") {
    s.kind = K::FileDialog;
    // The name may be empty.
    s.text = std::string(rest);
  } else if (verb == "close") {
    s.kind = K::Close;
  } else if (verb == "idle") {
    s.kind = K::Idle;
    if (words.size() != 1) return "idle takes nothing more";
  } else if (verb == "mark") {
    s.kind = K::Mark;
    if (words.size() != 2) return "mark needs one name";
    s.text = std::string(words[1]);
  } else {
    return "unknown step \"" + std::string(words[0]) + "\"";
  }
  return {};
}

// The words the screen shows, for the "texts" step.
bool WriteVisibleTexts(const Surface& screen, const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  for (const DrawnText& t : VisibleTexts(screen))
    std::fprintf(f, "%d %d %d %d %s %s\n", t.box.left, t.box.top, t.box.right, t.box.bottom, t.cut ? "cut" : "whole",
                 Cp1252ToUtf8(t.cp1252).c_str());
  // The result of fclose reports any write error that buffering delayed.
  return std::fclose(f) == 0;
}

}  // namespace

ScriptRunner::ScriptRunner(std::vector<ScriptStep> steps) : steps_(std::move(steps)) {
  // KeepDrawnTexts is set as soon as any step is a "texts" step, before the first step runs.
  for (const ScriptStep& s : steps_)
    if (s.kind == ScriptStep::Kind::Texts) KeepDrawnTexts = true;
}

bool ParseScript(std::string_view text, std::vector<ScriptStep>& steps, std::string& error) {
  steps.clear();
  int lineNo = 0;
  while (!text.empty()) {
    const size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
    // Every line is counted, blank and comment lines too, so errors name the line as it stands in
    // the file.
    ++lineNo;
    // "#" starts a comment; "\#" stands for the character itself.
    std::string clean;
    for (size_t i = 0; i < line.size(); ++i) {
      // "text a\#b # note" becomes "text a#b". A backslash before anything else stays as it is.
      if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == '#') {
        clean += '#';
        ++i;
      } else if (line[i] == '#') {
        break;
      } else {
        clean += line[i];
      }
    }
    const std::string_view trimmed = Trim(clean);
    if (trimmed.empty()) continue;
    ScriptStep s;
    s.line = lineNo;
    const std::string why = ParseLine(trimmed, s);
    // Parsing stops at the first bad line; steps keeps those parsed before it.
    if (!why.empty()) {
      error = "line " + std::to_string(lineNo) + ": " + why;
      return false;
    }
    steps.push_back(std::move(s));
  }
  return true;
}

bool ScriptRunner::Feed(uint32_t now, std::vector<Message>& out, const Surface& screen, bool idle,
                        uint32_t idleForMs) {
  const size_t before = out.size();
  // A queued part goes out alone at this poll, before any further step.
  if (!parts_.empty()) {
    out.insert(out.end(), parts_.front().begin(), parts_.front().end());
    parts_.pop_front();
    return true;
  }
  while (out.size() == before) {
    if (waiting_) {
      // The signed difference survives wraparound of the 32-bit clock. With dueAt_ 5 and now
      // 0xFFFFFFF0 it is -21, so the wait goes on.
      if (int32_t(now - dueAt_) < 0) return false;
      waiting_ = false;
    }
    if (next_ >= steps_.size()) break;
    if (steps_[next_].kind == ScriptStep::Kind::Idle) {
      // An idle step holds until the caller reports idle. The idle time is kept so that a "mark"
      // right after it can subtract it.
      if (!idle) return false;
      ++next_;
      idleForMs_ = idleForMs;
      continue;
    }
    const ScriptStep& s = steps_[next_++];
    if (s.kind == ScriptStep::Kind::Wait) {
      waiting_ = true;
      // The deadline counts from this poll. The next pass of the loop returns at once unless the
      // wait is 0 ms.
      dueAt_ = now + uint32_t(s.amount);
      continue;
    }
    Apply(s, out, screen);
    idleForMs_ = 0;
    // A mouse step only queues parts, so its first part is sent now.
    if (out.size() == before && !parts_.empty()) {
      out.insert(out.end(), parts_.front().begin(), parts_.front().end());
      parts_.pop_front();
    }
  }
  // The close message is sent only once, after the last step, at a poll that produced nothing
  // else.
  if (out.size() == before && next_ >= steps_.size() && !autoCloseSent_) {
    autoCloseSent_ = true;
    autoCloseAt_ = now;
    out.push_back({kMsgClose, 0, 0, {}});
  }
  return out.size() > before;
}

// Each part is one vector of messages in parts_, and Feed gives out one part per poll.
void ScriptRunner::QueueMouseParts(const ScriptStep& s) {
  InputTranslator& t = translator_;
  auto part = [&](auto&& make) {
    std::vector<Message> m;
    make(m);
    parts_.push_back(std::move(m));
  };
  using K = ScriptStep::Kind;
  // A drag is eleven parts: move, left press, eight moves, release.
  if (s.kind == K::Drag) {
    part([&](auto& m) { t.MouseMove(s.x, s.y, m); });
    part([&](auto& m) { t.MouseButtonEvent(MouseButton::Left, true, s.x, s.y, m); });
    constexpr int kSteps = 8;
    for (int i = 1; i <= kSteps; ++i)
      part([&](auto& m) { t.MouseMove(s.x + (s.x2 - s.x) * i / kSteps, s.y + (s.y2 - s.y) * i / kSteps, m); });
    part([&](auto& m) { t.MouseButtonEvent(MouseButton::Left, false, s.x2, s.y2, m); });
    return;
  }
  if (s.kind == K::Press || s.kind == K::Release) {
    // The pointer is in place a poll before the button changes; between a
    // press and its release, steps such as "wait" and "move" keep it held.
    part([&](auto& m) { t.MouseMove(s.x, s.y, m); });
    part([&](auto& m) { t.MouseButtonEvent(MouseButton::Left, s.kind == K::Press, s.x, s.y, m); });
    return;
  }
  // The move comes a poll before the press, so that a loop reading the
  // pointer and then the keys never sees the press at the old position.
  part([&](auto& m) {
    // The modifiers are set before the move, so this part's messages and every later press and
    // release of the click carry them.
    t.SetModifiers(s.shift, s.ctrl);
    t.MouseMove(s.x, s.y, m);
  });
  // Each press with its release in one part (a quick click: the program
  // finds both waiting at one poll), or in a part of its own.
  const auto press = [&](bool second) {
    part([&](auto& m) {
      t.MouseButtonEvent(s.button, true, s.x, s.y, m);
      if (second) m.back().id += 2;  // Windows sends down, up, double-click, up
      if (s.quick) t.MouseButtonEvent(s.button, false, s.x, s.y, m);
    });
    if (!s.quick) part([&](auto& m) { t.MouseButtonEvent(s.button, false, s.x, s.y, m); });
  };
  press(false);
  if (s.doubleClick) press(true);
  // Every part has already been built by the calls above, so clearing the modifiers here affects
  // only later steps.
  t.SetModifiers(false, false);  // modifiers end with the release
}

std::optional<uint32_t> ScriptRunner::PendingWaitEnd() const {
  // The caller can sleep until this deadline rather than poll.
  if (waiting_) return dueAt_;
  return std::nullopt;
}

void ScriptRunner::Apply(const ScriptStep& s, std::vector<Message>& out, const Surface& screen) {
  using K = ScriptStep::Kind;
  InputTranslator& t = translator_;
  switch (s.kind) {
    case K::Key:
      if (s.key.ctrl || s.key.alt || s.key.shift) {
        // The modifiers are released a poll later, so that a loop reading
        // the key still finds Ctrl held, as a person's hand would keep it.
        std::vector<Message> all;
        t.Press(s.key, all);
        size_t split = all.size();
        // Walks back over the key-up messages for Ctrl, Shift and Alt at the end. If Press gives
        // Ctrl down, S down, S up, Ctrl up, the first three go out now and Ctrl up waits for the
        // next poll.
        while (split > 0 && (all[split - 1].id == kMsgKeyUp || all[split - 1].id == kMsgSysKeyUp) &&
               (all[split - 1].wParam == kVkControl || all[split - 1].wParam == kVkShift ||
                all[split - 1].wParam == kVkMenu))
          --split;
        out.insert(out.end(), all.begin(), all.begin() + ptrdiff_t(split));
        parts_.emplace_back(all.begin() + ptrdiff_t(split), all.end());
      } else {
        t.Press(s.key, out);
      }
      break;
    case K::Text: t.Text(s.text, out); break;
    case K::Click:
    case K::Drag:
    case K::Press:
    case K::Release:
      QueueMouseParts(s);
      break;
    case K::Move: t.MouseMove(s.x, s.y, out); break;
    case K::Wheel: t.Wheel(s.amount, s.x, s.y, out); break;
    // An answer is queued for the next message box, which TakeAnswer takes.
    case K::Answer: answers_.push_back(s.answer); break;
    case K::Shot:
      // A failed write is only logged; the script goes on.
      if (SaveSurfacePng(screen, s.text) != ImageError::None)
        std::fprintf(stderr, "holvane: script line %d: cannot write %s\n", s.line, s.text.c_str());
      break;
    case K::Texts:
      if (!WriteVisibleTexts(screen, s.text))
        std::fprintf(stderr, "holvane: script line %d: cannot write %s\n", s.line, s.text.c_str());
      break;
    case K::FileDialog: fileNames_.push_back(s.text); break;
    case K::Close: out.push_back({kMsgClose, 0, 0, {}}); break;
    case K::Mark: {
      const auto since = std::chrono::steady_clock::now().time_since_epoch();
      // The steady clock's seconds minus the time the program had already been idle give the
      // moment it became idle: 12.500 s with 300 ms idle prints 12.200.
      const double seconds =
          double(std::chrono::duration_cast<std::chrono::microseconds>(since).count()) / 1e6 - idleForMs_ / 1e3;
      std::fprintf(stderr, "holvane: mark %s %.3f\n", s.text.c_str(), seconds);
      break;
    }
    case K::Wait:
    case K::Idle: break;
  }
}

namespace {

const char* AnswerName(BoxAnswer a) {
  static const char* const kNames[] = {"none", "yes", "no", "ok", "cancel", "abort", "retry", "ignore", "by hand"};
  // Indexed by the enum's value, so this order must match BoxAnswer's enumerators.
  return kNames[size_t(a)];
}

}  // namespace

BoxAnswer ScriptRunner::TakeAnswer(bool exitQuestion, const std::function<void(uint32_t)>& advanceClock,
                                   const std::function<uint32_t()>& clock, std::string_view textUtf8) {
  BoxAnswer a = BoxAnswer::None;
  if (!answers_.empty()) {
    // An answer queued by an earlier "answer" step comes first.
    a = answers_.front();
    answers_.pop_front();
  }
  // Look ahead: waits are spent, an "answer" step answers this box.
  while (a == BoxAnswer::None && next_ < steps_.size()) {
    const ScriptStep& s = steps_[next_];
    if (s.kind == ScriptStep::Kind::Idle) {  // a box that waits for its answer is idle
      ++next_;
      continue;
    }
    if (s.kind == ScriptStep::Kind::Wait) {
      // A wait directly ahead is spent by moving the caller's clock forward rather than real time,
      // and any running wait is dropped.
      if (advanceClock) advanceClock(uint32_t(s.amount));
      waiting_ = false;
      ++next_;
      continue;
    }
    if (s.kind == ScriptStep::Kind::Answer) {
      ++next_;
      a = s.answer;
    }
    // Any other step ends the look-ahead without being consumed.
    break;
  }
  // An exit question met after the last step is answered yes, so the run can end.
  if (a == BoxAnswer::None && exitQuestion && next_ >= steps_.size()) a = BoxAnswer::Yes;
  std::string text(textUtf8);
  // Each CRLF becomes " | ", and the search resumes after the three inserted characters.
  for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 3)) text.replace(at, 2, " | ");
  std::fprintf(stderr, "holvane: [t=%u] %s answered %s%s%s\n", clock ? clock() : 0u,
               exitQuestion ? "exit question" : "message box", AnswerName(a), text.empty() ? "" : ": ", text.c_str());
  return a;
}

std::optional<std::string> ScriptRunner::TakeFileDialogName() {
  if (fileNames_.empty()) {
    // A "file-dialog" step directly ahead serves the dialog opening now.
    if (next_ < steps_.size() && steps_[next_].kind == ScriptStep::Kind::FileDialog)
      return steps_[next_++].text;
    return std::nullopt;
  }
  // Names queued by earlier "file-dialog" steps are used in order.
  std::string n = std::move(fileNames_.front());
  fileNames_.pop_front();
  return n;
}

}  // namespace platform
