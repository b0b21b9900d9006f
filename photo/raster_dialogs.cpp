#include "photo/raster_dialogs.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/app_shell.hpp"
#include "core/base_drawing.hpp"
#include "core/checked_files.hpp"
#include "core/crosshair.hpp"
#include "core/language_texts.hpp"
#include "core/program_entry.hpp"
#include "core/program_folders.hpp"
#include "core/relief_header.hpp"
#include "core/work_area.hpp"
#include "drawing/layers.hpp"
#include "drawing/work_view.hpp"
#include "photo/cut_checks.hpp"
#include "relief/relief_files.hpp"
#include "relief/relief_header.hpp"
#include "ui/choice_menu.hpp"
#include "ui/help_topics.hpp"
#include "ui/info_dialogs.hpp"
#include "ui/info_lines.hpp"
#include "ui/own_windows.hpp"
#include "ui/screen_text.hpp"
#include "core/path_files.hpp"
#include "ui/picture_archive.hpp"

namespace photo {

namespace {

constexpr float kDegreesToRadians = 0.017453292519943295f;
constexpr uint16_t kCmdRasterCut = 1763, kCmdDitherCut = 1764;
constexpr uint16_t kMsgNoData = 42;
constexpr uint8_t kModeReliefView = 7;
constexpr uint8_t kExitAccepted = kDialogAccepted, kExitCancelled = kDialogCancelled;
constexpr int16_t kStepRow = 7;
constexpr int16_t kBlack = 274;
constexpr uint8_t kStyleHelp = 2, kStyleButton = 33;
constexpr int32_t kLeastPictureBytes = 50;
constexpr const char* kDialogPicture = "_BildDat1.gif";

// Texts of the dialogs.
enum : int16_t {
  kMsgYes = 100, kMsgNo = 101,
  kMsgRasterCaption = 440, kMsgPitch = 441, kMsgDepthCorrection = 471, kMsgPattern = 687,
  kMsgContrast = 1041, kMsgHelp = 1154, kMsgDitherCaption = 1260,
  kMsgSquare = 1484, kMsgHexagon = 1485, kMsgStaggered = 1486,
  kMsgOk = 2040, kMsgDensity = 2140, kMsgDepthLabel = 2722,
  kMsgTipCaption = 2902, kMsgAngleCaption = 2904, kMsgRetractCaption = 2905, kMsgEngravingDepth = 2906,
  kMsgBrightness = 3365, kMsgReliefSize = 3486, kMsgTotal = 3487, kMsgLines = 3488,
  kMsgTipWidth = 3508, kMsgToolAngle = 3509, kMsgCellsX = 3852, kMsgCellsY = 3853,
  kMsgScatter = 3928, kMsgInvert = 3929,
  kMsgFigureAngle = 6007, kMsgFigureTip = 6008,
};

// The words of the raster figure, beside the tool's shaft and its tip.
constexpr ui::TFigureLabel kRasterFigureLabels[] = {
    {34, 12, kMsgFigureAngle, 0x1E3C64},
    {31, 36, kMsgFigureTip, 0x1E3C64},
};

TRasterStatus gLastStatus = TRasterStatus::Refused;

std::string Text(int16_t n, int16_t length) { return core::LanguageText(n, length); }
std::string Value(float v, uint8_t decimals) { return ui::FloatText(0, decimals, v); }

// A label that already ends in a colon takes no second one.
std::string Labelled(int16_t n, int16_t length, const std::string& literal, const std::string& value) {
  return LabelledValue(Text(n, length), literal, value);
}

// ---- The info window --------------------------------------------------------------

constexpr int16_t kInfoWidth = 280, kInfoHeight = 207;
constexpr int16_t kMenuRowHeight = 21, kMenuFont = 2;

struct TInfoLines {
  int16_t help1, help2, help3, help4;  // text numbers, 0 none
  bool showTotal;
  bool help4TakesValue = false;  // help4 is a label the shown value follows
};

// The panel stands at the top of the view, below the toolbar, with its
// right edge left of the dialog's menu (rightEdge), so that it covers
// neither.
void OpenRasterInfoWindow(ui::TScreenWindow& w, const std::string& caption, int16_t rightEdge) {
  w = ui::TScreenWindow{};
  w.right = int16_t(std::clamp<int>(rightEdge, kInfoWidth, core::ScreenMaxX));
  w.left = int16_t(w.right - kInfoWidth);
  w.top = core::ViewWindow.top;
  w.lines = 13;
  w.bottom = int16_t(w.top + kInfoHeight);
  ui::OpenWindow(w);
  ui::DrawStandardPanel(w.left, w.top, w.right, w.bottom, caption);
}

void DrawInfoNumber(int16_t x, int16_t y, float value, uint8_t decimals) {
  core::SetTextAlignment(2, 2);
  core::DrawLabelText(x, y, ui::FloatText(8, decimals, value));
  core::SetTextAlignment(0, 2);
}

void DrawRasterInfoPanel(const ui::TScreenWindow& w, const TInfoLines& lines, float reliefWidth, float reliefHeight,
                         float pitch, float depth, float help4Value) {
  core::FillBar(int16_t(w.left + 4), int16_t(w.top + 32), int16_t(w.right - 4), int16_t(w.bottom - 4),
                platform::Rgb(192, 192, 200));
  core::SetDrawColor(kBlack);
  const int16_t x = int16_t(w.left + 8), xr = int16_t(w.left + 272);
  auto line = [&](int16_t dy, const std::string& label) { core::DrawLabelText(x, int16_t(w.top + dy), label); };
  const std::string size = Text(kMsgReliefSize, -39);
  line(32, size + " X [mm]:");
  DrawInfoNumber(xr, int16_t(w.top + 32), reliefWidth, 3);
  line(48, size + " Y [mm]:");
  DrawInfoNumber(xr, int16_t(w.top + 48), reliefHeight, 3);
  line(64, Text(kMsgDepthLabel, -39));
  DrawInfoNumber(xr, int16_t(w.top + 64), depth, 3);
  const float countX = pitch > 0.0f ? std::trunc(reliefWidth / pitch) : 0.0f;
  const float countY = pitch > 0.0f ? std::trunc(reliefHeight / pitch) : 0.0f;
  line(80, Text(kMsgCellsX, -39) + " X:");
  DrawInfoNumber(xr, int16_t(w.top + 80), countX, 0);
  line(96, Text(kMsgCellsY, -39) + " Y:");
  DrawInfoNumber(xr, int16_t(w.top + 96), countY, 0);
  if (lines.showTotal) {
    line(112, Text(kMsgTotal, -39));
    DrawInfoNumber(xr, int16_t(w.top + 112), countX * countY, 0);
  }
  core::SetDrawColor(1);
  const int16_t help[] = {lines.help1, lines.help2, lines.help3, lines.help4};
  for (int i = 0; i < 4; ++i)
    if (help[i] != 0) line(int16_t(144 + 16 * i), Text(help[i], -39));
  if (lines.help4 != 0 && lines.help4TakesValue) DrawInfoNumber(xr, int16_t(w.top + 144 + 48), help4Value, 3);
}

// ---- One dialog -------------------------------------------------------------------

class TRasterDialogRun {
 public:
  TRasterDialogRun(core::TPhotoEngravingParams& p, bool dither) : p_(p), dither_(dither) {
    core::TReliefHeader h;
    relief::ReadReliefWorkHeader(h);
    width_ = float(h.Columns) * h.StepX;
    height_ = float(h.Rows) * h.StepY;
  }
  ~TRasterDialogRun() { core::DeleteFileIfExists2(PictureFile()); }

  // The exit code: accepted or cancelled.
  uint8_t Run();

 private:
  static std::string PictureFile() { return core::FolderJoin(core::WorkFolder, kDialogPicture); }
  void ExtractPicture() {
    const std::string member = dither_ ? "DitherGrob0.gif" : "RasterCut1.gif";
    const std::string archive = core::FolderJoin(core::ProgramFolder, ui::kPictureArchiveName);
    picture_ = ui::ExtractArchiveMember(archive, member, PictureFile()) &&
               core::FileSizeByName(PictureFile()) >= kLeastPictureBytes;
  }
  std::string Caption() const { return Text(dither_ ? kMsgDitherCaption : kMsgRasterCaption, -39); }
  void ShowInfo(const TInfoLines& lines) {
    // The raster's cell counts and depth are those of the generator, which
    // takes the point matrix as a whole number.
    const float cellPitch = RasterCellPitch(p_);
    const float pitch = dither_ ? DitherDotSize(p_) : cellPitch > 0.0f ? cellPitch : RasterPitch(p_);
    DrawRasterInfoPanel(info_, lines, width_, height_, pitch, RasterDialogDepth(p_), DitherDotSize(p_));
  }
  void BuildMenu(ui::TChoiceMenu& menu) const;
  void ActRaster(int16_t entry);
  void ActDither(int16_t entry);
  // The stepping-value dialog on a value, beside an info window with the
  // help lines when given; the value as the dialog leaves it.
  float Stepped(const TInfoLines* lines, const std::string& caption, float value, float low, float high, float step);

  core::TPhotoEngravingParams& p_;
  const bool dither_;
  float width_ = 0.0f, height_ = 0.0f;
  bool picture_ = false;
  ui::TScreenWindow info_;
  int16_t menuLeft_ = core::ScreenMaxX;  // the menu's left edge, less a gap
};

void TRasterDialogRun::BuildMenu(ui::TChoiceMenu& menu) const {
  menu.x = core::ViewWindow.right;
  menu.y = int16_t(core::ViewWindow.top + 160);
  menu.pictureName = picture_ ? PictureFile() : std::string();
  menu.pictureWidth = 86;
  menu.pictureHeight = dither_ ? 121 : 113;
  if (!dither_) menu.pictureLabels = kRasterFigureLabels;
  menu.title = Text(dither_ ? kMsgDitherCaption : kMsgRasterCaption, 39);
  menu.entries.fill({});
  menu.pictureKeys.fill({});
  ui::SetChoiceMenuEnabled(menu, 1);
  const float tip = p_.TipWidth, angle = p_.ToolAngle, retract = p_.RetractHeight;
  std::vector<std::pair<std::string, const char*>> e = {
      {Labelled(kMsgTipWidth, 29, "", Value(tip, 3)), "_SPEZSPITZVERS"},
      {Labelled(kMsgToolAngle, 29, "", Value(angle, 3)), "WERKZFWI"},
      {Labelled(kMsgRetractCaption, 29, " [mm]:", Value(retract, 3)), "WERKZOFF"},
  };
  if (!dither_) {
    e.push_back({Labelled(kMsgPattern, 16, ":", RasterPatternName(p_.RasterPattern)), "_RASTVERFAHREN"});
    e.push_back({Labelled(kMsgPitch, 29, "", Value(RasterPitch(p_), 3)), "_BOHRMATRIX"});
    e.push_back({Labelled(kMsgDepthCorrection, 29, ":", Value(p_.DepthCorrection, 3)), "RelRechtIntp"});
  } else {
    e.push_back({Labelled(kMsgEngravingDepth, 29, " [mm]:", Value(p_.MaxDepth, 3)), "WerkzFEt"});
    e.push_back({Labelled(kMsgDensity, 20, " [-0,5..+0,5]:  ", Value(p_.DitherDensity, 2)), "_DITHERDICHTE"});
    e.push_back({Labelled(kMsgScatter, 16, " [0..1]:  ", Value(p_.DitherScatter, 2)), "_DITHERSTREU"});
    e.push_back({Labelled(kMsgBrightness, 10, " [-0,5..+0,5]:  ", Value(p_.DitherBrightness, 2)), "_DIHERHELL"});
    e.push_back({Labelled(kMsgContrast, 16, " [-0,5..+0,5]:  ", Value(p_.DitherGradation, 2)), "RelDZGraf"});
    e.push_back({Labelled(kMsgInvert, 16, ":  ", InvertStateText(p_.Invert)), "_GRAFINVERS"});
    e.push_back({Labelled(kMsgPattern, 16, ":  ", DitherPatternName(p_.RasterPattern)), "_DITHERVERF"});
  }
  e.push_back({Text(kMsgHelp, 29), "HILFE_W"});
  e.push_back({Text(kMsgOk, 20), "OK"});
  for (size_t i = 0; i < e.size(); ++i) {
    menu.entries[i] = e[i].first;
    menu.pictureKeys[i] = e[i].second;
  }
  menu.attributes[e.size() - 2] = kStyleHelp;
  menu.attributes[e.size() - 1] = kStyleButton;
}

float TRasterDialogRun::Stepped(const TInfoLines* lines, const std::string& caption, float value, float low,
                                float high, float step) {
  if (lines != nullptr) {
    OpenRasterInfoWindow(info_, Caption(), menuLeft_);
    ShowInfo(*lines);
  }
  uint8_t exitCode = 0;
  ui::RunStepValueDialog(caption, kStepRow, value, low, high, step, exitCode);
  if (lines != nullptr) ui::CloseWindow(info_);
  return value;
}

void TRasterDialogRun::ActRaster(int16_t entry) {
  switch (entry) {
    case 1: {
      const float pitch = RasterPitch(p_);
      p_.TipWidth = Stepped(nullptr, Text(kMsgTipCaption, -39), p_.TipWidth, 0.01f, 1.0f, 0.05f);
      TakeRasterPitch(p_, pitch);
      break;
    }
    case 2: p_.ToolAngle = Stepped(nullptr, Text(kMsgAngleCaption, -39), p_.ToolAngle, 1.0f, 85.0f, 5.0f); break;
    case 3:
      p_.RetractHeight = Stepped(nullptr, Text(kMsgRetractCaption, -39), p_.RetractHeight, 0.0f, 100.0f, 0.1f);
      break;
    case 4: p_.RasterPattern = uint16_t(p_.RasterPattern >= 4 ? 1 : p_.RasterPattern + 1); break;
    case 5: TakeRasterPitch(p_, Stepped(nullptr, Text(kMsgPitch, -39), RasterPitch(p_), 0.1f, 10.0f, 0.05f)); break;
    case 6:
      p_.DepthCorrection =
          Stepped(nullptr, Text(kMsgDepthCorrection, -39), p_.DepthCorrection, -50.0f, 50.0f, 1.0f);
      break;
    case 7:
      core::CommandCode = kCmdRasterCut;
      ui::ShowHelpPage(int16_t(kCmdRasterCut));
      break;
    default: break;
  }
}

void TRasterDialogRun::ActDither(int16_t entry) {
  static constexpr TInfoLines kTip{3493, 3494, 3495, 0, false}, kAngle{3496, 3514, 3515, 0, false};
  static constexpr TInfoLines kRetract{3499, 3500, 3501, 0, false}, kDepth{3516, 3517, 3518, 0, false};
  const std::string half = " [+/-0,5]";
  switch (entry) {
    case 1: p_.TipWidth = Stepped(&kTip, Text(kMsgTipCaption, -39), p_.TipWidth, 0.01f, 1.0f, 0.05f); break;
    case 2: p_.ToolAngle = Stepped(&kAngle, Text(kMsgAngleCaption, -39), p_.ToolAngle, 0.0f, 85.0f, 5.0f); break;
    case 3:
      p_.RetractHeight = Stepped(&kRetract, Text(kMsgRetractCaption, -39), p_.RetractHeight, 0.0f, 100.0f, 0.1f);
      break;
    case 4: p_.MaxDepth = Stepped(&kDepth, Text(kMsgEngravingDepth, -39), p_.MaxDepth, 0.0f, 10.0f, 0.05f); break;
    case 5:
      p_.DitherDensity = Stepped(nullptr, Text(kMsgDensity, -39) + half, p_.DitherDensity, -0.5f, 0.5f, 0.05f);
      break;
    case 6:
      p_.DitherScatter = Stepped(nullptr, Text(kMsgScatter, -39) + " [0..1]", p_.DitherScatter, 0.0f, 1.0f, 0.05f);
      break;
    case 7:
      p_.DitherBrightness =
          Stepped(nullptr, Text(kMsgBrightness, -39) + half, p_.DitherBrightness, -0.5f, 0.5f, 0.05f);
      break;
    case 8:
      p_.DitherGradation = Stepped(nullptr, Text(kMsgContrast, -39) + half, p_.DitherGradation, -0.5f, 0.5f, 0.05f);
      break;
    case 9: p_.Invert = uint8_t(p_.Invert ^ 1); break;
    case 10: p_.RasterPattern = uint16_t(p_.RasterPattern >= 10 ? 8 : p_.RasterPattern + 1); break;
    case 11:
      core::CommandCode = kCmdDitherCut;
      ui::ShowHelpPage(int16_t(kCmdDitherCut));
      break;
    default: break;
  }
}

uint8_t TRasterDialogRun::Run() {
  core::HideCrosshair();
  core::CursorMode = 4;
  p_.RasterPattern = dither_ ? DitherDialogPattern(p_.RasterPattern) : RasterDialogPattern(p_.RasterPattern);
  ui::TChoiceMenu menu;
  ui::ClearChoiceMenu(menu);
  ExtractPicture();
  const int16_t ok = dither_ ? 12 : 8;
  // The dither's last help line names the dot size, which follows it.
  const TInfoLines panel =
      dither_ ? TInfoLines{3510, 3511, 3512, 3513, false, true} : TInfoLines{3489, 3490, 3491, 3492, true};
  for (;;) {
    BuildMenu(menu);
    menuLeft_ = int16_t(ui::LayoutChoiceMenu(menu, kMenuRowHeight, kMenuFont, 0).left - 2);
    OpenRasterInfoWindow(info_, Caption(), menuLeft_);
    ShowInfo(panel);
    menu.selection = 1;
    ui::RunChoiceMenuStyled(menu, kMenuRowHeight, -1, kMenuFont, 0);
    ui::CloseWindow(info_);
    const int16_t chosen = menu.selection;
    if (chosen == 0) return kExitCancelled;
    if (chosen >= ok) break;
    if (chosen > 0 && dither_) ActDither(chosen);
    else if (chosen > 0) ActRaster(chosen);
  }
  if (!dither_) FinishRasterDialog(p_);
  return kExitAccepted;
}

}  // namespace

float RasterPitch(const core::TPhotoEngravingParams& p) {
  return std::sqrt(std::max(float(p.PointMatrix), 0.0f)) * float(p.TipWidth) * 2.0f;
}

float RasterDialogDepth(const core::TPhotoEngravingParams& p) { return RasterCutDepth(p); }

uint8_t RasterDialog(core::TPhotoEngravingParams& p) { return TRasterDialogRun(p, false).Run(); }

uint8_t DitherDialog(core::TPhotoEngravingParams& p) { return TRasterDialogRun(p, true).Run(); }

float DitherDotSize(const core::TPhotoEngravingParams& p) {
  const float a = float(p.ToolAngle) * kDegreesToRadians;
  return 2.0f * float(p.MaxDepth) * std::sin(a) / std::cos(a) + float(p.TipWidth);
}

void TakeRasterPitch(core::TPhotoEngravingParams& p, float pitch) {
  const float tip = p.TipWidth;
  if (!(tip > 0.0f)) return;
  const float half = pitch / tip / 2.0f;
  p.PointMatrix = half * half;
}

void FinishRasterDialog(core::TPhotoEngravingParams& p) {
  const float tip = p.TipWidth;
  float pitch = RasterPitch(p);
  if (pitch < 4.0f * tip) pitch = 4.0f * tip;
  TakeRasterPitch(p, pitch);
}

uint16_t RasterDialogPattern(uint16_t pattern) { return pattern > 4 ? 4 : pattern; }

uint16_t DitherDialogPattern(uint16_t pattern) { return pattern >= 8 && pattern <= 10 ? pattern : 9; }

std::string RasterPatternName(uint16_t pattern) {
  switch (pattern) {
    case 1: return core::LanguageText(kMsgSquare, 20);
    case 2: return core::LanguageText(kMsgStaggered, 20);
    case 3: return core::LanguageText(kMsgHexagon, 20);
    case 4: return core::LanguageText(kMsgLines, 16);
    default: return {};
  }
}

std::string DitherPatternName(uint16_t pattern) {
  const char* size = pattern == 8 ? "  9p" : pattern == 10 ? " 25p" : " 16p";
  return core::LanguageText(kMsgDitherCaption, -39) + size;
}

std::string LabelledValue(const std::string& paddedLabel, const std::string& literal, const std::string& value) {
  std::string label = paddedLabel;
  ui::TrimTrailingBlanks(label);
  if (!literal.empty() && !(literal[0] == ':' && !label.empty() && label.back() == ':')) label += literal;
  if (label.size() < paddedLabel.size()) label.append(paddedLabel.size() - label.size(), ' ');
  return label + value;
}

std::string InvertStateText(uint8_t flag) { return core::LanguageText(flag != 0 ? kMsgYes : kMsgNo, 5); }

bool RasterCutRun(uint8_t kind) {
  gLastStatus = TRasterStatus::Refused;
  if (!relief::ReliefFileHasData(relief::ReliefWorkName)) {
    core::ShowErrorText(kMsgNoData);
    return false;
  }
  drawing::RedrawView("", core::WorkAreaBox, kModeReliefView);
  core::TPhotoEngravingParams p;
  core::ReadParamBlock(core::kPhotoEngravingBlock, &p, int(sizeof p));
  if ((kind == kDitherDialog ? DitherDialog(p) : RasterDialog(p)) != kExitAccepted) return false;
  core::WriteParamBlock(core::kPhotoEngravingBlock, &p, int(sizeof p));
  gLastStatus = RasterForCommand(drawing::ToolPathLayerFileName(0), p);
  return gLastStatus == TRasterStatus::Complete;
}

TRasterStatus LastRasterCutStatus() { return gLastStatus; }

}  // namespace photo
