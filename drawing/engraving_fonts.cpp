/*
 * Builds, reads and shows a catalogue of the engraving fonts in the program folder, and runs a
 * picker window for choosing one of them. BuildFontCatalogue scans the "*.VZE" files, keeps only
 * those whose names fit and whose contents pass FontFileFits, and writes their sorted names and
 * header descriptions to the catalogue file. PickFont reads that file back, shows one row per font
 * and a preview drawn in the selected font, and loops over mouse and key input until a font is
 * taken or the picker is cancelled. The picker's state lives in gPicker only while PickFont runs,
 * and the font loaded before it is loaded again afterwards.
 */
#include "drawing/engraving_fonts.hpp"

#include <algorithm>
#include <cstring>
#include <memory>

#include "core/base_drawing.hpp"
#include "core/checked_files.hpp"
#include "core/input_polling.hpp"
#include "core/language_texts.hpp"
#include "core/program_folders.hpp"
#include "core/record_channels.hpp"
#include "core/system_helpers.hpp"
#include "core/work_file_names.hpp"
#include "drawing/glyph_render.hpp"
#include "drawing/record_pages.hpp"
#include "platform/files.hpp"
#include "ui/buttons.hpp"
#include "ui/info_lines.hpp"
#include "ui/own_windows.hpp"
#include "ui/screen_text.hpp"
#include "ui/view_input.hpp"

namespace drawing {
namespace {

constexpr int16_t kTextFile = 5, kTextNoFonts = 289, kTextBuilding = 814;
// The title as a whole: "Font" and "choose" joined read wrongly in English.
constexpr int16_t kTextPickerTitle = 6508;
// The description's byte offset inside a font file's header, which the header's own static_assert
// also fixes at 15.
constexpr int32_t kDescriptionOffset = 15;

std::string CataloguePath() { return core::FolderJoin(core::ProgramFolder, kFontCatalogueName); }

// Only a to z are raised, so the code-page letters above 127 compare unchanged.
std::string UpperAscii(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return s;
}

// The font file names of the program folder, as the folder lists them.
std::vector<std::string> ScanFontFiles() {
  std::vector<std::string> names;
  platform::FindState state;
  platform::FindEntry e;
  // The scan stops once kMaxCatalogueFonts names are kept; files found after that are not checked
  // or logged.
  for (int r = platform::FindFirst(core::FolderJoin(core::ProgramFolder, "*.VZE"), 0, state, e);
       r == 0 && int(names.size()) < kMaxCatalogueFonts; r = platform::FindNext(state, e)) {
    const std::string upper = UpperAscii(e.name);
    // The folder search may match case-insensitively, so the extension is checked again on the
    // upper-cased name.
    if (upper.size() < 4 || upper.compare(upper.size() - 4, 4, kFontExtension) != 0) continue;
    // A longer name does not fit the catalogue's field, and a cut name would
    // name another file.
    if (e.name.size() > kCatalogueNameChars) {
      core::LogFileError(0, "VZE-Name zu lang: " + e.name);
      continue;
    }
    // A font that does not hold together is not offered: the picker would
    // select what the loader refuses.
    if (!FontFileFits(core::FolderJoin(core::ProgramFolder, e.name))) {
      core::LogFileError(0, "VZE beschaedigt: " + e.name);
      continue;
    }
    names.push_back(e.name);
  }
  platform::FindClose(state);
  return names;
}

// Layout is a 2-byte count, then every name as a ShortString<12>, then every description as a
// ShortString<32>, in the same order; the reader finds the descriptions by the count alone.
std::string CatalogueBytes(const std::vector<std::string>& names) {
  std::string out(2 + names.size() * size_t(kCatalogueEntryBytes), '\0');
  // The count stored is one more than the number of fonts. For 3 fonts it is 4, and
  // ReadFontCatalogue subtracts the 1 again.
  const uint16_t n = uint16_t(names.size() + 1);
  std::memcpy(out.data(), &n, 2);
  char* at = out.data() + 2;
  for (const std::string& name : names) {
    core::ShortString<12> s{};
    s.Set(name);
    std::memcpy(at, &s, sizeof s);
    at += sizeof s;
  }
  for (const std::string& name : names) {
    // Each description is read from its font file here, so a file that is unreadable gives an
    // empty description rather than a failed catalogue.
    const core::ShortString<32> d = ReadFontDescription(name);
    std::memcpy(at, &d, sizeof d);
    at += sizeof d;
  }
  return out;
}

void WarnNoFonts() {
  core::ShowWarningWhenReady(
      [] { return core::LanguageText(kTextFile, -39) + "\r\n" + core::LanguageText(kTextNoFonts, -39); });
}

}  // namespace

// ---- Catalogue --------------------------------------------------------------------------

void BuildFontCatalogue(bool) {
  ui::WriteInfoLine(1, core::LanguageText(kTextBuilding, -39), 261, 274);
  std::vector<std::string> names = ScanFontFiles();
  if (names.empty()) {
    // With no usable font, an empty font file is written so that the catalogue still lists one
    // entry the loader can open.
    WriteEmptyFontFile(kEmptyFontFileName);
    names.push_back(kEmptyFontFileName);
    WarnNoFonts();
  }
  // Sorting happens before CatalogueBytes, so each description is written beside its own name.
  std::stable_sort(names.begin(), names.end());
  core::WriteWholeFile(CataloguePath(), CatalogueBytes(names));
  ui::ResetInfoArea();
}

void CheckFontFilesExist() {
  platform::FindState state;
  platform::FindEntry e;
  // Any match counts, even a damaged font or one with an over-long name that the catalogue leaves
  // out.
  const bool any = platform::FindFirst(core::FolderJoin(core::ProgramFolder, "*.VZE"), 0, state, e) == 0;
  platform::FindClose(state);
  if (!any) core::ShowErrorText(kTextNoFonts);
}

bool ReadFontCatalogue(TFontCatalogue& catalogue) {
  catalogue = TFontCatalogue{};
  std::string bytes;
  if (platform::ReadWholeFile(platform::ResolveExistingPath(CataloguePath()), bytes) != 0 || bytes.size() < 2)
    return false;
  uint16_t n = 0;
  std::memcpy(&n, bytes.data(), 2);
  // The count is believed only as far as the file holds whole entries.
  const int32_t held = int32_t((bytes.size() - 2) / size_t(kCatalogueEntryBytes));
  const int32_t fonts = std::clamp<int32_t>(int32_t(n) - 1, 0, std::min(held, kMaxCatalogueFonts));
  catalogue.names.resize(size_t(fonts));
  catalogue.descriptions.resize(size_t(fonts));
  // The descriptions start after all n-1 stored names, not after the names actually kept. For n =
  // 4 they start at 2 + 3 * 13 = 41, and the second one is at 74.
  const size_t descriptionsAt = 2 + size_t(std::max(int32_t(n) - 1, 0)) * 13;
  for (int32_t i = 0; i < fonts; ++i) {
    std::memcpy(&catalogue.names[size_t(i)], bytes.data() + 2 + size_t(i) * 13, 13);
    const size_t at = descriptionsAt + size_t(i) * 33;
    // A description that lies past the end of the file stays empty while its name is still kept.
    if (at + 33 <= bytes.size()) std::memcpy(&catalogue.descriptions[size_t(i)], bytes.data() + at, 33);
  }
  return true;
}

core::ShortString<32> ReadFontDescription(const std::string& fileName) {
  core::ShortString<32> text{};
  platform::FileStream f;
  if (f.Open(core::FolderJoin(core::ProgramFolder, fileName), platform::OpenMode::Read) != 0) return text;
  int err = 0;
  // A short read clears the text, so a file shorter than its header gives an empty description; a
  // failed seek also leaves it empty.
  if (f.Seek(kDescriptionOffset) == 0 && f.Read(&text, sizeof text, err) != sizeof text) text = {};
  return text;
}

// ---- Picker -------------------------------------------------------------------------------

namespace {

constexpr int16_t kPickerWidth = 426, kPickerHeight = 259, kPickerTop = 65;
constexpr int kRows = 9;
constexpr int16_t kRowHeight = 16;
constexpr size_t kSampleChars = 30;
constexpr uint16_t kDoubleClickMs = 400;
constexpr uint32_t kFirstRepeatMs = 400, kRepeatMs = 50;
constexpr float kPreviewUnits = 18.0f;
constexpr float kPreviewGap = 2.5f;
// A B C Ä a b c ö 1 2 3 ü ! & ? ß in the DOS code page.
constexpr char kDefaultSample[] = "ABC\x8E" "abc\x94" "123\x81" "!&?\xE1";

struct TPickerLayout {
  int16_t left, top, right, bottom;
  int16_t listLeft, listTop, listRight, listBottom;
  int16_t boxLeft, boxTop, boxRight, boxBottom;
};

struct TPickerState {
  TFontCatalogue catalogue;
  int selection = 1;  // 1-based
  int first = 1;
  std::string sample;
  int lastClickRow = 0;
  uint32_t lastClickMs = 0;
  ui::TButtonRect scroll[4] = {};
  ui::TButtonRect ok = {};
  enum { kRunning, kTaken, kCancelled } result = kRunning;
};
std::unique_ptr<TPickerState> gPicker;

// The window hugs the right edge of the screen. With ScreenMaxX = 639, left is 214, the list spans
// y 97..240 in nine 16-pixel rows, and the preview box spans y 250..315.
TPickerLayout PickerLayout() {
  TPickerLayout g{};
  g.right = core::ScreenMaxX;
  g.left = int16_t(g.right - kPickerWidth + 1);
  g.top = kPickerTop;
  g.bottom = int16_t(kPickerTop + kPickerHeight - 1);
  g.listLeft = int16_t(g.left + 8);
  g.listTop = int16_t(g.top + 32);
  g.listRight = int16_t(g.right - 72);
  g.listBottom = int16_t(g.listTop + kRows * kRowHeight - 1);
  g.boxLeft = g.listLeft;
  g.boxTop = int16_t(g.listBottom + 10);
  g.boxRight = int16_t(g.right - 8);
  g.boxBottom = int16_t(g.bottom - 8);
  return g;
}

int FontCount() { return gPicker->catalogue.Count(); }

void DrawRows() {
  const TPickerLayout g = PickerLayout();
  const TPickerState& p = *gPicker;
  core::FillBar(g.listLeft, g.listTop, g.listRight, g.listBottom, 0xFFFFFF);
  for (int r = 0; r < kRows && p.first + r <= FontCount(); ++r) {
    const int entry = p.first + r;
    const int16_t y = int16_t(g.listTop + r * kRowHeight);
    const bool selected = entry == p.selection;
    if (selected) core::FillBar(g.listLeft, y, g.listRight, int16_t(y + kRowHeight - 1), 0x800000);
    core::SetDrawColorRGB(selected ? 0xFFFFFF : 0x000000);
    // The text is cut to the number of whole character cells between the list's edges so that it
    // never runs under the scroll buttons.
    const size_t columns = size_t((g.listRight - g.listLeft) / ui::kCellWidth);
    std::string text = FontPickerRowText(p.catalogue.names[size_t(entry - 1)],
                                         p.catalogue.descriptions[size_t(entry - 1)]);
    if (text.size() > columns) text.resize(columns);
    ui::CellText(int16_t(g.listLeft + 2), y, text);
  }
  core::SetCopyMode();
}

// The sample in the selected font, through "VekAR2.TMP" as every rendered
// glyph goes: font units laid out from (1, 5), then drawn into the box.
void RenderSample(const std::string& path, float limitX) {
  int16_t channel = 0;
  core::OpenChannel(path, core::kChannelPathNew, channel, core::kAccessReadWrite);
  // A channel number of 0 means the file could not be opened, so nothing is rendered.
  if (channel == 0) return;
  float x = 1.0f;
  for (const char c : gPicker->sample) {
    const uint8_t code = uint8_t(c);
    if (!GlyphDefined(code)) continue;
    TGlyphRenderParams p{uint16_t(channel), code, x, 5.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0, 0};
    RenderGlyph(p);
    x += GlyphAdvance(code) + kPreviewGap;
    if (x > limitX) break;
  }
  core::CloseChannel(channel);
}

void DrawSampleRecords(const std::string& path, const TPickerLayout& g) {
  // The box height is taken as kPreviewUnits font units; a 65-pixel box gives about 3.6 pixels per
  // unit.
  const float unit = float(g.boxBottom - g.boxTop) / kPreviewUnits;
  std::vector<core::TPathRecord> page(500);
  int16_t channel = 0;
  core::OpenChannel(path, core::kChannelPath, channel, core::kAccessRead);
  if (channel == 0) return;
  core::SetDrawColor(13);
  int16_t px = g.boxLeft, py = g.boxBottom;
  // read starts at 1 only to enter the loop; pages of up to 500 records are read until one comes
  // back empty or the read fails.
  for (uint16_t read = 1; read > 0;) {
    if (!core::ReadRecordsInto(channel, page.data(), uint16_t(page.size()), read)) break;
    for (uint16_t i = 0; i < read; ++i) {
      const core::TPathRecord& r = page[i];
      // The y axis is flipped and the baseline sits 2 pixels above the box bottom; points are
      // clamped into the box so that strokes cannot leave it.
      const float fx = float(g.boxLeft) + r.x * unit, fy = float(g.boxBottom - 2) - r.y * unit;
      const int16_t sx = int16_t(std::clamp(fx, float(g.boxLeft), float(g.boxRight)));
      const int16_t sy = int16_t(std::clamp(fy, float(g.boxTop), float(g.boxBottom)));
      // Kind 10 draws a stroke from the previous point and kind 11 only moves the pen. Other kinds
      // leave the pen where it is.
      if (r.kind == 10) core::DrawLine(px, py, sx, sy);
      if (r.kind == 10 || r.kind == 11) px = sx, py = sy;
    }
  }
  core::CloseChannel(channel);
}

void DrawPreview() {
  const TPickerLayout g = PickerLayout();
  core::FillBar(g.boxLeft, g.boxTop, g.boxRight, g.boxBottom, 0xFFFFFF);
  ui::DrawSunkenFrame(int16_t(g.boxLeft - 1), int16_t(g.boxTop - 1), int16_t(g.boxRight + 1), int16_t(g.boxBottom + 1));
  if (FontCount() == 0) return;
  // This loads the selected font globally and changes LoadedFontName, which is why PickFont
  // reloads the font it found on entry.
  LoadEngravingFont(gPicker->catalogue.names[size_t(gPicker->selection - 1)].Get());
  const std::string path = core::FolderJoin(core::WorkFolder, core::kPathWorkFile2);
  {
    const TPageBufferUse buffer;
    // The limit converts the box width to font units. A 410 by 65 box gives 18 * 410 / 65, about
    // 113.5 units.
    RenderSample(path, kPreviewUnits * float(g.boxRight - g.boxLeft) / float(g.boxBottom - g.boxTop));
  }
  DrawSampleRecords(path, g);
}

void DrawPickerWindow() {
  const TPickerLayout g = PickerLayout();
  TPickerState& p = *gPicker;
  ui::DrawStandardPanel(g.left, g.top, g.right, g.bottom,
                        core::LanguageText(kTextPickerTitle, -39));
  ui::DrawSunkenFrame(int16_t(g.listLeft - 1), int16_t(g.listTop - 1), int16_t(g.listRight + 1),
                      int16_t(g.listBottom + 1));
  ui::DrawScrollBarButtons(int16_t(g.listRight + 19), g.listTop, g.listBottom, 17, p.scroll[0], p.scroll[1],
                           p.scroll[2], p.scroll[3]);
  // The OK rectangle is stored in the state so that HandleClick can test the mouse against it.
  p.ok = ui::TButtonRect{1, int16_t(g.right - 48), g.listTop, int16_t(g.right - 8), int16_t(g.listTop + 26)};
  ui::DrawButton("OK", "OK", p.ok, ui::kButtonFace, 274, false);
  DrawRows();
  DrawPreview();
}

// Moves the selection, scrolling the list so that it stays in view.
void Select(int entry) {
  TPickerState& p = *gPicker;
  if (FontCount() == 0) return;
  entry = std::clamp(entry, 1, FontCount());
  const bool changed = entry != p.selection;
  p.selection = entry;
  if (entry < p.first) p.first = entry;
  // With kRows = 9, first = 1 and entry 12, the list scrolls so that first becomes 4 and entry 12
  // sits in the last row.
  if (entry >= p.first + kRows) p.first = entry - kRows + 1;
  DrawRows();
  // The preview loads a font and renders to a file, so it is redrawn only when the selection
  // really changes.
  if (changed) DrawPreview();
}

void Scroll(int rows) {
  TPickerState& p = *gPicker;
  // first stays within 1..count-8. With 20 fonts it can reach 12, and with 5 fonts it stays at 1.
  const int first = std::clamp(p.first + rows, 1, std::max(1, FontCount() - kRows + 1));
  if (first == p.first) return;
  p.first = first;
  DrawRows();
}

// A scroll button scrolls at once, and again while it is held.
void HoldScrollButton(int button) {
  // Buttons 0 to 3 scroll by one row up, one page up, one page down and one row down.
  static constexpr int kRowsOf[4] = {-1, -kRows, kRows, 1};
  Scroll(kRowsOf[button]);
  uint32_t next = core::TickCountMs() + kFirstRepeatMs;
  // The wait polls in a loop: the first repeat comes kFirstRepeatMs after the press, then one
  // every kRepeatMs, for as long as button state 2 holds and the mouse stays on the same button.
  while (ui::PollMouseButtons() == 2 && ui::MouseInButton(gPicker->scroll[button])) {
    if (core::TickCountMs() < next) continue;
    Scroll(kRowsOf[button]);
    next = core::TickCountMs() + kRepeatMs;
  }
}

void ClickRow() {
  TPickerState& p = *gPicker;
  const TPickerLayout g = PickerLayout();
  // With first = 3, a click 40 pixels below listTop falls in row 2 and selects entry 5. Clicks
  // below the last font do nothing.
  const int entry = p.first + (core::MouseY - g.listTop) / kRowHeight;
  if (entry > FontCount()) return;
  const uint32_t now = core::TickCountMs();
  // A second click on the selected row within kDoubleClickMs takes it. lastClickRow starts at 0,
  // so the first click can never count as a double click.
  if (entry == p.selection && entry == p.lastClickRow && now - p.lastClickMs <= kDoubleClickMs) {
    p.result = TPickerState::kTaken;
    return;
  }
  p.lastClickRow = entry;
  p.lastClickMs = now;
  Select(entry);
  ui::WaitMouseRelease();
}

void HandleClick() {
  TPickerState& p = *gPicker;
  const TPickerLayout g = PickerLayout();
  // Scroll buttons are tested first, then OK, then the list; a click anywhere else only waits for
  // release.
  for (int b = 0; b < 4; ++b)
    if (ui::MouseInButton(p.scroll[b])) return HoldScrollButton(b);
  if (ui::MouseInButton(p.ok)) {
    ui::DrawButton("OK", "OK", p.ok, ui::kButtonFace, 274, true);
    ui::WaitMouseRelease();
    p.result = TPickerState::kTaken;
    return;
  }
  if (core::MouseX >= g.listLeft && core::MouseX <= g.listRight && core::MouseY >= g.listTop &&
      core::MouseY <= g.listBottom)
    return ClickRow();
  ui::WaitMouseRelease();
}

void HandleKey() {
  TPickerState& p = *gPicker;
  if (ui::LastKeyExtended == 0) return;
  switch (ui::LastKeyCode) {
    // Codes 72 and 80 move one entry, and 73 and 81 move a page of kRows; Select clamps the result
    // to the catalogue.
    case 72: Select(p.selection - 1); break;
    case 80: Select(p.selection + 1); break;
    case 73: Select(p.selection - kRows); break;
    case 81: Select(p.selection + kRows); break;
    default: break;
  }
}

void PickerLoop() {
  TPickerState& p = *gPicker;
  while (p.result == TPickerState::kRunning) {
    ui::PollScreenInput();
    const int16_t buttons = core::MouseButtons();
    // Button state 4 cancels. State 2 together with a key code other than 255 (no key) takes the
    // selection, and state 2 without a key is a click.
    if (buttons == 4) {
      p.result = TPickerState::kCancelled;
    } else if (buttons == 2 && ui::LastKeyCode != 255) {
      // Enter, and the keys that answer yes, take the selection.
      p.result = TPickerState::kTaken;
    } else if (buttons == 2) {
      HandleClick();
    } else if (ui::LastKeyCode != 255) {
      HandleKey();
    }
  }
}

int EntryOfName(const std::string& fileName) {
  const size_t cut = fileName.find_last_of("\\/");
  const std::string wanted = UpperAscii(cut == std::string::npos ? fileName : fileName.substr(cut + 1));
  for (int i = 0; i < FontCount(); ++i)
    if (UpperAscii(gPicker->catalogue.names[size_t(i)].Get()) == wanted) return i + 1;
  // A name missing from the catalogue selects the first entry.
  return 1;
}

}  // namespace

std::string FontPickerRowText(const core::ShortString<12>& name, const core::ShortString<32>& description) {
  std::string stem = name.Get();
  // The last four characters, the extension, are dropped, and the stem is padded or cut to 9
  // characters. "G1500010.VZE" becomes "G1500010 " followed by ": " and the description.
  stem.resize(stem.size() >= 4 ? stem.size() - 4 : 0);
  stem.resize(9, ' ');
  // A length byte above 32 cannot belong to a valid description, so the row shows none.
  return stem + ": " + (description.length > 32 ? std::string() : description.Get());
}

void PickFont(std::string& fileName, const std::string& sampleText) {
  const std::string keptFont = LoadedFontName;
  gPicker = std::make_unique<TPickerState>();
  TPickerState& p = *gPicker;
  ReadFontCatalogue(p.catalogue);
  // Only the first kSampleChars characters of a given text are previewed; an empty text uses the
  // built-in sample.
  p.sample = sampleText.empty() ? std::string(kDefaultSample) : sampleText.substr(0, kSampleChars);
  p.selection = EntryOfName(fileName);
  p.first = std::clamp(p.selection, 1, std::max(1, FontCount() - kRows + 1));
  const TPickerLayout g = PickerLayout();
  ui::TScreenWindow window;
  window.left = g.left, window.right = g.right, window.top = g.top, window.bottom = g.bottom;
  // (259 + 1 + 15) / 16 gives 17 lines.
  window.lines = int16_t((kPickerHeight + 1 + kRowHeight - 1) / kRowHeight);
  ui::EnterArrowCursorMode();
  ui::WaitMouseRelease();
  ui::OpenWindow(window);
  DrawPickerWindow();
  PickerLoop();
  ui::CloseWindow(window);
  ui::WaitMouseRelease();
  const bool taken = p.result == TPickerState::kTaken && FontCount() > 0;
  // Cancelling, or an empty catalogue, returns an empty name.
  fileName = taken ? p.catalogue.names[size_t(p.selection - 1)].Get() : std::string();
  gPicker.reset();
  // If no font was loaded before, the last previewed font stays loaded.
  if (!keptFont.empty()) LoadEngravingFont(keptFont);
}

void ResetEngravingFontsState() { gPicker.reset(); }

}  // namespace drawing
