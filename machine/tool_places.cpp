#include "machine/tool_places.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "core/base_drawing.hpp"
#include "core/crosshair.hpp"
#include "core/input_polling.hpp"
#include "core/language_texts.hpp"
#include "core/param_store.hpp"
#include "machine/jog_dialog.hpp"
#include "ui/buttons.hpp"
#include "ui/info_lines.hpp"
#include "ui/own_windows.hpp"
#include "ui/screen_text.hpp"
#include "ui/view_input.hpp"

namespace machine {

PlaceJogFn PlaceJog = RunJogDialog;

namespace {

constexpr int16_t kFace = 260, kWhite = 261, kBlack = 274;
constexpr uint8_t kF1 = 59;
constexpr int kOffsetRows = 8, kLastPageStart = core::kToolPlaceCount - kOffsetRows + 1;  // 92

std::string Text(int16_t n, int16_t len = -core::kTextColumns) { return core::LanguageText(n, len); }

std::array<ui::TLetterOption, 6> YesNoOptions() {
  return {{{'J', ui::YesNoText('J')}, {'Y', ui::YesNoText('J')}, {'N', ui::YesNoText('N')}}};
}

// Rows 1-5 of the place box: X, Y, Z, approach X, approach Y (fields of a
// packed record, so by value).
float PlaceValue(const core::TToolPlace& p, int row) {
  switch (row) {
    case 1: return p.X;
    case 2: return p.Y;
    case 3: return p.Z;
    case 4: return p.ApproachX;
    default: return p.ApproachY;
  }
}
void SetPlaceValue(core::TToolPlace& p, int row, float v) {
  switch (row) {
    case 1: p.X = v; break;
    case 2: p.Y = v; break;
    case 3: p.Z = v; break;
    case 4: p.ApproachX = v; break;
    default: p.ApproachY = v; break;
  }
}

bool In(const ui::TButtonRect& b, int x, int y) { return x >= b.left && x <= b.right && y >= b.top && y <= b.bottom; }

// How a click on the screen is sorted: in a box (which row), on a scroll button, elsewhere.
struct TClick {
  int box = -1, row = -1, scroll = -1;
};

// The common frame of both dialogs: a window with boxes of text rows, the
// scroll bar of four buttons in the last box, and the loop that waits for a
// click or F1 / the right button.
class TRowDialog {
 public:
  explicit TRowDialog(core::TMachineRecord& rec) : rec_(rec) {}

 protected:
  int16_t LabelColumn() const { return int16_t(window_.left / 8 + 2); }
  int16_t ValueColumn() const { return int16_t(window_.left / 8 + 32); }

  void OpenAt(int height, int halfHeight, int lines, int16_t caption) {
    ui::TScreenWindow& w = window_;
    w.left = int16_t(((core::ScreenMaxX + 1) / 2 - 180) / 8 * 8), w.right = int16_t(w.left + 359);
    w.top = int16_t(((core::ScreenMaxY + 1) / 2 - halfHeight) / 16 * 16 - 20);
    w.bottom = int16_t(w.top + height - 1);
    w.lines = int16_t(lines);
    core::HideCrosshair();
    ui::OpenWindow(w);
    ui::DrawPanel(w.left, w.top, w.right, w.bottom, Text(caption), 1);
  }

  // A box of `rows` text rows from its first row (y1 / 16 + 1).
  void AddBox(int16_t y1, int16_t y2, int rows) {
    ui::TButtonRect b{1, int16_t(window_.left + 12), y1, int16_t(window_.right - 12), y2};
    boxes_.push_back({b, int16_t(y1 / 16 + 1), rows});
  }
  void DrawBoxes() {
    for (const auto& b : boxes_) ui::DrawInputFieldBox(b.rect.left, b.rect.top, b.rect.right, b.rect.bottom);
    const ui::TButtonRect& last = boxes_.back().rect;
    ui::DrawScrollBarButtons(int16_t(last.right - 1), int16_t(last.top + 1), int16_t(last.bottom - 1), 17, scroll_[0],
                             scroll_[1], scroll_[2], scroll_[3]);
  }
  int16_t Row(int box, int r) const { return int16_t(boxes_[size_t(box)].firstRow + r); }

  TClick Sort(int x, int y) const {
    TClick c;
    for (int k = 0; k < 4; ++k)
      if (In(scroll_[size_t(k)], x, y)) c.scroll = k;
    if (c.scroll >= 0) return c;
    for (size_t i = 0; i < boxes_.size(); ++i) {
      if (!In(boxes_[i].rect, x, y)) continue;
      c.box = int(i);
      c.row = std::clamp(y / 16 - boxes_[i].firstRow, 0, boxes_[i].rows - 1);
    }
    return c;
  }

  // Waits for the next action: a left click (true, where) or F1 / the right button (false).
  bool NextClick(int& x, int& y) {
    for (;;) {
      ui::PollViewInput();
      if (core::MouseButtonState == 4) return false;
      if (ui::LastKeyCode == kF1 && ui::LastKeyExtended == 1) return false;
      if (core::MouseButtonState == 2) {
        x = core::MouseX, y = core::MouseY;
        ui::WaitMouseRelease();
        return true;
      }
    }
  }

  // Where a field ended by a left click was clicked; false when no click ended it.
  bool FieldClick(uint8_t exit, int& x, int& y) {
    if (exit != 2 || core::MouseButtons() != 2) return false;
    x = core::MouseMessageX, y = core::MouseMessageY;
    ui::WaitMouseRelease();
    return true;
  }

  // Editing the rows of one box: the field exit codes move between them, a
  // click on a row of the box selects it; a click elsewhere, Esc or F1 ends
  // it. A click that ended it is handed back for the dialog's loop.
  bool EditRows(int box, int row, int& x, int& y) {
    const int rows = boxes_[size_t(box)].rows;
    for (;;) {
      uint8_t exit = 0;
      EditRow(box, row, exit);
      if (FieldClick(exit, x, y)) {
        const TClick c = Sort(x, y);
        if (c.box != box) return true;
        row = c.row;
        continue;
      }
      if (exit == 3 || exit == 8) return false;
      if (exit == 9) Teach(box, row);
      if (exit == 2 || exit == 5 || exit == 6) {
        if (row + 1 < rows) ++row;
        else if (!PastLast(box)) continue;
      } else if (exit == 4 || exit == 7) {
        if (row > 0) --row;
        else if (!BeforeFirst(box)) continue;
      }
    }
  }

  void Close() {
    core::WriteParamBlock(core::kMachineBlock, &rec_, int(sizeof rec_));
    ui::CloseWindow(window_);
  }

  // The loop of both dialogs: clicks in the boxes edit, the scroll buttons
  // step, any other click, F1 or the right button closes.
  void Loop() {
    const uint8_t cursor = core::CursorMode;
    core::CursorMode = 4;
    ui::WaitMouseRelease();
    int x = 0, y = 0;
    bool pending = false;
    for (;;) {
      if (!pending && !NextClick(x, y)) break;
      pending = false;
      const TClick c = Sort(x, y);
      if (c.scroll >= 0) {
        Scroll(c.scroll);
      } else if (c.box >= 0) {
        pending = EditRows(c.box, c.row, x, y);
      } else {
        break;
      }
    }
    core::CursorMode = cursor;
    Close();
  }

  virtual void EditRow(int box, int row, uint8_t& exit) = 0;
  virtual void Teach(int, int) {}
  virtual void Scroll(int button) = 0;
  // Moving on from the last row / back from the first: true when the rows
  // scrolled instead (the row stays).
  virtual bool PastLast(int) { return false; }
  virtual bool BeforeFirst(int) { return false; }
  virtual ~TRowDialog() = default;

  void Value(int box, int r, const std::string& text, int16_t column = -1) {
    ui::GridText(column < 0 ? ValueColumn() : column, Row(box, r), text, kWhite, kBlack, false);
  }
  void Label(int box, int r, const std::string& text) {
    ui::GridText(LabelColumn(), Row(box, r), text, kFace, kBlack, false);
  }

  struct TBox {
    ui::TButtonRect rect;
    int16_t firstRow;
    int rows;
  };
  core::TMachineRecord& rec_;
  ui::TScreenWindow window_;
  std::vector<TBox> boxes_;
  std::array<ui::TButtonRect, 4> scroll_{};
};

class TPlacesDialog : public TRowDialog {
 public:
  TPlacesDialog(core::TMachineRecord& rec, TMachineJob& job) : TRowDialog(rec), job_(job) {}

  void Run() {
    OpenAt(216, 104, 14, 946);
    AddBox(int16_t(window_.top + 32), int16_t(window_.top + 88), 3);
    AddBox(int16_t(window_.top + 96), int16_t(window_.bottom - 12), 6);
    DrawBoxes();
    DrawSettings();
    DrawPlace();
    Loop();
  }

 private:
  core::TToolPlace& Place() { return rec_.ToolPlaces[place_ - 1]; }

  void DrawSettings() {
    Label(0, 0, Text(945, 30)), Value(0, 0, ui::YesNoText(rec_.AutoToolChanger));
    Label(0, 1, Text(1066, 30)), Value(0, 1, ui::FloatText(8, 3, rec_.ToolChangeTravelHeight));
    Label(0, 2, Text(980, 30)), Value(0, 2, ui::SmallIntText(rec_.SisterToolStep, 8));
  }
  void DrawPlace() {
    const core::TToolPlace& p = Place();
    Label(1, 0, Text(1067, 30)), Value(1, 0, ui::SmallIntText(int16_t(place_), 2), int16_t(ValueColumn() + 6));
    const float v[5] = {p.X, p.Y, p.Z, p.ApproachX, p.ApproachY};
    for (int k = 0; k < 5; ++k) Label(1, k + 1, Text(int16_t(1068 + k), 30)), Value(1, k + 1, ui::FloatText(8, 3, v[k]));
  }

  void EditRow(int box, int row, uint8_t& exit) override {
    if (box == 0) {
      if (row == 0) {
        char c = rec_.AutoToolChanger;
        ui::EditLetterChoiceField(c, YesNoOptions(), ValueColumn(), Row(0, 0), exit);
        rec_.AutoToolChanger = c == 'Y' ? 'J' : c;
      } else if (row == 1) {
        float h = rec_.ToolChangeTravelHeight;
        ui::EditFloatField(h, ValueColumn(), Row(0, 1), 9999.999f, 0, 3, exit);
        rec_.ToolChangeTravelHeight = h;
      } else {
        int16_t s = rec_.SisterToolStep;
        ui::EditSmallIntField(s, 1000, 0, 8, ValueColumn(), Row(0, 2), exit);
        rec_.SisterToolStep = s;
      }
      return;
    }
    if (row == 0) {
      int16_t n = int16_t(place_);
      ui::EditSmallIntField(n, core::kToolPlaceCount, 1, 2, int16_t(ValueColumn() + 6), Row(1, 0), exit);
      if (n != place_) place_ = n, DrawPlace();
      return;
    }
    core::TToolPlace& p = Place();
    float v = PlaceValue(p, row);
    ui::EditFloatField(v, ValueColumn(), Row(1, row), 9999.999f, 0, 3, exit);
    SetPlaceValue(p, row, v);
  }

  void Teach(int box, int row) override {
    if (box != 1 || row < 1) return;
    core::TToolPlace& p = Place();
    const uint8_t mode = rec_.Joystick == 'J' ? kJogHandButton : 0;
    float x = p.X, y = p.Y, z = p.Z, a = 0;
    if (row <= 3) {
      PlaceJog(Text(1608), "", kJogWanted | kJogX | kJogY | kJogZ, mode, x, y, z, a, rec_, job_, true);
      p.X = x, p.Y = y, p.Z = z;
    } else {
      x = p.ApproachX, y = p.ApproachY, z = 0;
      PlaceJog(Text(1609), "", kJogWanted | kJogX | kJogY, mode, x, y, z, a, rec_, job_, true);
      p.ApproachX = x, p.ApproachY = y;
    }
    DrawPlace();
  }

  void Scroll(int button) override {
    static constexpr int kBy[4] = {-1, -5, 5, 1};
    place_ = StepToolPlace(place_, kBy[button]);
    DrawPlace();
  }

  TMachineJob& job_;
  int place_ = 1;
};

class TOffsetsDialog : public TRowDialog {
 public:
  using TRowDialog::TRowDialog;

  void Run() {
    OpenAt(184, 88, 12, 1073);
    AddBox(int16_t(window_.top + 32), int16_t(window_.bottom - 12), kOffsetRows);
    DrawBoxes();
    DrawPage();
    Loop();
  }

 private:
  void DrawPage() {
    const std::string label = Text(943, 25);
    for (int k = 0; k < kOffsetRows; ++k) {
      const float v = rec_.ToolPlaces[start_ + k - 1].ToolLengthOffset;
      ui::GridText(LabelColumn(), Row(0, k), label + " " + std::to_string(k + 1), kWhite, kBlack, false);
      ui::GridText(int16_t(window_.left / 8 + 27), Row(0, k), ui::SmallIntText(int16_t(start_ + k), 2) + ":", kWhite,
                   kBlack, false);
      Value(0, k, ui::FloatText(8, 3, v));
    }
  }

  void EditRow(int, int row, uint8_t& exit) override {
    core::TToolPlace& p = rec_.ToolPlaces[start_ + row - 1];
    float v = p.ToolLengthOffset;
    ui::EditFloatField(v, ValueColumn(), Row(0, row), 9999.999f, 0, 3, exit);
    p.ToolLengthOffset = v;
  }
  bool PastLast(int) override { return Page(1); }
  bool BeforeFirst(int) override { return Page(-1); }
  bool Page(int by) {
    const int n = StepOffsetPage(start_, by);
    if (n == start_) return false;
    start_ = n;
    DrawPage();
    return true;
  }
  void Scroll(int button) override {
    static constexpr int kBy[4] = {-1, -kOffsetRows, kOffsetRows, 1};
    start_ = StepOffsetPage(start_, kBy[button]);
    DrawPage();
  }

  int start_ = 1;
};

}  // namespace

int StepToolPlace(int place, int by) { return std::clamp(place + by, 1, core::kToolPlaceCount); }
int StepOffsetPage(int start, int by) { return std::clamp(start + by, 1, kLastPageStart); }

void EditToolPlaces(core::TMachineRecord& rec, TMachineJob& job) {
  TPlacesDialog dialog(rec, job);
  dialog.Run();
}

void EditToolLengths(core::TMachineRecord& rec, TMachineJob&) {
  TOffsetsDialog dialog(rec);
  dialog.Run();
}

void ResetToolPlacesState() { PlaceJog = RunJogDialog; }

}  // namespace machine
