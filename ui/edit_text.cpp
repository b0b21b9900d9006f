/*
 * Keeps the editor's bytes unchanged, with the caret and anchor as byte offsets into them, a stack
 * of undo records and a line-start index built only when asked for. Every change to the text goes
 * through ReplaceSelection: the two delete methods first select one step and then call it, and
 * Undo writes a record's removed bytes back in reverse. Each change calls Changed, which marks the
 * text modified and drops the line index so that Starts rebuilds it. Positions pass through Fit,
 * so the caret never rests between the CR and the LF of a line break.
 */
#include "ui/edit_text.hpp"

#include <algorithm>

namespace ui {
namespace {

// Letters, digits and "_" in ASCII, plus every byte from 0xC0 up except 0xD7 and 0xF7.
bool IsWordChar(uint8_t c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' ||
         (c >= 0xC0 && c != 0xD7 && c != 0xF7);
}

// Adds 32 only to 'A'..'Z' and to 0xC0..0xDE other than 0xD7, so 'A' (0x41) becomes 'a' (0x61);
// every other byte is returned unchanged.
uint8_t LowerAnsi(uint8_t c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return uint8_t(c + 32);
  return c;
}

}  // namespace

// The undo records hold offsets into the old text, so they are dropped together with it.
void TEditText::SetText(std::string bytes) {
  text_ = std::move(bytes);
  caret_ = anchor_ = 0;
  undo_.clear();
  lastWasTyping_ = false;
  modified = false;
  startsValid_ = false;
}

// Clamps to the text length; in "a\r\nb" position 2 (the LF) moves back to 1.
size_t TEditText::Fit(size_t pos) const {
  pos = std::min(pos, text_.size());
  // Never between the CR and the LF of a line break.
  if (pos > 0 && pos < text_.size() && text_[pos] == '\n' && text_[pos - 1] == '\r') --pos;
  return pos;
}

void TEditText::Select(size_t from, size_t to) {
  anchor_ = Fit(from);
  caret_ = Fit(to);
  lastWasTyping_ = false;
}

void TEditText::MoveCaret(size_t pos, bool extend) {
  caret_ = Fit(pos);
  if (!extend) anchor_ = caret_;
  lastWasTyping_ = false;
}

void TEditText::Changed() {
  modified = true;
  startsValid_ = false;
}

// Replacing an empty selection with nothing changes nothing: no undo record is made and the
// modified mark is left alone.
void TEditText::ReplaceSelection(std::string_view with, bool typing) {
  const size_t at = SelStart(), len = SelEnd() - at;
  if (len == 0 && with.empty()) return;
  TEdit* last = undo_.empty() ? nullptr : &undo_.back();
  // A typed character joins the last record only if the last call was typing and the record's
  // inserted bytes end at the caret. Typing "a" at 5 and then "b" at 6 gives one record at 5 that
  // inserted "ab", which a single Undo removes.
  if (typing && lastWasTyping_ && len == 0 && last != nullptr && last->pos + last->inserted.size() == at) {
    last->inserted += with;
  } else {
    undo_.push_back({at, text_.substr(at, len), std::string(with), caret_, anchor_});
  }
  text_.replace(at, len, with);
  caret_ = anchor_ = at + with.size();
  lastWasTyping_ = typing;
  Changed();
}

// The selection is one PosLeft step, so a CR LF is deleted as a single break.
void TEditText::DeleteBack() {
  if (!HasSelection()) {
    if (caret_ == 0) return;
    anchor_ = caret_;
    caret_ = PosLeft(caret_);
  }
  ReplaceSelection({});
}

void TEditText::DeleteForward() {
  if (!HasSelection()) {
    if (caret_ >= text_.size()) return;
    anchor_ = caret_;
    caret_ = PosRight(caret_);
  }
  ReplaceSelection({});
}

// Records must be undone from the newest back, because each pos is an offset into the text as the
// earlier records left it.
void TEditText::Undo() {
  if (undo_.empty()) return;
  const TEdit e = undo_.back();
  undo_.pop_back();
  text_.replace(e.pos, e.inserted.size(), e.removed);
  caret_ = e.caretBefore;
  anchor_ = e.anchorBefore;
  lastWasTyping_ = false;
  Changed();
}

// Offset 0 plus one past each LF: "a\nb\n" gives {0, 2, 4}, so a text that ends in LF has an empty
// last line.
const std::vector<size_t>& TEditText::Starts() const {
  if (!startsValid_) {
    starts_.assign(1, 0);
    for (size_t i = text_.find('\n'); i != std::string::npos; i = text_.find('\n', i + 1)) starts_.push_back(i + 1);
    startsValid_ = true;
  }
  return starts_;
}

size_t TEditText::LineCount() const { return Starts().size(); }

size_t TEditText::LineStart(size_t line) const {
  const auto& s = Starts();
  return s[std::min(line, s.size() - 1)];
}

size_t TEditText::LineEnd(size_t line) const {
  const auto& s = Starts();
  line = std::min(line, s.size() - 1);
  if (line + 1 >= s.size()) return text_.size();
  size_t end = s[line + 1] - 1;  // the LF
  if (end > s[line] && text_[end - 1] == '\r') --end;
  return end;
}

size_t TEditText::LineOf(size_t pos) const {
  const auto& s = Starts();
  // upper_bound finds the first start beyond pos, so a position that lies exactly on a line start
  // belongs to that line.
  return size_t(std::upper_bound(s.begin(), s.end(), std::min(pos, text_.size())) - s.begin()) - 1;
}

size_t TEditText::ColumnOf(size_t pos) const {
  const size_t line = LineOf(pos);
  size_t col = 0;
  for (size_t i = LineStart(line); i < pos && i < text_.size(); ++i)
    col = text_[i] == '\t' ? (col / kTabColumns + 1) * kTabColumns : col + 1;
  return col;
}

size_t TEditText::PosAtColumn(size_t line, size_t column) const {
  const size_t end = LineEnd(line);
  size_t col = 0, i = LineStart(line);
  for (; i < end; ++i) {
    const size_t next = text_[i] == '\t' ? (col / kTabColumns + 1) * kTabColumns : col + 1;
    // Returns whichever side of the character is nearer and takes the right side on a tie. For a
    // tab spanning columns 0..8, column 4 gives i + 1 and column 3 gives i.
    if (next > column) return (column - col) * 2 >= next - col ? i + 1 : i;
    col = next;
  }
  return i;
}

size_t TEditText::LongestLineColumns() const {
  size_t longest = 0;
  for (size_t l = 0; l < LineCount(); ++l) longest = std::max(longest, ColumnOf(LineEnd(l)));
  return longest;
}

size_t TEditText::PosLeft(size_t pos) const {
  pos = Fit(pos);
  if (pos == 0) return 0;
  if (text_[pos - 1] == '\n' && pos >= 2 && text_[pos - 2] == '\r') return pos - 2;
  return pos - 1;
}

size_t TEditText::PosRight(size_t pos) const {
  pos = Fit(pos);
  if (pos >= text_.size()) return text_.size();
  if (text_[pos] == '\r' && pos + 1 < text_.size() && text_[pos + 1] == '\n') return pos + 2;
  return pos + 1;
}

// Skips separators leftwards (CR LF as one step), then the word: in "ab  cd" position 4 goes to 0.
size_t TEditText::WordLeft(size_t pos) const {
  pos = Fit(pos);
  while (pos > 0 && !IsWordChar(uint8_t(text_[pos - 1]))) pos = PosLeft(pos);
  while (pos > 0 && IsWordChar(uint8_t(text_[pos - 1]))) --pos;
  return pos;
}

size_t TEditText::WordRight(size_t pos) const {
  pos = Fit(pos);
  while (pos < text_.size() && IsWordChar(uint8_t(text_[pos]))) ++pos;
  while (pos < text_.size() && !IsWordChar(uint8_t(text_[pos]))) pos = PosRight(pos);
  return pos;
}

// Between two separators, from and to stay equal.
void TEditText::WordAt(size_t pos, size_t& from, size_t& to) const {
  from = to = Fit(pos);
  while (from > 0 && IsWordChar(uint8_t(text_[from - 1]))) --from;
  while (to < text_.size() && IsWordChar(uint8_t(text_[to]))) ++to;
}

std::string TEditText::NewLine() const {
  const size_t lf = text_.find('\n');
  // Only the first LF decides which break is used; a text with no LF at all gets CR LF.
  return lf != std::string::npos && (lf == 0 || text_[lf - 1] != '\r') ? "\n" : "\r\n";
}

int64_t FindTextFrom(const std::string& text, const std::string& pattern, int64_t start, bool matchCase) {
  // A start equal to the length is accepted, and the search then finds nothing.
  if (pattern.empty() || text.empty() || start < 0 || uint64_t(start) > text.size()) return -1;
  auto same = [matchCase](char a, char b) {
    return matchCase ? a == b : LowerAnsi(uint8_t(a)) == LowerAnsi(uint8_t(b));
  };
  const auto it = std::search(text.begin() + start, text.end(), pattern.begin(), pattern.end(), same);
  return it == text.end() ? -1 : int64_t(it - text.begin());
}

}  // namespace ui
