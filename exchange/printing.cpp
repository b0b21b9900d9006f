/*
 * Prints path files and text on a printer by drawing into a page-sized bitmap that is then sent as
 * an image. BeginPrinting resolves the printer, creates the bitmap and marks the single job in
 * gJob as active. Drawing goes to that bitmap until EndPrinting shows it to PrintedPageObserver,
 * sends it, and hands it to FinishBitmapDrawing. Each page therefore needs one Begin and End pair,
 * and a second BeginPrinting fails while a job is active. DrawPrintPage maps the work area to the
 * page through the view transform and draws the records as outlines, filled contours or a tool
 * track, while PrintFileFullScale maps millimetres straight to device pixels.
 */
#include "exchange/printing.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/app_shell.hpp"
#include "core/base_drawing.hpp"
#include "core/checked_files.hpp"
#include "core/program_hooks.hpp"
#include "core/language_texts.hpp"
#include "core/param_store.hpp"
#include "core/path_files.hpp"
#include "core/ram_files.hpp"
#include "core/tool_record.hpp"
#include "core/work_area.hpp"
#include "core/work_file_names.hpp"
#include "drawing/contour_fill.hpp"
#include "drawing/layers.hpp"
#include "drawing/record_pages.hpp"
#include "drawing/tool_table.hpp"
#include "drawing/tool_tracks.hpp"
#include "platform/fonts.hpp"
#include "ui/choice_menu.hpp"
#include "ui/info_lines.hpp"
#include "ui/input_forms.hpp"
#include "ui/picture_grids.hpp"
#include "ui/view_transform.hpp"

namespace exchange {

// When set, it receives each finished page and its geometry just before the page goes to the
// printer; ResetPrintingState clears it.
void (*PrintedPageObserver)(const platform::Surface& page, const platform::TPrinterPage& geometry) = nullptr;

namespace {

using core::TPathRecord;

constexpr int16_t kTextPrint = 756, kTextFitToPage = 755, kTextStyle = 3348, kTextStyleFirst = 3349;
constexpr int16_t kTextMargin = 1910, kTextFrame = 1911, kTextLabel = 1912, kTextPenWidth = 3352;
constexpr int16_t kTextPenColours = 2115;
constexpr int16_t kInfoBackground = 261, kInfoText = 12;
// The input form reports a cancel by putting this value in the decimals of its last record.
constexpr uint8_t kExitCancelled = 27;
constexpr int kDocumentNameBlock = 26;
// The filled style spills each colour's records into this work file; the file is deleted after
// every group and when the groups object ends.
constexpr const char* kFillGroupFile = core::kPathWorkFile2;
// Style letters in the order of the style list: 'N' outlines, 'J' filled, 'B' tool track; the list
// value is the position plus one.
constexpr char kStyles[3] = {'N', 'J', 'B'};
constexpr float kMmPerInch = 25.4f;

// The held printer outlives jobs and is set by the printer menu, by HoldPrinter and by
// BeginPrinting. The other fields belong to one page, and active is true only between a successful
// BeginPrinting and EndPrinting.
struct TPrintJob {
  std::string printer;  // the held queue; empty until chosen
  ui::TDrawingBitmapPtr page;
  platform::Canvas* savedContext = nullptr;
  platform::TPrinterPage geometry;
  bool active = false;
};
TPrintJob gJob;

std::string Text(int16_t n, int16_t length = -39) { return core::LanguageText(n, length); }

core::TWorkAreaParams ReadSettings() {
  core::TWorkAreaParams p{};
  core::ReadParamBlock(core::kWorkAreaBlock, &p, int(sizeof p));
  return p;
}

// Only 'J' means yes; any other letter is no.
bool IsYes(char c) { return c == 'J'; }

// The colour of a pen (128) or colour (151) record by the colour rule; -1
// for a record that selects none.
int16_t RecordPenColour(const TPathRecord& r, bool inColour) {
  // A pen record carries its layer in x. A value outside 0 to kMaxLayerNumber, including NaN
  // because the comparison fails, selects nothing; otherwise the layer is rounded and capped at
  // LayerCount, so 2.6 gives layer 3. Without colour both kinds give colour 0, so the print stays
  // black, yet a fill group still ends at each such record.
  if (r.kind == 128) {
    const float x = r.x;
    if (!(x >= 0.0f && x <= float(core::kMaxLayerNumber))) return -1;
    const int16_t layer = std::min<int16_t>(int16_t(std::lround(x)), drawing::LayerCount);
    return inColour ? int16_t(ui::LayerColor(layer)) : 0;
  }
  if (r.kind == 151) return inColour ? ui::RecordColorNumber(r) : 0;
  return -1;
}

// Every record of the path file in pages; false on Esc after a page.
template <typename F>
bool ForEachRecord(const std::string& pathFile, F&& take) {
  // A file that cannot be opened, or a failed read, counts as done and not as cancelled, so only
  // Esc gives false.
  drawing::TChannel in;
  if (!in.Open(pathFile, core::kChannelPath)) return true;
  std::vector<TPathRecord> page(static_cast<size_t>(kPrintPageRecords));
  // read starts at 1 only to enter the loop; a read of zero records ends it.
  for (uint16_t read = 1; read > 0;) {
    if (!in.Read(page.data(), uint16_t(kPrintPageRecords), read)) return true;
    for (uint16_t i = 0; i < read; ++i) take(page[i]);
    if (read > 0 && ui::CheckEscCancel()) return false;
  }
  return true;
}

// The page starts white (a new bitmap is); the palette is the display's
// own, so colour numbers print as they show.
void UseDisplayPalette() {
  // The hook may be unset, and then the palette is left as it is.
  if (core::Hooks.ResetDisplayPalette != nullptr) core::Hooks.ResetDisplayPalette();
}

// ---- The filled style ----------------------------------------------------------------

// Collects one colour's records into the group file; each group is filled
// before the next colour begins, so later colours paint over earlier ones
// as they would on paper.
class TFillGroups {
 public:
  explicit TFillGroups(int16_t colour) : colour_(colour) {}
  ~TFillGroups() { core::DeleteFileIfPresent(GroupFile()); }
  // A move is remembered, and at a colour change the finished group is filled and the new group
  // starts with that move. A contour whose colour record follows its move therefore keeps its
  // start point. Only kinds 10, 11 and 12 join a group, and the buffer spills to the file each
  // time it reaches a page.
  void Take(const TPathRecord& r, bool inColour) {
    if (r.kind == 11) lastMove_ = r;
    const int16_t c = RecordPenColour(r, inColour);
    if (c >= 0) {
      Finish();
      colour_ = c;
      // lastMove_ starts value-initialised, so before the first move nothing is carried over.
      if (lastMove_.kind == 11) records_.push_back(lastMove_);
      return;
    }
    if (r.kind == 10 || r.kind == 11 || r.kind == 12) records_.push_back(r);
    if (records_.size() >= size_t(kPrintPageRecords)) Spill();
  }
  // Fills only a group of at least two written records, then resets the count and deletes the file
  // so the next colour starts empty; a second call with nothing taken in between fills nothing.
  void Finish() {
    Spill();
    group_.Close();
    if (written_ >= 2) FillGroup();
    written_ = 0;
    core::DeleteFileIfPresent(GroupFile());
  }

 private:
  static std::string GroupFile() { return drawing::WorkFilePath(kFillGroupFile); }
  // The group file is opened on the first spill. written_ counts only records that a write
  // accepted, and the buffer is cleared in either case.
  void Spill() {
    if (records_.empty()) return;
    if (!group_.IsOpen()) group_.Open(GroupFile(), core::kChannelPathNew, core::kAccessReadWrite);
    if (group_.IsOpen() && group_.Write(records_.data(), uint16_t(records_.size())))
      written_ += int32_t(records_.size());
    records_.clear();
  }
  // Closed contours are collected from the group file into a RAM file and filled with 1 /
  // ViewScaleY, the world height of one pixel; the RAM file is freed whether or not a step failed.
  void FillGroup() const {
    core::TRamFile ram;
    core::InitRamFile(ram);
    uint8_t error = 0;
    drawing::CollectClosedContours(error, GroupFile(), ram, colour_);
    if (error == 0 && ram.recordCount > 0) drawing::FillContoursInBands(error, ram, colour_, 1.0f / ui::ViewScaleY);
    core::FreeRamFile(ram);
  }

  int16_t colour_;
  drawing::TChannel group_;
  std::vector<TPathRecord> records_;
  int32_t written_ = 0;
  TPathRecord lastMove_{};
};

// ---- The printer dialog --------------------------------------------------------------

std::string DefaultPrinter(const std::vector<platform::TPrinterDestination>& all) {
  // The printer marked as default, else the first one listed, else an empty name.
  for (const auto& d : all)
    if (d.isDefault) return d.name;
  return all.empty() ? std::string() : all.front().name;
}

// The extra info is shown after the name only when it says something the name does not.
std::string EntryText(const platform::TPrinterDestination& d) {
  return d.info.empty() || d.info == d.name ? d.name : d.name + " - " + d.info;
}

// ---- Page geometry -------------------------------------------------------------------

}  // namespace

// Chooses one scale for both axes. m is the world height the window must show: the larger of the
// box height and the height the box width needs at the window's aspect. Example: a 1000 x 500
// window and a 200 x 50 box give m = max(200*500/1000, 50) = 100 and a scale of (500 - margin) /
// 100. A box of zero or NaN size leaves the view unchanged. The origin is the box's lower-left
// corner.
void FitViewForPrint(const core::TBox2D& box) {
  const float w = float(core::ViewWindow.right - core::ViewWindow.left);
  const float h = float(core::ViewWindow.bottom - core::ViewWindow.top);
  const float bw = box.max.x - box.min.x, bh = box.max.y - box.min.y;
  const float m = std::max(bw * h / std::max(w, 1.0f), bh);
  if (!(m > 0.001f)) return;
  ui::ViewScaleX = ui::ViewScaleY = (h - float(ui::ViewMarginPx)) / m;
  ui::ViewOriginX = box.min.x, ui::ViewOriginY = box.min.y;
  ui::ViewEndX = ui::ViewOriginX + w / ui::ViewScaleX;
  ui::ViewEndY = ui::ViewOriginY + h / ui::ViewScaleY;
}

namespace {

// The screen limits move with the window, so clipping covers the page area and not the display.
void SetViewWindow(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  core::ViewWindow.left = int16_t(left), core::ViewWindow.top = int16_t(top);
  core::ViewWindow.right = int16_t(right), core::ViewWindow.bottom = int16_t(bottom);
  core::ScreenMaxX = int16_t(right), core::ScreenMaxY = int16_t(bottom);
}

// The frame uses the print pen width, which is then set back to 1. The label prints unless the
// setting is 'N', at fixed pixel offsets from the window's lower-left corner.
void DrawFrameAndLabel(const core::TWorkAreaParams& s, const core::TBox2D& frame) {
  if (s.PrintFrame == 'J') {
    core::SetLineStyle(0, 0, s.PrintPenWidth);
    core::SetDrawColor(0);
    ui::DrawWorldRect(frame);
    core::SetLineStyle(0, 0, 1);
  }
  if (s.PrintLabel == 'N') return;
  core::PathString<255> name{};
  core::ReadParamBlock(kDocumentNameBlock, &name, int(sizeof name));
  core::SetDrawColor(0);
  core::DrawLabelTextSized(int16_t(core::ViewWindow.left + 60), int16_t(core::ViewWindow.bottom - 120),
                           PrintLabelText(name.Get(), frame), 60, 36);
}

// ---- Full scale ----------------------------------------------------------------------

void DrawFullScale(const std::string& pathFile, float ppmX, float ppmY) {
  // Millimetres map straight to device pixels, x to the right of the window's left edge and y up
  // from its bottom, without the view transform. At 600 dpi ppm is about 23.6, so x = 10 mm lands
  // about 236 pixels right of the edge. Values are clamped to ±32000 to fit int16_t, and colour
  // records always follow the colour rule here.
  core::SetLineStyle(0, 0, 1);
  core::SetCopyMode();
  core::SetDrawColor(0);
  core::ScreenMoveTo(0, 0);
  const auto device = [&](const TPathRecord& r, int16_t& x, int16_t& y) {
    const float rx = r.x, ry = r.y;
    x = int16_t(std::clamp(ui::RoundPixel(rx * ppmX) + core::ViewWindow.left, -32000, 32000));
    y = int16_t(std::clamp(core::ViewWindow.bottom - ui::RoundPixel(ry * ppmY), -32000, 32000));
  };
  ForEachRecord(pathFile, [&](const TPathRecord& r) {
    int16_t x = 0, y = 0;
    if (r.kind == 10 || r.kind == 12) device(r, x, y), core::ScreenLineTo(x, y);
    else if (r.kind == 11) device(r, x, y), core::ScreenMoveTo(x, y);
    else if (const int16_t c = RecordPenColour(r, true); c >= 0) core::SetDrawColor(c);
  });
}

}  // namespace

// ---- Printer choice ------------------------------------------------------------------

std::string PrinterDeviceName() { return gJob.printer; }
// The named queue is used by the next BeginPrinting without the printer menu.
void HoldPrinter(const std::string& name) { gJob.printer = name; }

namespace {

// The current printer, held or default, is marked with a picture. Only the first kChoiceEntries
// printers are offered.
ui::TChoiceMenu PrinterMenu(const std::vector<platform::TPrinterDestination>& all) {
  const std::string current = gJob.printer.empty() ? DefaultPrinter(all) : gJob.printer;
  ui::TChoiceMenu menu;
  menu.title = Text(kTextPrint, -29);
  const size_t count = std::min(all.size(), size_t(ui::kChoiceEntries));
  for (size_t i = 0; i < count; ++i) {
    menu.entries[i] = EntryText(all[i]);
    menu.pictureKeys[i] = all[i].name == current ? "Printer16" : "";
  }
  // In the middle of the screen, where the settings form was.
  const ui::TChoiceMenuLayout l = ui::LayoutChoiceMenu(menu, 21, 2, 0);
  menu.x = int16_t(std::max(0, (core::ScreenMaxX - (l.right - l.left)) / 2));
  menu.y = int16_t(std::max(0, (core::ScreenMaxY - (l.bottom - l.top)) / 2));
  return menu;
}

}  // namespace

// The layout of the same menu the printer dialog shows, built from a fresh printer list.
ui::TChoiceMenuLayout PrinterListLayout() {
  ui::TChoiceMenu menu = PrinterMenu(platform::ListPrinters());
  return ui::LayoutChoiceMenu(menu, 21, 2, 0);
}

// Zero-based position as in the menu; -1 when the queue is absent or lies past the menu's entries.
int PrinterListIndex(const std::string& queue) {
  const std::vector<platform::TPrinterDestination> all = platform::ListPrinters();
  for (size_t i = 0; i < all.size() && i < size_t(ui::kChoiceEntries); ++i)
    if (all[i].name == queue) return int(i);
  return -1;
}

namespace {

void ShowNoPrinter() { core::ShowWarning(Text(kNoPrinterText) + "\r\n" + Text(kNoPrinterText + 2)); }

}  // namespace

// The menu selection is 1-based. A value outside 1 to count, as after a cancel, returns false and
// keeps the held printer.
bool PrinterSetupDialog() {
  const std::vector<platform::TPrinterDestination> all = platform::ListPrinters();
  if (all.empty()) {
    ShowNoPrinter();
    return false;
  }
  ui::TChoiceMenu menu = PrinterMenu(all);
  ui::RunChoiceMenu(menu);
  const size_t count = std::min(all.size(), size_t(ui::kChoiceEntries));
  if (menu.selection < 1 || size_t(menu.selection) > count) return false;
  gJob.printer = all[size_t(menu.selection - 1)].name;
  return true;
}

// ---- The page ------------------------------------------------------------------------

bool BeginPrinting(int32_t& width, int32_t& height, int32_t& dpiX, int32_t& dpiY) {
  // Fails while a job is active, when the printer's page cannot be read or has a non-positive size
  // or resolution, or when no bitmap is made; in the last case the saved context goes back into
  // DrawDC. On success the resolved printer becomes the held one, so a default chosen here sticks.
  if (gJob.active) return false;
  std::string printer = gJob.printer;
  if (printer.empty()) printer = DefaultPrinter(platform::ListPrinters());
  platform::TPrinterPage page;
  if (!platform::PrinterPageOf(printer, page) || page.width <= 0 || page.height <= 0 || page.dpiX <= 0 ||
      page.dpiY <= 0)
    return false;
  ui::BeginBitmapDrawing(gJob.page, page.width, page.height, gJob.savedContext);
  if (!gJob.page) {
    core::DrawDC = gJob.savedContext;
    return false;
  }
  gJob.printer = printer;
  gJob.geometry = page;
  gJob.active = true;
  width = page.width, height = page.height, dpiX = page.dpiX, dpiY = page.dpiY;
  return true;
}

// The printers are listed again to tell "no printer at all" from a failure of the chosen one.
void ShowCannotPrint() {
  if (platform::ListPrinters().empty()) ShowNoPrinter();
  else ShowPrinterError();
}

void ShowPrinterError(const std::string& detail) {
  core::ShowWarning(Text(kPrinterErrorText) + (detail.empty() ? "" : "\r\n" + detail));
}

// active is cleared first, so the job ends even when sending fails. The bitmap is finished whether
// or not it was sent, and a failure shows the platform's error detail.
bool EndPrinting() {
  if (!gJob.active) return false;
  gJob.active = false;
  bool sent = false;
  std::string error;
  if (gJob.page) {
    if (PrintedPageObserver != nullptr) PrintedPageObserver(gJob.page->surface, gJob.geometry);
    sent = platform::PrintPageImage(gJob.printer, gJob.geometry, gJob.page->surface, "Holvane", error);
  }
  ui::FinishBitmapDrawing(std::string(), 0, gJob.page, gJob.savedContext);
  if (!sent) ShowPrinterError(error);
  return sent;
}

// ---- Settings ------------------------------------------------------------------------

bool PrintSettingsDialog() {
  // Seven fields are filled from the stored settings, and the block is written back only when the
  // form is not cancelled. Stored values out of range are clamped for display: the margin to ±100
  // with NaN shown as 0, and the pen width to 1 to 100. A style letter not in kStyles shows as the
  // first style.
  core::TWorkAreaParams s = ReadSettings();
  ui::TFormFields f;
  const auto yesNo = [&](int i, int16_t text, char value) {
    f[size_t(i)].label = Text(text);
    f[size_t(i)].type = 'B';
    f[size_t(i)].value = value == 'J' ? 1.0f : 0.0f;
    f[size_t(i)].minimum = 0, f[size_t(i)].maximum = 1;
  };
  yesNo(0, kTextFitToPage, s.PrintFitToPage);
  f[1].label = Text(kTextStyle);
  f[1].type = 'A';
  f[1].list = ui::NewDropDownList();
  for (int i = 0; i < 3; ++i) f[1].list->entries[i].Set(Text(int16_t(kTextStyleFirst + i), -20));
  const char* style = std::find(std::begin(kStyles), std::end(kStyles), s.PrintDrawingStyle);
  f[1].value = float(style == std::end(kStyles) ? 1 : style - kStyles + 1);
  f[1].width = 16;
  f[2].label = Text(kTextMargin), f[2].type = 'S', f[2].width = 8, f[2].decimals = 3;
  const float margin = s.PrintMargin;
  f[2].value = std::isfinite(margin) ? std::clamp(margin, -100.0f, 100.0f) : 0.0f;
  f[2].minimum = -100, f[2].maximum = 100;
  yesNo(3, kTextFrame, s.PrintFrame);
  // Only 'N' shows as no; any other letter shows yes, as DrawFrameAndLabel treats it.
  yesNo(4, kTextLabel, s.PrintLabel == 'N' ? 'N' : 'J');
  f[5].label = Text(kTextPenWidth), f[5].type = 'I', f[5].width = 4;
  const int16_t penWidth = s.PrintPenWidth;  // a copy: the record is packed
  f[5].value = float(std::clamp<int16_t>(penWidth, 1, 100)), f[5].minimum = 1, f[5].maximum = 100;
  yesNo(6, kTextPenColours, s.PrintPenColours);
  ui::RunPicturedInputForm(Text(kTextPrint, -29), f, 7, "PRINTER", 32, 32);
  if (f[ui::kFormRecords - 1].decimals == kExitCancelled) return false;
  // Yes/no fields hold 1 or 0, and anything from 0.5 up reads back as 'J'.
  const auto jn = [&](int i) { return f[size_t(i)].value >= 0.5f ? 'J' : 'N'; };
  s.PrintFitToPage = jn(0);
  // The list value is rounded and clamped to 1 to 3 before it indexes kStyles.
  s.PrintDrawingStyle = kStyles[std::clamp(int(std::lround(f[1].value)), 1, 3) - 1];
  s.PrintMargin = f[2].value;
  s.PrintFrame = jn(3), s.PrintLabel = jn(4);
  s.PrintPenWidth = int16_t(std::clamp(std::lround(f[5].value), 1L, 100L));
  s.PrintPenColours = jn(6);
  core::WriteParamBlock(core::kWorkAreaBlock, &s, int(sizeof s));
  return true;
}

// ---- Geometry ------------------------------------------------------------------------

TPrintArea UsablePrintArea(int32_t width, int32_t height, int32_t dpiX, int32_t dpiY, float marginMm) {
  // The margin is converted from millimetres to pixels on each axis. At 600 dpi, 10 mm gives
  // round(10*600/25.4) = 236 pixels per side, so the width shrinks by 472. A negative margin
  // widens the area, and a NaN or infinite margin counts as 0.
  TPrintArea a;
  const float m = std::isfinite(marginMm) ? std::clamp(marginMm, -100.0f, 100.0f) : 0.0f;
  a.marginX = int32_t(std::lround(m * float(dpiX) / kMmPerInch));
  a.marginY = int32_t(std::lround(m * float(dpiY) / kMmPerInch));
  a.width = width - 2 * a.marginX, a.height = height - 2 * a.marginY;
  return a;
}

// Fit to page pads the work area by 1% on each side and leaves the scaling to FitViewForPrint.
// Otherwise the box grows equally on each side to the printable size in millimetres, so the
// drawing prints centred at near full scale. Example: 4724 pixels at 600 dpi is about 200 mm, so a
// 150 mm wide work area grows by 25 mm on each side.
core::TBox2D PrintScalingBox(const core::TBox2D& workArea, const TPrintArea& area, int32_t dpiX, int32_t dpiY,
                             bool fitToPage) {
  core::TBox2D b = workArea;
  const float bw = b.max.x - b.min.x, bh = b.max.y - b.min.y;
  if (fitToPage) {
    b.min.x -= bw * 0.01f, b.max.x += bw * 0.01f;
    b.min.y -= bh * 0.01f, b.max.y += bh * 0.01f;
    return b;
  }
  const float fx = (float(area.width) / (float(dpiX) / kMmPerInch) - bw) / 2.0f;
  const float fy = (float(area.height) / (float(dpiY) / kMmPerInch) - bh) / 2.0f;
  b.min.x -= fx, b.max.x += fx, b.min.y -= fy, b.max.y += fy;
  return b;
}

// Gives "[name]  {w mm x h mm}" from the work area's width and height.
std::string PrintLabelText(const std::string& drawingName, const core::TBox2D& workArea) {
  const float w = workArea.max.x - workArea.min.x, h = workArea.max.y - workArea.min.y;
  return "[" + drawingName + "]  {" + ui::FloatText(0, 3, w) + "mm x " + ui::FloatText(0, 3, h) + "mm}";
}

// ---- Styles --------------------------------------------------------------------------

namespace {

// The smallest dot in device pixels: a page sets about 0.3 mm of its
// resolution while it is drawn, so that a dot shows on paper.
int16_t gDotPixels = 2;
// At 600 dpi this gives round(600*0.3/25.4) = 7 pixels.
constexpr float kDotMm = 0.3f;

// A cut that does not move in the plane (the plunge of a point raster, a
// drill point) draws nothing as a line: it is a dot of the pen's width, at
// least the smallest dot.
void DrawPenDot(float x, float y, int16_t penWidth, int16_t colour) {
  // Points outside the view window draw nothing. The square reaches half the larger of the pen
  // width and the smallest dot on each side: 7 pixels gives a half of 3 and a square 7 pixels
  // wide.
  const core::TScreenRect& v = core::ViewWindow;
  int16_t sx = 0, sy = 0;
  ui::WorldToScreen(x, y, sx, sy);
  if (sx < v.left || sx > v.right || sy < v.top || sy > v.bottom) return;
  const int16_t half = int16_t(std::max(penWidth, gDotPixels) / 2);
  core::SetFillStyle(1, colour);
  core::DrawFilledRect(int16_t(sx - half), int16_t(sy - half), int16_t(sx + half), int16_t(sy + half));
}

}  // namespace

// The pen position is tracked in world units. Kinds 10 and 12 draw lines, 11 moves, and pen or
// colour records change the colour. Drawing starts at world 0, 0 in colour 0.
void DrawPathOutlines(const std::string& pathFile, const core::TWorkAreaParams& s) {
  const bool inColour = IsYes(s.PrintPenColours);
  const int16_t penWidth = std::clamp<int16_t>(int16_t(s.PrintPenWidth), 1, 100);  // a copy: the record is packed
  core::SetLineStyle(0, 0, penWidth);
  core::SetCopyMode();
  int16_t colour = 0;
  core::SetDrawColor(colour);
  float penX = 0, penY = 0;
  ui::WorldMoveTo(penX, penY);
  ForEachRecord(pathFile, [&](const TPathRecord& r) {
    const float x = r.x, y = r.y;
    if (r.kind == 10 || r.kind == 12) {
      // A line to the current pen position would show nothing, so it becomes a dot.
      if (x == penX && y == penY) DrawPenDot(x, y, penWidth, colour);
      else ui::WorldLineTo(x, y);
      penX = x, penY = y;
    } else if (r.kind == 11) {
      ui::WorldMoveTo(x, y);
      penX = x, penY = y;
    } else if (const int16_t c = RecordPenColour(r, inColour); c >= 0) {
      core::SetDrawColor(colour = c);
    }
  });
  core::SetLineStyle(0, 0, 1);
}

void DrawPathFilled(const std::string& pathFile, const core::TWorkAreaParams& s) {
  // Fewer than two records draw nothing. The last group is filled only when Esc did not stop the
  // walk, while the destructor deletes the group file in either case.
  if (core::RecordCountOfFile(pathFile) < 2) return;
  const bool inColour = IsYes(s.PrintPenColours);
  core::SetLineStyle(0, 0, 1);
  core::SetCopyMode();
  TFillGroups groups(0);
  if (ForEachRecord(pathFile, [&](const TPathRecord& r) { groups.Take(r, inColour); })) groups.Finish();
}

void DrawPathToolTrack(const std::string& pathFile, const core::TWorkAreaParams&) {
  // The whole track uses the active layer's tool and that tool's colour; the print settings play
  // no part.
  core::TToolRecord tool{};
  drawing::CopyToolFromTable(tool, drawing::ActiveLayer);
  const int16_t colour = tool.ColorNumber;
  drawing::DrawVectorFileToolTrack(pathFile, 0, colour, tool);
}

void DrawPathInStyle(const std::string& pathFile, const core::TWorkAreaParams& s) {
  // Any letter other than 'J' or 'B' prints outlines.
  if (s.PrintDrawingStyle == 'J') DrawPathFilled(pathFile, s);
  else if (s.PrintDrawingStyle == 'B') DrawPathToolTrack(pathFile, s);
  else DrawPathOutlines(pathFile, s);
}

// ---- Commands ------------------------------------------------------------------------

void DrawPrintPage(const std::string& pathFile, int32_t width, int32_t height, int32_t dpiX, int32_t dpiY) {
  // The view state is saved before SetViewWindow and FitViewForPrint change it and is restored at
  // the end, so the screen view comes back afterwards. The dot size set from dpiX holds only while
  // the path is drawn. The frame and label are drawn after the path, on top of it. Fit to page
  // applies for any setting but 'N'.
  const core::TWorkAreaParams s = ReadSettings();
  UseDisplayPalette();
  const TPrintArea area = UsablePrintArea(width, height, dpiX, dpiY, s.PrintMargin);
  const core::TBox2D frame = core::WorkAreaBox;
  const core::TBox2D scaling = PrintScalingBox(frame, area, dpiX, dpiY, s.PrintFitToPage != 'N');
  ui::TViewState view{};
  ui::SaveViewState(view);
  SetViewWindow(area.marginX, area.marginY, area.marginX + area.width, area.marginY + area.height);
  FitViewForPrint(scaling);
  const int16_t keptDot = gDotPixels;
  // At 300 dpi this gives round(3.54) = 4 pixels, always kept between 2 and 100.
  gDotPixels = int16_t(std::clamp(std::lround(float(dpiX) * kDotMm / kMmPerInch), 2L, 100L));
  DrawPathInStyle(pathFile, s);
  gDotPixels = keptDot;
  DrawFrameAndLabel(s, frame);
  ui::RestoreViewState(view);
}

void PrintDrawing(const std::string& pathFile) {
  // An empty name prints the work file. Fewer than two records, or a cancelled settings form or
  // printer menu, print nothing, and the info line is cleared on every path past the dialogs.
  const std::string file = pathFile.empty() ? drawing::WorkFilePath(kPrintedPathFile) : pathFile;
  if (core::RecordCountOfFile(file) < 2) return;
  if (!PrintSettingsDialog() || !PrinterSetupDialog()) return;
  ui::WriteInfoLine(-1, Text(kTextPrint), kInfoBackground, kInfoText);
  int32_t width = 0, height = 0, dpiX = 0, dpiY = 0;
  if (BeginPrinting(width, height, dpiX, dpiY)) {
    DrawPrintPage(file, width, height, dpiX, dpiY);
    EndPrinting();
  } else {
    ShowCannotPrint();
  }
  ui::ClearInfoArea();
}

void PrintFileFullScale(const std::string& pathFile, bool quick) {
  if (core::RecordCountOfFile(pathFile) < 2) return;
  // quick skips the printer menu and uses the held or default printer. The print settings are not
  // read, and the view window is the whole page with no margin.
  if (!quick && !PrinterSetupDialog()) return;
  int32_t width = 0, height = 0, dpiX = 0, dpiY = 0;
  if (!BeginPrinting(width, height, dpiX, dpiY)) {
    ShowCannotPrint();
    return;
  }
  UseDisplayPalette();
  ui::TViewState view{};
  ui::SaveViewState(view);
  SetViewWindow(0, 0, width, height);
  DrawFullScale(pathFile, float(dpiX) / kMmPerInch, float(dpiY) / kMmPerInch);
  ui::RestoreViewState(view);
  EndPrinting();
}

void ResetPrintingState() {
  // An active job is dropped without being sent: the saved context goes back into DrawDC and the
  // bitmap is released. The held printer and the observer are then cleared too.
  if (gJob.active) {
    core::DrawDC = gJob.savedContext;
    gJob.page.reset();
  }
  gJob = TPrintJob{};
  PrintedPageObserver = nullptr;
}

// ---- Text pages ------------------------------------------------------------------------

namespace {

// The editor's cell on the screen (Courier New, 8 x 16 pixels at 96 dpi),
// taken to the printer's resolution: the page shows the text as the editor
// does, at about 12 points a line.
constexpr double kEditorDpi = 96.0;
// Tabs pad to the next multiple of kTabColumns.
constexpr int kEditorCellWidth = 8, kEditorCellHeight = 16, kTabColumns = 8;

// The text's lines, tabs expanded, each cut into pieces of the page's width.
std::vector<std::string> PrintedLines(const std::string& text, size_t columns) {
  // Carriage returns are dropped, and a trailing newline adds no extra line.
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line;
    for (size_t k = at; k < end; ++k) {
      if (text[k] == '\t') line.append(kTabColumns - line.size() % kTabColumns, ' ');
      else if (text[k] != '\r') line.push_back(text[k]);
    }
    // The do-while keeps an empty line as one empty piece. With 10 columns a 23-character line
    // gives pieces of 10, 10 and 3.
    do {
      lines.push_back(line.substr(0, columns));
      line.erase(0, std::min(columns, line.size()));
    } while (!line.empty());
    at = end + 1;
  }
  return lines;
}

}  // namespace

bool PrintTextPages(const std::string& text, const std::string& title) {
  // Each page is its own print job, from Begin through End, until all lines are used. At 600 dpi a
  // cell is 50 x 100 pixels. An empty text still prints one page holding only the head. Any
  // failure returns false, and pages already sent stay sent.
  size_t next = 0;
  int page = 0;
  std::vector<std::string> lines;
  do {
    int32_t width = 0, height = 0, dpiX = 0, dpiY = 0;
    if (!BeginPrinting(width, height, dpiX, dpiY)) {
      ShowCannotPrint();
      return false;
    }
    const int cellW = std::max(1, int(std::lround(kEditorCellWidth * dpiX / kEditorDpi)));
    const int cellH = std::max(1, int(std::lround(kEditorCellHeight * dpiY / kEditorDpi)));
    // Two columns are left free, one cell on each side.
    const size_t columns = size_t(std::max(1, width / cellW - 2));
    const size_t rows = size_t(std::max(1, height / cellH - 4));  // a cell's margin, the head and a blank line
    // The text is wrapped once, on the first page, with that page's column count.
    if (page == 0) lines = PrintedLines(text, columns);
    platform::Canvas& c = *core::DrawDC;
    c.SetFont(platform::GetFont({"Courier New", cellH, cellW, 500, true, 0}));
    c.SetTextColor(0);
    c.SetTextAlign(platform::HAlign::Left, platform::VAlign::Top);
    ++page;
    // The head line is row 1, with title and page number; the text starts at row 3.
    c.Text(cellW, cellH, title + "  -  " + std::to_string(page));
    for (size_t row = 0; row < rows && next < lines.size(); ++row, ++next)
      c.Text(cellW, cellH * int(row + 3), lines[next]);
    if (!EndPrinting()) return false;
  } while (next < lines.size());
  return true;
}

}  // namespace exchange
