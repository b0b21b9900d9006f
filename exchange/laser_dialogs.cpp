#include "exchange/laser_dialogs.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/language_texts.hpp"
#include "core/param_records.hpp"
#include "core/param_store.hpp"
#include "machine/port_settings_dialogs.hpp"
#include "ui/input_forms.hpp"

namespace exchange {

namespace {

constexpr int16_t kTextPenChoiceTitle = 3250, kTextPenNumber = 3251, kTextPenTitle = 3252, kTextFirstPenField = 3253;
constexpr int16_t kTextInterfaceTitle = 3269, kTextFixtureTitle = 3270;
constexpr int16_t kTextFileTarget = 1814, kTextExtension = 1112, kTextPort = 143, kTextBaud = 886, kTextParity = 887,
                  kTextStopBits = 888, kTextDataBits = 889, kTextHandshake = 890;
constexpr int16_t kTextOffsetX = 947, kTextOffsetY = 948;
constexpr int16_t kLabelColumns = 29;
constexpr uint8_t kExitCancelled = 3;
constexpr int kPens = 16;
constexpr float kLeastFixture = -15.0f, kLargestFixture = 10000.0f;

std::string Label(int16_t n) { return core::LanguageText(n, -kLabelColumns); }


const ui::TFormField& Result(const ui::TFormFields& fields) { return fields[ui::kFormRecords - 1]; }
bool LeftWithEsc(const ui::TFormFields& fields) { return Result(fields).decimals == kExitCancelled; }
bool TakesChanges(const ui::TFormFields& fields) { return !LeftWithEsc(fields) && Result(fields).width == 1; }

void Whole(ui::TFormField& f, int16_t label, float value, uint8_t width, float minimum, float maximum) {
  ui::SetWholeField(f, Label(label), value, width, minimum, maximum);
}

void Number(ui::TFormField& f, int16_t label, float value, uint8_t decimals, float minimum, float maximum) {
  ui::SetNumberField(f, Label(label), value, decimals, minimum, maximum);
}

void YesNo(ui::TFormField& f, int16_t label, bool value) { ui::SetYesNoField(f, Label(label), value); }

template <typename T>
T Rounded(float v) {
  return T(std::lround(v));
}
uint8_t Flag(const ui::TFormField& f) { return f.value > 0.5f ? 1 : 0; }
char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

}  // namespace

void LaserPenChoiceDialog() {
  core::TPortSettings p = core::ReadPortSettings();
  ui::TFormFields fields;
  const int16_t last = p.LastLaserPen;
  Whole(fields[0], kTextPenNumber, float(last >= 1 && last <= kPens ? last : 1), 2, 1, kPens);
  ui::RunInputForm(core::LanguageText(kTextPenChoiceTitle, -core::kTextColumns), fields, 1);
  if (LeftWithEsc(fields)) return;
  const int16_t pen = int16_t(std::clamp(Rounded<int>(fields[0].value), 1, kPens));
  p.LastLaserPen = pen;
  core::WritePortSettings(p);
  LaserPenDialog(pen);
}

void LaserPenDialog(int16_t pen) {
  if (pen < 1 || pen > kPens) return;
  core::TPortSettings p = core::ReadPortSettings();
  core::TLaserPenParams& l = p.LaserPens[pen - 1];
  ui::TFormFields fields;
  int16_t label = kTextFirstPenField;
  Number(fields[0], label++, l.SpeedVL, 3, 0.001f, 1.0f);
  Number(fields[1], label++, l.SpeedVS, 3, 0.001f, 1.0f);
  Whole(fields[2], label++, float(+l.ValueAV), 1, 1, 9);
  Whole(fields[3], label++, float(+l.ValueAC), 1, 1, 9);
  Number(fields[4], label++, l.ValueCA, 2, 0, 45);
  YesNo(fields[5], label++, l.FlagCM != 0);
  Number(fields[6], label++, l.ValueLC, 2, 0, 100);
  Whole(fields[7], label++, float(+l.ValueLF), 5, 1, 10000);
  Number(fields[8], label++, l.ValueLP, 2, 0, 100);
  Whole(fields[9], label++, float(+l.ValueTA), 4, 1, 1000);
  Whole(fields[10], label++, float(+l.ValueTB), 5, 1000, 10000);
  Number(fields[11], label++, l.ValueTC, 2, 0, 10);
  YesNo(fields[12], label++, l.FlagED3 != 0);
  YesNo(fields[13], label++, l.FlagED4 != 0);
  YesNo(fields[14], label++, l.FlagED13 != 0);
  YesNo(fields[15], label++, l.FlagED14 != 0);
  const std::string title = core::LanguageText(kTextPenTitle, -core::kTextColumns) + " [WSt = " +
                            std::to_string(pen) + "]";
  ui::RunInputForm(title, fields, kPens);
  if (!TakesChanges(fields)) return;
  l.SpeedVL = fields[0].value;
  l.SpeedVS = fields[1].value;
  l.ValueAV = Rounded<int16_t>(fields[2].value);
  l.ValueAC = Rounded<int16_t>(fields[3].value);
  l.ValueCA = fields[4].value;
  l.FlagCM = Flag(fields[5]);
  l.ValueLC = fields[6].value;
  l.ValueLF = Rounded<int16_t>(fields[7].value);
  l.ValueLP = fields[8].value;
  l.ValueTA = Rounded<int16_t>(fields[9].value);
  l.ValueTB = Rounded<int16_t>(fields[10].value);
  l.ValueTC = fields[11].value;
  l.FlagED3 = Flag(fields[12]);
  l.FlagED4 = Flag(fields[13]);
  l.FlagED13 = Flag(fields[14]);
  l.FlagED14 = Flag(fields[15]);
  core::WritePortSettings(p);
}

void LaserInterfaceDialog() {
  core::TPortSettings p = core::ReadPortSettings();
  ui::TFormFields fields;
  YesNo(fields[0], kTextFileTarget, p.OutputTarget == 'J');
  fields[1].label = Label(kTextExtension);
  fields[1].type = 'T';
  fields[1].width = 3;
  fields[1].valueText = p.PlotExtension.Get();
  Whole(fields[2], kTextPort, float(+p.ComPort), 1, 1, 4);
  Whole(fields[3], kTextBaud, float(+p.BaudRate), 5, 1200, 38400);
  fields[4].label = Label(kTextParity);
  fields[4].type = 'T';
  fields[4].width = 1;
  fields[4].valueText = std::string(1, p.Parity);
  Whole(fields[5], kTextStopBits, float(+p.StopBits), 1, 1, 2);
  Whole(fields[6], kTextDataBits, float(+p.DataBits), 1, 7, 8);
  ui::TFormField& handshake = fields[7];
  handshake.label = Label(kTextHandshake);
  handshake.type = 'A';
  handshake.width = 8;
  handshake.minimum = 1;
  handshake.maximum = 4;
  handshake.list = ui::NewDropDownList();
  for (int i = 0; i < 4; ++i) handshake.list->entries[i].Set(machine::kHandshakeEntries[i]);
  const uint8_t stored = p.Handshake;
  handshake.value = stored >= 1 && stored <= 4 ? float(stored) : 4.0f;
  ui::RunInputForm(core::LanguageText(kTextInterfaceTitle, -core::kTextColumns), fields, 8);
  if (!TakesChanges(fields)) return;
  p.OutputTarget = Flag(fields[0]) != 0 ? 'J' : 'N';
  std::string extension = fields[1].valueText.substr(0, 3);
  for (char& c : extension) c = UpperAscii(c);
  p.PlotExtension.Set(extension);
  p.ComPort = Rounded<uint8_t>(fields[2].value);
  p.BaudRate = Rounded<int32_t>(fields[3].value);
  const char parity = fields[4].valueText.empty() ? '\0' : UpperAscii(fields[4].valueText[0]);
  if (parity == 'E' || parity == 'N' || parity == 'O') p.Parity = parity;
  p.StopBits = Rounded<uint8_t>(fields[5].value);
  p.DataBits = Rounded<uint8_t>(fields[6].value);
  p.Handshake = Rounded<uint8_t>(fields[7].value);
  p.ByteDelay = 0;
  core::WritePortSettings(p);
}

void LaserFixtureDialog() {
  core::TPortSettings p = core::ReadPortSettings();
  ui::TFormFields fields;
  Number(fields[0], kTextOffsetX, p.LaserFixtureX, 3, kLeastFixture, kLargestFixture);
  Number(fields[1], kTextOffsetY, p.LaserFixtureY, 3, kLeastFixture, kLargestFixture);
  ui::RunInputForm(core::LanguageText(kTextFixtureTitle, -core::kTextColumns), fields, 2);
  if (!TakesChanges(fields)) return;
  p.LaserFixtureX = fields[0].value;
  p.LaserFixtureY = fields[1].value;
  core::WritePortSettings(p);
}

}  // namespace exchange
