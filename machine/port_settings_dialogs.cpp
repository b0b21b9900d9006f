/*
 * Two input forms over the port settings in block 2. Each form reads the block, fills fixed field
 * slots with a label, a value and limits, runs the form, and reads the values back by slot index.
 * The last form record reports how the form was left, and the block is written back only when the
 * form was left with a change. The plotter form first normalises the output-target flag, which
 * writes the block once before the form is shown.
 */
#include "machine/port_settings_dialogs.hpp"

#include <cmath>
#include <string>

#include "core/language_texts.hpp"
#include "core/param_records.hpp"
#include "core/param_store.hpp"
#include "ui/buttons.hpp"
#include "ui/input_forms.hpp"

namespace machine {
namespace {

constexpr int16_t kTextSerialTitle = 150;
constexpr int16_t kTextPlotterTitle = 1935;
constexpr int16_t kLabelColumns = 29;
constexpr uint8_t kExitCancelled = 3;

constexpr int16_t kTextPort = 143, kTextBaud = 886, kTextParity = 887, kTextStopBits = 888, kTextDataBits = 889,
                  kTextHandshake = 890, kTextDelay = 1077;
constexpr int16_t kTextFileTarget = 1814, kTextExtension = 1112, kTextSeparator = 1113, kTextParkX = 220,
                  kTextParkY = 221, kTextLift = 227, kTextUnit = 144;

constexpr float kLargestOffset = 10000.0f;
constexpr float kLeastUnit = 0.0001f, kLargestUnit = 0.1f;

std::string Label(int16_t n) { return core::LanguageText(n, -kLabelColumns); }


void Whole(ui::TFormField& f, int16_t label, float value, uint8_t width, float minimum, float maximum) {
  ui::SetWholeField(f, Label(label), value, width, minimum, maximum);
}

void Number(ui::TFormField& f, int16_t label, float value, uint8_t decimals, float minimum, float maximum) {
  ui::SetNumberField(f, Label(label), value, decimals, minimum, maximum);
}

// Type 'T' is the free-text field kind; its answer is read back from valueText rather than value.
void Text(ui::TFormField& f, int16_t label, std::string value, uint8_t width) {
  f.label = Label(label);
  f.type = 'T';
  f.valueText = std::move(value);
  f.width = width;
}

// Ends with true when the form was left with OK and a value changed.
bool FormTakesChanges(const ui::TFormFields& fields) {
  // The form's last record carries the result: decimals holds the exit code, and width is 1 when a
  // value changed.
  const ui::TFormField& result = fields[ui::kFormRecords - 1];
  return result.decimals != kExitCancelled && result.width == 1;
}

// Rounds to the nearest whole number before narrowing, so a form value of 2.9999 becomes 3 rather
// than the 2 a plain cast would give.
template <typename T>
T Rounded(float v) {
  return T(std::lround(v));
}

// Handles ASCII letters only; every other byte passes through unchanged.
char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

}  // namespace

void SerialPortSettingsDialog() {
  core::TPortSettings p = core::ReadPortSettings();
  ui::TFormFields fields;
  // The unary plus promotes each field to an arithmetic value before the conversion to float.
  Whole(fields[0], kTextPort, float(+p.ComPort), 1, 1, 4);
  Whole(fields[1], kTextBaud, float(+p.BaudRate), 5, 1200, 57600);
  Text(fields[2], kTextParity, std::string(1, p.Parity), 1);
  Whole(fields[3], kTextStopBits, float(+p.StopBits), 1, 1, 2);
  Whole(fields[4], kTextDataBits, float(+p.DataBits), 1, 7, 8);
  ui::TFormField& handshake = fields[5];
  handshake.label = Label(kTextHandshake);
  handshake.type = 'A';
  handshake.width = 8;
  handshake.minimum = 1;
  handshake.maximum = 4;
  handshake.list = ui::NewDropDownList();
  for (int i = 0; i < 4; ++i) handshake.list->entries[i].Set(kHandshakeEntries[i]);
  const uint8_t storedHandshake = p.Handshake;
  // A stored handshake outside 1..4 is shown as entry 4, "NO".
  handshake.value = storedHandshake >= 1 && storedHandshake <= 4 ? float(storedHandshake) : 4.0f;
  Whole(fields[6], kTextDelay, float(+p.ByteDelay), 3, 0, 255);
  // Seven fields take part. The values below are copied into `p` even after a cancel, but `p` is
  // written only when FormTakesChanges agrees.
  ui::RunInputForm(core::LanguageText(kTextSerialTitle, -core::kTextColumns), fields, 7);

  p.ComPort = Rounded<uint8_t>(fields[0].value);
  p.BaudRate = Rounded<int32_t>(fields[1].value);
  // An empty answer gives '\0', which fails the letter test below, so the stored parity stays; a
  // lower-case 'e' is taken as 'E'.
  const char parity = fields[2].valueText.empty() ? '\0' : UpperAscii(fields[2].valueText[0]);
  if (parity == 'E' || parity == 'N' || parity == 'O') p.Parity = parity;
  p.StopBits = Rounded<uint8_t>(fields[3].value);
  p.DataBits = Rounded<uint8_t>(fields[4].value);
  p.Handshake = Rounded<uint8_t>(fields[5].value);
  p.ByteDelay = Rounded<uint8_t>(fields[6].value);
  if (FormTakesChanges(fields)) core::WritePortSettings(p);
}

void NormalisePortSettingsFlag() {
  core::TPortSettings p = core::ReadPortSettings();
  // Only 'D' is rewritten, but the block is written even when nothing changed.
  if (p.OutputTarget == 'D') p.OutputTarget = 'J';
  core::WritePortSettings(p);
}

void PlotterPortSettingsDialog() {
  NormalisePortSettingsFlag();
  core::TPortSettings p = core::ReadPortSettings();
  ui::TFormFields fields;
  fields[0].label = Label(kTextFileTarget);
  fields[0].type = 'B';
  fields[0].width = 5;
  // The check box shows 1 only for target 'J'. Once the form is accepted, an unchecked box stores
  // 'N', whatever letter was there before.
  fields[0].value = p.OutputTarget == 'J' ? 1.0f : 0.0f;
  Text(fields[1], kTextExtension, p.PlotExtension.Get(), 3);
  Text(fields[2], kTextSeparator, std::string(1, char(p.CoordSeparator)), 1);
  Number(fields[3], kTextParkX, p.PlotParkX, 3, -kLargestOffset, kLargestOffset);
  Number(fields[4], kTextParkY, p.PlotParkY, 3, -kLargestOffset, kLargestOffset);
  Number(fields[5], kTextLift, p.PlotLiftHeight, 3, -kLargestOffset, kLargestOffset);
  Number(fields[6], kTextUnit, p.PlotterUnit, 5, kLeastUnit, kLargestUnit);
  ui::RunInputForm(core::LanguageText(kTextPlotterTitle, -kLabelColumns), fields, 7);
  if (!FormTakesChanges(fields)) return;

  p.OutputTarget = fields[0].value > 0.5f ? 'J' : 'N';
  // Keeps at most three characters and upper-cases them, so "plt" is stored as "PLT".
  std::string extension = fields[1].valueText.substr(0, 3);
  for (char& c : extension) c = UpperAscii(c);
  p.PlotExtension.Set(extension);
  // An emptied separator field is the blank some dialects ask for.
  p.CoordSeparator = uint8_t(fields[2].valueText.empty() ? ' ' : fields[2].valueText[0]);
  p.PlotParkX = fields[3].value;
  p.PlotParkY = fields[4].value;
  p.PlotLiftHeight = fields[5].value;
  p.PlotterUnit = fields[6].value;
  core::WritePortSettings(p);
}

}  // namespace machine
