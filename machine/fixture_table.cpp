#include "machine/fixture_table.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>

#include "core/base_drawing.hpp"
#include "core/crosshair.hpp"
#include "core/input_polling.hpp"
#include "core/language_texts.hpp"
#include "core/param_store.hpp"
#include "machine/edge_probing.hpp"
#include "ui/buttons.hpp"
#include "ui/info_lines.hpp"
#include "ui/line_edit.hpp"
#include "ui/own_windows.hpp"
#include "ui/screen_text.hpp"
#include "ui/view_input.hpp"

namespace machine {

FixtureProbeMenuFn FixtureProbeMenu = RunEdgeProbingMenu;

namespace {

constexpr int16_t kFace = 260, kWhite = 261, kBlack = 274;
constexpr int kNameRow = 6, kRowCount = 7;
constexpr int kNameLength = 37, kNameCells = 39;

std::string Text(int16_t n, int16_t len = -core::kTextColumns) { return core::LanguageText(n, len); }

std::array<ui::TLetterOption, 6> YesNoOptions() {
  return {{{'J', ui::YesNoText('J')}, {'Y', ui::YesNoText('J')}, {'N', ui::YesNoText('N')}}};
}

void WaitButtonsReleased() {
  for (core::RefreshMouseState(); core::MouseButtons() != 0; core::RefreshMouseState()) core::WaitForMessage();
}

class TFixtureDialog {
 public:
  TFixtureDialog(core::TMachineRecord& rec, TMachineJob& job) : rec_(rec), job_(job) {}

  void Run() {
    // Both the caller's record and the stored block: a probe in between may
    // have written either, and cancel undoes everything.
    const core::TMachineRecord atOpening = rec_;
    core::TMachineRecord stored{};
    core::ReadParamBlock(core::kMachineBlock, &stored, int(sizeof stored));
    rec_.CurrentFixture = FixtureInUse(rec_);
    Open();
    const auto previousHook = FixtureRowsChanged;
    FixtureRowsChanged = [this](uint8_t) { DrawRows(); };
    const uint8_t cursor = core::CursorMode;
    core::CursorMode = 4;
    WaitButtonsReleased();
    uint8_t exit = 0;
    bool outside = false;
    while (exit != 3 && exit != 8 && !outside) {
      EditActive(exit);
      if (exit == 3 && core::MouseButtons() != 0) exit = CancelQuestion();  // the right button asks first
      else if (exit == 2 && core::MouseButtons() == 2) Click(exit, outside);
      else FieldExit(exit);
    }
    FixtureRowsChanged = previousHook;
    core::CursorMode = cursor;
    if (exit == 3) {
      rec_ = atOpening;
      core::WriteParamBlock(core::kMachineBlock, &stored, int(sizeof stored));
    } else {
      core::WriteParamBlock(core::kMachineBlock, &rec_, int(sizeof rec_));
    }
    ui::CloseWindow(window_);
  }

 private:
  int16_t LabelColumn() const { return int16_t(window_.left / 8 + 2); }
  int16_t ValueColumn() const { return int16_t(window_.left / 8 + 33); }
  int16_t Row(int r) const { return int16_t(window_.top / 16 + 8 + r); }
  core::TFixture& Fixture() { return rec_.Fixtures[rec_.CurrentFixture - 1]; }

  void Open() {
    ui::TScreenWindow& w = window_;
    w.left = int16_t(((core::ScreenMaxX + 1) / 2 - 180) / 8 * 8), w.right = int16_t(w.left + 359);
    w.top = int16_t(((core::ScreenMaxY + 1) / 32 - 10) * 16), w.bottom = int16_t(w.top + 270);
    w.lines = 17;
    ui::OpenWindow(w);
    ui::DrawOkCancelFrame(w, Text(952, 29), false, ok_, cancel_);
    core::DrawBitmapResource(int16_t(w.left + 8), int16_t(w.top + 32), 100, 80, "_Spannmittel", platform::kSrcCopy);
    core::DrawBitmapResource(int16_t(w.right - 145), int16_t(w.top + 47), 120, 50, "_QuorvelLogo",
                             platform::kSrcCopy);
    ui::DrawScrollBarButtons(int16_t(w.right - 4), int16_t(w.top + 32), int16_t(w.bottom - 4), 17, scroll_[0],
                             scroll_[1], scroll_[2], scroll_[3]);
    for (int r = 0; r < kRowCount; ++r) {
      ui::TButtonRect& b = rows_[size_t(r)];
      b.left = int16_t(r == kNameRow ? LabelColumn() * 8 : (ValueColumn() - 1) * 8);
      b.right = int16_t(r == kNameRow ? b.left + 311 : (ValueColumn() + 9) * 8 - 1);
      b.top = int16_t(Row(r) * 16), b.bottom = int16_t(b.top + 15);
    }
    DrawRows();
  }

  void DrawRows() {
    static constexpr int16_t kLabels[6] = {992, 947, 948, 949, 950, 951};
    const core::TFixture& f = Fixture();
    core::SetFillStyle(1, kFace);
    core::DrawFilledRect(int16_t(window_.left + 8), int16_t(Row(0) * 16), int16_t(window_.right - 24),
                         int16_t(Row(7) * 16 + 15));
    for (int r = 0; r < 6; ++r) {
      ui::GridText(LabelColumn(), Row(r), Text(kLabels[r], 30), kFace, kBlack, false);
      ui::DrawCellFieldBox(ValueColumn(), Row(r), 8);
    }
    ui::GridText(int16_t(ValueColumn() + 6), Row(0), ui::SmallIntText(rec_.CurrentFixture, 2), kWhite, kBlack, false);
    const float xyz[3] = {f.X, f.Y, f.Z};
    for (int k = 0; k < 3; ++k)
      ui::GridText(ValueColumn(), Row(1 + k), ui::FloatText(8, 3, xyz[k]), kWhite, kBlack, false);
    ui::GridText(ValueColumn(), Row(4), ui::YesNoText(f.CentreX), kWhite, kBlack, false);
    ui::GridText(ValueColumn(), Row(5), ui::YesNoText(f.CentreY), kWhite, kBlack, false);
    ui::DrawCellFieldBox(LabelColumn(), Row(kNameRow), kNameCells);
    std::string name = f.Name.Get();
    name.resize(kNameCells, ' ');
    ui::GridText(LabelColumn(), Row(kNameRow), name, kWhite, kBlack, false);
    ui::GridText(LabelColumn(), Row(7), Text(3036), kFace, 9, false);
  }

  void EditActive(uint8_t& exit) {
    core::TFixture& f = Fixture();
    switch (active_) {
      case 0: {
        int16_t n = rec_.CurrentFixture;
        ui::EditSmallIntField(n, core::kFixtureCount, 1, 2, int16_t(ValueColumn() + 6), Row(0), exit);
        if (n != rec_.CurrentFixture) SetFixture(n);
        break;
      }
      case 1: case 2: case 3: {
        // Fields of a packed record: read and written by value.
        float v = active_ == 1 ? +f.X : active_ == 2 ? +f.Y : +f.Z;
        ui::EditFloatField(v, ValueColumn(), Row(active_), 9999.999f, 0, 3, exit);
        if (active_ == 1) f.X = v;
        else if (active_ == 2) f.Y = v;
        else f.Z = v;
        break;
      }
      case 4: case 5: {
        char c = active_ == 4 ? f.CentreX : f.CentreY;
        ui::EditLetterChoiceField(c, YesNoOptions(), ValueColumn(), Row(active_), exit);
        if (c == 'Y') c = 'J';
        if (active_ == 4) f.CentreX = c;
        else f.CentreY = c;
        break;
      }
      default: {
        std::string name = f.Name.Get();
        int16_t caret = 1;
        ui::EditField(LabelColumn(), Row(kNameRow), kNameLength, 0, name, caret, kWhite, kBlack, exit);
        if (name.size() > size_t(kNameLength)) name.resize(kNameLength);
        ui::TrimTrailingBlanks(name);
        f.Name.Set(name);
        break;
      }
    }
  }

  void SetFixture(int n) {
    rec_.CurrentFixture = uint8_t(std::clamp(n, 1, core::kFixtureCount));
    DrawRows();
  }

  // A step by `by` fixtures; stepping into or past a limit sounds the alert and keeps it.
  void Step(int by) {
    const int n = rec_.CurrentFixture + by;
    if (n <= 1 || n >= core::kFixtureCount) {
      if (n < 1 || n > core::kFixtureCount || std::abs(by) > 1) ui::AlertBeep();
    }
    SetFixture(n);
  }

  uint8_t CancelQuestion() {
    WaitButtonsReleased();
    return core::AskYesNo(Text(29)) ? 3 : 0;
  }

  // The click that ended the field, taken where it was pressed.
  void Click(uint8_t& exit, bool& outside) {
    core::MouseX = core::MouseMessageX, core::MouseY = core::MouseMessageY;
    WaitButtonsReleased();
    exit = 0;
    if (ui::MouseInButton(ok_)) exit = 8;
    else if (ui::MouseInButton(cancel_)) exit = CancelQuestion();
    else if (ui::MouseInButton(scroll_[0])) Step(-1);
    else if (ui::MouseInButton(scroll_[1])) Step(-5);
    else if (ui::MouseInButton(scroll_[2])) Step(5);
    else if (ui::MouseInButton(scroll_[3])) Step(1);
    else if (const int r = ClickedRow(); r >= 0) active_ = r;
    else if (core::MouseX < window_.left || core::MouseX > window_.right || core::MouseY < window_.top ||
             core::MouseY > window_.bottom)
      outside = true;
  }

  int ClickedRow() const {
    for (int r = 0; r < kRowCount; ++r)
      if (ui::MouseInButton(rows_[size_t(r)])) return r;
    return -1;
  }

  void FieldExit(uint8_t& exit) {
    switch (exit) {
      case 2: case 5: active_ = std::min(active_ + 1, kNameRow); break;
      case 4: active_ = std::max(active_ - 1, 0); break;
      case 6: case 7:
        Step(exit == 6 ? 1 : -1);
        exit = 0;
        break;
      case 9: {
        // The menu's own result (measured or not) does not end the table.
        uint8_t state = 0;
        if (FixtureProbeMenu != nullptr) FixtureProbeMenu(rec_, job_, rec_.CurrentFixture, state, Row(0), ValueColumn());
        rec_.CurrentFixture = FixtureInUse(rec_);
        DrawRows();
        exit = 0;
        break;
      }
      default: break;
    }
  }

  core::TMachineRecord& rec_;
  TMachineJob& job_;
  ui::TScreenWindow window_;
  ui::TButtonRect ok_{}, cancel_{};
  std::array<ui::TButtonRect, 4> scroll_{};
  std::array<ui::TButtonRect, kRowCount> rows_{};
  int active_ = 0;
};

}  // namespace

uint8_t FixtureInUse(const core::TMachineRecord& rec) {
  const uint8_t f = rec.CurrentFixture;
  return uint8_t(std::clamp<int>(f, 1, core::kFixtureCount));
}

void ResetFixtureTableState() { FixtureProbeMenu = RunEdgeProbingMenu; }

void EditFixtures(core::TMachineRecord& rec, TMachineJob& job) {
  TFixtureDialog dialog(rec, job);
  dialog.Run();
}

}  // namespace machine
