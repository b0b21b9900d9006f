#pragma once
// The text of the text editor: the file's bytes as they are (shown as
// Windows-1252, lines ending in LF or CR LF), a caret with a selection, the
// edits kept for undo, and the lines and columns the form draws by. Text that
// is not edited keeps its bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

inline constexpr int kTabColumns = 8;

class TEditText {
 public:
  // New text: caret at the start, nothing to undo, not modified.
  void SetText(std::string bytes);
  const std::string& Text() const { return text_; }

  size_t Caret() const { return caret_; }
  size_t Anchor() const { return anchor_; }
  size_t SelStart() const { return caret_ < anchor_ ? caret_ : anchor_; }
  size_t SelEnd() const { return caret_ < anchor_ ? anchor_ : caret_; }
  bool HasSelection() const { return caret_ != anchor_; }
  std::string SelectedText() const { return text_.substr(SelStart(), SelEnd() - SelStart()); }
  // Anchor at `from`, caret at `to` (both kept inside the text and off the
  // middle of a CR LF).
  void Select(size_t from, size_t to);
  // The caret to pos; with extend the anchor stays, else it follows.
  void MoveCaret(size_t pos, bool extend);

  // Replaces the selection (an undoable step; typed characters in a row
  // make one step) and sets the modified mark.
  void ReplaceSelection(std::string_view with, bool typing = false);
  void DeleteBack();     // the selection, or the character (or line break) before the caret
  void DeleteForward();  // the selection, or the one after it
  bool CanUndo() const { return !undo_.empty(); }
  void Undo();

  bool modified = false;

  // Lines: a line ends before its LF (and a CR right before it).
  size_t LineCount() const;
  size_t LineStart(size_t line) const;
  size_t LineEnd(size_t line) const;  // the end of its characters
  size_t LineOf(size_t pos) const;
  // The screen column of a position, tabs expanded; the position nearest a column.
  size_t ColumnOf(size_t pos) const;
  size_t PosAtColumn(size_t line, size_t column) const;
  size_t LongestLineColumns() const;

  size_t PosLeft(size_t pos) const;
  size_t PosRight(size_t pos) const;
  size_t WordLeft(size_t pos) const;
  size_t WordRight(size_t pos) const;
  // The bounds of the word at pos (letters, digits and "_").
  void WordAt(size_t pos, size_t& from, size_t& to) const;
  // The line break this text uses: CR LF, or LF when it has only LF.
  std::string NewLine() const;

 private:
  struct TEdit {
    size_t pos;
    std::string removed, inserted;
    size_t caretBefore, anchorBefore;
  };
  void Changed();
  const std::vector<size_t>& Starts() const;
  size_t Fit(size_t pos) const;

  std::string text_;
  size_t caret_ = 0, anchor_ = 0;
  std::vector<TEdit> undo_;
  bool lastWasTyping_ = false;
  mutable std::vector<size_t> starts_;
  mutable bool startsValid_ = false;
};

// The first position p >= start at which the pattern stands in the text,
// or -1; compared in lower case (Windows-1252) unless matchCase. -1 for an
// empty pattern or text.
int64_t FindTextFrom(const std::string& text, const std::string& pattern, int64_t start, bool matchCase);

}  // namespace ui
