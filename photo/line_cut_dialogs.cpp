#include "photo/line_cut_dialogs.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/app_shell.hpp"
#include "core/base_drawing.hpp"
#include "core/checked_files.hpp"
#include "core/crosshair.hpp"
#include "core/language_texts.hpp"
#include "core/path_files.hpp"
#include "core/program_entry.hpp"
#include "core/program_folders.hpp"
#include "core/relief_header.hpp"
#include "core/tool_record.hpp"
#include "drawing/layers.hpp"
#include "drawing/tool_dialog.hpp"
#include "photo/line_cut.hpp"
#include "photo/raster_dialogs.hpp"
#include "relief/relief_files.hpp"
#include "relief/relief_header.hpp"
#include "ui/choice_menu.hpp"
#include "ui/help_topics.hpp"
#include "ui/info_dialogs.hpp"
#include "ui/info_lines.hpp"
#include "ui/own_windows.hpp"
#include "ui/picture_archive.hpp"
#include "ui/screen_text.hpp"

namespace photo {

namespace {

constexpr float kDegreesToRadians = 0.017453292519943295f;
constexpr int16_t kStepRow = 7;
constexpr int16_t kBlack = 274;
constexpr uint8_t kStyleHelp = 2, kStyleButton = 33, kStylePattern = 129;
constexpr int32_t kLeastPictureBytes = 50;
constexpr const char* kDialogPicture = "_BildDat1.gif";
constexpr const char* kDialogPictureMember = "LineCut_Vask.gif";
constexpr int16_t kLastToolIndex = 199;
constexpr int16_t kInfoWidth = 280, kInfoHeight = 207;
constexpr int16_t kMenuRowHeight = 21, kMenuFont = 2, kPatternRowHeight = 22, kPatternFont = 1;

enum : int16_t {
  kMsgYes = 100, kMsgNo = 101, kMsgTool = 501, kMsgPattern = 687, kMsgContrast = 1041, kMsgHelp = 1154,
  kMsgOk = 2040, kMsgDepthLabel = 2722, kMsgAngle = 2904, kMsgDepthPerPass = 3223, kMsgReliefSize = 3486,
  kMsgLineCount = 3828, kMsgInvert = 3929, kMsgCaption = 3941, kMsgLineSpacing = 3942, kMsgPasses = 3943,
  kMsgEscCancels = 3944, kMsgSpacingCaption = 3945, kMsgDepthPerPassCaption = 3947,
};

struct TPatternEntry {
  int16_t text;
  const char* picture;
};
constexpr TPatternEntry kPatterns[10] = {
    {4004, "_SCHRINNEN"},       {4005, "_SchraffKreuz"},    {4006, "_AbraemWink"}, {4007, "_SchraffMaeander"},
    {1278, "_AbraeumRechteck"}, {1411, "_FAbrKrEck"},       {1419, "_FAbrKrEck"},  {4008, "_ZeilRadRecht"},
    {4009, "_AbrRadRecht"},     {2606, "_ReSpirRund"},
};

std::string Text(int16_t n, int16_t length) { return core::LanguageText(n, length); }
std::string Value(float v, uint8_t decimals) { return ui::FloatText(0, decimals, v); }

std::string Labelled(int16_t n, int16_t length, const std::string& literal, const std::string& value) {
  return LabelledValue(Text(n, length), literal, value);
}

class TLineCutPage {
 public:
  TLineCutPage() {
    core::ReadParamBlock(core::kPhotoEngravingBlock, &p_, int(sizeof p_));
    PrepareLineCutSettings(p_);
    LoadTool();
    relief::ReadReliefWorkHeader(header_);
    core::TBox3D box;
    relief::ScaledReliefHeaderExtents(header_, box, true);
    range_ = box.max.z - box.min.z;
  }
  ~TLineCutPage() { core::DeleteFileIfExists2(PictureFile()); }

  uint8_t Run();

 private:
  static std::string PictureFile() { return drawing::WorkFilePath(kDialogPicture); }
  void LoadTool() {
    tool_ = core::TToolRecord{};
    core::InitToolRecord(tool_, 7);
    LoadLineCutTool(tool_, p_.ToolIndex);
  }
  void ExtractPicture() {
    const std::string archive = core::FolderJoin(core::ProgramFolder, ui::kPictureArchiveName);
    picture_ = ui::ExtractArchiveMember(archive, kDialogPictureMember, PictureFile()) &&
               core::FileSizeByName(PictureFile()) >= kLeastPictureBytes;
  }
  float Spacing() const { return LineSpacingOfTool(tool_, p_.LineSpacingPercent, range_); }
  void OpenInfo(int16_t rightEdge);
  void DrawInfo();
  void BuildMenu(ui::TChoiceMenu& menu) const;
  void Act(int16_t entry);
  float Stepped(const std::string& caption, float value, float low, float high, float step) {
    uint8_t exitCode = 0;
    ui::RunStepValueDialog(caption, kStepRow, value, low, high, step, exitCode);
    return value;
  }

  core::TPhotoEngravingParams p_{};
  core::TToolRecord tool_{};
  core::TReliefHeader header_{};
  float range_ = 0.0f;
  bool picture_ = false;
  ui::TScreenWindow info_;
};

// The panel stands at the top of the view with its right edge left of the
// page's menu, so that it covers neither the menu nor the toolbar.
void TLineCutPage::OpenInfo(int16_t rightEdge) {
  info_ = ui::TScreenWindow{};
  info_.right = int16_t(std::clamp<int>(rightEdge, kInfoWidth, core::ScreenMaxX));
  info_.left = int16_t(info_.right - kInfoWidth);
  info_.top = core::ViewWindow.top;
  info_.lines = 13;
  info_.bottom = int16_t(info_.top + kInfoHeight);
  ui::OpenWindow(info_);
  ui::DrawStandardPanel(info_.left, info_.top, info_.right, info_.bottom, Text(kMsgCaption, -39));
  DrawInfo();
}

void TLineCutPage::DrawInfo() {
  const ui::TScreenWindow& w = info_;
  core::FillBar(int16_t(w.left + 4), int16_t(w.top + 32), int16_t(w.right - 4), int16_t(w.bottom - 4),
                platform::Rgb(220, 220, 220));
  core::SetDrawColor(kBlack);
  const int16_t x = int16_t(w.left + 8), xr = int16_t(w.left + 272);
  auto row = [&](int16_t dy, const std::string& label, float value, uint8_t decimals) {
    core::DrawLabelText(x, int16_t(w.top + dy), label);
    core::SetTextAlignment(2, 2);
    core::DrawLabelText(xr, int16_t(w.top + dy), ui::FloatText(8, decimals, value));
    core::SetTextAlignment(0, 2);
  };
  const float width = float(header_.Columns) * header_.StepX, height = float(header_.Rows) * header_.StepY;
  const float s = Spacing();
  const std::string size = Text(kMsgReliefSize, -39);
  row(32, size + " X [mm]:", width, 3);
  row(48, size + " Y [mm]:", height, 3);
  row(64, Text(kMsgDepthLabel, -39), range_, 3);
  row(80, Text(kMsgLineSpacing, -39) + " [mm]:", s, 3);
  row(96, Text(kMsgLineCount, -39), float(LineCutLineCount(width, height, p_.HatchAngle, s, p_.HatchPattern)), 0);
  row(112, Text(kMsgPasses, -39) + ":", float(LineCutPassCount(range_, p_.DepthPerPass)), 0);
  core::SetDrawColor(1);
  core::DrawLabelText(x, int16_t(w.top + 160), Text(kMsgEscCancels, -39));
}

void TLineCutPage::BuildMenu(ui::TChoiceMenu& menu) const {
  menu.x = core::ViewWindow.right;
  menu.y = int16_t(core::ViewWindow.top + 160);
  menu.title = Text(kMsgCaption, 39);
  menu.pictureName = picture_ ? PictureFile() : std::string();
  menu.pictureWidth = 86;
  menu.pictureHeight = 113;
  menu.entries.fill({});
  menu.pictureKeys.fill({});
  ui::SetChoiceMenuEnabled(menu, 1);
  const int16_t toolIndex = p_.ToolIndex;
  const float spacing = p_.LineSpacingPercent, angle = p_.HatchAngle, perPass = p_.DepthPerPass;
  const float gradation = p_.DitherGradation;
  const std::pair<std::string, const char*> e[] = {
      {Text(kMsgTool, 29) + ":  " + ui::FloatText(3, 0, float(toolIndex)), "Werkzeug"},
      {Text(kMsgSpacingCaption, 20) + " [10..500%]:  " + Value(spacing, 3), "_FORMABSTX"},
      {Text(kMsgAngle, 20) + " [-90..+90\xB0]:  " + Value(angle, 2), "DreheWagger"},
      {Labelled(kMsgPattern, 16, ":  ", LinePatternName(p_.HatchPattern)), "_KREUZSCHRAFFUR"},
      {Labelled(kMsgDepthPerPass, 29, ":  ", Value(perPass, 3)), "RelLLevel"},
      {Text(kMsgContrast, 16) + " [-0,5..+0,5]:  " + Value(gradation, 2), "RelDZGraf"},
      {Labelled(kMsgInvert, 16, ":  ", Text(p_.Invert != 0 ? kMsgYes : kMsgNo, 5)), "_GRAFINVERS"},
      {Text(kMsgHelp, 29), "HILFE_W"},
      {Text(kMsgOk, 20), "OK"},
  };
  for (size_t i = 0; i < std::size(e); ++i) {
    menu.entries[i] = e[i].first;
    menu.pictureKeys[i] = e[i].second;
  }
  menu.attributes[7] = kStyleHelp;
  menu.attributes[8] = kStyleButton;
}

void TLineCutPage::Act(int16_t entry) {
  switch (entry) {
    case 1: {
      int16_t index = p_.ToolIndex;
      drawing::EditToolLibrary(index, kLastToolIndex, 0);
      if (index >= 0 && index <= kLastToolIndex) {
        p_.ToolIndex = index;
        LoadTool();
        CheckLineCutTool(tool_);
      }
      break;
    }
    case 2:
      p_.LineSpacingPercent = Stepped(Text(kMsgSpacingCaption, -39), p_.LineSpacingPercent, 10.0f, 500.0f, 10.0f);
      break;
    case 3: p_.HatchAngle = Stepped(Text(kMsgAngle, -39), p_.HatchAngle, -90.0f, 90.0f, 5.0f); break;
    case 4: {
      const int16_t chosen = ChooseLinePattern();
      if (chosen >= 0) p_.HatchPattern = chosen;
      break;
    }
    case 5:
      p_.DepthPerPass = Stepped(Text(kMsgDepthPerPassCaption, -39), p_.DepthPerPass, 0.1f, 10.0f, 0.2f);
      break;
    case 6:
      p_.DitherGradation =
          Stepped(Text(kMsgContrast, -39) + " [+/-0,5]", p_.DitherGradation, -0.5f, 0.5f, 0.05f);
      break;
    case 7: p_.Invert = uint8_t(p_.Invert ^ 1); break;
    case 8:
      core::CommandCode = kCmdLineCut;
      ui::ShowHelpPage(int16_t(kCmdLineCut));
      break;
    default: break;
  }
}

uint8_t TLineCutPage::Run() {
  core::HideCrosshair();
  core::CursorMode = 4;
  ui::TChoiceMenu menu;
  ui::ClearChoiceMenu(menu);
  ExtractPicture();
  for (;;) {
    BuildMenu(menu);
    const int16_t menuLeft = int16_t(ui::LayoutChoiceMenu(menu, kMenuRowHeight, kMenuFont, 0).left - 2);
    OpenInfo(menuLeft);
    menu.selection = 1;
    ui::RunChoiceMenuStyled(menu, kMenuRowHeight, -1, kMenuFont, 0);
    ui::CloseWindow(info_);
    const int16_t chosen = menu.selection;
    if (chosen == 0) return kLineCutCancelled;
    if (chosen == 9) break;
    if (chosen > 0) Act(chosen);
  }
  core::WriteParamBlock(core::kPhotoEngravingBlock, &p_, int(sizeof p_));
  return kLineCutAccepted;
}

}  // namespace

void PrepareLineCutSettings(core::TPhotoEngravingParams& p) {
  const int16_t index = p.ToolIndex;
  if (index < 0 || index > kLastToolIndex) p.ToolIndex = 0;
}

int32_t LineCutLineCount(float width, float height, float angleDegrees, float spacing, int16_t pattern) {
  if (!(spacing >= 0.001f)) return 0;
  const double a = double(angleDegrees) * double(kDegreesToRadians);
  const double tall = std::fabs(double(width) * std::sin(a)) + std::fabs(double(height) * std::cos(a));
  const double lines = std::trunc(tall / double(spacing)) - 1.0;
  if (!(lines > 0.0)) return 0;
  const int32_t n = lines > 1e8 ? 100000000 : int32_t(lines);
  return pattern == 1 ? 2 * n : n;
}

int32_t LineCutPassCount(float range, float depthPerPass) {
  if (!(depthPerPass > 0.0f) || !std::isfinite(depthPerPass)) return 0;
  const double n = std::trunc(double(std::max(range, 0.0f)) / double(depthPerPass)) + 1.0;
  return n >= double(kLineCutMostPasses) ? kLineCutMostPasses : int32_t(n);
}

std::string LinePatternName(int16_t pattern) {
  if (pattern < 0 || pattern > 9) return {};
  return core::LanguageText(kPatterns[pattern].text, 39);
}

const char* LinePatternPicture(int16_t pattern) { return pattern >= 0 && pattern <= 9 ? kPatterns[pattern].picture : ""; }

int16_t ChooseLinePattern() {
  ui::TChoiceMenu menu;
  ui::ClearChoiceMenu(menu);
  menu.x = core::ViewWindow.right;
  menu.y = int16_t(core::ViewWindow.top + 208);
  menu.title = Text(kMsgPattern, 39);
  for (int16_t i = 0; i < 10; ++i) {
    menu.entries[size_t(i)] = LinePatternName(i);
    menu.pictureKeys[size_t(i)] = kPatterns[i].picture;
    menu.attributes[size_t(i)] = kStylePattern;
  }
  menu.selection = 1;
  ui::RunChoiceMenuStyled(menu, kPatternRowHeight, 1, kPatternFont, 0);
  return menu.selection >= 1 && menu.selection <= 10 ? int16_t(menu.selection - 1) : int16_t(-1);
}

uint8_t LineCutDialog() { return TLineCutPage().Run(); }

}  // namespace photo
