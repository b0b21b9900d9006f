/*
 * Serves the path commands with the contour-correction form and with reporting of the error code
 * left in IoErrorCode. The dialog reads parameter block 7, fills fourteen fields, runs the form,
 * takes the values back and settles conflicting switches, repeating until they may stand. Only
 * then is the block written and journalled, unless the form was left with the cancel code.
 * ShowPathError sorts codes into silent ones, a cancelled journal line, file errors shown as
 * texts, and module messages.
 */
#include "drawing/path_errors.hpp"

#include <cmath>
#include <initializer_list>
#include <string>
#include <utility>

#include "core/app_shell.hpp"
#include "core/checked_files.hpp"
#include "core/language_texts.hpp"
#include "core/param_records.hpp"
#include "core/param_store.hpp"
#include "core/program_entry.hpp"
#include "ui/input_forms.hpp"

namespace drawing {

namespace {

constexpr int kCorrectionBlock = 7;
constexpr uint8_t kCorrectionFieldCount = 14;
constexpr uint8_t kExitCancel = 3;
// The form's last record carries the exit code in its decimals field.
constexpr int kResultRecord = ui::kFormRecords - 1;
constexpr int16_t kCorrectionTitle = 514;
constexpr int16_t kLabelLength = 29, kChoiceLength = 8;
const char kCrLf[] = "\r\n";

std::string Line(int16_t n) { return core::LanguageText(n, -39); }
std::string Choice8(int16_t n) { return core::LanguageText(n, -kChoiceLength); }

// 'S' fields hold a float value with no decimals and the given width, with lo and hi as its
// limits.
void Number(ui::TFormField& f, std::string label, float value, uint8_t width, float lo, float hi) {
  f.label = std::move(label);
  f.type = 'S';
  f.value = value;
  f.width = width;
  f.decimals = 0;
  f.minimum = lo;
  f.maximum = hi;
}

// Any nonzero stored byte shows as yes, and the field holds only 0 or 1.
void YesNo(ui::TFormField& f, std::string label, uint8_t byte) {
  f.label = std::move(label);
  f.type = 'B';
  f.width = 5;
  f.value = byte != 0 ? 1.0f : 0.0f;
  f.minimum = 0.0f;
  f.maximum = 1.0f;
}

void Choice(ui::TFormField& f, std::string label, uint8_t byte, std::initializer_list<std::string> entries) {
  f.label = std::move(label);
  f.type = 'A';
  f.width = 8;
  f.list = ui::NewDropDownList();
  int k = 0;
  // Each entry is cut to eight characters. Entries fill from index 0, so k ends as the entry
  // count.
  for (const std::string& e : entries) f.list->entries[k++].Set(e.substr(0, kChoiceLength));
  f.minimum = 1.0f;
  f.maximum = float(k);
  // A byte outside the list would leave the field blank and the list without a selection.
  f.value = float(byte < 1 ? 1 : byte > k ? k : byte);
}

void FillCorrectionForm(ui::TFormFields& fields, const core::TCorrectionParams& c) {
  // Every field is reset first, so nothing from the previous round of the dialog loop carries
  // over.
  for (ui::TFormField& f : fields) f = ui::TFormField{};
  auto fixed = [](int16_t n) { return core::LanguageText(n, kLabelLength); };
  auto trimmed = [](int16_t n) { return core::LanguageText(n, -kLabelLength); };
  // The field indices here must match TakeCorrectionForm, which reads the values back by the same
  // indices.
  Number(fields[0], fixed(515), c.A2, 3, 5.0f, 180.0f);
  Number(fields[1], fixed(516), c.A3, 3, 5.0f, 180.0f);
  YesNo(fields[2], fixed(517), c.GL);
  Number(fields[3], fixed(518), c.UeZ, 2, 0.0f, 90.0f);
  Number(fields[4], fixed(519), c.UeO, 2, 0.0f, 90.0f);
  // The stored byte is the 1-based index into this list.
  Choice(fields[5], trimmed(2839), c.PN,
         {"      50", "     100", "     200", "     500", Choice8(269), "  999999"});
  YesNo(fields[6], trimmed(1521), c.DC);
  Choice(fields[7], trimmed(2225), c.BL, {"   " + Choice8(101), Choice8(2482), Choice8(2483)});
  Choice(fields[8], trimmed(2484), c.SI, {Choice8(2783), Choice8(2784), Choice8(2785)});
  YesNo(fields[9], trimmed(1522), c.AZ);
  YesNo(fields[10], trimmed(1929), c.AV);
  YesNo(fields[11], trimmed(1866), c.AN);
  YesNo(fields[12], trimmed(2449), c.Switch13);
  YesNo(fields[13], trimmed(2618), c.Switch14);
}

// SetWhenNotZero and SetWhenOne differ only for values other than 0 and 1: 0.5 gives 1 from the
// first and 0 from the second.
uint8_t SetWhenNotZero(const ui::TFormField& f) { return f.value != 0.0f ? 1 : 0; }
uint8_t SetWhenOne(const ui::TFormField& f) { return f.value == 1.0f ? 1 : 0; }
// The value is rounded to the nearest index, with halves going away from zero.
uint8_t ChoiceByte(const ui::TFormField& f) { return uint8_t(std::lround(f.value)); }

void TakeCorrectionForm(const ui::TFormFields& fields, core::TCorrectionParams& c) {
  c.A2 = fields[0].value;
  c.A3 = fields[1].value;
  c.GL = SetWhenNotZero(fields[2]);
  c.UeZ = fields[3].value;
  c.UeO = fields[4].value;
  c.PN = ChoiceByte(fields[5]);
  c.DC = SetWhenNotZero(fields[6]);
  c.BL = ChoiceByte(fields[7]);
  c.SI = ChoiceByte(fields[8]);
  c.AZ = SetWhenNotZero(fields[9]);
  c.AV = SetWhenNotZero(fields[10]);
  c.AN = SetWhenOne(fields[11]);
  c.Switch13 = SetWhenOne(fields[12]);
  c.Switch14 = SetWhenNotZero(fields[13]);
}

// AN and switch 13 do not go together: a yes switches AN off, a no sends
// the user back to the form. Returns whether the values may stand.
bool SettleConflicts(core::TCorrectionParams& c) {
  bool done = true;
  // This is asked first. A yes clears AN and the values stand; a no returns false, so the dialog
  // shows the form again with the values just taken.
  if (c.AN != 0 && c.Switch13 != 0) {
    done = core::AskYesNo(core::LanguageText(1505, -kLabelLength) + kCrLf + Line(2450) + kCrLf + Line(2451) +
                          kCrLf + Line(2452) + kCrLf + Line(2453));
    if (done) c.AN = 0;
  }
  // Switch 14 is turned off after a warning whenever switch 13 is on, whatever the answer above.
  // This case alone never sends the user back.
  if (c.Switch13 != 0 && c.Switch14 != 0) {
    core::ShowWarning(Line(3877) + kCrLf + Line(3878) + kCrLf + Line(2452));
    c.Switch14 = 0;
  }
  return done;
}

// The messages of the path modules: contour correction (2-14), hatching
// (40-45), contour joining (100-105) and a few shared ones. Texts in the
// DOS code page, as the message boxes take them.
const char kReduceData[] = "\r\nReduzieren Sie die Datenmenge und/oder\r\nerh\x94hen Sie den Abrundungswinkel!";

// Codes with no case of their own show one fallback box. Nothing here changes IoErrorCode.
void ShowPathModuleMessage(int32_t code) {
  switch (code) {
    case 2: core::ShowErrorBox("VRKORRD : zuviele Vektoren pro Bahn"); break;
    case 3: core::ShowErrorBox("VRKORRD : zuviele Konturen (>20000)"); break;
    case 4: core::ShowErrorBox("VRKORRD : Disketten/Plattenfehler"); break;
    case 6: case 8: case 11: core::ShowErrorBox("VRKORRD : \x9A" "berschneidung in Bahn(en)?"); break;
    case 7: core::ShowWarning(std::string("VRKORRD : zuviele Kontrollvektoren!") + kReduceData); break;
    case 9: core::ShowErrorBox("VRKORRD : Rechentiefe \x81" "berschritten"); break;
    case 10: core::ShowErrorBox("VRKORRD :\r\nZu viele 3D-Vektoren aus einem Konturvektor!"); break;
    case 12: core::ShowWarning(std::string("VRKORRD Zu viele Punkte.") + kReduceData); break;
    case 13: core::ShowErrorBox("VRKORRD : Fehler in der Kontur!"); break;
    case 14: core::ShowErrorBox("VRKORRD : Zu wenig Speicher!"); break;
    case 40: core::ShowErrorBox("VSCHRAFF : falsche Abr\x84umgrenze"); break;
    case 41: core::ShowErrorBox("VSCHRAFF : keine Daten - leeres Feld"); break;
    case 42: core::ShowErrorBox("VSCHRAFF : falsche Abr\x84umdaten"); break;
    case 43: core::ShowErrorBox("VSCHRAFF : Fehler 23"); break;
    case 44: core::ShowErrorBox("VSCHRAFF : zuviele Abr\x84umbahnen"); break;
    case 45: core::ShowErrorBox("VSCHRAFF : falscher Abr\x84umwinkel"); break;
    // Codes 50 and 102 share a numbered text, just as 6, 8 and 11 share one message.
    case 50: case 102: core::ShowErrorText(8); break;
    case 51: core::ShowErrorBox(Line(1106)); break;
    case 52: core::ShowErrorBox("Kein Werkzeugwinkel!"); break;
    case 54: core::ShowErrorBox(Line(685)); break;
    case 60: core::ShowErrorText(59); break;
    case 100: core::ShowErrorBox("KONTBILD : keine Daten"); break;
    case 101: core::ShowErrorBox("KONTBILD : zuviele Teilbahnen"); break;
    case 103: case 104: core::ShowErrorBox("KONTBILD : Bahnerzeugung unm\x94glich"); break;
    case 105: core::ShowWarning(Line(2330)); break;
    case 200: core::ShowWarning("Dieses Bildformat wird nicht unterst\x81tzt!"); break;
    default: core::ShowErrorBox("wei\xE1-nicht-Fehler"); break;
  }
}

}  // namespace

void CorrectionParamsDialog(uint8_t formFlags, int16_t placement) {
  core::TCorrectionParams c{};
  core::ReadParamBlock(kCorrectionBlock, &c, int(sizeof c));
  ui::TFormFields fields;
  uint8_t exitCode = 0;
  bool done = false;
  while (!done) {
    FillCorrectionForm(fields, c);
    // The field count and formFlags share one byte: 14 sits in the low bits with the flags or-ed
    // on top.
    ui::RunInputFormWithPicture(Line(kCorrectionTitle), fields, uint8_t(kCorrectionFieldCount | formFlags), "", 0,
                                0, placement);
    // This is read before TakeCorrectionForm. Only the exit code of the last round counts, and a
    // cancelled last round has still been through SettleConflicts.
    exitCode = fields[kResultRecord].decimals;
    TakeCorrectionForm(fields, c);
    done = SettleConflicts(c);
  }
  // Cancel discards every change, including AN or switch 14 turned off by SettleConflicts.
  if (exitCode == kExitCancel) return;
  core::WriteParamBlock(kCorrectionBlock, &c, int(sizeof c));
  core::LogCorrectionParams();
}

void ShowPathError() {
  const int32_t code = core::IoErrorCode;
  // Zero and negative codes, 23 and 53 are not shown and stay in IoErrorCode.
  if (code <= 0 || code == 23 || code == 53) return;
  if (code == 1) {
    // Cancelled with Esc (or an opening already reported): the command's
    // journal line says so; the code stays for the caller.
    core::MarkLogLineCancelled(core::CommandCode);
    return;
  }
  // File errors use text number code + 10000, so 1011 from a short transfer in pass_files shows
  // text 11011. Unlike module codes, they are journalled and cleared.
  if (code >= 1000 && code <= 1100) {
    core::ShowErrorText(uint16_t(code + 10000));
    core::LogFileError(0, "IOFehler " + std::to_string(code));
    core::IoErrorCode = 0;
    return;
  }
  // Module messages leave the code set for the caller.
  ShowPathModuleMessage(code);
}

}  // namespace drawing
