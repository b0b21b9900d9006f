#include "machine/controller_link.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/checked_files.hpp"
#include "core/language_texts.hpp"
#include "core/param_store.hpp"
#include "core/program_folders.hpp"
#include "machine/arc_run.hpp"
#include "machine/machine_driver.hpp"
#include "machine/serial_port.hpp"

namespace machine {

namespace {

constexpr int16_t kTextZeroStep = 5710;
constexpr size_t kExportBlock = 64 * 1024;

}  // namespace

void NoteSerialError(bool clearStatus) {
  MachineErrorCode = MachineError(kErrSerial, uint8_t(SerialStatus & 0x7F));
  if (clearStatus) SerialStatus = 0;
}

bool SendControllerText(std::string_view text, bool purgeReceive, bool clearStatus) {
  if (MachineErrorCode != 0 || text.empty()) return false;
  if (purgeReceive) PurgeComReceive();
  const bool whole = SendComCommand(text);
  if (SerialStatus != 0) NoteSerialError(clearStatus);
  return whole;
}

std::string ControllerFilePath(const char* name) { return core::WorkFolder + name; }

bool TExportFile::Create(const std::string& name) {
  path_.clear();
  pending_.clear();
  core::IoErrorCode = 0;
  if (!core::CreateEmptyFile(name) || core::IoErrorCode != 0) {
    MachineErrorCode = MachineError(kErrOutputFile, 0);
    return false;
  }
  path_ = name;
  return true;
}

void TExportFile::Line(std::string_view line) {
  if (MachineErrorCode != 0 || line.empty() || path_.empty()) return;
  pending_.append(line);
  pending_.append("\r\n");
  if (pending_.size() >= kExportBlock) Flush();
}

void TExportFile::Flush() {
  if (pending_.empty() || path_.empty()) return;
  core::IoErrorCode = 0;
  core::TFile f;
  core::FileAssign(f, path_);
  core::FileReset(f, 1, core::kAccessReadWrite);
  if (core::IoErrorCode == 0) {
    core::FileSeek(f, core::FileRecordCount(f));
    int32_t written = 0;
    if (core::IoErrorCode == 0) core::FileBlockWriteLong(f, pending_.data(), int32_t(pending_.size()), written);
    core::FileClose(f);
    if (core::IoErrorCode == 0 && written != int32_t(pending_.size())) core::IoErrorCode = 1011;
  }
  pending_.clear();
  if (core::IoErrorCode != 0) {
    if (MachineErrorCode == 0) MachineErrorCode = MachineError(kErrOutputFile, 0);
    path_.clear();  // nothing more goes to a file that failed
  }
}

TClosingGate::TClosingGate(bool connected) : saved_(MachineErrorCode) {
  if (!connected || (saved_ & 0xFF) == kErrOutputFile) return;
  MachineErrorCode = 0;
  // After the user's stop the machine still takes the closing commands;
  // the moves a driver held back from the stopped job are never among them.
  ResumeComForStop();
  if (saved_ != 0) DropHeldRunPoints();
}

TClosingGate::~TClosingGate() {
  if (saved_ != 0) MachineErrorCode = saved_;
}

bool AxisStepsUsable(const core::TMachineRecord& rec, bool withA) {
  const float x = rec.StepX, y = rec.StepY, z = rec.StepZ, a = rec.StepA;
  const char* axis = !(x > 0) ? "X" : !(y > 0) ? "Y" : !(z > 0) ? "Z" : withA && !(a > 0) ? "A" : nullptr;
  if (axis == nullptr) return true;
  MachineErrorCode = MachineError(kErrUserStop, 0);
  core::ShowWarning(core::LanguageText(kTextZeroStep, -core::kTextColumns) + " " + axis);
  return false;
}

std::string WholeText(double v) {
  if (!(v == v)) v = 0;  // NaN
  v = std::clamp(v, -2147483648.0, 2147483647.0);
  return std::to_string(int64_t(std::round(v)));
}

bool OpenRecordPort(const core::TMachineRecord& rec) {
  OpenComPort(rec.ComPort, +rec.BaudRate, rec.Parity, rec.StopBits, rec.DataBits, rec.Handshake, rec.ByteDelay);
  if (SerialStatus == 0) return true;
  NoteSerialError(false);
  return false;
}

float ArcRunTolerance() {
  constexpr int kGeneralBlock = 0, kToleranceOffset = 27;
  uint8_t general[kToleranceOffset + 4] = {};
  core::ReadParamBlock(kGeneralBlock, general, int(sizeof general));
  float tolerance = 0;
  std::memcpy(&tolerance, general + kToleranceOffset, sizeof tolerance);
  return tolerance > 0 && std::isfinite(tolerance) ? tolerance : 0.0f;
}

std::string TrimmedDecimals(double x, int decimals) {
  if (!std::isfinite(x)) x = 0;
  x = std::clamp(x, -1.0e12, 1.0e12);
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, x);
  std::string s = text;
  if (s.find('.') != std::string::npos) {
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
  }
  if (s == "-0") s = "0";
  return s;
}

std::string ReadReplyLine(uint8_t (*read)(), char end) {
  constexpr size_t kMaxReply = 255;
  std::string line;
  while (line.size() < kMaxReply) {
    const char c = char(read());
    if (SerialStatus != 0) break;
    line += c;
    if (c == end) break;
  }
  return line;
}

namespace {

// The first number from pos on, when there is one; pos moves behind the run.
bool ReadReplyNumber(std::string_view text, size_t& pos, double& value) {
  const auto numeric = [](char c) { return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'; };
  while (pos < text.size() && !numeric(text[pos])) ++pos;
  const size_t start = pos;
  while (pos < text.size() && numeric(text[pos])) ++pos;
  // A run longer than any number is no number; the copy keeps strtod inside it.
  if (pos == start || pos - start > 40) return false;
  char run[48];
  std::memcpy(run, text.data() + start, pos - start);
  run[pos - start] = 0;
  char* stop = nullptr;
  const double v = std::strtod(run, &stop);
  if (stop == run || !std::isfinite(v)) return false;
  // No machine answers with more than this; the caller's float stays finite.
  constexpr double kLargest = 1.0e9;
  value = std::clamp(v, -kLargest, kLargest);
  return true;
}

}  // namespace

double NextReplyNumber(std::string_view text, size_t& pos) {
  double v = 0;
  return ReadReplyNumber(text, pos, v) ? v : 0;
}

bool ReplyHoldsNumber(std::string_view text) {
  double v = 0;
  size_t pos = 0;
  return ReadReplyNumber(text, pos, v);
}

std::string StepText(float mm, float step) { return WholeText(double(mm) / double(step)); }

}  // namespace machine
