// The tool table dialog, its field menu and the template picker.
#include "drawing/tool_dialog.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/base_drawing.hpp"
#include "core/crosshair.hpp"
#include "core/display_options.hpp"
#include "core/input_polling.hpp"
#include "core/language_texts.hpp"
#include "core/title_line.hpp"
#include "drawing/tool_library.hpp"
#include "drawing/tool_profile.hpp"
#include "drawing/tool_table.hpp"
#include "ui/buttons.hpp"
#include "ui/choice_menu.hpp"
#include "ui/help_topics.hpp"
#include "ui/info_lines.hpp"
#include "ui/line_edit.hpp"
#include "ui/line_input.hpp"
#include "ui/own_windows.hpp"
#include "ui/screen_text.hpp"
#include "ui/view_input.hpp"

namespace drawing {

// Shared by every run of the dialog: the menu's copy puts the whole current tool and the field
// under the pointer here, and paste reads them back. A tool.Version of 0 is taken as an empty
// clipboard: the paste entry is marked and does nothing.
TToolClipboard ToolClipboard;

namespace {

// A language text without its trailing blanks.
std::string Text(uint16_t n) { return core::LanguageText(int16_t(n), -39); }

// Colour numbers handed to the grid-text and button calls; kFace is the face behind list lines and
// buttons.
constexpr int16_t kBlack = 274, kWhite = 261, kFace = 260;
// Grid columns of the value boxes and of the on/off flags of layout 1, and the usual value box
// width; the name field is drawn 20 wide instead.
constexpr int16_t kValueColumn = 40, kFlagColumn = 52, kValueWidth = 10;
// The tool list fills grid rows 3 to 7, 16 pixels each, so pixels 48 to 127. Five visible lines is
// why NextTool keeps index within firstShown+4 and the page moves go in steps of 5.
constexpr int16_t kListRow = 3, kListRows = 5;
constexpr int16_t kHelpTopic = 944;
// Text numbers, read through Text(), which trims trailing blanks.
constexpr uint16_t kTextCaption = 540, kTextTooDeep1 = 2887, kTextTooDeep2 = 2888, kTextAttention = 1505;
constexpr uint16_t kTextWrongList = 3640, kTextListExample = 5040, kTextTemplates = 2889;
constexpr int16_t kTextTypeButton = 6580;
constexpr float kTitleVersion = 7036.0f;
constexpr int16_t kTextOn = 799, kTextOff = 798;

// ---- Fields --------------------------------------------------------------------------

struct TFieldSpec {
  // Field number as used by place.field, FieldRow and the exit-code moves.
  int16_t field;
  int16_t row;
  int16_t label;  // text number
  const char* picture;
};

// Indexed by field - 9, so the entries must stay in field order 9..20. Row 15 is skipped: field 14
// sits on row 16, below the etched line drawn between rows 15 and 16.
constexpr TFieldSpec kMainFields[] = {
    {9, 10, 542, "WerkzNam"},  {10, 11, 543, "WERKZSNR"}, {11, 12, 544, "WerkzFrS"}, {12, 13, 545, "WerkzFWi"},
    {13, 14, 546, "WerkzFrK"}, {14, 16, 547, "WerkzFEt"}, {15, 17, 548, "WerkzOff"}, {16, 18, 549, "WerkzVXY"},
    {17, 19, 550, "WerkzEVZ"}, {18, 20, 551, "WerkzSpd"}, {19, 21, 552, "WerkzStZ"}, {20, 22, 553, "WerkzWSt"},
};
// Rows of fields 21..23 in layout 2; FieldRow also takes layout 3's rows 24 and 25 from here,
// which match kChipFields.
constexpr TFieldSpec kStepSetFields[] = {
    {21, 24, 1286, "WerkzSMX"}, {22, 25, 1287, "WerkzSbh"}, {23, 26, 1288, "WerkzSof"}};
// Layout 3's labels; its values come from FloatFieldOf.
constexpr TFieldSpec kChipFields[] = {{21, 24, 1286, "WerkzSMX"}, {22, 25, 3529, "SpanEintWi"}};

// Text row of a field; 0 when the layout has no such field.
int16_t FieldRow(int16_t field, uint8_t layout) {
  // Main fields share one row table in every layout, e.g. field 14 gives kMainFields[5].row = 16.
  if (field >= 9 && field <= 20) return kMainFields[field - 9].row;
  // Fields past the layout's last field (layout 0 ends at 20) have no row, and ShowField then
  // draws nothing.
  if (field < 21 || field > ToolDialogLastField(layout)) return 0;
  // Layout 1 puts two fields on each row, a depth and its flag: fields 21/22 on row 24, up to
  // 29/30 on row 28 (24 + 9 / 2).
  if (layout == 1) return int16_t(24 + (field - 21) / 2);
  return kStepSetFields[field - 21].row;
}

// In layout 1 the even fields 22..30 are the flags; (field - 22) / 2 gives their bit, 22 → bit 0,
// 30 → bit 4.
bool IsFlagField(int16_t field, uint8_t layout) { return layout == 1 && field >= 22 && field % 2 == 0; }

// The float a field edits, with its limits; nullptr for the name, the whole
// numbers and the flags.
struct TFloatField {
  // Stays nullptr for fields without a float; callers test it before touching the value.
  float* value = nullptr;
  float minimum = 0, maximum = 999.999f;
};

// Limits are read when the edit starts. The tip width is capped by the current cutting radius, so
// shrinking the radius later does not change an existing tip width.
TFloatField FloatFieldOf(core::TToolRecord& t, int16_t field, uint8_t layout) {
  switch (field) {
    case 10: return {&t.CuttingRadius, 0.1f, 99.999f};
    case 11: return {&t.TipWidth, 0.0f, t.CuttingRadius};
    case 12: return {&t.ConeAngle, 0.0f, 89.999f};
    case 13: return {&t.CornerRadius, 0.0f, 99.999f};
    case 14: return {&t.EngravingDepth, 0.0f, 999.999f};
    case 15: return {&t.RetractHeight, 0.0f, 999.999f};
    case 16: return {&t.FeedXY, 0.0f, 99.999f};
    case 17: return {&t.FeedZ, 0.0f, 99.999f};
    default: break;
  }
  // Layout 1's odd fields edit StepDepths[(field - 21) / 2]: field 21 → index 0 with minimum 0.01,
  // field 25 → index 2 whose minimum is StepDepths[1], so each step depth may not go below the one
  // before it.
  if (layout == 1 && field >= 21 && field % 2 == 1) {
    const int k = (field - 21) / 2;
    return {&t.StepDepths[k], k == 0 ? 0.01f : t.StepDepths[k - 1], 999.999f};
  }
  if (layout == 2 && field == 21) return {&t.StepDepth, 0.0f, 999.999f};
  if (layout == 2 && field == 22) return {&t.StepValue2, 0.0f, 999.999f};
  if (layout == 2 && field == 23) return {&t.StepValue3, 0.0f, 99.0f};
  if (layout == 3 && field == 21) return {&t.StepDepth, 0.0f, 999.999f};
  if (layout == 3 && field == 22) return {&t.ChipEntryAngle, 0.0f, 90.0f};
  // The name, the whole numbers (18..20) and the flags end here.
  return {};
}

// A float read from a packed record into an aligned local and back.
template <typename F>
void WithFloat(float* field, F f) {
  // The record is packed, so its floats may sit at any address; the callback gets a reference to
  // an aligned local, and the result is copied back even if it is unchanged.
  float v;
  std::memcpy(&v, field, sizeof v);
  f(v);
  std::memcpy(field, &v, sizeof v);
}

std::string FieldText(core::TToolRecord& t, int16_t field, uint8_t layout) {
  if (field == 9) return t.Name.Get();
  // Spindle speed and tool life are floats but are shown as rounded whole numbers, 8 wide.
  if (field == 18) return ui::LongIntText(int32_t(std::lround(t.SpindleSpeed)), 8);
  if (field == 19) return ui::LongIntText(int32_t(std::lround(t.ToolLife)), 8);
  if (field == 20) return ui::LongIntText(t.ToolNumber, 8);
  if (IsFlagField(field, layout)) {
    // Bit (field - 22) / 2 of StepFlags picks the on or off text.
    const bool on = (t.StepFlags >> ((field - 22) / 2) & 1) != 0;
    return core::LanguageText(on ? kTextOn : kTextOff, 8);
  }
  const TFloatField f = FloatFieldOf(t, field, layout);
  // A field without a float value shows an empty text.
  if (f.value == nullptr) return {};
  float v = 0;
  std::memcpy(&v, f.value, sizeof v);
  return ui::FloatText(8, 3, v);
}

// ---- Names and list lines -------------------------------------------------------------

std::string Cut15(const std::string& name) {
  // Exactly 15 characters, cut or blank-padded, so that the list columns after the name stay
  // aligned.
  std::string s = name.substr(0, 15);
  s.resize(15, ' ');
  return s;
}

std::string TipText(float v) {
  // Fits the value into 5 characters: 5.5 shows with two decimals, 12.3 with one, and anything
  // above 99.9 shows as 99.9.
  if (v <= 9.99f) return ui::FloatText(5, 2, v);
  if (v <= 99.9f) return ui::FloatText(5, 1, v);
  return ui::FloatText(5, 1, 99.9f);
}

}  // namespace

// ---- Layouts and moves -----------------------------------------------------------------

uint8_t ToolDialogLayout(uint8_t mode) {
  // Only the low 7 bits pick the layout, so a flag in the top bit does not change it; values
  // 4..127 fall back to layout 0.
  const uint8_t layout = mode & 0x7F;
  return layout <= 3 ? layout : 0;
}

int16_t ToolDialogLastField(uint8_t mode) {
  // Indexed by layout 0..3: layout 1 has five depth/flag pairs (21..30), layout 2 three step
  // fields, layout 3 two.
  constexpr int16_t last[] = {20, 30, 23, 22};
  return last[ToolDialogLayout(mode)];
}

int16_t ToolDialogLines(uint8_t mode) {
  // Window height in 16-pixel text lines, per layout; Bottom() turns it into pixels.
  constexpr int16_t lines[] = {24, 30, 28, 27};
  return lines[ToolDialogLayout(mode)];
}

// Moving above the first visible line scrolls the list so the selection becomes its top line.
bool PreviousTool(TToolDialogPlace& p) {
  if (p.index <= 0) return false;
  --p.index;
  if (p.index < p.firstShown) p.firstShown = p.index;
  return true;
}

// Scrolls so that the selection stays the last of the five visible lines: with firstShown 0 and
// index 4, moving to 5 gives firstShown 1.
bool NextTool(TToolDialogPlace& p) {
  if (p.index >= p.lastIndex) return false;
  ++p.index;
  if (p.index > p.firstShown + 4) p.firstShown = int16_t(p.index - 4);
  return true;
}

// Steps to the previous multiple of 5 below the index: 12 → 10, 10 → 5, anything below 5 → 0. Only
// a call with index already 0 reports no move. The new index becomes the top visible line.
bool PageUpTools(TToolDialogPlace& p) {
  bool moved = true;
  if (p.index < 5) {
    moved = p.index != 0;
    p.index = 0;
  } else {
    p.index = int16_t((p.index - 1) / 5 * 5);
  }
  p.firstShown = p.index;
  return moved;
}

// Steps to the next multiple of 5 (12 → 15) while the index is below lastIndex - 4; otherwise
// jumps to lastIndex and reports false even if the index changed. firstShown is clamped so a full
// page shows where possible: index 15 and lastIndex 30 give 15, lastIndex 3 gives 0.
bool PageDownTools(TToolDialogPlace& p) {
  bool moved = true;
  if (p.index < p.lastIndex - 4) {
    p.index = int16_t(p.index / 5 * 5 + 5);
  } else {
    moved = false;
    p.index = p.lastIndex;
  }
  p.firstShown = std::max<int16_t>(0, std::min<int16_t>(p.index, int16_t(p.lastIndex - 4)));
  return moved;
}

// Field 0 copies the whole record but keeps the target's colour number. The float fields are
// copied as 4 raw bytes at their offset, which needs no alignment in the packed record. Field 21
// copies StepDepth whatever the layout; field 22 copies only in layouts 2 and 3, field 23 only in
// layout 2, and fields above 23 copy nothing.
void CopyToolField(const core::TToolRecord& source, core::TToolRecord& target, int16_t field, uint8_t layout) {
  const auto copyFloat = [&](size_t offset) {
    std::memcpy(reinterpret_cast<uint8_t*>(&target) + offset, reinterpret_cast<const uint8_t*>(&source) + offset, 4);
  };
  switch (field) {
    case 0: {
      const int16_t colour = target.ColorNumber;
      std::memcpy(&target, &source, sizeof target);
      target.ColorNumber = colour;
      return;
    }
    case 9: target.Name = source.Name; return;
    case 10: return copyFloat(offsetof(core::TToolRecord, CuttingRadius));
    case 11: return copyFloat(offsetof(core::TToolRecord, TipWidth));
    case 12: return copyFloat(offsetof(core::TToolRecord, ConeAngle));
    case 13: return copyFloat(offsetof(core::TToolRecord, CornerRadius));
    case 14: return copyFloat(offsetof(core::TToolRecord, EngravingDepth));
    case 15: return copyFloat(offsetof(core::TToolRecord, RetractHeight));
    case 16: return copyFloat(offsetof(core::TToolRecord, FeedXY));
    case 17: return copyFloat(offsetof(core::TToolRecord, FeedZ));
    case 18: return copyFloat(offsetof(core::TToolRecord, SpindleSpeed));
    case 19: return copyFloat(offsetof(core::TToolRecord, ToolLife));
    case 20: target.ToolNumber = source.ToolNumber; return;
    case 21: return copyFloat(offsetof(core::TToolRecord, StepDepth));
    case 22:
      if (layout == 2) copyFloat(offsetof(core::TToolRecord, StepValue2));
      if (layout == 3) copyFloat(offsetof(core::TToolRecord, ChipEntryAngle));
      return;
    case 23:
      if (layout == 2) copyFloat(offsetof(core::TToolRecord, StepValue3));
      return;
    default: return;
  }
}

void CopyFieldIntoAllTools(std::span<core::TToolRecord> table, const TToolDialogPlace& p, int16_t field,
                           uint8_t layout) {
  // A copy of the source, taken before the loop writes into other entries of the same table.
  const core::TToolRecord source = table[size_t(p.index)];
  // Every tool from 0 to lastIndex except the current one.
  for (int16_t n = 0; n <= p.lastIndex; ++n)
    if (n != p.index) CopyToolField(source, table[size_t(n)], field, layout);
}

// list is indexed by tool number; a nonzero entry marks a tool to receive the field. Its 200
// entries cover every index the dialog allows.
void CopyFieldIntoListedTools(std::span<core::TToolRecord> table, const TToolDialogPlace& p, int16_t field,
                              uint8_t layout, const std::array<uint8_t, 200>& list) {
  const core::TToolRecord source = table[size_t(p.index)];
  for (int16_t n = 0; n <= p.lastIndex; ++n)
    if (n != p.index && list[size_t(n)] != 0) CopyToolField(source, table[size_t(n)], field, layout);
}

void ShowWrongToolListWarning() { core::ShowWarning(Text(kTextWrongList) + "!"); }

// A tool whose cone angle is practically zero and whose engraving depth exceeds twice the tip
// width, e.g. tip width 1 and depth 2.5. Used to turn the caption red after a tool move.
bool ToolTooDeepForItsTip(const core::TToolRecord& t) {
  return t.ConeAngle < 0.01f && 2 * t.TipWidth < t.EngravingDepth;
}

// ---- Templates ---------------------------------------------------------------------------

namespace {

struct TTemplateValues {
  // MakeTemplate maps them in order to EngravingDepth, TipWidth, ConeAngle, CornerRadius,
  // CuttingRadius, StepDepth, StepValue2 and StepValue3.
  float fet, frs, fwi, frk, snr, sti, brz, sof;
};

// One entry per picker button, laid out five per row; the row of an entry also decides its name
// text.
constexpr TTemplateValues kTemplateValues[kToolTemplateCount] = {
    {2, 1, 0, 0, 3, 1, 1, 10},        {3, 1.5f, 0, 0, 3, 1.5f, 1, 10}, {4, 2, 0, 0, 3, 2, 1, 10},
    {3, 0.05f, 59, 0, 1.5f, 3, 1, 10}, {3, 0.05f, 59, 0, 2, 3, 1, 10},
    {0.2f, 0.1f, 20, 0, 2, 0, 0, 0},  {0.2f, 0.15f, 20, 0, 2, 0, 0, 0}, {0.2f, 0.2f, 20, 0, 2, 0, 0, 0},
    {0.2f, 0.1f, 25, 0, 2, 0, 0, 0},  {0.2f, 0.15f, 25, 0, 2, 0, 0, 0},
    {1, 0.05f, 30, 0, 2, 0, 0, 0},    {1, 0.1f, 30, 0, 2, 0, 0, 0},    {1, 0.2f, 30, 0, 2, 0, 0, 0},
    {1, 0.4f, 30, 0, 2, 0, 0, 0},     {1, 0.8f, 30, 0, 2, 0, 0, 0},
    {0, 0, 25, 0.2f, 2, 0, 0, 0},     {0, 0, 20, 0.5f, 2, 0, 0, 0},    {0, 0, 10, 1, 2, 0, 0, 0},
    {0, 0, 0, 2, 2, 0, 0, 0},         {0, 0, 0, 3, 3, 0, 0, 0},
};

// The first three buttons of row 0 take text 2890 and its last two 2891; every later row r takes
// 2891 + r, e.g. i = 7 → row 1 → 2892.
int16_t TemplateNameText(int i) {
  const int row = i / 5, column = i % 5;
  if (row == 0) return column < 3 ? 2890 : 2891;
  return int16_t(2891 + row);
}

// Starts from InitToolRecord, sets fixed feeds, spindle speed and tool number 1, then the name and
// this template's values.
core::TToolRecord MakeTemplate(int i) {
  const TTemplateValues& v = kTemplateValues[i];
  core::TToolRecord t{};
  core::InitToolRecord(t, 0);
  t.FeedXY = 1.0f, t.FeedZ = 0.8f, t.SpindleSpeed = 20000, t.ToolNumber = 1;
  std::string name = core::LanguageText(TemplateNameText(i), 15);
  ui::TrimTrailingBlanks(name);
  t.Name.Set(name);
  t.EngravingDepth = v.fet, t.TipWidth = v.frs, t.ConeAngle = v.fwi, t.CornerRadius = v.frk;
  t.CuttingRadius = v.snr, t.StepDepth = v.sti, t.StepValue2 = v.brz, t.StepValue3 = v.sof;
  return t;
}

// Buttons 88×96 pixels on a 92×104 pitch, starting 9 and 33 pixels inside the panel; i = 7 (row 1,
// column 2) gives left + 193, top + 137. The same function serves drawing and hit testing, so both
// always agree.
core::TScreenRect TemplateButton(int16_t left, int16_t top, int i) {
  const int r = i / 5, c = i % 5;
  core::TScreenRect b{};
  b.shown = 1;
  b.left = int16_t(left + 9 + c * 92), b.top = int16_t(top + 33 + r * 104);
  b.right = int16_t(b.left + 88), b.bottom = int16_t(b.top + 96);
  return b;
}

void DrawTemplatePicker(int16_t left, int16_t top, core::TScreenRect& cancel,
                        const std::array<core::TToolRecord, kToolTemplateCount>& templates) {
  ui::DrawStandardPanel(int16_t(left + 1), int16_t(top + 1), int16_t(left + 477), int16_t(top + 449),
                        Text(kTextTemplates));
  ui::PlaceCancelPictureButton(int16_t(left + 451), int16_t(top + 5), cancel);
  for (int i = 0; i < kToolTemplateCount; ++i) {
    const core::TScreenRect b = TemplateButton(left, top, i);
    core::FillBar(b.left, b.top, b.right, b.bottom, 0xC0C0C8);
    ui::DrawSunkenFrame(b.left, b.top, b.right, b.bottom);
    // The profile is drawn 2 pixels inside the sunken frame.
    DrawToolProfile(int16_t(b.left + 2), int16_t(b.top + 2), int16_t(b.right - 2), int16_t(b.bottom - 2),
                    templates[size_t(i)], kProfileShort);
  }
}

}  // namespace

// The returned reference is to a static array, so it stays valid, but a later call overwrites its
// contents.
const std::array<core::TToolRecord, kToolTemplateCount>& ToolTemplates() {
  // Built on each call: the names come from the language texts, which a
  // language switch changes.
  static std::array<core::TToolRecord, kToolTemplateCount> templates;
  for (int i = 0; i < kToolTemplateCount; ++i) templates[size_t(i)] = MakeTemplate(i);
  return templates;
}

// Opens a window over the picker's area, draws it and waits for a click. On a template the whole
// template is copied into tool (keeping its colour number) and true is returned; cancel gives
// false and leaves tool as it was.
bool PickToolTemplate(int16_t left, int16_t top, core::TToolRecord& tool) {
  const auto& templates = ToolTemplates();
  ui::TScreenWindow w;
  w.left = int16_t(left + 1), w.top = int16_t(top + 1), w.right = int16_t(left + 477), w.bottom = int16_t(top + 449);
  // Lines of the saved screen area, from the panel height in 16-pixel rows plus two.
  w.lines = int16_t((w.bottom - w.top) / 16 + 2);
  ui::OpenWindow(w);
  core::TScreenRect cancel{};
  DrawTemplatePicker(left, top, cancel, templates);
  ui::WaitMouseRelease();  // the click that opened the picker
  int chosen = -1;
  for (bool done = false; !done;) {
    ui::PollViewInput();
    // Button state 4 ends the picker without a choice; only state 2 tests the buttons, and a click
    // elsewhere keeps it waiting.
    if (core::MouseButtonState == 4) break;
    if (core::MouseButtonState != 2) continue;
    if (ui::MouseInButton(cancel)) break;
    for (int i = 0; i < kToolTemplateCount && !done; ++i)
      if (ui::MouseInButton(TemplateButton(left, top, i))) chosen = i, done = true;
  }
  ui::CloseWindow(w);
  // The choosing click is released here so that it does not reach the dialog beneath.
  ui::WaitMouseRelease();
  if (chosen < 0) return false;
  CopyToolField(templates[size_t(chosen)], tool, 0, 0);
  return true;
}

namespace {

// Title text of the field menu: field 0 is the whole tool, fields 9..20 come from names[field -
// 9], field 22 depends on the layout and every field above 22 shares 3632.
int16_t FieldNameText(int16_t field, uint8_t layout) {
  constexpr int16_t names[] = {542, 2901, 2902, 2904, 2903, 2906, 2905, 2907, 2908, 2909, 2910, 1608};
  if (field == 0) return 3635;
  if (field >= 9 && field <= 20) return names[field - 9];
  if (field == 21) return 3630;
  if (field == 22) return layout == 2 ? 3631 : 2854;
  return 3632;
}

}  // namespace

// The menu opens 48 pixels above the pointer. Its four entries come back as selections 1..4 in
// RunFieldMenu: copy, paste, into all tools, into listed tools. A field's title wraps its name
// between texts 3633 and 3634; the tool number follows as " #n".
void BuildToolFieldMenu(ui::TChoiceMenu& menu, int16_t field, int16_t index, uint8_t layout, int16_t x, int16_t y) {
  menu.x = x, menu.y = int16_t(y - 48);
  std::string number = " #";
  number.append(std::to_string(index));
  const uint16_t nameText = uint16_t(FieldNameText(field, layout));
  const std::string name = Text(nameText);
  if (field == 0) {
    menu.title = name;
  } else {
    menu.title = Text(3633);
    menu.title.append(" ").append(name).append(" ").append(Text(3634));
  }
  menu.title.append(number);
  menu.entries[0] = Text(3636);
  menu.entries[1] = Text(3637);
  menu.entries[2] = Text(3638);
  menu.entries[3] = Text(3639);
  menu.entries[3].append(" #");
  menu.pictureKeys[0] = "Kopiere", menu.pictureKeys[1] = "Einfueg";
  menu.pictureKeys[2] = "Werkzeug", menu.pictureKeys[3] = "WerkzWSt";
  // When the clipboard is empty the paste entry gets attribute 3.
  if (ToolClipboard.tool.Version == 0) menu.attributes[1] = 3;
}

// ---- The dialog ----------------------------------------------------------------------------

namespace {

// State of one dialog run: the caller's table, the place within it, the hit rectangles of its
// buttons and what was last drawn, which Refresh compares against.
struct TToolDialog {
  std::string caption;
  std::span<core::TToolRecord> table;
  TToolDialogPlace place;
  uint8_t mode = 0, layout = 0;
  int16_t fileButtons = 0;
  ui::TScreenWindow window;
  ui::TButtonRect help{}, open{}, saveAs{}, ok{}, cancel{};
  ui::TButtonRect pageUp{}, up{}, down{}, pageDown{}, templates{};
  int16_t listedIndex = -1;               // the index the list and values were drawn for
  std::array<float, 6> drawnProfile{};     // SnR, FrS, FWi, FrK, FEt, STi last drawn
  bool profileDrawn = false;

  // Edits go straight into the caller's table; cancel restores only the index, not these values.
  core::TToolRecord& Tool() { return table[size_t(place.index)]; }
  // Last pixel row of the window, e.g. layout 0's 24 lines give 383.
  int16_t Bottom() const { return int16_t(ToolDialogLines(mode) * 16 - 1); }
};

// With warn the caption bar turns red with the too-deep texts; otherwise it shows the caption and
// lastIndex. The five title buttons are placed from the right edge, 22 pixels apart, on every
// call.
void DrawCaption(TToolDialog& d, bool warn) {
  const int16_t y2 = int16_t(d.window.top + 26);
  if (warn) {
    ui::DrawRedCaptionBar(int16_t(d.window.left + 2), int16_t(d.window.top + 2), int16_t(d.window.right - 2), y2,
                          Text(kTextAttention) + " " + Text(kTextTooDeep1) +
                              " " + Text(kTextTooDeep2));
  } else {
    ui::DrawBlueCaptionBar(int16_t(d.window.left + 2), int16_t(d.window.top + 2), int16_t(d.window.right - 2), y2,
                           d.caption + "  (" + ui::FloatText(0, 3, float(d.place.lastIndex)) + ")");
  }
  const int16_t y = int16_t(d.window.top + 4), x2 = d.window.right;
  ui::PlacePictureButton(d.cancel, int16_t(x2 - 26), y, "Abbruch");
  ui::PlacePictureButton(d.ok, int16_t(x2 - 48), y, "OK");
  ui::PlacePictureButton(d.saveAs, int16_t(x2 - 70), y, "SpeichUnter");
  ui::PlacePictureButton(d.open, int16_t(x2 - 92), y, "OEFFNEN");
  ui::PlacePictureButton(d.help, int16_t(x2 - 114), y, "KHilfe");
}

void DrawHeader() {
  constexpr std::pair<int16_t, const char*> kColumns[] = {
      {16, "Werkzeug"}, {40, "WerkzFar"}, {80, "WerkzNam"},  {208, "WerkzFrS"}, {256, "WerkzFWi"},
      {296, "WerkzFrK"}, {344, "WerkzFEt"}, {392, "WerkzOff"}, {440, "WerkzVXY"}, {488, "WerkzEVZ"},
      {528, "WerkzSpd"}, {568, "WerkzStZ"}, {600, "WerkzWSt"}};
  // Column pictures on pixel row 32, the row just above the list, at the x of the list columns.
  for (const auto& [x, picture] : kColumns) core::DrawBitmapResource(x, 32, 16, 16, picture, platform::kSrcCopy);
}

}  // namespace

// Fixed-width columns that match the header pictures. The six blanks after the index leave room
// for the colour box DrawList paints over them, and the spindle speed is shown in thousands.
std::string ToolListLineText(const core::TToolRecord& t, int16_t index) {
  return ui::SmallIntText(index, 3) + "      " + Cut15(t.Name.Get()) + TipText(t.TipWidth) +
         ui::FloatText(6, 2, t.ConeAngle) + ui::FloatText(5, 2, t.CornerRadius) +
         ui::FloatText(6, 2, t.EngravingDepth) + ui::FloatText(6, 2, t.RetractHeight) +
         ui::FloatText(6, 2, t.FeedXY) + ui::FloatText(6, 2, t.FeedZ) + ui::FloatText(5, 0, t.SpindleSpeed / 1000) +
         ui::FloatText(5, 0, t.ToolLife) + ui::FloatText(4, 0, float(t.ToolNumber));
}

namespace {

// A box in a colour number of the palette (a tool's layer colour).
void ColourBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour) {
  core::SetDrawColor(colour);
  core::SetFillStyle(1, colour);
  core::DrawFilledRect(x1, y1, x2, y2);
}

void DrawList(TToolDialog& d) {
  // Each row is cleared first, so rows past lastIndex stay empty when the list is shorter than
  // five.
  for (int16_t i = 0; i < kListRows; ++i) {
    const int16_t n = int16_t(d.place.firstShown + i), row = int16_t(kListRow + i);
    ui::FillGridCells(1, row, 78, 0xC0C0C8);
    if (n > d.place.lastIndex) continue;
    const core::TToolRecord& t = d.table[size_t(n)];
    // The last argument highlights the current tool's line.
    ui::GridText(1, row, ToolListLineText(t, n), kFace, kBlack, n == d.place.index);
    // The box lies over the blank gap that ToolListLineText leaves after the index.
    ColourBox(40, int16_t(16 * row + 2), 72, int16_t(16 * row + 13), t.ColorNumber);
  }
}

void ShowField(TToolDialog& d, int16_t field) {
  const int16_t row = FieldRow(field, d.layout);
  if (row == 0) return;
  const int16_t column = IsFlagField(field, d.layout) ? kFlagColumn : kValueColumn;
  // The name box is 20 wide, flag boxes 8, all other values kValueWidth.
  const int16_t width = field == 9 ? 20 : (column == kFlagColumn ? 8 : kValueWidth);
  ui::DrawCellFieldBox(column, row, width);
  ui::GridTextNoFill(column, row, FieldText(d.Tool(), field, d.layout), kWhite, kBlack, false);
}

// Row 9 holds the current index and its colour, beside the label DrawLabels puts there.
void DrawIndexRow(TToolDialog& d) {
  ui::DrawCellFieldBox(kValueColumn, 9, 4);
  ui::GridTextNoFill(kValueColumn, 9, ui::SmallIntText(d.place.index, 3), kWhite, kBlack, false);
  ColourBox(8 * 45, 16 * 9 + 3, 8 * 49, 16 * 9 + 13, d.Tool().ColorNumber);
}

void ShowValues(TToolDialog& d) {
  DrawIndexRow(d);
  for (int16_t f = kToolDialogFirstField; f <= ToolDialogLastField(d.mode); ++f) ShowField(d, f);
  // Value108 is shown read-only on row 21's flag column, in layout 1 always, in the others only
  // when it is positive.
  float extra = d.Tool().Value108;
  if (d.layout == 1 || extra > 0) ui::GridText(kFlagColumn, 21, ui::FloatText(6, 0, extra), kFace, kBlack, false);
}

// The picture sits at pixel x 8 and the text starts at grid column 4.
void DrawLabel(int16_t row, int16_t label, const char* picture) {
  core::DrawBitmapResource(8, int16_t(16 * row), 16, 16, picture, platform::kSrcCopy);
  ui::GridTextNoFill(4, row, core::LanguageText(label, 35), kWhite, kBlack, false);
}

void DrawLabels(TToolDialog& d) {
  DrawLabel(9, 541, "WerkzFar");
  for (const TFieldSpec& f : kMainFields) DrawLabel(f.row, f.label, f.picture);
  // Layout 1 labels its five depth rows 24..28 with texts 800..804.
  if (d.layout == 1)
    for (int16_t k = 0; k < 5; ++k) DrawLabel(int16_t(24 + k), int16_t(800 + k), "WerkzSMX");
  if (d.layout == 2) {
    for (const TFieldSpec& f : kStepSetFields) DrawLabel(f.row, f.label, f.picture);
    // Layout 2 uses the space from row 27 down to the bottom for a logo.
    ui::DrawPanelLogo(8, 16 * 27, 480, d.Bottom(), 1.4f);
  }
  if (d.layout == 3)
    for (const TFieldSpec& f : kChipFields) DrawLabel(f.row, f.label, f.picture);
  // Etched lines separate row 9 from the list above, the main fields at row 15, and the extra
  // fields at row 23.
  ui::DrawEtchedHLine(8, 16 * 9 - 4, 480);
  ui::DrawEtchedHLine(8, 16 * 15 + 8, 480);
  ui::DrawEtchedHLine(8, 16 * 23 + 8, 480);
}

void PlaceButtons(TToolDialog& d) {
  // Setting shown makes the rectangle a hit target for In.
  const auto place = [](ui::TButtonRect& b, int16_t x, int16_t y, int16_t w, int16_t h) {
    b.shown = 1, b.left = x, b.top = y, b.right = int16_t(x + w), b.bottom = int16_t(y + h);
  };
  place(d.pageUp, 520, 126, 26, 17);
  place(d.up, 548, 126, 26, 17);
  place(d.down, 576, 126, 26, 17);
  place(d.pageDown, 604, 126, 26, 17);
  place(d.templates, 400, 145, 80, 20);
  ui::DrawIconButton("DPfeilAuf", d.pageUp, kFace, kBlack, false);
  ui::DrawIconButton("PfeilAuf", d.up, kFace, kBlack, false);
  ui::DrawIconButton("PfeilAb", d.down, kFace, kBlack, false);
  ui::DrawIconButton("DPfeilAb", d.pageDown, kFace, kBlack, false);
  ui::DrawButton(core::LanguageText(kTextTypeButton, -39), "_WZTYPAUSW", d.templates, kFace, kBlack, false);
}

// The six values the profile picture depends on, in the order drawnProfile stores them.
std::array<float, 6> ProfileValues(const core::TToolRecord& t) {
  return {t.CuttingRadius, t.TipWidth, t.ConeAngle, t.CornerRadius, t.EngravingDepth, t.StepDepth};
}

// Codes without a picture of their own show "leer".
const char* OperationPicture(uint8_t code) {
  switch (code) {
    case 10: return "Stempel";
    case 15: return "SpiegelFl";
    case 20: case 23: return "Projektionen";
    case 21: case 22: return "PSchraege";
    case 24: return "PPolyRad";
    case 25: return "PSattel";
    case 26: return "PEllipse";
    case 28: return "PLiegKegel";
    case 29: case 30: return "PPolylinie";
    case 31: case 33: return "PStuetzpkt";
    case 32: return "PPolyring";
    case 40: return "Relief";
    case 50: return "FrKorr2D";
    case 60: return "SCHRAUSS";
    case 70: return "Bohrung";
    case 80: return "IMPORT";
    default: return "leer";
  }
}

void Refresh(TToolDialog& d) {
  // The list and all values are redrawn only when the index differs from the one last drawn;
  // DrawDialog and the template button force it by setting listedIndex to -1.
  if (d.listedIndex != d.place.index) {
    DrawList(d);
    ShowValues(d);
    d.listedIndex = d.place.index;
  }
  const auto values = ProfileValues(d.Tool());
  // The profile is redrawn whenever one of its six values changes, so an edit updates it without a
  // list redraw.
  if (!d.profileDrawn || values != d.drawnProfile) {
    // Indexed by layout; layouts 0 and 3 share picture mode 0.
    constexpr uint8_t kPictureMode[] = {0, 1, 2, 0};
    DrawToolProfile(487, 144, 635, 378, d.Tool(), kPictureMode[d.layout]);
    d.drawnProfile = values, d.profileDrawn = true;
  }
  // Both small pictures are drawn on every pass.
  core::DrawBitmapResource(464, 320, 16, 16, OperationPicture(d.Tool().OperationCode), platform::kSrcCopy);
  core::DrawBitmapResource(440, 320, 16, 16, d.Tool().PassCode == 1 ? "SpanTiefen" : "leer", platform::kSrcCopy);
}

// A full repaint of panel, header, labels and buttons. Resetting listedIndex and profileDrawn
// makes the final Refresh draw the list, values and profile again, and the repaint request is
// cleared.
void DrawDialog(TToolDialog& d) {
  ui::DrawPanelWithFileButtons(d.window.left, d.window.top, d.window.right, d.window.bottom, "", 1, d.help, d.open,
                               d.saveAs, d.ok, d.cancel);
  DrawCaption(d, false);
  DrawHeader();
  DrawLabels(d);
  PlaceButtons(d);
  d.listedIndex = -1, d.profileDrawn = false;
  Refresh(d);
  core::RepaintFlag = 0;
}

// ---- Editing ----------------------------------------------------------------------------

void EditFlagField(TToolDialog& d, int16_t field, uint8_t& exitCode) {
  // Field 22 toggles bit 0, field 24 bit 1, and so on.
  const int16_t row = FieldRow(field, d.layout), bit = int16_t((field - 22) / 2);
  core::TToolRecord& t = d.Tool();
  // Loops until something ends the edit; the flag text is redrawn highlighted on each pass so a
  // change shows at once.
  for (exitCode = 0; exitCode == 0;) {
    ui::GridText(kFlagColumn, row, FieldText(t, field, d.layout), kBlack, kWhite, true);
    ui::PollScreenInput();
    const uint8_t key = ui::LastKeyCode;
    if (core::MouseButtonState != 0) {
      // Any mouse button ends the edit with its state capped at 3 as the exit code; HandleMouse
      // then acts on the same button state.
      exitCode = std::min<uint8_t>(core::MouseButtonState, 3);
    } else if (ui::LastKeyExtended != 0) {
      // These keys end the edit with the codes ApplyExitCode turns into previous field (4), next
      // field (5), next tool (6) and previous tool (7).
      if (key == 72) exitCode = 4;
      if (key == 80) exitCode = 5;
      if (key == 81) exitCode = 6;
      if (key == 73) exitCode = 7;
    } else if (key == 'C') {
      t.StepFlags = uint8_t(t.StepFlags | 1 << bit);
    } else if (key == 'S') {
      t.StepFlags = uint8_t(t.StepFlags & ~(1 << bit));
    }
  }
}

// The float is rounded to a whole number for editing in 0..maximum and stored back as a float.
void EditWholeNumber(float& value, int32_t maximum, int16_t row, uint8_t& exitCode) {
  int32_t v = int32_t(std::lround(value));
  ui::EditLongIntField(v, maximum, 0, kValueColumn, row, exitCode);
  value = float(v);
}

void EditField(TToolDialog& d, uint8_t& exitCode) {
  core::TToolRecord& t = d.Tool();
  const int16_t field = d.place.field, row = FieldRow(field, d.layout);
  exitCode = 0;
  // Cleared so that HandleMouse, after the edit, sees only a button pressed during it.
  core::MouseButtonState = 0;
  if (field == 9) {
    std::string name = t.Name.Get();
    ui::EditFieldFromEnd(kValueColumn, row, 20, 0, name, kBlack, kWhite, exitCode);
    // Exit code 3 drops the typed name.
    if (exitCode != 3) t.Name.Set(name);
  } else if (field == 18 || field == 19) {
    float v = field == 18 ? t.SpindleSpeed : t.ToolLife;
    // Spindle speed and tool life are edited as whole numbers up to 99999, the tool number up to
    // 9999.
    EditWholeNumber(v, 99999, row, exitCode);
    (field == 18 ? t.SpindleSpeed : t.ToolLife) = v;
  } else if (field == 20) {
    float v = t.ToolNumber;
    EditWholeNumber(v, 9999, row, exitCode);
    t.ToolNumber = int16_t(v);
  } else if (IsFlagField(field, d.layout)) {
    EditFlagField(d, field, exitCode);
  } else if (const TFloatField f = FloatFieldOf(t, field, d.layout); f.value != nullptr) {
    WithFloat(f.value, [&](float& v) {
      ui::EditFloatField3(v, kValueColumn, row, f.maximum, f.minimum, exitCode);
      // Layout 1 keeps three decimals: 1.23456 becomes 1.235.
      if (d.layout == 1) v = std::round(v * 1000.0f) / 1000.0f;
    });
  }
  // The field is redrawn unhighlighted with its stored value.
  ShowField(d, field);
}

// ---- Field menu ---------------------------------------------------------------------------

// The item under the pointer: a list line (the tool, field 0) or a field
// line; -1 for anything else.
int16_t ItemUnderMouse(TToolDialog& d, int16_t x, int16_t y) {
  // Pointer outside 0..639 finds nothing.
  if (x < 0 || x > 639) return -1;
  const int16_t row = int16_t(y / 16);
  if (row >= kListRow && row < kListRow + kListRows && x < 632) {
    const int16_t n = int16_t(d.place.firstShown + row - kListRow);
    if (n > d.place.lastIndex) return -1;
    // A list line also selects that tool, so the menu acts on it.
    d.place.index = n;
    return 0;
  }
  if (x >= 480) return -1;
  // Layouts 0 and 1 search only fields up to 20, so layout 1's depth and flag rows have no menu.
  const int16_t last = d.layout == 2 || d.layout == 3 ? ToolDialogLastField(d.mode) : 20;
  for (int16_t f = kToolDialogFirstField; f <= last; ++f)
    if (FieldRow(f, d.layout) == row) return f;
  return -1;
}

void AskToolListAndCopy(TToolDialog& d, int16_t field) {
  ui::TNumberFlags list{};
  uint8_t exitCode = 0;
  std::string title = Text(3639);
  title.append(" #");
  std::string prompt = "(";
  prompt.append(Text(kTextListExample)).append(": 1,3,7-11 15)");
  ui::InputNumberList(title, prompt, list, 5, 40, exitCode);
  // Any exit code but 2 shows the wrong-list warning and copies nothing.
  if (exitCode != 2) return ShowWrongToolListWarning();
  CopyFieldIntoListedTools(d.table, d.place, field, d.layout, list);
}

void RunFieldMenu(TToolDialog& d, int16_t x, int16_t y) {
  const int16_t field = ItemUnderMouse(d, x, y);
  if (field < 0) return;
  ui::TChoiceMenu menu;
  BuildToolFieldMenu(menu, field, d.place.index, d.layout, x, y);
  // Read before the menu runs: the paste entry was built for this state.
  const bool empty = ToolClipboard.tool.Version == 0;
  ui::RunChoiceMenu(menu);
  switch (menu.selection) {
    case 1:
      ToolClipboard.tool = d.Tool();
      ToolClipboard.field = field;
      break;
    case 2:
      // Paste uses the field stored with the clipboard, not the field under the pointer; field 0
      // pastes the whole tool but keeps its colour.
      if (!empty) CopyToolField(ToolClipboard.tool, d.Tool(), ToolClipboard.field, d.layout);
      break;
    case 3: CopyFieldIntoAllTools(d.table, d.place, field, d.layout); break;
    case 4: AskToolListAndCopy(d, field); break;
    default: break;
  }
}

// ---- Mouse and exit codes ----------------------------------------------------------------

void AfterToolMove(TToolDialog& d, bool moved) {
  // No move only beeps; after a move the caption is redrawn, red when the new tool fails
  // ToolTooDeepForItsTip.
  if (!moved) return ui::BeepBySetting(0);
  const bool warn = ToolTooDeepForItsTip(d.Tool());
  DrawCaption(d, warn);
  if (warn) ui::AlertBeep();
}

// The button shows pressed until the mouse is released.
void PressButton(const ui::TButtonRect& b, const char* picture) {
  ui::DrawIconButton(picture, b, kFace, kBlack, true);
  ui::WaitMouseRelease();
  ui::DrawIconButton(picture, b, kFace, kBlack, false);
}

// The pointer as the edit that ended left it (MouseX/MouseY follow only the polls).
bool In(const ui::TButtonRect& b, int16_t x, int16_t y) {
  // Only shown buttons react; the edges count as inside.
  return b.shown != 0 && x >= b.left && x <= b.right && y >= b.top && y <= b.bottom;
}

bool HandleLibraryButtons(TToolDialog& d, int16_t x, int16_t y) {
  // The help, open and save buttons exist only with fileButtons > 0.
  if (d.fileButtons <= 0) return false;
  if (In(d.help, x, y)) {
    ui::ShowHelpTopicAndResetMouse(kHelpTopic);
  } else if (In(d.open, x, y)) {
    LoadToolLibraryFile();
    const auto fresh = ReadToolTable();
    // The loaded library replaces the dialog's table, up to the shorter of the two lengths.
    std::copy_n(fresh->begin(), std::min(d.table.size(), fresh->size()), d.table.begin());
  } else if (In(d.saveAs, x, y)) {
    auto copy = ReadToolTable();
    // The stored table is read first and only its overlapping entries are replaced, so entries
    // beyond the dialog's table keep their stored values.
    std::copy_n(d.table.begin(), std::min(d.table.size(), copy->size()), copy->begin());
    WriteToolTable(*copy);
    SaveToolLibraryFile();
  } else {
    return false;
  }
  // Loading can change every value shown, so the whole dialog is drawn again.
  DrawDialog(d);
  return true;
}

// A click on a field row moves the edit there; exit code 0 keeps the loop running.
bool HandleFieldLine(TToolDialog& d, int16_t x, int16_t y, uint8_t& exitCode) {
  if (x >= 480) return false;
  const int16_t last = d.layout == 2 || d.layout == 3 ? ToolDialogLastField(d.mode) : 20;
  for (int16_t f = kToolDialogFirstField; f <= last; ++f) {
    if (FieldRow(f, d.layout) != y / 16) continue;
    d.place.field = f;
    exitCode = 0;
    return true;
  }
  return false;
}

void HandleLeftClick(TToolDialog& d, int16_t x, int16_t y, uint8_t& exitCode) {
  const int16_t row = int16_t(y / 16);
  // The order of tests decides which hit wins; anything unmatched falls through to the library
  // buttons, then to the field rows.
  if (In(d.ok, x, y)) {
    exitCode = 8;
  } else if (In(d.cancel, x, y)) {
    exitCode = 3;
  } else if (row >= kListRow && row < kListRow + kListRows && x < 632 && y > 16 * kListRow) {
    d.place.index = std::min<int16_t>(int16_t(d.place.firstShown + row - kListRow), d.place.lastIndex);
    exitCode = 0;
  } else if (In(d.up, x, y)) {
    PressButton(d.up, "PfeilAuf");
    // Up and down return the exit codes of previous and next tool, so ApplyExitCode moves and
    // redraws the caption.
    exitCode = 7;
  } else if (In(d.down, x, y)) {
    PressButton(d.down, "PfeilAb");
    exitCode = 6;
  } else if (In(d.pageUp, x, y) || In(d.pageDown, x, y)) {
    // Page moves change the place directly and only beep when they report no move.
    if (!(In(d.pageUp, x, y) ? PageUpTools(d.place) : PageDownTools(d.place))) ui::BeepBySetting(0);
    exitCode = 0;
  } else if (In(d.templates, x, y)) {
    // The picker writes into the current tool; listedIndex = -1 makes Refresh redraw the list and
    // values.
    PickToolTemplate(154, 8, d.Tool());
    d.listedIndex = -1;
    exitCode = 0;
  } else if (!HandleLibraryButtons(d, x, y)) {
    HandleFieldLine(d, x, y, exitCode);
  }
}

void HandleMouse(TToolDialog& d, uint8_t& exitCode) {
  const uint8_t buttons = core::MouseButtonState;
  int16_t x = 0, y = 0;
  core::ReadMousePosition(x, y);
  // A state with bit 2 set is a left click; states 1 and 4 open the field menu unless a repaint is
  // pending.
  if ((buttons & 2) != 0) {
    HandleLeftClick(d, x, y, exitCode);
  } else if ((buttons == 1 || buttons == 4) && core::RepaintFlag == 0) {
    RunFieldMenu(d, x, y);
    ui::WaitMouseRelease();
    DrawDialog(d);
    // Exit code 0 keeps the dialog open after the menu.
    exitCode = 0;
  }
}

void ApplyExitCode(TToolDialog& d, uint8_t exitCode) {
  TToolDialogPlace& p = d.place;
  const int16_t last = ToolDialogLastField(d.mode);
  switch (exitCode) {
    case 2:
      // Code 2 steps to the next field. From the last field it moves to the next tool only when
      // ToolValueFlags gives less than 3; otherwise it beeps and stays.
      if (p.field < last) {
        ++p.field;
      } else if (ToolValueFlags(d.Tool(), kToolAllChecks) >= 3) {
        ui::AlertBeep();
      } else {
        const bool moved = NextTool(p);
        if (moved) p.field = kToolDialogFirstField;
        AfterToolMove(d, moved);
      }
      break;
    case 4:
      // From the first field code 4 goes to the previous tool's last field.
      if (p.field > kToolDialogFirstField) {
        --p.field;
      } else {
        const bool moved = PreviousTool(p);
        if (moved) p.field = last;
        AfterToolMove(d, moved);
      }
      break;
    case 5:
      // Code 5 steps like code 2 but without the value check.
      if (p.field < last) {
        ++p.field;
      } else {
        const bool moved = NextTool(p);
        if (moved) p.field = kToolDialogFirstField;
        AfterToolMove(d, moved);
      }
      break;
    // Codes 6 and 7 move between tools and keep the current field.
    case 6: AfterToolMove(d, NextTool(p)); break;
    case 7: AfterToolMove(d, PreviousTool(p)); break;
    // Code 9 opens the field menu at the pointer and repaints.
    case 9: {
      int16_t x = 0, y = 0;
      core::ReadMousePosition(x, y);
      RunFieldMenu(d, x, y);
      DrawDialog(d);
      break;
    }
    default: break;
  }
}

}  // namespace

bool RunToolTableDialog(const std::string& caption, std::span<core::TToolRecord> table, int16_t& index,
                        int16_t fileButtons, uint8_t mode, int16_t lastIndex) {
  // An empty table opens nothing and reports false.
  if (table.empty()) return false;
  TToolDialog d;
  d.caption = caption, d.table = table, d.mode = mode, d.layout = ToolDialogLayout(mode);
  d.fileButtons = fileButtons;
  TToolDialogPlace& p = d.place;
  // lastIndex is clamped to 0..min(size, 200) - 1: a table of 50 with lastIndex 199 gives 49.
  p.lastIndex = std::clamp<int16_t>(lastIndex, 0, int16_t(std::min<size_t>(table.size(), 200) - 1));
  // The index clamped to 0..199 is kept for cancel.
  const int16_t remembered = std::clamp<int16_t>(index, 0, 199);
  p.index = std::min(remembered, p.lastIndex);
  // At most 195, so the five visible lines never start past index 199.
  p.firstShown = std::min<int16_t>(p.index, 195);
  p.field = (mode & kToolDialogStartAtDepth) != 0 ? kToolDialogDepthField : kToolDialogFirstField;
  // Help, open and save as exist only when file buttons are wanted; OK and cancel always.
  d.help.shown = d.open.shown = d.saveAs.shown = uint8_t(fileButtons > 0 ? 1 : 0);
  d.ok.shown = d.cancel.shown = 1;
  // The window spans the full 640-pixel width and its layout's height.
  d.window.right = 639, d.window.bottom = d.Bottom(), d.window.lines = ToolDialogLines(mode);
  ui::OpenWindow(d.window);
  DrawDialog(d);
  core::CursorMode = 4;
  // Only the pointer: a key typed ahead belongs to the first field.
  core::RefreshMouseState();
  uint8_t exitCode = 0;
  // Each pass redraws what changed, edits the current field, handles the mouse, then moves by the
  // exit code; exit codes 3 (cancel) and 8 (OK) end it.
  do {
    Refresh(d);
    EditField(d, exitCode);
    HandleMouse(d, exitCode);
    ApplyExitCode(d, exitCode);
    if (core::RepaintFlag != 0) DrawDialog(d);
  } while (exitCode != 3 && exitCode != 8);
  ui::CloseWindow(d.window);
  // Cancel returns the clamped starting index; OK the index the dialog ended on.
  index = exitCode == 3 ? remembered : p.index;
  return exitCode == 8;
}

bool ChooseTool(const std::string& caption, std::span<core::TToolRecord> table, int16_t& index, uint8_t mode,
                int16_t lastIndex) {
  // The same dialog without help, open and save buttons, on the caller's table.
  return RunToolTableDialog(caption, table, index, 0, mode, lastIndex);
}

bool EditToolLibrary(int16_t& index, int16_t lastIndex, uint8_t mode) {
  auto table = ReadToolTable();
  // The dialog works on a copy of the stored table, which is written back only after OK.
  const bool ok = RunToolTableDialog(Text(kTextCaption), *table, index, 1, mode, lastIndex);
  if (ok) WriteToolTable(*table);
  // Title and mouse release are handled whether the dialog ended with OK or cancel.
  core::UpdateMainWindowTitle(kTitleVersion);
  ui::WaitMouseRelease();
  return ok;
}

// All 200 slots are offered; the index is passed by value, so the result is dropped.
void EditToolLibraryAt(int16_t index, int16_t mode) { EditToolLibrary(index, 199, uint8_t(mode)); }

// Returns the index the dialog ended on, or the clamped starting index after cancel.
int16_t EditToolFromFormHook(int16_t tool, int16_t mode) {
  int16_t index = tool;
  EditToolLibrary(index, 199, uint8_t(mode));
  return index;
}

// Replaces the shared clipboard with a default-constructed one.
void ResetToolDialogState() { ToolClipboard = {}; }

}  // namespace drawing
