#include "machine/vhf_driver.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

#include "core/checked_files.hpp"
#include "core/input_polling.hpp"
#include "core/language_texts.hpp"
#include "core/string_helpers.hpp"
#include "core/system_helpers.hpp"
#include "machine/arc_run.hpp"
#include "machine/controller_link.hpp"
#include "machine/machine_driver.hpp"
#include "machine/serial_port.hpp"
#include "ui/info_lines.hpp"
#include "ui/view_input.hpp"

namespace machine {

namespace {

bool gInitialisationDue = true;

constexpr int16_t kTextNotFound = 1809;
constexpr int16_t kInfoBackground = 261, kInfoText = 12;
constexpr int32_t kFirstSpeed = 16667, kFirstRequest = 16666;  // um/s: the first linear move sends its speed
constexpr float kUnknown = -10000.0f;
constexpr uint8_t kKindNone = 0, kKindRapid = 11, kKindLinear = 12;
constexpr int kDevBlock = 1000;
constexpr uint8_t kSprayOutput = 3, kExtractionOutput = 1;

bool Yes(char c) { return c == 'J'; }

int32_t RoundedInt(double v) {
  const double n = std::round(v);
  return int32_t(std::clamp(std::isfinite(n) ? n : 0.0, -2147483647.0, 2147483647.0));
}

struct TVhfState final : TArcRunSink {
  explicit TVhfState(const core::TMachineRecord& r) : rec(r), run(*this, ArcFitVariant::Vhf, ArcRunTolerance()) {}
  core::TMachineRecord rec;  // as the connect found it
  int32_t currentSpeed = kFirstSpeed;
  int32_t spindleSpeed = 0;
  int32_t requestedSpeed = kFirstRequest;
  TArcRun run;
  uint8_t lastKind = kKindNone;
  float lastX = kUnknown, lastY = kUnknown, lastZ = kUnknown;
  bool lastWasLine = true;
  bool exportToFile = false;
  TExportFile file;

  bool Send(const std::string& command);
  void SendMove(bool rapid, float x, float y, float z);
  void SendLinearSpeed();
  void SendRunMove(const core::TPathRecord& p) override { SendMove(p.kind == kKindRapid, p.x, p.y, p.z); }
  void SendRunArc(const TRunArc& arc, const core::TPathRecord& end) override;
};

// The vhf driver keeps its record in a pointer of its own, beside the
// shared one of the other drivers.
std::unique_ptr<TVhfState> gState;

// True when the command went out whole (or into the export file).
bool TVhfState::Send(const std::string& command) {
  if (MachineErrorCode != 0 || command.empty()) return false;
  if (!exportToFile) return SendControllerText(command, true, false);
  file.Line(command);
  return MachineErrorCode == 0;
}

void TVhfState::SendLinearSpeed() {
  if (requestedSpeed == currentSpeed) return;
  if (Send("VS" + std::to_string(requestedSpeed) + ";")) currentSpeed = requestedSpeed;
}

void TVhfState::SendMove(bool rapid, float x, float y, float z) {
  const float sx = rec.StepX, sy = rec.StepY, sz = rec.StepZ, smallest = rec.SmallestMove;
  if (lastKind != kKindNone) {
    // After an arc the controller's position is only known to a step.
    const float tx = lastWasLine ? smallest : sx, ty = lastWasLine ? smallest : sy, tz = lastWasLine ? smallest : sz;
    if (!(std::fabs(lastX - x) >= tx) && !(std::fabs(lastY - y) >= ty) && !(std::fabs(lastZ - z) >= tz)) return;
  }
  const std::string X = StepText(x, sx), Y = StepText(y, sy), Z = StepText(z, sz);
  if (rapid) {
    lastKind = kKindRapid;
    const float feed = rec.MaxFeed;
    requestedSpeed = RoundedInt(double(feed) / 0.06 * 1000.0);
    if (requestedSpeed != currentSpeed && Send("VS-" + std::to_string(requestedSpeed) + ";"))
      currentSpeed = requestedSpeed;
  } else {
    lastKind = kKindLinear;
    SendLinearSpeed();
  }
  const bool mx = std::fabs(lastX - x) >= sx, my = std::fabs(lastY - y) >= sy, mz = std::fabs(lastZ - z) >= sz;
  std::string command;
  if (mx && my && !mz) command = "PA" + X + "," + Y + ";";
  else if ((mx || my) && mz) command = "A3" + X + "," + Y + "," + Z + ";";
  else if (mx) command = "XA" + X + ";";
  else if (my) command = "YA" + Y + ";";
  else command = "ZA" + Z + ";";
  // The place is the machine's only once the command went out: the raise
  // after a stop starts from it.
  if (!Send(command)) return;
  lastWasLine = true;
  lastX = x, lastY = y, lastZ = z;
}

void TVhfState::SendRunArc(const TRunArc& arc, const core::TPathRecord& end) {
  SendLinearSpeed();
  const double degrees = -arc.sweep * 180.0 / std::numbers::pi;
  if (!Send("AA" + StepText(float(arc.cx), rec.StepX) + "," + StepText(float(arc.cy), rec.StepY) + "," +
            TrimmedDecimals(degrees, 4) + ";"))
    return;
  lastWasLine = false;
  lastX = end.x, lastY = end.y;
}

void Output(TVhfState& s, uint8_t output, bool on) {
  s.Send("!O" + std::to_string(output) + "," + (on ? "1" : "0") + ";");
}

void SendInitialisation(TVhfState& s) {
  constexpr const char* kInitLine = "Steuerungs-Initialisierung";
  if (s.exportToFile) {
    s.Send(kInitLine);
    gInitialisationDue = false;
    return;
  }
  const std::string path = ControllerFilePath(kVhfInitFile);
  if (!core::FileNameExists(path)) {
    // The request stays: the next connect tries again.
    core::ShowWarning(std::string("Ini-Datei VHF.DEV ") + core::LanguageText(kTextNotFound, -core::kTextColumns));
    return;
  }
  ui::WriteInfoLine(0, kInitLine, kInfoBackground, kInfoText);
  PurgeComReceive();
  core::IoErrorCode = 0;
  core::TFile f;
  core::FileAssign(f, path);
  core::FileReset(f, 1, core::kAccessRead);
  TVhfDevFilter filter;
  char block[kDevBlock];
  int32_t read = kDevBlock;
  // The file's commands go out one by one, each whole (ended by ';').
  std::string pending;
  while (core::IoErrorCode == 0 && MachineErrorCode == 0 && read == kDevBlock) {
    core::FileBlockReadLong(f, block, kDevBlock, read);
    if (core::IoErrorCode != 0) break;
    pending += filter.Feed(block, size_t(std::clamp(read, 0, kDevBlock)));
    size_t end = 0;
    while (MachineErrorCode == 0 && (end = pending.find(';')) != std::string::npos) {
      SendControllerText(std::string_view(pending).substr(0, end + 1), false, false);
      pending.erase(0, end + 1);
    }
  }
  if (core::IoErrorCode == 0) SendControllerText(pending, false, false);
  const bool readWhole = core::IoErrorCode == 0;
  core::FileClose(f);
  ui::ClearInfoArea();
  // A file that could not be read was reported by the file operations; it
  // is tried again at the next connect.
  if (readWhole) gInitialisationDue = false;
}

void Open(TRec rec, const core::TToolRecord&, bool, bool) {
  if (!AxisStepsUsable(rec, false)) return;
  if (!gState) gState = std::make_unique<TVhfState>(rec);
  TVhfState& s = *gState;
  s.rec = rec;
  s.currentSpeed = kFirstSpeed;
  s.requestedSpeed = kFirstRequest;
  s.lastKind = kKindNone;
  s.lastX = s.lastY = s.lastZ = kUnknown;
  s.lastWasLine = true;
  s.spindleSpeed = 0;
  SerialStatus = 0;
  s.exportToFile = rec.ComPort == 0;
  if (s.exportToFile) {
    ui::WriteInfoLine(1, "Export in Datei!", kInfoBackground, kInfoText);
    if (!s.file.Create(ControllerFilePath(kVhfExportFile))) return;
  } else if (!OpenRecordPort(rec)) {
    return;
  }
  if (Yes(rec.ZeroAtEveryConnect) || gInitialisationDue) SendInitialisation(s);
  if (Yes(rec.Spray)) Output(s, kSprayOutput, true);
  if (Yes(rec.Extraction)) Output(s, kExtractionOutput, true);
}

void MoveTo(TRec, bool rapid, float x, float y, float z) {
  if (!gState) return;
  TVhfState& s = *gState;
  if (s.run.Tolerance() != 0) s.run.AddRunPoint(core::TPathRecord{rapid ? kKindRapid : kKindLinear, x, y, z});
  else s.SendMove(rapid, x, y, z);
}

void Speed(TRec, float v) {
  if (!gState) return;
  TVhfState& s = *gState;
  const int32_t speed = RoundedInt(double(v) * 1000.0);
  if (speed != s.currentSpeed) s.run.FlushRun();
  s.requestedSpeed = speed;
}

void SpindleSpeed(TRec, float v) {
  if (!gState) return;
  TVhfState& s = *gState;
  const int32_t speed = RoundedInt(v);
  if (speed == s.spindleSpeed) return;
  s.run.FlushRun();
  s.spindleSpeed = speed;
  s.Send("RV" + std::to_string(speed) + ";");
}

// The spindle and the tool changer act at once on the controller: the moves
// still held in the run go out first, or the spindle would stop mid-cut.
void SpindleOn(TRec) {
  if (!gState) return;
  gState->run.FlushRun();
  gState->Send("RM1;");
}

void SpindleOff(TRec) {
  if (!gState) return;
  gState->run.FlushRun();
  gState->Send("RM0;");
}

void ToolChange(int16_t tool, TRec) {
  if (!gState) return;
  TVhfState& s = *gState;
  s.run.FlushRun();
  s.Send("RM0;");
  s.Send(tool >= 1 ? "SP" + std::to_string(tool - 1) + ",1;" : std::string("SP;"));
  s.Send("!H0;");
  s.Send("!H0;");
  s.lastX = s.lastY = s.lastZ = kUnknown;
  if (s.spindleSpeed >= 1) {
    s.Send("RM1;");
    s.Send("RV" + std::to_string(s.spindleSpeed) + ";");
  }
}

void Close(TRec rec, uint8_t) {
  const bool closePort = rec.ComPort != 0 && rec.KeepPortOpen == 'N';
  if (!gState) {
    if (closePort) CloseComPort();
    return;
  }
  TVhfState& s = *gState;
  // The moves still held go out only when the job was not stopped; spray
  // and extraction go off in every case, and after an error the spindle
  // stops first and the tool is raised last.
  s.run.FlushRun();
  {
    TClosingGate gate(s.exportToFile ? s.file.IsOpen() : ComPortOpen != 0);
    if (gate.AfterError()) s.Send("RM0;");
    if (Yes(rec.Spray)) Output(s, kSprayOutput, false);
    if (Yes(rec.Extraction)) Output(s, kExtractionOutput, false);
    // Up to Z 0 where the tool stands: a ZA command alone.
    if (gate.AfterError() && s.lastKind != kKindNone && s.lastX != kUnknown) s.SendMove(true, s.lastX, s.lastY, 0);
    if (s.exportToFile) s.file.Flush();
  }
  if (closePort) CloseComPort();
  if (s.exportToFile) {
    ui::AlertBeep();
    core::SleepMs(500);
    ui::ClearInfoArea();
  }
  gState.reset();
}

std::string NoticeText(int16_t n) { return core::StripLeadingBlanks(core::LanguageText(n, -core::kTextColumns)); }

}  // namespace
void RequestVhfInitialisation() { gInitialisationDue = true; }
bool VhfInitialisationDue() { return gInitialisationDue; }

std::string VhfNoticeText() {
  std::string text;
  const auto pair = [&](int16_t n) { text += NoticeText(n) + " " + NoticeText(int16_t(n + 1)) + " "; };
  for (int16_t n : {3159, 3161, 3163, 3165}) pair(n);
  text += NoticeText(3167) + " " + NoticeText(3168) + "\r\n\r\n";
  text += NoticeText(3169) + "\r\n";
  for (int16_t n : {3170, 3172, 3174}) pair(n);
  text += NoticeText(3176);
  return text;
}

void ShowVhfNotice() {
  core::TMessageBuffer buffer{};
  int32_t position = 0;
  core::AppendMessageText(buffer, position, VhfNoticeText());
  core::ShowWarningBuffer(buffer);
}

std::string TVhfDevFilter::Feed(const char* bytes, size_t count) {
  std::string out;
  for (size_t i = 0; i < count; ++i) {
    const char c = bytes[i];
    if (c == '{') {
      inComment = true;
    } else if (c == '}' || c == '\r' || c == '\n') {
      inComment = false;
    } else if (c != ' ' && !inComment) {
      out += c;
    }
  }
  return out;
}

void InstallVhfDriver() {
  TMachineDriver d;
  d.open = Open;
  d.moveTo = MoveTo;
  d.xySpeed = Speed;
  d.zSpeed = Speed;
  d.spindleSpeed = SpindleSpeed;
  d.spindleOn = SpindleOn;
  d.spindleOff = SpindleOff;
  d.toolChange = ToolChange;
  d.close = Close;
  d.placeSent = [](TRec, float& x, float& y) {
    if (!gState || gState->lastKind == kKindNone || gState->lastX == kUnknown) return TPlaceSent::NoMove;
    x = gState->lastX, y = gState->lastY;
    return TPlaceSent::Known;
  };
  InstallMachineDriver(kVhf, d);
}

void ResetVhfDriverState() {
  gState.reset();
  gInitialisationDue = true;
}

}  // namespace machine
