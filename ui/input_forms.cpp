#include "ui/input_forms.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <span>
#include <vector>

#include "core/app_shell.hpp"
#include "core/base_drawing.hpp"
#include "core/crosshair.hpp"
#include "core/display_options.hpp"
#include "core/input_polling.hpp"
#include "core/language_texts.hpp"
#include "core/main_window.hpp"
#include "core/program_entry.hpp"
#include "core/string_helpers.hpp"
#include "platform/images.hpp"
#include "platform/surface.hpp"
#include "ui/info_lines.hpp"
#include "ui/line_edit.hpp"
#include "ui/own_windows.hpp"
#include "ui/picture_archive.hpp"
#include "ui/pictures.hpp"
#include "ui/screen_text.hpp"
#include "ui/view_input.hpp"

namespace ui {

TToolPickerHook ToolPickerHook = nullptr;
TPickLayerHook PickLayerHook = nullptr;
TDrawToolProfileHook DrawToolProfileHook = nullptr;
TLayerColorHook LayerColorHook = nullptr;
TLayerColorHook LayerLabelColorHook = nullptr;
uint8_t LastFormExitCode = 0;

namespace {

constexpr int16_t kWhite = 261;
constexpr int16_t kBlack = 274;
constexpr uint32_t kPictureAreaRgb = 0xC0C0C8;  // RGB (192, 192, 200)
constexpr int kResultRecord = kFormRecords - 1;
constexpr int kMaxValueWidth = kFormMaxValueWidth;
constexpr int kMaxLabelLength = 39;
constexpr uint8_t kExitCancel = 3;
constexpr uint8_t kExitOk = 8;
constexpr uint8_t kExitTool = 11;

// Layout and state of one running form.
struct TForm {
  TFormFields* fields = nullptr;
  int count = 0;
  bool clickOutsideEnds = false;
  int16_t placement = 5;
  std::string title;
  TScreenWindow window;
  int16_t labelWidth = 15, valueWidth = 8, pictureRows = 0;
  int16_t toolNumber = -1;
  bool listPicked = true;  // the next choice field shows its selection and waits
  TButtonRect ok{}, cancel{};
  std::vector<std::string> savedTexts;
  std::vector<float> savedValues;

  TFormField& Field(int n) { return (*fields)[size_t(n - 1)]; }
  int16_t LabelColumn() const { return int16_t(window.left / 8 + 1); }
  int16_t ValueColumn() const { return int16_t(LabelColumn() + labelWidth + 1); }
  int16_t FieldRow(int n) const { return int16_t(window.top / 16 + 2 + pictureRows + n - 1); }
  int16_t FieldWidth(int n) { return int16_t(std::clamp<int>(Field(n).width, 1, kMaxValueWidth)); }
  int16_t FieldColumn(int n) { return int16_t(ValueColumn() + valueWidth - FieldWidth(n)); }
  int16_t PictureBottom() const { return int16_t(window.top + 29 + 16 * pictureRows); }
};

bool Inside(int16_t x, int16_t y, int x1, int y1, int x2, int y2) { return x > x1 && x < x2 && y > y1 && y < y2; }

bool IsNumberType(char t) { return t == 'S' || t == 'I' || t == 'L' || t == 'W'; }
bool IsYesNoType(char t) { return t == 'B' || t == 'D'; }

std::string YesNoValueText(float value) { return core::LanguageText(value > 0.5f ? 100 : 101, 5); }

// The text a field shows, width characters wide for numbers.
std::string FieldText(const TFormField& f, int16_t width) {
  switch (f.type) {
    case 'S': return FloatText(uint8_t(width), f.decimals, f.value);
    case 'I': return FloatText(uint8_t(width), 0, f.value);
    case 'L':
    case 'W': {
      std::string s = FloatText(uint8_t(width), 0, f.value);
      if (!s.empty()) s[0] = '#';
      return s;
    }
    case 'T': {
      std::string s = f.valueText;
      if (s.size() < size_t(width)) s.resize(size_t(width), ' ');
      return s;
    }
    case 'B':
    case 'D': return YesNoValueText(f.value);
    case 'A': {
      const int k = int(std::lround(f.value));
      if (f.list == nullptr) return {};
      // A stored value the list has no entry for is shown as its number; it
      // stays unless an entry is picked.
      if (k < 1 || k > kDropDownEntries || f.list->entries[k - 1].length == 0)
        return FloatText(uint8_t(width), 0, f.value);
      return f.list->entries[k - 1].Get();
    }
    case 'F': return f.valueText;
    default: return {};
  }
}

void ShowFieldValue(TForm& form, int n, bool editing) {
  TFormField& f = form.Field(n);
  const int16_t w = form.FieldWidth(n);
  const std::string text = FieldText(f, w);
  if (text.empty()) return;
  const int16_t col = form.FieldColumn(n), row = form.FieldRow(n);
  if ((f.type == 'L' || f.type == 'W') && !editing && LayerColorHook != nullptr) {
    const int16_t layer = int16_t(std::lround(f.value));
    const uint32_t back = LayerColorHook(layer);
    const uint32_t fore = LayerLabelColorHook != nullptr ? LayerLabelColorHook(layer) : 0;
    FillGridCells(col, row, w, back);
    GridTextRgb(col, row, text, back, fore, false);
    return;
  }
  GridText(col, row, text, editing ? kBlack : kWhite, editing ? kWhite : kBlack, false);
}

void DrawFormFields(TForm& form) {
  const int16_t right = form.window.right;
  for (int n = 1; n <= form.count; ++n) {
    const int16_t row = form.FieldRow(n);
    core::SetDrawColor(kBlack);
    GridTextNoFill(form.LabelColumn(), row, form.Field(n).label, kWhite, kBlack, false);
    DrawFieldBox(int16_t(8 * form.ValueColumn()), int16_t(16 * row + 2), int16_t(right - 6), int16_t(16 * row + 17), 0);
    ShowFieldValue(form, n, false);
  }
}

void DrawForm(TForm& form) {
  DrawOkCancelFrame(form.window, form.title, false, form.ok, form.cancel);
  DrawFormFields(form);
  core::SetCopyMode();
  core::RepaintFlag = 0;
}

void DrawPictureArea(TForm& form, int current) {
  if (form.pictureRows <= 0) return;
  const TScreenWindow& w = form.window;
  const int16_t bottom = form.PictureBottom();
  core::FillBar(int16_t(w.left + 6), int16_t(w.top + 29), int16_t(w.right - 6), bottom, kPictureAreaRgb);
  core::SetDrawColor(kBlack);
  core::DrawLine(int16_t(w.left + 6), bottom, int16_t(w.right - 5), bottom);
  const TFormField& f = form.Field(current);
  if (!f.pictureName.empty() && f.pictureWidth > 1 && f.pictureHeight > 1)
    DrawPictureByName(f.pictureName, int16_t(w.left + 6), int16_t(bottom - f.pictureHeight), f.pictureWidth,
                      f.pictureHeight, kTransparentTopLeft);
  if (form.toolNumber >= 0 && DrawToolProfileHook != nullptr)
    DrawToolProfileHook(form.toolNumber, int16_t(w.right - 110), int16_t(bottom - 143), int16_t(w.right - 6),
                        int16_t(bottom - 1));
}

// ---- Editing one field -------------------------------------------------------------

// The whole text of a number field's value, with its decimals: the text
// shown may be cut to the field, the one edited never is.
std::string FullNumberText(const TFormField& f) {
  char buf[400];
  std::snprintf(buf, sizeof buf, "%.*f", f.type == 'S' ? int(f.decimals) : 0, double(f.value));
  return buf;
}

// A number field is edited from its whole text, in a field widened to the
// left where the text is longer than the field (the cells under the
// widening are put back afterwards). A text left as it was gives the value
// back exactly: showing a number never changes it.
void EditNumberField(TForm& form, int n, uint8_t& exitCode) {
  TFormField& f = form.Field(n);
  const int16_t w = form.FieldWidth(n);
  const std::string full = FullNumberText(f);
  const int16_t room = int16_t(form.FieldColumn(n) - form.LabelColumn());
  const int16_t extra = int16_t(std::clamp<int>(int(full.size()) - w, 0, room));
  const int16_t column = int16_t(form.FieldColumn(n) - extra), row = form.FieldRow(n);
  core::TBitmap under;
  if (extra > 0) SaveScreenArea(int16_t(8 * column), int16_t(8 * form.FieldColumn(n)), int16_t(16 * row + 1), 1, under);
  std::string text = full;
  for (;;) {
    exitCode = 0;
    EditFieldFromEnd(column, row, int16_t(w + extra), 2, text, kBlack, kWhite, exitCode);
    int16_t errorPos = 0;
    const float v = text == full ? f.value : core::EvaluateNumberText(text, errorPos);
    if (errorPos != 0) continue;  // not a number: edited again, also after Esc
    if (v > f.maximum || v < f.minimum) {
      if (exitCode == kExitCancel) {
        f.value = f.minimum;
        break;
      }
      if (f.type == 'W') f.value = std::clamp(v, f.minimum, f.maximum);
      continue;
    }
    f.value = v;
    break;
  }
  if (extra > 0) RestoreScreenArea(int16_t(8 * column), int16_t(16 * row + 1), under);
  if (f.type == 'W') {
    form.toolNumber = int16_t(std::lround(f.value));
    if (exitCode == 9) exitCode = kExitTool;
  }
  if (f.type == 'L' && exitCode == 9) {
    if (PickLayerHook != nullptr) {
      const int16_t picked = PickLayerHook(int16_t(std::lround(f.value)));
      if (picked >= 0) f.value = picked;
    }
    exitCode = 0;
  }
}

void EditTextField(TForm& form, int n, uint8_t& exitCode) {
  TFormField& f = form.Field(n);
  std::string text = f.valueText;
  exitCode = 0;
  EditFieldFromEnd(form.FieldColumn(n), form.FieldRow(n), form.FieldWidth(n), f.width == 1 ? 1 : 0, text, kBlack,
                   kWhite, exitCode);
  if (exitCode != kExitCancel) f.valueText = text;
}

// A key of a field that waits: yes/no letters (when `yesNo`), Tab, Enter,
// Esc and the extended keys.
void HandleWaitKey(TForm& form, int n, bool yesNo, uint8_t& exitCode) {
  const uint8_t c = core::ReadKeyCode();
  switch (c) {
    case 0: MapFunctionKeyExit(exitCode); return;
    case 9: exitCode = 5; return;
    case 13: exitCode = 2; return;
    case 27: exitCode = kExitCancel; return;
    default: break;
  }
  if (!yesNo) return;
  const uint8_t u = uint8_t(c >= 'a' && c <= 'z' ? c - 32 : c);
  if (u == 'J' || u == 'O' || u == 'Y') form.Field(n).value = 1.0f;
  else if (u == 'N') form.Field(n).value = 0.0f;
  else return;
  GridText(form.FieldColumn(n), form.FieldRow(n), FieldText(form.Field(n), form.FieldWidth(n)), kWhite, kBlack,
           true);
}

// The yes/no field, and fields that cannot be edited (no letters): shown
// inverted until a mouse button or a key ends it.
void WaitField(TForm& form, int n, bool yesNo, uint8_t& exitCode) {
  const std::string text = FieldText(form.Field(n), form.FieldWidth(n));
  GridText(form.FieldColumn(n), form.FieldRow(n), text.empty() ? std::string(1, ' ') : text, kWhite, kBlack,
           true);
  exitCode = 0;
  while (exitCode == 0) {
    // The buttons are read without the screen poll: its key handling would
    // take a J or N that arrives during its pump for a click.
    core::RefreshMouseState();
    if (core::KeyCodeAvailable()) {
      HandleWaitKey(form, n, yesNo, exitCode);
      continue;
    }
    // A view change or a close request cancels, as in the poll.
    if (core::RepaintFlag == 1 || CloseRequestWaiting()) core::MouseButtonState = 4;
    const uint8_t buttons = core::MouseButtonState;
    if (buttons == 2) exitCode = 2;
    else if (buttons == 4 || buttons == 6) exitCode = kExitCancel;
    else if (buttons == 1) exitCode = 9;
  }
}

void EditChoiceField(TForm& form, int n, uint8_t& exitCode) {
  TFormField& f = form.Field(n);
  TDropDownList& list = *f.list;
  list.column = form.FieldColumn(n);
  list.row = form.FieldRow(n);
  list.width = form.FieldWidth(n);
  list.selected = int16_t(std::lround(f.value));
  RunDropDownList(list, !form.listPicked);
  f.value = std::clamp(float(list.selected), f.minimum, f.maximum);
  exitCode = list.result;
  form.listPicked = exitCode == 1;
}

void EditOneField(TForm& form, int n, uint8_t& exitCode) {
  const char type = form.Field(n).type;
  if (IsNumberType(type)) EditNumberField(form, n, exitCode);
  else if (type == 'T') EditTextField(form, n, exitCode);
  else if (IsYesNoType(type)) WaitField(form, n, true, exitCode);
  else if (type == 'A' && form.Field(n).list != nullptr) EditChoiceField(form, n, exitCode);
  else WaitField(form, n, false, exitCode);
  if (type != 'A') form.listPicked = false;
  ShowFieldValue(form, n, false);
}

// ---- Mouse, navigation, tool field ------------------------------------------------------

enum class MouseResult { None, Ended };

MouseResult HandleFormMouse(TForm& form, int& current, uint8_t& exitCode) {
  // The state the edit ended with: reading the position pumps messages,
  // which may already bring the button's release.
  const uint8_t buttons = core::MouseButtonState;
  int16_t x = 0, y = 0;
  core::ReadMousePosition(x, y);
  if ((buttons & 2) == 0) return MouseResult::None;
  TScreenWindow& w = form.window;
  if (Inside(x, y, form.ok.left, form.ok.top, form.ok.right, form.ok.bottom)) {
    exitCode = kExitOk;
  } else if (Inside(x, y, form.cancel.left, form.cancel.top, form.cancel.right, form.cancel.bottom)) {
    exitCode = kExitCancel;
  } else if (form.placement >= 1 && form.placement <= 9 && Inside(x, y, w.left, w.top, w.right, w.top + kCaptionStripHeight)) {
    DragWindow(w);
    exitCode = 0;
  } else if (form.toolNumber >= 0 && form.pictureRows > 0 &&
             Inside(x, y, w.right - 110, form.PictureBottom() - 143, w.right - 6, form.PictureBottom() - 1)) {
    exitCode = kExitTool;
  } else if (Inside(x, y, w.left, w.top, w.right, w.bottom)) {
    for (int n = 1; n <= form.count; ++n) {
      const int16_t row = form.FieldRow(n);
      if (y > 16 * row && y < 16 * row + 16) {
        current = n;
        exitCode = 0;
        WaitMouseRelease();
      }
    }
  } else if (form.clickOutsideEnds) {
    exitCode = 2;
    return MouseResult::Ended;
  }
  return MouseResult::None;
}

// Exit 11: the tool field (low four bits of its tool flags 1) gets the tool
// chosen in the tool library; the high four bits are the mode.
void RunToolPicker(TForm& form) {
  if (ToolPickerHook == nullptr) return;
  for (int n = 1; n <= form.count; ++n) {
    TFormField& f = form.Field(n);
    if ((f.toolFlags & 0x0F) != 1) continue;
    f.value = ToolPickerHook(int16_t(std::lround(f.value)), int16_t(f.toolFlags >> 4));
    form.toolNumber = int16_t(std::lround(f.value));
    ShowFieldValue(form, n, false);
    return;
  }
}

// Moves `current` by the exit code; true when the form ends.
bool Navigate(TForm& form, int& current, uint8_t& exitCode) {
  if (exitCode == 1) {
    exitCode = 2;
    return false;  // a pick keeps the choice field current
  }
  switch (exitCode) {
    case 2: ++current; return current > form.count;
    case 4:
    case 7: if (current > 1) --current; return false;
    case 5:
    case 6: if (current < form.count) ++current; return false;
    case 3:
    case 8:
    case 9:
    case 10: return true;
    case kExitTool: RunToolPicker(form); return false;
    default: return false;
  }
}

// ---- Opening and closing --------------------------------------------------------------

void MeasureForm(TForm& form) {
  int longest = 0, widest = 0, picW = 0, picH = 0;
  for (int n = 1; n <= form.count; ++n) {
    TFormField& f = form.Field(n);
    if (f.label.size() > size_t(kMaxLabelLength)) f.label.resize(kMaxLabelLength);
    longest = std::max<int>(longest, int(f.label.size()));
    widest = std::max<int>(widest, form.FieldWidth(n));
    if (!f.pictureName.empty()) {
      picW = std::max<int>(picW, f.pictureWidth);
      picH = std::max<int>(picH, f.pictureHeight);
    }
  }
  form.valueWidth = int16_t(std::clamp(widest, 8, kMaxValueWidth));
  form.labelWidth = int16_t(std::max({15, longest, int(form.title.size()) - form.valueWidth}));
  if (picW > 1 && picH > 1) {
    form.pictureRows = int16_t((picH + 15) / 16);
    form.labelWidth = int16_t(std::max<int>(form.labelWidth, (picW + 7) / 8 - form.valueWidth - 2));
  }
}

void PlaceForm(TForm& form) {
  const int width = (form.labelWidth + 3 + form.valueWidth) * 8;
  const int rows = form.count + 3 + form.pictureRows;
  const int height = rows * 16 - 8;
  int16_t cx = 0, cy = 0;
  ScreenCentreCell(cx, cy);
  const int p = form.placement >= 1 && form.placement <= 9 ? form.placement : 5;
  const int column = (p - 1) % 3, line = (p - 1) / 3;
  int x = column == 0 ? core::ViewWindow.left : column == 1 ? cx - width / 2 : core::ScreenMaxX + 1 - width;
  int y = line == 0 ? core::ViewWindow.top : line == 1 ? (cy / 16 - rows / 2) * 16 : core::ScreenMaxY + 1 - height;
  x = std::max(0, x / 8 * 8);
  y = std::max(0, y / 16 * 16);
  TScreenWindow& w = form.window;
  w.left = int16_t(x);
  w.top = int16_t(y);
  w.right = int16_t(x + width - 1);
  w.bottom = int16_t(y + height - 1);
  w.lines = int16_t(rows);
  w.align = 1;
}

void SaveValues(TForm& form) {
  for (int n = 1; n <= form.count; ++n) {
    TFormField& f = form.Field(n);
    if (f.valueText.size() > size_t(form.valueWidth)) f.valueText.resize(size_t(form.valueWidth));
    form.savedTexts.push_back(f.valueText);
    form.savedValues.push_back(f.value);
  }
}

bool RestoreOrCompare(TForm& form, bool restore) {
  bool changed = false;
  for (int n = 1; n <= form.count; ++n) {
    TFormField& f = form.Field(n);
    const size_t k = size_t(n - 1);
    if (restore) {
      f.valueText = form.savedTexts[k];
      f.value = form.savedValues[k];
    } else if (f.valueText != form.savedTexts[k] || f.value != form.savedValues[k]) {
      changed = true;
    }
  }
  return changed;
}

// Runs the fields until the form ends; returns the exit code.
uint8_t RunFormLoop(TForm& form, int& current) {
  const uint16_t command = core::CommandCode;
  uint8_t exitCode = 0;
  for (;;) {
    DrawPictureArea(form, current);
    EditOneField(form, current, exitCode);
    core::CommandCode = command;
    if (core::RepaintFlag != 0) {
      const TScreenWindow& w = form.window;
      if (core::RectNeedsRepaint(w.left, w.top, w.right, w.bottom)) DrawForm(form);
      else core::RepaintFlag = 0;
      exitCode = 0;
    }
    if (HandleFormMouse(form, current, exitCode) == MouseResult::Ended) return exitCode;
    const char type = form.Field(current).type;
    if (type == 'D' && exitCode != 0 && form.Field(current).value > 0.5f) return exitCode;
    if (Navigate(form, current, exitCode)) return exitCode;
  }
}

void FinishRecords(TForm& form, int current, uint8_t exitCode) {
  TFormFields& fields = *form.fields;
  for (TFormField& f : fields) {
    f.decimals = 0;
    f.list.reset();
  }
  if (exitCode > 8 && current >= 1 && current <= form.count) form.Field(current).decimals = exitCode;
  const bool cancelled = exitCode == kExitCancel;
  const bool changed = RestoreOrCompare(form, cancelled);
  TFormField& result = fields[kResultRecord];
  result.decimals = exitCode;
  LastFormExitCode = exitCode;
  result.minimum = float(current);
  result.width = changed ? 1 : 0;
}

}  // namespace

void InputFormDialog(const std::string& title, TFormFields& fields, uint8_t count, int16_t placement) {
  WaitMouseRelease();
  const int n = std::min<int>(count & kFormCountMask, kFormMaxFields);
  if (n == 0) return;
  core::HideCrosshair();
  TForm form;
  form.fields = &fields;
  form.count = n;
  form.clickOutsideEnds = (count & kFormClickOutside) != 0;
  form.placement = placement;
  form.title = title;
  while (!form.title.empty() && form.title.back() == ' ') form.title.pop_back();
  MeasureForm(form);
  SaveValues(form);
  PlaceForm(form);
  const uint8_t repaint = core::RepaintFlag;
  int current = 1;
  uint8_t exitCode = 0;
  for (;;) {
    OpenWindow(form.window);
    DrawForm(form);
    EnterArrowCursorMode();
    current = 1;
    form.listPicked = true;
    exitCode = RunFormLoop(form, current);
    CloseWindow(form.window);
    // A repaint request while the form closes shows it again from its first field.
    if (core::RepaintFlag == 0) break;
  }
  core::RepaintFlag = repaint;
  FinishRecords(form, current, exitCode);
  if (!form.clickOutsideEnds) WaitMouseRelease();
}

// Every text a field's value column may show.
std::vector<std::string> ShownValueTexts(TFormField& f, int16_t width) {
  std::vector<std::string> texts;
  if (IsNumberType(f.type)) {
    const float kept = f.value;
    for (const float v : {kept, f.minimum, f.maximum}) {
      f.value = v;
      texts.push_back(FieldText(f, width));
    }
    f.value = kept;
  } else if (IsYesNoType(f.type)) {
    texts = {YesNoValueText(1.0f), YesNoValueText(0.0f)};
  } else if (f.type == 'A' && f.list != nullptr) {
    for (const auto& e : f.list->entries)
      if (e.length > 0) texts.push_back(e.Get());
  } else {
    texts.push_back(FieldText(f, width));
  }
  return texts;
}

TFormLayoutView FormLayoutView(TFormFields& fields, uint8_t count, const std::string& title) {
  TForm form;
  form.fields = &fields;
  form.count = std::min<int>(count & kFormCountMask, kFormMaxFields);
  form.placement = 0;
  form.title = title;
  while (!form.title.empty() && form.title.back() == ' ') form.title.pop_back();
  MeasureForm(form);
  PlaceForm(form);
  const TScreenWindow& w = form.window;
  TFormLayoutView view;
  view.left = w.left, view.top = w.top, view.right = w.right, view.bottom = w.bottom;
  // Where DrawOkCancelFrame puts the cancel picture.
  view.cancel = {1, int16_t(w.right - 26), int16_t(w.top + 4), int16_t(w.right - 6), int16_t(w.top + 24)};
  for (int n = 1; n <= form.count; ++n) {
    TFormField& f = form.Field(n);
    TFormValueRoom r;
    r.label = f.label;
    r.texts = ShownValueTexts(f, form.FieldWidth(n));
    r.textLeft = 8 * form.FieldColumn(n);
    r.boxLeft = 8 * form.ValueColumn();
    r.boxInnerRight = w.right - 7;  // the box ends 6 pixels inside the window, its frame included
    r.boxTop = 16 * form.FieldRow(n) + 2;
    r.labelRight = 8 * (form.LabelColumn() + int(f.label.size())) - 1;
    view.fields.push_back(std::move(r));
  }
  return view;
}

void RunInputFormWithPicture(const std::string& title, TFormFields& fields, uint8_t count,
                             const std::string& picture, int16_t pictureWidth, int16_t pictureHeight,
                             int16_t placement) {
  const std::string name = picture.substr(0, size_t(kMaxLabelLength));
  for (TFormField& f : fields) {
    f.pictureName = name;
    f.pictureWidth = pictureWidth;
    f.pictureHeight = pictureHeight;
    f.toolFlags = 0;
  }
  InputFormDialog(title, fields, count, placement == 1 ? 5 : placement);
}

void SetWholeField(TFormField& f, std::string label, float value, uint8_t width, float minimum, float maximum) {
  f.label = std::move(label);
  f.type = 'I';
  f.value = value;
  f.width = width;
  f.minimum = minimum;
  f.maximum = maximum;
}

void SetNumberField(TFormField& f, std::string label, float value, uint8_t decimals, float minimum, float maximum) {
  SetWholeField(f, std::move(label), value, 8, minimum, maximum);
  f.type = 'S';
  f.decimals = decimals;
}

void SetYesNoField(TFormField& f, std::string label, bool value) {
  f.label = std::move(label);
  f.type = 'B';
  f.width = 5;
  f.value = value ? 1.0f : 0.0f;
}

void RunInputForm(const std::string& title, TFormFields& fields, uint8_t count) {
  RunInputFormWithPicture(title, fields, count, "", 0, 0, 5);
}

void RunPicturedInputForm(const std::string& title, TFormFields& fields, uint8_t count, const std::string& picture,
                          int16_t pictureWidth, int16_t pictureHeight) {
  RunInputFormWithPicture(title, fields, count, picture, pictureWidth, pictureHeight, 5);
}

void RunFourValueForm(const std::string& title, const std::string& label1, float& value1,
                      const std::string& label2, float& value2, const std::string& label3, float& value3,
                      const std::string& label4, float& value4, uint8_t count, uint8_t& exitCode) {
  TFormFields fields;
  float* values[4] = {&value1, &value2, &value3, &value4};
  const std::string* labels[4] = {&label1, &label2, &label3, &label4};
  for (int k = 0; k < 4; ++k) {
    TFormField& f = fields[size_t(k)];
    f.label = *labels[k];
    f.value = *values[k];
    f.type = 'S';
    f.width = 8;
    f.decimals = 3;
    f.maximum = 9999.999f;
    f.minimum = -9999.999f;
  }
  RunInputFormWithPicture(title, fields, count, "", 0, 0, 1);
  for (int k = 0; k < 4; ++k) *values[k] = fields[size_t(k)].value;
  exitCode = fields[kResultRecord].decimals;
}

// ---- Pictures by name -------------------------------------------------------------------

namespace {

// Nearest-neighbour scaling into the rectangle, keeping the aspect ratio.
void DrawImageScaled(const platform::Image& image, int16_t x, int16_t y, int16_t width, int16_t height) {
  if (image.Empty() || width < 1 || height < 1) return;
  const double s = std::min(double(width) / image.width, double(height) / image.height);
  const int w = std::max(1, int(image.width * s)), h = std::max(1, int(image.height * s));
  for (int j = 0; j < h; ++j) {
    const int sy = std::min(image.height - 1, int(j / s));
    for (int i = 0; i < w; ++i)
      core::DrawPixelRGB(int16_t(x + i), int16_t(y + j), image.PixelRgb(std::min(image.width - 1, int(i / s)), sy));
  }
}

}  // namespace

void DrawPictureByName(const std::string& name, int16_t x, int16_t y, int16_t width, int16_t height,
                       int16_t transparent) {
  if (core::DrawDC == nullptr || name.empty()) return;
  const std::string ext = name.size() >= 4 ? name.substr(name.size() - 4) : std::string();
  if (ext == ".vpx" || ext == ".BMP") {
    DrawIndexedBmpFile(name, transparent, x, 1.0f, y, width, height);
  } else if (ext == ".GIF" || ext == ".JPG") {
    // Decoded in memory: a temporary file in the work folder could meet a
    // file of the same name that another part of the program writes.
    std::vector<uint8_t> data;
    if (!ReadArchiveMember(kFormPictureArchiveName, name, data)) return;
    platform::Image image;
    const auto bytes = std::span<const uint8_t>(data.data(), data.size());
    const platform::ImageError e = ext == ".GIF" ? platform::ReadGif(bytes, image) : platform::ReadJpeg(bytes, image);
    if (e == platform::ImageError::None) DrawImageScaled(image, x, y, width, height);
  } else {
    core::DrawBitmapResource(x, y, width, height, name, platform::kSrcCopy);
  }
}

void ResetInputFormsState() {
  ToolPickerHook = nullptr;
  PickLayerHook = nullptr;
  DrawToolProfileHook = nullptr;
  LayerColorHook = nullptr;
  LayerLabelColorHook = nullptr;
  LastFormExitCode = 0;
}

}  // namespace ui
