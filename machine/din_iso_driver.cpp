#include "machine/din_iso_driver.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>

#include "core/program_folders.hpp"
#include "machine/machine_driver.hpp"
#include "platform/files.hpp"
#include "ui/info_lines.hpp"

namespace machine {

static_assert(offsetof(core::TMachineRecord, OutputVariant) == 9 && offsetof(core::TMachineRecord, TravelX) == 303);
static_assert(offsetof(core::TMachineRecord, ParkX) == 345 && offsetof(core::TMachineRecord, ParkZ) == 353);
static_assert(offsetof(core::TMachineRecord, AutoToolChanger) == 426 &&
              offsetof(core::TMachineRecord, RotaryRadiusY) == 2837);
static_assert(offsetof(core::TMachineRecord, Spray) == 3926 && offsetof(core::TMachineRecord, SwitchSpindle) == 3927);

namespace {

class TFileOutput final : public TDinOutput {
 public:
  explicit TFileOutput(const std::string& path) { ok_ = file_.Begin(path) == 0; }
  bool Write(std::string_view bytes) override { return ok_ && file_.Write(bytes.data(), bytes.size()) == 0; }
  bool Finish() override { return ok_ && file_.Commit() == 0; }
  bool ok() const { return ok_; }

 private:
  platform::TReplacingFile file_;
  bool ok_ = false;
};

std::string DefaultDateTime() { return ui::CurrentDateTimeText(); }

const std::vector<core::TToolRecord>* toolTable = nullptr;

struct TDinState final : MachineDriverRecord {
  TDinState() : MachineDriverRecord(kDinIso) {}
  int32_t blockCounter = 0;
  int32_t spindleSpeed = 0;
  float rotaryFactor = 1.0f;
  bool rotaryAxis = false;
  float feed = 0.0f;
  int16_t toolNumber = 0;
  uint16_t dialect = 0;
  bool coolant = false;
  bool coolantDue = true;
  bool toolChangeM06 = true;
  float lastX = 0, lastY = 0, lastZ = 0;  // last written, rounded to 0.001 mm
  float safetyHeight = 0;
  std::unique_ptr<TDinOutput> out;
  bool failed = false;  // the file could not be created or written: nothing more goes out
  int32_t lastNumbered = 0;
  int32_t lastSpeed = 0;
  float lastFeed = 0;
  int16_t lastTool = 0;
  std::string buffer;
  float startX = 0, startY = 0;
  bool firstToolChange = true;
  std::string programName;
  const char* commentOpen = "(";
  const char* commentClose = ")";
  bool comments = false;
};

TDinState* State() {
  MachineDriverRecord* r = MachineDriverState();
  return r != nullptr && r->machineType == kDinIso ? static_cast<TDinState*>(r) : nullptr;
}

void Fail(TDinState& s) {
  s.failed = true;
  s.out.reset();  // the temporary goes, the old file stays
  MachineErrorCode = MachineError(kErrOutputFile, 0);
}

void FlushBuffer(TDinState& s) {
  if (s.buffer.empty()) return;
  if (!s.failed && !s.out->Write(s.buffer)) Fail(s);
  s.buffer.clear();
}

void WriteLine(TDinState& s, std::string line) {
  if (line.empty() || s.failed) return;
  if (s.dialect == 9 && s.blockCounter == s.lastNumbered) ++s.blockCounter;
  if (s.blockCounter != s.lastNumbered) {
    line = "N" + std::to_string(s.blockCounter) + " " + line;
    s.lastNumbered = s.blockCounter;
  }
  if (line.size() > 255) line.resize(255);
  line += s.dialect == 1 ? " *\r\n" : "\r\n";
  if (s.buffer.size() + line.size() >= size_t(kDinBufferSize)) FlushBuffer(s);
  s.buffer += line;
}

std::string Num(const TDinState& s, float x) { return DinNumber(s.dialect, x); }

float Round3(float x) { return float(std::nearbyint(double(x) * 1000.0) / 1000.0); }

std::string ToolWord(TDinState& s) {
  s.lastTool = s.toolNumber;
  const int n = s.toolNumber;
  // Appended, not prefixed: GCC 12 warns falsely on a literal + string here.
  std::string word = s.dialect == 9 ? "GETTOOL " : s.dialect == 6 && n >= 1000 ? "TT" : "T";
  word += std::to_string(s.dialect == 6 && n >= 1000 ? n - 1000 : n);
  return word;
}

std::string SpindleWord(TDinState& s) {
  s.lastSpeed = s.spindleSpeed;
  const int32_t v = s.spindleSpeed;
  switch (s.dialect) {
    case 4: return "S" + std::to_string(std::lround(double(std::min(v, 54000)) * 100.0 / 54000.0));
    case 7: return "G11 S" + std::to_string(v);
    case 9: return "SPINDLE CW RPM" + std::to_string(v) + " TIME2000";
    default: return "S" + std::to_string(v);
  }
}

float FeedDue(const TDinState& s) { return std::max(s.feed, 0.01f); }

std::string FeedWordOf(TDinState& s, float f) {
  s.lastFeed = f;
  switch (s.dialect) {
    case 3: return "F" + Num(s, f);
    case 7: return "G11 F" + Num(s, f * 1000.0f);
    case 9: return "VEL " + std::to_string(std::llround(double(f) * 1000000.0 / 60.0));
    case 13: return "F" + Num(s, f / 0.06f);
    default: return "F" + Num(s, f * 1000.0f);
  }
}

std::string CoolantWord(TDinState& s) {
  s.coolantDue = false;
  const bool on = s.coolant;
  switch (s.dialect) {
    case 0: case 2: case 3: case 4: case 5: case 13: return on ? "M8" : "";
    case 1: return on ? "M13" : "M3";
    case 6: case 8: case 10: return on ? "M3 M8" : "M3";
    case 7: return on ? "G13 M8" : "G13 M9";
    case 9: return on ? "COOLANT ON" : "COOLANT OFF";
    case 11: case 14: return on ? "M8" : "M9";
    default: return on ? "M36" : "";
  }
}

std::string YWord(const TDinState& s, float y) {
  if (s.rotaryAxis) {
    const std::string v = Num(s, y * s.rotaryFactor);
    switch (s.dialect) {
      case 1: case 5: return " B" + v;
      case 7: return "";
      case 8: return " C" + v;
      default: return " A" + v;
    }
  }
  return (s.dialect == 11 ? " Z" : " Y") + Num(s, y);
}

// The words of the coordinates that change; the written position follows.
std::string Words(TDinState& s, float x, float y, float z) {
  x = Round3(x), y = Round3(y), z = Round3(z);
  std::string w;
  if (x != s.lastX) w += " X" + Num(s, x), s.lastX = x;
  if (y != s.lastY) w += YWord(s, y), s.lastY = y;
  if (z != s.lastZ) w += (s.dialect == 11 ? " Y" : " Z") + Num(s, -z), s.lastZ = z;
  if (w.size() > 40) w.resize(40);
  return w;
}

void ToolChangeBlock(TDinState& s, const std::string& w) {
  const std::string h = Num(s, s.safetyHeight);
  const auto g0w = [&] { if (!w.empty()) WriteLine(s, "G0" + w); };
  switch (s.dialect) {
    case 0: case 3: case 13:
      WriteLine(s, "G0 Z" + h);
      WriteLine(s, ToolWord(s) + " " + SpindleWord(s));
      g0w();
      break;
    case 1:
      WriteLine(s, "G0 Z" + h);
      WriteLine(s, ToolWord(s) + " G17 " + SpindleWord(s) + " M6");
      WriteLine(s, "G0 G40 G90" + w);
      s.lastFeed = -1.0f;
      break;
    case 2:
      WriteLine(s, "G0 Z" + h);
      WriteLine(s, ToolWord(s));
      WriteLine(s, SpindleWord(s));
      if (s.rotaryAxis) {
        WriteLine(s, "G0 X" + Num(s, s.startX) + " Y" + Num(s, s.startY));
        WriteLine(s, "G0 X" + Num(s, s.startX) + YWord(s, s.lastY));
      } else {
        WriteLine(s, "G0 X" + Num(s, s.lastX) + " Y" + Num(s, s.lastY));
      }
      WriteLine(s, "G1" + w + " " + FeedWordOf(s, 0.8f));
      break;
    case 4:
      WriteLine(s, "R Z" + h);  // the lift to the safety height, as in the header
      WriteLine(s, "M05");
      WriteLine(s, "G49 R");
      WriteLine(s, "M1201");
      WriteLine(s, ToolWord(s) + " M06");
      WriteLine(s, "G48 R");
      WriteLine(s, "M03 " + SpindleWord(s) + " R" + w);
      break;
    case 5:
      WriteLine(s, "G0 Z" + h);
      WriteLine(s, "S0 M0");
      WriteLine(s, ToolWord(s) + (s.toolChangeM06 ? " M06" : " M66"));
      WriteLine(s, SpindleWord(s) + " M3");
      g0w();
      break;
    case 6: case 11:
      WriteLine(s, (s.dialect == 11 ? "G0 Y" : "G0 Z") + h);
      WriteLine(s, ToolWord(s) + " " + SpindleWord(s) + " M6");
      g0w();
      break;
    case 7:
      WriteLine(s, "G0 Z" + h);
      WriteLine(s, "G13 M5");
      WriteLine(s, ToolWord(s) + " " + SpindleWord(s) + " M6");
      WriteLine(s, "M3");
      g0w();
      break;
    case 8:
      WriteLine(s, "G0 Z" + h);
      WriteLine(s, ToolWord(s) + " " + SpindleWord(s) + " M3");
      g0w();
      break;
    case 9:
      WriteLine(s, "FASTABS Z" + h);
      WriteLine(s, ToolWord(s));
      WriteLine(s, SpindleWord(s));
      if (!w.empty()) WriteLine(s, "FASTABS" + w);
      s.lastFeed = -1.0f;
      break;
    case 10:
      if (!s.firstToolChange) WriteLine(s, "G0 Z" + h), WriteLine(s, "M6");
      s.firstToolChange = false;
      WriteLine(s, ToolWord(s) + " " + SpindleWord(s) + " M3");
      g0w();
      break;
    case 12:
      WriteLine(s, "G0 Z" + h);
      if (s.coolant) WriteLine(s, "M37");
      WriteLine(s, "M5 S0");
      WriteLine(s, "h0");
      WriteLine(s, "G79 Z0");
      WriteLine(s, ToolWord(s) + " M6");
      WriteLine(s, "h" + std::to_string(s.toolNumber));
      WriteLine(s, "M3 " + SpindleWord(s));
      g0w();
      break;
    default:  // 14
      WriteLine(s, "G0 Z" + h);
      WriteLine(s, ToolWord(s) + " L31");
      WriteLine(s, "M3 " + SpindleWord(s));
      g0w();
      break;
  }
  s.coolantDue = true;
}

void Rapid(TDinState& s, float x, float y, float z) {
  const std::string w = Words(s, x, y, z);
  if (s.toolNumber != s.lastTool) return ToolChangeBlock(s, w);
  if (w.empty()) return;
  WriteLine(s, (s.dialect == 4 ? "R" : s.dialect == 9 ? "FASTABS" : "G0") + w);
}

void Linear(TDinState& s, float x, float y, float z) {
  std::string w = Words(s, x, y, z);
  if (w.empty()) return;
  if (s.spindleSpeed != s.lastSpeed) {
    if (s.dialect == 9) WriteLine(s, SpindleWord(s));
    else w += " " + SpindleWord(s);
  }
  if (const float f = FeedDue(s); f != s.lastFeed) {
    if (s.dialect == 9) WriteLine(s, FeedWordOf(s, f));
    else w += " " + FeedWordOf(s, f);
  }
  if (s.coolantDue) {
    const std::string c = CoolantWord(s);
    if (s.dialect == 2 || s.dialect == 9) {
      WriteLine(s, c);
    } else if (s.dialect == 12) {
      if (!c.empty()) WriteLine(s, "G0 " + c);
      return WriteLine(s, "G1" + w);
    } else {
      w += " " + c;
    }
  }
  WriteLine(s, (s.dialect == 9 ? "MOVEABS" : "G1") + w);
}

void SetSpindle(TDinState& s, const core::TMachineRecord& rec, float speed) {
  s.spindleSpeed = rec.SwitchSpindle == 'J' ? int32_t(std::lround(double(speed))) : 0;
}

// A tool name inside a comment line: control characters would break the
// line and brackets would end the comment early.
std::string CommentSafe(std::string text) {
  for (char& c : text) {
    if (uint8_t(c) < 0x20) c = ' ';
    if (c == '(') c = '[';
    if (c == ')') c = ']';
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

void WriteToolList(TDinState& s, const core::TToolRecord& first) {
  const auto line = [&](const std::string& text) { WriteLine(s, s.commentOpen + text + s.commentClose); };
  const auto f = [](float x, int decimals = 3) { return ui::FloatText(6, uint8_t(decimals), x); };
  const auto one = [&](const core::TToolRecord& t) {
    const int16_t n = t.ToolNumber;
    line(" WSt=" + f(n, 0) + "  Weg=" + f(t.Value108, 0) + "  FrText=" + CommentSafe(t.Name.Get()) + "  ---");
    line(" FEt=" + f(t.EngravingDepth) + "  Off=" + f(t.RetractHeight) + "  FrS=" + f(t.TipWidth) +
         "  FWi=" + f(t.ConeAngle));
    line(" FrK=" + f(t.CornerRadius) + "  VXY=" + f(t.FeedXY) + "  EVZ=" + f(t.FeedZ) +
         "  Spd=" + f(t.SpindleSpeed, 0));
    const float d[5] = {t.StepDepths[0], t.StepDepths[1], t.StepDepths[2], t.StepDepths[3], t.StepDepths[4]};
    line(" Zu1=" + f(d[0]) + "  Zu2=" + f(d[1]) + "  Zu3=" + f(d[2]) + "  Zu4=" + f(d[3]) + "  Zu5=" + f(d[4]));
  };
  if (toolTable == nullptr) {
    if (first.ToolNumber != 0) one(first);
    return;
  }
  for (size_t i = 0; i < toolTable->size() && i < 199 && (*toolTable)[i].ToolNumber != 0; ++i) one((*toolTable)[i]);
}

void HeaderBlock(TDinState& s, const core::TMachineRecord& rec) {
  const std::string sx = Num(s, s.startX), sy = Num(s, s.startY);
  const std::string start = " X" + sx + " Y" + sy;
  const std::string g0start = "G0 G40 G90" + start;
  const auto L = [&](const std::string& t) { WriteLine(s, t); };
  switch (s.dialect) {
    case 0: case 13: L(ToolWord(s) + " G17 " + SpindleWord(s) + " M6"); L(g0start); break;
    case 1:
      L("%" + s.programName + " G71");
      L("G30 G17 X0 Y0 Z0");
      L("G31 G90 X" + Num(s, rec.TravelX) + " Y" + Num(s, rec.TravelY) + " Z" + Num(s, rec.TravelZ));
      L(ToolWord(s) + " G17 " + SpindleWord(s) + " M6");
      L(g0start);
      break;
    case 2:
      L("G90"); L("G52"); L(ToolWord(s)); L(SpindleWord(s)); L("G0" + start);
      L("G1 Z0 " + FeedWordOf(s, 0.8f));
      break;
    case 3: L("%"); L(ToolWord(s) + " " + SpindleWord(s)); L("G0 G90" + start); s.lastFeed = -1.0f; break;
    case 4:
      L("G90"); L("R" + start); L("R Z10."); L("M05"); L("G49 R"); L("M1201"); L(ToolWord(s) + " M06");
      L("G48 R"); L("M03 " + SpindleWord(s) + " R Z0.0");
      break;
    case 5:
      L("G98 X0 Y0 Z0 I" + Num(s, rec.TravelX) + " J" + Num(s, rec.TravelY) + " K" + Num(s, rec.TravelZ));
      L(ToolWord(s) + " G17" + (s.toolChangeM06 ? " M06" : " M66"));
      L(SpindleWord(s) + " M3");
      L(g0start);
      break;
    case 6: L(s.programName + "*%"); L("G64 G17 G90 " + SpindleWord(s) + " M3 " + ToolWord(s)); L("G0" + start); break;
    case 7:
      L("H<R7>="); L("P1000"); L("G13 M5"); L(ToolWord(s) + " G17 " + SpindleWord(s) + " M6"); L("M3");
      L(g0start);
      break;
    case 8: case 10: L("%1"); L("G0 G90" + start); break;
    case 9: L("FASTVEL 16700"); L("FASTABS" + start); break;
    case 11:
      L("%PM9000"); L("N9000"); L("G18 " + ToolWord(s) + " M6"); L("G40 " + SpindleWord(s) + " M3"); L("G0" + start);
      break;
    case 12:
      L("G00"); L("(UOT,1,X0,Y0,Z-200)"); L("G17"); L("M05 S0"); L("G79 Z0"); L(ToolWord(s) + " M6"); L("h1");
      L("M3 " + SpindleWord(s)); L("G00 G90"); L("G0" + start);
      break;
    default: L(ToolWord(s) + " L31"); L("M3 " + SpindleWord(s)); L("M41"); L("G0" + start); break;
  }
}

std::string ProgramNameOf(const std::string& path) {
  std::string name = path.substr(path.find_last_of('/') + 1);
  if (const size_t dot = name.find_last_of('.'); dot != std::string::npos) name.resize(dot);
  return name.substr(0, 8);
}

void Open(TRec rec, const core::TToolRecord& tool, bool, bool) {
  TDinState& s = static_cast<TDinState&>(InstallDriverState(std::make_unique<TDinState>()));
  const int16_t dialect = rec.OutputVariant;
  s.dialect = uint16_t(dialect >= 0 && dialect < kDinDialectCount ? dialect : 0);
  const std::string path = DinOutputPath(rec);
  s.out = path.empty() ? nullptr : DinOutputFactory(path);
  if (s.out == nullptr) return Fail(s);
  s.buffer.reserve(kDinBufferSize);
  s.programName = ProgramNameOf(path);
  const uint16_t d = s.dialect;
  s.comments = !(d == 6 || d == 11 || d == 14);
  const bool semicolon = d == 3 || d == 9 || d == 12;
  s.commentOpen = semicolon ? ";" : "(";
  s.commentClose = semicolon ? "" : ")";
  if (d == 3 || d == 9) WriteLine(s, "IMF_PBL");
  if (s.comments) {
    WriteLine(s, std::string(s.commentOpen) + " " + DinDateTimeText() + " " + s.commentClose);
    WriteToolList(s, toolTable != nullptr && !toolTable->empty() ? (*toolTable)[0] : tool);
  }
  const core::TToolRecord& first = toolTable != nullptr && !toolTable->empty() ? (*toolTable)[0] : tool;
  SetSpindle(s, rec, first.SpindleSpeed);
  s.toolNumber = first.ToolNumber;
  s.coolant = rec.Spray == 'J';
  s.toolChangeM06 = rec.AutoToolChanger == 'J';
  s.safetyHeight = rec.ParkZ;
  const float radius = rec.RotaryRadiusY;
  s.rotaryAxis = radius > 0.0f;
  s.rotaryFactor = s.rotaryAxis ? 57.29578f / radius : 1.0f;
  const uint8_t fixture = rec.CurrentFixture;  // 1..20; another value has no table entry
  if (fixture >= 1 && fixture <= core::kFixtureCount) {
    s.startX = rec.Fixtures[fixture - 1].X;
    s.startY = rec.Fixtures[fixture - 1].Y;
  }
  ++s.blockCounter;
  HeaderBlock(s, rec);
  s.lastX = Round3(s.startX), s.lastY = Round3(s.startY);
}

void MoveTo(TRec, bool rapid, float x, float y, float z) {
  TDinState* s = State();
  if (s == nullptr) return;
  if (rapid) Rapid(*s, x, y, z);
  else Linear(*s, x, y, z);
}

void Speed(TRec, float v) {
  if (TDinState* s = State()) s->feed = v * 60.0f / 1000.0f;
}

void Spindle(TRec rec, float speed) {
  if (TDinState* s = State()) SetSpindle(*s, rec, speed);
}

void ToolChange(int16_t tool, TRec) {
  if (TDinState* s = State()) s->toolNumber = tool;
}

void EndBlock(TRec) {
  if (TDinState* s = State()) ++s->blockCounter;
}

void ProgramStop(TRec) {
  TDinState* s = State();
  if (s == nullptr) return;
  WriteLine(*s, "M05");
  WriteLine(*s, "M09");
  Rapid(*s, s->lastX, s->lastY, -s->safetyHeight);
  WriteLine(*s, "M01");
  if (s->coolantDue) WriteLine(*s, CoolantWord(*s));
  if (s->spindleSpeed > 0) WriteLine(*s, "M03");
}

void Close(TRec rec, uint8_t) {
  TDinState* s = State();
  if (s == nullptr) return;
  s->rotaryFactor = 1.0f;
  const uint16_t d = s->dialect;
  const auto L = [&](const std::string& t) { WriteLine(*s, t); };
  if (d == 0 || d == 3 || d == 13 || d == 14) L("M9"), L("S0");
  else if (d == 4 || d == 8 || d == 10) L("M9"), L("M5");
  else if (d == 12) {
    L("G0 M05 S0");
    if (s->coolant) L("M37");
    L("h0");
    L("G79 Z0");
  }
  Rapid(*s, s->lastX, s->lastY, -s->safetyHeight);
  Rapid(*s, rec.ParkX, rec.ParkY, -s->safetyHeight);
  switch (d) {
    case 1: L("M30"); L("N9999 %" + s->programName + " G71"); break;
    case 2: L("M9"); L("M30"); break;
    case 3: L("#"); break;
    case 4: L("M2"); break;
    case 6: L("M30"); L("?"); L("0000"); break;
    case 7: L("G13 M9"); L("M5"); L("%"); break;
    case 9: L("PROGEND"); break;
    case 11: L("M30"); L("\x04"); break;
    case 14: L("M02"); L("!"); break;
    default: L("M30"); break;  // 0, 5, 8, 10, 12, 13
  }
  FlushBuffer(*s);
  if (!s->failed && !s->out->Finish()) Fail(*s);
  FreeDriverState();
}

}  // namespace

TDinOutputFactory DinOutputFactory = MakeDinFileOutput;
std::string (*DinDateTimeText)() = DefaultDateTime;

std::unique_ptr<TDinOutput> MakeDinFileOutput(const std::string& path) {
  auto out = std::make_unique<TFileOutput>(path);
  if (!out->ok()) return nullptr;
  return out;
}

void SetDinIsoToolTable(const std::vector<core::TToolRecord>* tools) { toolTable = tools; }

std::string DinOutputPath(const core::TMachineRecord& rec) {
  const std::string name = rec.OutputFile.Get();
  if (name.empty()) return {};
  return name.front() == '/' ? name : core::FolderJoin(core::WorkFolder, name);
}

std::string DinNumber(uint16_t dialect, float x) {
  if (dialect == 9) return std::to_string(std::llround(double(x) * 1000.0));
  char text[48];
  std::snprintf(text, sizeof text, "%9.3f", double(x));
  std::string s = text;
  s.erase(0, s.find_first_not_of(' '));
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  if (s == "-0") s = "0";
  if (dialect == 4 && s.find('.') == std::string::npos) s += '.';
  return s;
}

void InstallDinIsoDriver() {
  TMachineDriver d;
  d.open = Open;
  d.programStop = ProgramStop;
  d.moveTo = MoveTo;
  d.spindleSpeed = Spindle;
  d.toolChange = ToolChange;
  d.endBlock = EndBlock;
  d.xySpeed = Speed;
  d.zSpeed = Speed;
  d.close = Close;
  InstallMachineDriver(kDinIso, d);
}

void ResetDinIsoDriverState() {
  DinOutputFactory = MakeDinFileOutput;
  DinDateTimeText = DefaultDateTime;
  toolTable = nullptr;
}

}  // namespace machine
