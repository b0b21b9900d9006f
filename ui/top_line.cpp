/*
 * Builds and draws the top menu line: titles read from a menu block, each with a hotkey, a code
 * and a pixel position, followed on the right by status pictures, an edition logo and a place for
 * the palette bar. BuildTopMenuLine fills TopTitles, TopTitleLabels and TopLineText from the
 * block's lines, then places the pictures, logo and palette bar in the room that is left.
 * DrawTopMenuLine and HighlightTitle repaint from that state. TrackTopMenuLine follows a left
 * press over the titles, highlighting the title under the pointer and opening its menu block and
 * popup. DrawActivityPicture adds each busy span to a millisecond counter kept in parameter block
 * 0.
 */
#include "ui/top_line.hpp"

#include "platform/file_stream.hpp"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/app_shell.hpp"
#include "core/base_drawing.hpp"
#include "core/input_polling.hpp"
#include "core/param_store.hpp"
#include "core/path_records.hpp"
#include "core/program_entry.hpp"
#include "core/program_hooks.hpp"
#include "core/system_helpers.hpp"
#include "core/work_area.hpp"
#include "core/work_backup.hpp"
#include "platform/surface.hpp"
#include "ui/info_lines.hpp"
#include "ui/menu_table.hpp"
#include "ui/pictures.hpp"

namespace ui {

std::string TopLineText;
std::array<std::string, kTopTitleCount + 1> TopTitleLabels;
// Entries 1 to kTopTitleCount are filled and entry 0 is not used. The x of the last entry is what
// TitleAreaWidth returns.
std::array<TTopTitle, kTopTitleCount + 1> TopTitles{};
uint8_t TopTitleHighlighted = 0;
uint8_t TopLineOpensMenus = 0;
// Bit value 1 is set when the current layer holds 3D records; 2, 4 and 8 record whether the
// layer-kind, activity and tool-path pictures are shown.
uint8_t TopLineStatusFlags = 0;
uint8_t ToolPathLayersShown = 0, LayerToolsShown = 0;
// The tick when the current busy span started; 0 when no span is pending.
int32_t BusyStartTick = 0;
int16_t MenuLogoX = 0;
int16_t PaletteBarX = 0;
TBannerColumns LogoColumns;
int16_t BannerPhase = 0;
int16_t (*CurrentMenuBlockHook)() = nullptr;
void (*UpdateHelpTipHook)(int16_t area, int16_t topic) = nullptr;

namespace {

constexpr uint32_t kTopBandRgb = 0xDCDCFF;  // (220, 220, 255)
constexpr int16_t kTopLineTextX = 8;  // where the titles start
constexpr int16_t kActiveText = 274, kHighlightText = 261;
constexpr uint32_t kHighlightRgb = platform::Rgb(0, 0, 128);  // the open title: white on dark blue
// Resting titles: dark slate on the band, over 6:1 (white was 1.3:1).
constexpr uint32_t kRestingTextRgb = platform::Rgb(64, 64, 96);
// The title text is cut to 110 characters, so every start column fits the uint8_t in TTopTitle.
constexpr size_t kTopLineMax = 110;
constexpr int kBusyCounterOffset = 48;               // u32 in parameter block 0
constexpr uint32_t kBusyCounterWrap = 2'073'600'000;  // 24 days in ms
constexpr int16_t kTitlesHelpTopic = 7907;
constexpr int16_t kLogoWidth = 119;

// from counts from 1, as in a fixed-width record. A start past the line gives an empty string, and
// from = 0 wraps to the largest size_t, which gives an empty string too.
std::string Column(const std::string& line, size_t from, size_t count) {
  return from - 1 < line.size() ? line.substr(from - 1, count) : std::string();
}

std::string TrimRight(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Columns 37 to 40 as a signed number: blanks before the digits are skipped, a '-' before the
// digits negates, and the first other character ends the number. "  -12" gives -12, "9900" gives
// 9900, and a blank field gives 0.
int16_t LineCode(const std::string& line) {
  const std::string field = Column(line, 37, 4);
  int value = 0;
  bool negative = false, digits = false;
  for (char c : field) {
    if (c == '-' && !digits) negative = true;
    else if (c >= '0' && c <= '9') { value = value * 10 + (c - '0'); digits = true; }
    else if (c != ' ' || digits) break;
  }
  return int16_t(negative ? -value : value);
}

// The underline under a title's hotkey: the first label character that
// equals the hotkey after upper-casing.
void UnderlineHotkey(int16_t x, char hotkey, const std::string& label) {
  // A blank or zero hotkey has no underline.
  if (hotkey == ' ' || hotkey == 0) return;
  for (size_t i = 0; i < label.size(); ++i) {
    if (std::toupper(uint8_t(label[i])) != uint8_t(hotkey)) continue;
    // x + 7 is where the title's text starts. The line lies at y 15 and spans the width of the
    // matching character.
    const int16_t x1 = int16_t(x + 7 + core::SmallTextWidth(label.substr(0, i)));
    const int16_t w = core::SmallTextWidth(label.substr(i, 1));
    core::DrawLine(x1, 15, int16_t(x1 + w - 1), 15);
    return;
  }
}

void DrawStatusPicture(int16_t x, std::string_view name) { core::DrawBitmapResource(x, 0, 25, 26, name, platform::kSrcCopy); }

// The title's text runs to the character before the next title's start.
std::string TitleText(int j) {
  // column is the 0-based offset of the title in TopLineText, and the title ends where the next
  // one starts.
  const size_t from = TopTitles[size_t(j)].column;
  const size_t to = TopTitles[size_t(j + 1)].column;
  // Covers a title lost to the 110-character cut and an empty title whose next start equals its
  // own.
  if (from >= TopLineText.size() || to <= from) return {};
  return TrimRight(TopLineText.substr(from, to - from));
}

void HighlightTitle(int j, bool on) {
  // Only titles 1 to 24 can be highlighted.
  if (j < 1 || j > 24) return;
  const std::string text = TitleText(j);
  const int16_t x = TopTitles[size_t(j)].x;
  const int16_t width = core::SmallTextWidth(text);
  // Filled by colour, not with whatever brush the last fill left behind.
  if (width > 0)
    core::FillBar(int16_t(x + 6), 1, int16_t(x + 8 + width), 15, on ? kHighlightRgb : kTopBandRgb);
  core::SetDrawMode(13, on ? kHighlightText : kActiveText);
  // The hotkey's line first: drawn into the text's box afterwards, it would
  // count as drawn over the text, and the screen's texts would leave it out.
  UnderlineHotkey(x, TopTitles[size_t(j)].hotkey, TopTitleLabels[size_t(j)]);
  core::DrawSmallText(int16_t(x + 7), 5, text);
}

void PlaceStatusPictures() {
  // Each picture is 25 pixels wide from the right edge. Trace with ScreenMaxX = 799 and a text 700
  // pixels wide (w = 708): 708 < 716, so all three pictures are shown.
  const int16_t w = int16_t(core::SmallTextWidth(TopLineText) + 8);
  const int16_t maxX = core::ScreenMaxX;
  // Only bit value 1 (the 3D flag) and the bits above 0x1E survive, so each picture's bit is set
  // again only if it still fits.
  TopLineStatusFlags &= uint8_t(~0x1E);
  if (w < maxX - 33) {
    TopLineStatusFlags |= 4;
    DrawActivityPicture(false);
  }
  if (w < maxX - 58) {
    TopLineStatusFlags |= 2;
    DrawLayerKindPicture();
  }
  if (w < maxX - 83) {
    TopLineStatusFlags |= 8;
    DrawToolPathLayerPicture();
  }
}

// The left edge of the leftmost picture shown, or the screen's right edge when no picture is
// shown.
int16_t FreeRightEdge() {
  if (TopLineStatusFlags & 8) return int16_t(core::ScreenMaxX - 75);
  if (TopLineStatusFlags & 2) return int16_t(core::ScreenMaxX - 50);
  if (TopLineStatusFlags & 4) return int16_t(core::ScreenMaxX - 25);
  return core::ScreenMaxX;
}

// The first title whose following title starts at or right of the pointer; a pointer past all of
// them counts as title 24.
int TitleUnderPointer() {
  for (int j = 1; j <= 24; ++j)
    if (core::MouseX <= TopTitles[size_t(j + 1)].x) return j;
  return 24;
}

bool PointerInTopLine() {
  const core::TScreenRect& r = core::TopLineRect;
  return core::MouseX >= r.left && core::MouseX <= r.right && core::MouseY >= r.top && core::MouseY <= r.bottom;
}

// One pass of a left press on the titles; true when tracking goes on.
bool TrackTitlePress() {
  const int j = TitleUnderPointer();
  if (j != TopTitleHighlighted) {
    DrawTopMenuLine();
    HighlightTitle(j, true);
    TopTitleHighlighted = uint8_t(j);
    // A new title cancels any command chosen under the previous one.
    core::CommandCode = 0;
  }
  const int16_t code = TopTitles[size_t(j)].code;
  const int16_t shown = CurrentMenuBlockHook ? CurrentMenuBlockHook() : int16_t(-1);
  // A code of 9900 or more names menu block code - 9900. The block is shown only when it differs
  // from the one the hook reports; without a hook -1 is assumed.
  if (code - 9900 != shown) {
    ShowMenuBlock(int16_t(code - 9900));
    core::MouseButtonState = 0;
  }
  // Unless HoverAreaMode is 2, a single pass is all.
  if (core::HoverAreaMode != 2) return false;
  if (code >= 9900) {
    ShowMenuPopup(TopTitles[size_t(j)].x, code - 9900);
  } else {
    // A title without a block opens nothing; leaving the line ends tracking.
    core::MouseX = int16_t(TitleAreaWidth() - 1);
    return false;
  }
  // Tracking goes on only while the popup chose no command and the pointer is still inside
  // TopLineRect.
  return core::CommandCode == 0 && PointerInTopLine();
}

}  // namespace

// The x recorded for the last title, which is the width of the text before that title's label.
int16_t TitleAreaWidth() { return TopTitles[kTopTitleCount].x; }

namespace {

// The band behind the titles: the title area, widened to the drawn text,
// which starts 8 pixels in and so ends past the title area's width.
void FillTitleBand() {
  const int16_t textEnd = int16_t(kTopLineTextX + core::SmallTextWidth(TopLineText));
  core::FillBar(0, 0, std::max(TitleAreaWidth(), textEnd), 16, kTopBandRgb);
}

}  // namespace

void BuildTopMenuLine(const std::array<std::string, 26>& lines) {
  FillTitleBand();
  TopLineText.clear();
  for (int k = 1; k <= kTopTitleCount; ++k) {
    const std::string& line = lines[size_t(k - 1)];
    // Hotkey in column 36, label in columns 1 to 15 with trailing blanks removed, code in columns
    // 37 to 40.
    const std::string hotkeyField = Column(line, 36, 1);
    const char hotkey = hotkeyField.empty() ? ' ' : char(std::toupper(uint8_t(hotkeyField[0])));
    const std::string label = TrimRight(Column(line, 1, 15));
    // column and x are taken before the label is appended, so they mark where title k starts; an
    // empty label appends nothing, so the next title has the same start.
    TopTitles[size_t(k)] = {uint8_t(TopLineText.size()), core::SmallTextWidth(TopLineText), LineCode(line), hotkey};
    if (!label.empty()) {
      TopLineText.append(label);
      // Two blanks separate the titles; those after the last title are removed below.
      TopLineText.append(2, ' ');
      if (TopLineText.size() > kTopLineMax) TopLineText.resize(kTopLineMax);
    }
    TopTitleLabels[size_t(k)] = label;
  }
  TopLineText = TrimRight(TopLineText);
  PlaceStatusPictures();
  const int16_t f = FreeRightEdge();
  // The logo needs 130 pixels left of the free edge and sits 123 pixels in from it; otherwise the
  // old logo is cleared and MenuLogoX is set to 0.
  if (TitleAreaWidth() < f - 130) {
    MenuLogoX = int16_t(f - 123);
    DrawMenuLogo();
  } else {
    ClearMenuLogo();
    MenuLogoX = 0;
  }
  // The palette bar needs 156 pixels and sits 142 pixels in from the free edge; 0 means there is
  // no room for it.
  PaletteBarX = TitleAreaWidth() < f - 156 ? int16_t(f - 142) : int16_t(0);
  DrawTopMenuLine();
}

void LoadTopMenuLine(int16_t block) {
  TMenuBlockLines lines;
  ReadMenuBlock(block, lines);
  BuildTopMenuLine(lines);
}

void DrawTopMenuLine() {
  FillTitleBand();
  // When not live, the titles are drawn in the resting colour and without hotkey lines.
  const bool active = TopLineLive();
  core::SetDrawMode(13, kActiveText);
  if (!active) core::SetDrawColorRGB(kRestingTextRgb);
  // The hotkeys' lines before the text they underline (see HighlightTitle).
  if (active)
    for (int k = 1; k <= kTopTitleCount; ++k)
      UnderlineHotkey(TopTitles[size_t(k)].x, TopTitles[size_t(k)].hotkey, TopTitleLabels[size_t(k)]);
  core::DrawSmallText(kTopLineTextX, 5, TopLineText);
  // Redrawing the band removes any highlight, so none is recorded as open.
  TopTitleHighlighted = 0;
}

void SetScreenControlFlags(uint8_t flags) {
  // Unchanged flags lead to no redraw.
  if (flags == core::ScreenControlFlags) return;
  core::ScreenControlFlags = flags;
  DrawTopMenuLine();
  ResetInfoArea();
}

// Live while bit value 1 of ScreenControlFlags is set or TopLineOpensMenus is non-zero.
bool TopLineLive() { return (core::ScreenControlFlags & 1) != 0 || TopLineOpensMenus != 0; }

// k must lie from 1 to kTopTitleCount - 1 and have a label. The pointer is set 8 pixels into the
// title at y 14 with button state 2, so a later TrackTopMenuLine acts as if the title had been
// pressed.
bool ClickTopTitle(int k) {
  if (!TopLineLive() || k < 1 || k >= kTopTitleCount || TopTitleLabels[size_t(k)].empty()) return false;
  core::MouseX = int16_t(TopTitles[size_t(k)].x + 8);
  core::MouseY = 14;
  core::MouseButtonState = 2;
  return true;
}

void TrackTopMenuLine() {
  if (!TopLineLive()) return;
  // With no press, the pointer over the titles only updates the help tip.
  const bool inTitles = core::MouseX >= 0 && core::MouseX < TitleAreaWidth();
  if (core::MouseButtonState != 2) {
    if (inTitles && UpdateHelpTipHook) UpdateHelpTipHook(1, kTitlesHelpTopic);
    return;
  }
  if (!inTitles) return;
  // Each popup is a modal choice of its own, so the loop is bounded by the
  // user; a title without a block moves the pointer out and ends it.
  while (TrackTitlePress()) {
  }
}

// Does nothing unless the activity picture has room (bit value 4).
void DrawActivityPicture(bool busy) {
  if (!(TopLineStatusFlags & 4)) return;
  const int16_t x = int16_t(core::ScreenMaxX - 25);
  if (busy) {
    BusyStartTick = int32_t(core::TickCountMs());
    DrawStatusPicture(x, "_LDAktion");
    return;
  }
  // A pending span is added to the u32 at byte 48 of block 0. Trace: start 1000 and now 4500 add
  // 3500 ms. A stored total above the wrap value starts again from 0 before the addition.
  if (BusyStartTick > 0) {
    uint8_t block0[core::kParamBlockSizes[0]];
    core::ReadParamBlock(0, block0, int(sizeof block0));
    uint32_t total = 0;
    std::memcpy(&total, block0 + kBusyCounterOffset, sizeof total);
    if (total > kBusyCounterWrap) total = 0;
    // The subtraction is done in int32_t before the result is added as unsigned.
    total += uint32_t(int32_t(core::TickCountMs()) - BusyStartTick);
    std::memcpy(block0 + kBusyCounterOffset, &total, sizeof total);
    core::WriteParamBlock(0, block0, int(sizeof block0));
    BusyStartTick = 0;
  }
  DrawStatusPicture(x, "_LDFrei");
}

void DrawLayerKindPicture() {
  const int16_t x = int16_t(core::ScreenMaxX - 50);
  DrawStatusPicture(x, (TopLineStatusFlags & 1) ? "_LDGLayer3D" : "_LDGLayer2D");
  // TopLineRect ends at the picture's left edge, so the pointer test in TrackTitlePress leaves the
  // picture out.
  core::TopLineRect.right = x;
}

void DrawToolPathLayerPicture() {
  if (!(TopLineStatusFlags & 8)) return;
  const int16_t x = int16_t(core::ScreenMaxX - 76);
  DrawStatusPicture(x, ToolPathLayersShown ? "_LDWLayer" : "_LDNotWLayer");
  core::TopLineRect.right = x;
}

// Reads at most the first 1000 path records of the current layer file and sets bit value 1 when
// any record's first byte is 12, 150, 151 or 155 to 157. A partial record at the end is not
// counted, and a file that does not open leaves the flag unchanged.
void CheckCurrentLayer3D() {
  if (!core::Hooks.CurrentLayerFileName) return;
  const std::string name = core::Hooks.CurrentLayerFileName();
  platform::FileStream f;
  if (f.Open(name, platform::OpenMode::Read) != 0) return;
  constexpr size_t kRecord = sizeof(core::TPathRecord);
  constexpr size_t kScanned = 1000;
  std::vector<uint8_t> data(kRecord * kScanned);
  int err = 0;
  const size_t records = f.Read(data.data(), data.size(), err) / kRecord;
  bool has3D = false;
  for (size_t i = 0; i < records && !has3D; ++i) {
    const uint8_t kind = data[i * kRecord];
    // The scan stops at the first record that matches.
    has3D = kind == 12 || kind == 150 || kind == 151 || (kind >= 155 && kind <= 157);
  }
  if (core::UndoHooks.CountLayerRecords) core::UndoHooks.CountLayerRecords();
  TopLineStatusFlags = uint8_t(has3D ? TopLineStatusFlags | 1 : TopLineStatusFlags & ~1);
  // The pictures are placed again only while the layer-kind picture is shown, so that it switches
  // between its 2D and 3D forms.
  if (TopLineStatusFlags & 2) PlaceStatusPictures();
}

void ClearMenuLogo() {
  // Only when the logo has a position; MenuLogoX = 0 means no logo.
  if (MenuLogoX > 0) core::FillBar(MenuLogoX, 0, int16_t(MenuLogoX + 120), 25, kTopBandRgb);
}

void DrawMenuLogo() {
  ClearMenuLogo();
  std::string name = core::EditionName();
  // The resource name is the edition name with '_' in front.
  name.insert(name.begin(), '_');
  core::DrawBitmapResource(MenuLogoX, 0, 119, 25, name, platform::kSrcCopy);
  // With PictureMode 0, no columns are taken for the banner.
  if (core::PictureMode == 0) return;
  // The loop scrolls the logo as a banner from one-pixel columns of it.
  LogoColumns.clear();
  // One more entry than the loop fills; columns 0 to 118 hold the one-pixel strips of the logo.
  LogoColumns.resize(kLogoWidth + 1);
  for (int16_t k = 0; k < kLogoWidth; ++k)
    LogoColumns[size_t(k)] = core::CopyScreenToBitmap(int16_t(MenuLogoX + k), 0, int16_t(MenuLogoX + k), 25);
  BannerPhase = 0;
}

void ResetTopLineState() {
  TopLineText.clear();
  TopTitleLabels = {};
  TopTitles = {};
  TopTitleHighlighted = 0;
  TopLineOpensMenus = 0;
  TopLineStatusFlags = 0;
  ToolPathLayersShown = LayerToolsShown = 0;
  BusyStartTick = 0;
  MenuLogoX = 0;
  PaletteBarX = 0;
  LogoColumns.clear();
  BannerPhase = 0;
  CurrentMenuBlockHook = nullptr;
  UpdateHelpTipHook = nullptr;
}

}  // namespace ui
