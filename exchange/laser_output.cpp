#include "exchange/laser_output.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "core/checked_files.hpp"
#include "core/input_polling.hpp"
#include "core/language_texts.hpp"
#include "core/param_store.hpp"
#include "core/path_records.hpp"
#include "core/work_area.hpp"
#include "core/work_file_names.hpp"
#include "drawing/layers.hpp"
#include "drawing/path_finish.hpp"
#include "drawing/plane_geometry.hpp"
#include "drawing/vector_arrays.hpp"
#include "exchange/file_choice.hpp"
#include "exchange/laser_dialogs.hpp"
#include "machine/serial_port.hpp"
#include "ui/choice_menu.hpp"
#include "ui/info_lines.hpp"
#include "ui/progress_bar.hpp"

namespace exchange {

namespace {

using core::TPathRecord;
constexpr uint8_t kLine = 10, kMove = 11, kPoint = 12, kArcCentre = 19, kMoveZ = 27, kPen = 128, kToolEnd = 157;
constexpr int16_t kTextExport = 193, kTextAttention = 2955, kTextRange = 1170, kTextTransferError = 1612,
                  kTextMenuTitle = 3271, kTextPenParams = 3250, kTextInterface = 3269, kTextFixture = 3270;
constexpr int16_t kInfoBackground = 261, kInfoText = 12;
constexpr int kGeneralBlock = 0, kArcToleranceOffset = 27;
constexpr float kLargestArcRadius = 10000.0f;
constexpr int32_t kFitFlags = 2;
constexpr uint8_t kAnyFileKind = 0;
constexpr size_t kExtensionChars = 3;
constexpr int32_t kPortSettleMs = 80, kPortReadyMs = 200;
constexpr int16_t kMenuAboveMouse = 32;
constexpr const char* kTransformedFile = core::kPathWorkFile3;
constexpr const char* kFittedFile = core::kPathWorkFile2;

struct TLaserType {
  const char* name;
  double step;      // mm
  double speedCap;  // steps per second
  const char* axisX;
  const char* axisY;
};
constexpr TLaserType kTypes[] = {
    {"Trotec Speedy", 0.005, 200000, "AX9", "AY4"},
    {"Trotec Professional", 0.001047, 955000, "AX3", "AY3"},
};

const TLaserType* TypeOf(int16_t type) {
  return type == kLaserSpeedy || type == kLaserProfessional ? &kTypes[type - 1] : nullptr;
}

// Settings and paths are outside input: a number the job cannot hold
// becomes the nearest one it can (a missing one 0).
int64_t Rounded(double v) {
  constexpr double kLimit = 2e9;
  if (std::isnan(v)) return 0;
  if (v >= kLimit) return int64_t(kLimit);
  if (v <= -kLimit) return -int64_t(kLimit);
  return int64_t(std::nearbyint(v));
}

std::string Num(double v) { return std::to_string(Rounded(v)); }

float ArcFittingTolerance() {
  uint8_t general[kArcToleranceOffset + 4] = {};
  core::ReadParamBlock(kGeneralBlock, general, int(sizeof general));
  float tolerance = 0;
  std::memcpy(&tolerance, general + kArcToleranceOffset, sizeof tolerance);
  return tolerance;
}

bool IsPointKind(uint8_t kind) { return kind == kLine || kind == kMove || kind == kPoint || kind == kMoveZ; }

// The path into the laser's coordinates, checked against the bed; the
// result becomes the transformed work file. False (with the warning and
// IoErrorCode 1) when a point lies off the bed.
bool PrepareLaserPath(std::string& pathFile, const core::TPortSettings& p) {
  drawing::TVectorArray arr;
  if (!drawing::LoadVectorArray(pathFile, arr)) {
    if (core::IoErrorCode == 0) core::IoErrorCode = 1;
    return false;
  }
  const float fixX = p.LaserFixtureX, fixY = p.LaserFixtureY;
  const float minX = core::WorkAreaBox.min.x, maxY = core::WorkAreaBox.max.y;
  const double dx = double(fixX) - minX, dy = double(maxY) + fixY;
  for (int32_t i = 0; i < arr.count; ++i) {
    TPathRecord& r = arr.items[size_t(i)];
    const uint8_t kind = r.kind;
    // An arc centre turns with its path: the y axis flips, so the sweep's
    // sense does too.
    if (!IsPointKind(kind) && kind != kArcCentre) continue;
    const double x = r.x + dx, y = dy - r.y;
    r.x = float(x);
    r.y = float(y);
    if (kind == kArcCentre) {
      r.z = -r.z;
      continue;
    }
    if (!(x >= 0 && y >= 0 && x <= kLaserBedLargestX && y <= kLaserBedLargestY)) {
      core::ShowWarning(core::LanguageText(kTextAttention, -39) + " " + core::LanguageText(kTextRange, -39));
      core::IoErrorCode = 1;
      return false;
    }
  }
  const std::string transformed = drawing::WorkFilePath(kTransformedFile);
  int32_t written = 0;
  if (!drawing::SaveVectorArray(transformed, arr, written)) {
    if (core::IoErrorCode == 0) core::IoErrorCode = 1;
    return false;
  }
  pathFile = transformed;
  const float tolerance = ArcFittingTolerance();
  if (tolerance > 0) {
    // A fitting that fails leaves the straight path, which the laser cuts
    // the same within the tolerance.
    const std::string fitted = drawing::WorkFilePath(kFittedFile);
    const int32_t kept = core::IoErrorCode;
    if (drawing::FinishToolPathFile(transformed, fitted, kFitFlags, float(2 * std::numbers::pi), tolerance,
                                    kLargestArcRadius))
      pathFile = fitted;
    core::IoErrorCode = kept;
  }
  return true;
}

// One job's stream: lines to a buffer (file route) or byte by byte out of
// the port while it reports no error.
class LaserJob {
 public:
  LaserJob(const TLaserType& type, int16_t typeNumber, const core::TPortSettings& p, bool toPort)
      : type_(type), typeNumber_(typeNumber), p_(p), toPort_(toPort) {}

  const std::string& Text() const { return text_; }

  void Line(const std::string& line) {
    if (!toPort_) {
      text_ += line;
      text_ += "\r\n";
      return;
    }
    // One command whole: a stop while it goes out lets it finish, and the
    // next is not begun.
    if (machine::SerialStatus == 0) machine::SendComCommand(line + "\r\n");
  }

  void Header() {
    Line("IN");
    Line("AP");
    WritePenBlock(1);
    pen_ = 1;
    Line("PU");
    lastKind_ = kMove;
  }

  void Record(const TPathRecord& r) {
    switch (r.kind) {
      case kLine:
      case kPoint:
        if (arcPending_) Arc();
        Step(kLine, r.x, r.y);
        break;
      case kMove: Step(kMove, r.x, r.y); break;
      case kArcCentre:
        arcPending_ = UsableArc(r);
        arc_ = r;
        break;
      case kPen: SelectPen(Rounded(double(r.x) + 1)); break;
      case kToolEnd: SelectPen(Rounded(r.z)); break;
      default: break;  // tool names and every other kind: nothing
    }
  }

  void JobEnd() {
    Line("PU");
    Line("VS" + Num(type_.speedCap));
    Line("PA0,0");
    Line("EO3");
    Line("EO4");
    if (typeNumber_ == kLaserProfessional) {
      Line("EO13");
      Line("EO14");
    }
    Line("EC");
  }

 private:
  void WritePenBlock(int64_t pen) {
    for (const std::string& line : LaserPenBlock(p_.LaserPens[pen - 1], typeNumber_)) Line(line);
  }

  void SelectPen(int64_t pen) {
    pen = std::clamp<int64_t>(pen, 1, kLaserPens);
    if (pen == pen_) return;
    WritePenBlock(pen);
    pen_ = pen;
  }

  std::string Position(double x, double y) const { return Num(x / type_.step) + "," + Num(y / type_.step); }

  void Step(uint8_t kind, float xf, float yf) {
    const double x = xf, y = yf, step = type_.step;
    if (kind == lastKind_ && std::fabs(x - lastX_) <= step && std::fabs(y - lastY_) <= step) return;
    if (kind == kLine && (lastKind_ == 0 || lastKind_ == kMove || lastKind_ == kMoveZ)) Line("PD");
    if (kind == kMove && (lastKind_ == kLine || lastKind_ == kPoint)) Line("PU");
    Line("PA" + Position(x, y));
    lastX_ = double(Rounded(x / step)) * step;
    lastY_ = double(Rounded(y / step)) * step;
    lastKind_ = kind;
  }

  // An arc the laser can cut: a sweep of at most one turn about a centre
  // no farther from the bed than the largest fitted radius. Any other
  // centre is dropped, and its end record is reached by a straight line.
  static bool UsableArc(const TPathRecord& r) {
    const float x = r.x, y = r.y, sweep = r.z;
    const float reach = kLargestArcRadius;
    return std::fabs(sweep) <= float(2 * std::numbers::pi) + 1e-3f && x >= -reach && y >= -reach &&
           x <= kLaserBedLargestX + reach && y <= kLaserBedLargestY + reach;
  }

  void Arc() {
    const double step = type_.step, sweep = arc_.z;
    if (lastKind_ == kMove) Line("PD");
    Line("AA" + Position(arc_.x, arc_.y) + "," + Num(sweep * 180.0 / std::numbers::pi * 100.0));
    const float cx = float(double(Rounded(arc_.x / step)) * step), cy = float(double(Rounded(arc_.y / step)) * step);
    const float lx = float(lastX_), ly = float(lastY_);
    const float r = std::hypot(lx - cx, ly - cy);
    float a0 = 0, ex = lx, ey = ly;
    drawing::AngleOnCircle(a0, lx, ly, cx, r, cy);
    drawing::ArcEndPoint(ex, ey, lx, ly, r, a0, float(sweep));
    lastX_ = ex;
    lastY_ = ey;
    lastKind_ = kLine;
    arcPending_ = false;
  }

  const TLaserType& type_;
  int16_t typeNumber_;
  const core::TPortSettings& p_;
  bool toPort_;
  std::string text_;
  int64_t pen_ = -1;
  uint8_t lastKind_ = 0;
  double lastX_ = 0, lastY_ = 0;
  TPathRecord arc_{};
  bool arcPending_ = false;
};

bool OpenLaserPort(const core::TPortSettings& p) {
  machine::OpenComPort(p.ComPort, p.BaudRate, p.Parity, p.StopBits, p.DataBits, p.Handshake, p.ByteDelay);
  core::SleepMs(kPortSettleMs);
  if (machine::SerialStatus != 0 || !machine::ComPortReadyToSend()) return false;
  core::SleepMs(kPortReadyMs);
  return true;
}

void WriteBody(LaserJob& job, const std::string& pathFile) {
  drawing::TVectorArray arr;
  if (!drawing::LoadVectorArray(pathFile, arr)) {
    core::IoErrorCode = 1;
    return;
  }
  ui::ProgressStart(arr.count);
  int64_t shownPercent = -1;
  for (int32_t i = 0; i < arr.count; ++i) {
    job.Record(arr.items[size_t(i)]);
    // The bar is drawn when its percentage changes, not for every record.
    const int64_t percent = int64_t(i + 1) * 100 / arr.count;
    if (percent != shownPercent) ui::ProgressStep(i + 1);
    shownPercent = percent;
    if (machine::SerialStatus > 0 || ui::CheckEscCancel()) {
      core::IoErrorCode = 1;
      return;
    }
  }
}

void ShowLaserInfo(int16_t type) {
  ui::WriteInfoLine(1, core::LanguageText(kTextExport, -8) + " Laser " + LaserTypeName(type), kInfoBackground,
                    kInfoText);
}

// The save dialog's filter: the dot and at most three characters.
std::string DottedExtension(const core::TPortSettings& p) {
  std::string filter(1, '.');
  filter.append(p.PlotExtension.Get(), 0, kExtensionChars);
  return filter;
}

}  // namespace

std::string LaserTypeName(int16_t type) {
  const TLaserType* t = TypeOf(type);
  return t != nullptr ? t->name : "unbekannt";
}

double LaserStep(int16_t type) {
  const TLaserType* t = TypeOf(type);
  return t != nullptr ? t->step : 0.0;
}

std::vector<std::string> LaserPenBlock(const core::TLaserPenParams& pen, int16_t type) {
  const TLaserType* t = TypeOf(type);
  if (t == nullptr) return {};
  const auto speed = [t](float metresPerSecond) {
    const double steps = double(metresPerSecond) * 1000.0 / t->step;
    return Num(std::isnan(steps) ? 0.0 : std::min(steps, t->speedCap));
  };
  const auto hundredths = [](float v) { return Num(double(v) * 100.0); };
  const uint8_t cm = pen.FlagCM, ed3 = pen.FlagED3, ed4 = pen.FlagED4, ed13 = pen.FlagED13, ed14 = pen.FlagED14;
  std::vector<std::string> lines = {
      "VL" + speed(pen.SpeedVL),
      "VS" + speed(pen.SpeedVS),
      t->axisX,
      t->axisY,
      "AV" + std::to_string(+pen.ValueAV),
      "AC" + std::to_string(+pen.ValueAC),
      "CA" + hundredths(pen.ValueCA),
      cm != 0 ? "CM" : "CO",
      "LC" + hundredths(pen.ValueLC),
      "LF" + std::to_string(+pen.ValueLF),
      "LP" + hundredths(pen.ValueLP),
      "TA" + std::to_string(+pen.ValueTA),
      "TB" + std::to_string(+pen.ValueTB),
      "TC" + hundredths(pen.ValueTC),
      ed3 != 0 ? "ED3" : "EO3",
      ed4 != 0 ? "ED4" : "EO4",
  };
  if (type == kLaserProfessional) {
    lines.push_back(ed13 != 0 ? "ED13" : "EO13");
    lines.push_back(ed14 != 0 ? "ED14" : "EO14");
  }
  return lines;
}

void WriteLaserJob(const std::string& pathFile, const std::string& outputName, int16_t type) {
  machine::SerialStatus = 0;
  core::IoErrorCode = 0;
  core::TPortSettings p = core::ReadPortSettings();
  if (type != p.LaserType) {
    p.LaserType = type;
    core::WriteParamBlock(core::kPortBlock, &p, int(sizeof p));
  }
  // A type without a job format would give an empty command file.
  const TLaserType* t = TypeOf(type);
  if (t == nullptr) {
    core::IoErrorCode = 1;
    return;
  }
  std::string path = pathFile;
  if (!PrepareLaserPath(path, p)) return;

  const bool toPort = p.OutputTarget == 'N';
  std::string target = outputName;
  if (!toPort && target.empty()) {
    target = ChooseExchangeFile(DottedExtension(p), kAnyFileKind, true);
    if (target.empty()) return;
  }
  if (toPort && !OpenLaserPort(p)) {
    core::IoErrorCode = 1;
    machine::CloseComPort();
    if (machine::SerialStatus > 0) core::ShowWarning(core::LanguageText(kTextTransferError, -39));
    return;
  }

  ShowLaserInfo(type);
  LaserJob job(*t, type, p, toPort);
  job.Header();
  WriteBody(job, path);
  if (core::IoErrorCode == 0) job.JobEnd();

  if (toPort) {
    machine::CloseComPort();
    if (machine::SerialStatus > 0) core::ShowWarning(core::LanguageText(kTextTransferError, -39));
    return;
  }
  // A broken or cancelled job keeps the old command file.
  if (core::IoErrorCode == 0 && !core::WriteWholeFile(target, job.Text()) && core::IoErrorCode == 0)
    core::IoErrorCode = 1011;
}

void LaserOutputMenu(const std::string& pathFile) {
  ui::WriteInfoLine(1, core::LanguageText(kTextExport, -8) + " Laser", kInfoBackground, kInfoText);
  ui::TChoiceMenu menu;
  ui::ClearChoiceMenu(menu);
  menu.x = core::MouseX;
  menu.y = int16_t(core::MouseY - kMenuAboveMouse);
  menu.title = core::LanguageText(kTextMenuTitle, -39);
  menu.entries[0] = LaserTypeName(kLaserSpeedy);
  menu.entries[1] = LaserTypeName(kLaserProfessional);
  menu.entries[2] = core::LanguageText(kTextPenParams, -39);
  menu.entries[3] = core::LanguageText(kTextInterface, -39);
  menu.entries[4] = core::LanguageText(kTextFixture, -39);
  menu.pictureKeys[0] = menu.pictureKeys[1] = "_TROTECLASER";
  menu.pictureKeys[2] = "Parameter";
  menu.pictureKeys[3] = "Schnittstelle";
  menu.pictureKeys[4] = "Spannmittel";
  for (;;) {
    menu.selection = 1;
    ui::RunChoiceMenu(menu);
    switch (menu.selection) {
      case 1: WriteLaserJob(pathFile, std::string(), kLaserSpeedy); return;
      case 2: WriteLaserJob(pathFile, std::string(), kLaserProfessional); break;
      case 3: LaserPenChoiceDialog(); break;
      case 4: LaserInterfaceDialog(); break;
      case 5: LaserFixtureDialog(); break;
      default: return;
    }
  }
}

void LaserOutputDirect(const std::string& pathFile) {
  const int16_t type = core::ReadPortSettings().LaserType;
  // Only a type with a job format runs without questions.
  if (TypeOf(type) == nullptr) {
    LaserOutputMenu(pathFile);
    return;
  }
  ShowLaserInfo(type);
  WriteLaserJob(pathFile, std::string(), type);
}

}  // namespace exchange
