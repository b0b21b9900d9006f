#include "machine/tool_length_wizard.hpp"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>

#include "core/language_texts.hpp"
#include "core/param_store.hpp"
#include "machine/jog_dialog.hpp"
#include "machine/machine_driver.hpp"
#include "ui/info_dialogs.hpp"
#include "ui/info_lines.hpp"
#include "ui/input_forms.hpp"

namespace machine {

namespace {

// The wizard's own "next", "cancel" and machine-error texts: the numbers the
// photo wizard and the relief undo use mean something else there.
constexpr int16_t kTextNext = 5740, kTextCancel = 5741, kTextMachineError = 5742;
constexpr int16_t kTextBack = 609;
constexpr uint8_t kExitCancelled = 3;

std::string Text(int16_t n, int16_t len = -core::kTextColumns) { return core::LanguageText(n, len); }

std::string Lines(int16_t first, int16_t last) {
  std::string s;
  for (int16_t n = first; n <= last; ++n) s += (n == first ? "" : "\r\n") + Text(n);
  return s;
}

int16_t ShowStepBox(const std::string& title, const std::string& text, bool travelQuestion) {
  int16_t choice = 0;
  if (travelQuestion)
    ui::ShowButtonMessageBox(title, text, Text(101, 16), "OK", Text(kTextBack, 16), "Abbruch", Text(100, 16),
                             "Abbruch", 1, 2, choice);
  else
    ui::ShowButtonMessageBox(title, text, Text(kTextNext, 16), "OK", Text(kTextBack, 16), "LOESCHEN",
                             Text(kTextCancel, 16), "Abbruch", 1, 2, choice);
  return choice;
}

bool Cancelled(const ui::TFormFields& f) { return f[ui::kFormRecords - 1].decimals == kExitCancelled; }

bool ToolForm(int16_t& tool, float& length) {
  ui::TFormFields f;
  f[0].label = Text(934, 29), f[0].type = 'I', f[0].width = 2, f[0].minimum = 1, f[0].maximum = 99;
  f[0].value = tool;
  f[1].label = Text(943, 25), f[1].type = 'S', f[1].width = 8, f[1].decimals = 3, f[1].minimum = 0;
  f[1].maximum = 9999, f[1].value = length;
  ui::RunPicturedInputForm(Text(1568, 29), f, 2, "WerkzeugAntast", 79, 208);
  if (Cancelled(f)) return false;
  tool = int16_t(std::clamp<long>(std::lround(f[0].value), 1, core::kToolPlaceCount));
  length = f[1].value;
  return true;
}

bool MethodForm(uint8_t& method) {
  ui::TFormFields f;
  f[0].label = Text(933, 29), f[0].type = 'A', f[0].width = 8;
  f[0].list = ui::NewDropDownList();
  for (int i = 0; i < 3; ++i) f[0].list->entries[i].Set(Text(int16_t(1579 + i), 8));
  f[0].list->selected = int16_t(std::clamp<int>(method, 1, 3));
  f[0].value = f[0].list->selected;
  ui::RunInputForm(Text(1574, 29), f, 1);
  if (Cancelled(f)) return false;
  method = uint8_t(std::clamp<long>(std::lround(f[0].value), 1, 3));
  return true;
}

bool ReferenceForm(float& length) {
  ui::TFormFields f;
  f[0].label = Text(941, 29), f[0].type = 'S', f[0].width = 8, f[0].decimals = 3, f[0].minimum = 0;
  f[0].maximum = 999, f[0].value = length;
  ui::RunInputForm(Text(1592, 29), f, 1);
  if (Cancelled(f)) return false;
  length = f[0].value;
  return true;
}

class TWizard {
 public:
  TWizard(core::TMachineRecord& rec) : rec_(rec) {}

  void Run() {
    while (step_ != 0 && MachineErrorCode == 0) {
      switch (step_) {
        case 1: Step1(); break;
        case 2: Step2(); break;
        case 3: Step3(); break;
        case 4: Step4(); break;
        case 5: Step5(); break;
        case 6: Step6(); break;
        case 7:
          core::ShowWarning(Text(1601) + "\r\n" + Text(1602) + "\r\n" + Text(1603));
          step_ = 0;
          break;
        default: step_ = 0; break;
      }
    }
  }

 private:
  // The standard box: 1 next (true, the step's work follows), 2 back one
  // step, 3 or the box's cancel the end.
  bool Box(int16_t title, const std::string& text) {
    const int16_t choice = ToolLengthWizardIo.box(Text(title, 29), text, false);
    if (choice == 1) return true;
    step_ = choice == 2 ? BackStep() : 0;
    return false;
  }
  // With method 3 step 4 is never shown, so back from step 5 goes to 3.
  int BackStep() const { return step_ == 5 && rec_.ToolLengthMethod == 3 ? 3 : step_ - 1; }

  // Before teaching in steps 4 and 5; false when the wizard is to end.
  bool TravelQuestion() {
    const float travel = rec_.TravelZ;
    if (lift_ != 0 || travel >= kWizardSmallZTravel) return true;
    const int16_t choice = ToolLengthWizardIo.box(Text(1926, 29), Text(1927) + "\r\n" + Text(1928), true);
    if (choice == 1) lift_ = kJogParkAroundPause;
    else if (choice == 2) lift_ = 0;
    else return step_ = 0, false;
    return true;
  }
  uint8_t HandMode() { return rec_.Joystick == 'J' && MachineCapability(rec_, 1) ? kJogHandButton : 0; }
  float CurrentOffset() const {
    const int16_t tool = rec_.CurrentToolNumber;
    return rec_.ToolPlaces[std::clamp<int>(tool, 1, core::kToolPlaceCount) - 1].ToolLengthOffset;
  }
  void Jog(int16_t caption, uint8_t flags, uint8_t mode, float& x, float& y, float& z, bool pause) {
    float a = rec_.ParkA;
    ToolLengthWizardIo.jog(Text(caption), "", flags, mode, x, y, z, a, rec_, job_, pause);
  }

  void Step1() {
    if (Box(1559, Lines(1560, 1565))) step_ = 2;
  }
  void Step2() {
    if (!Box(1568, Lines(1569, 1572))) return;
    int16_t tool = rec_.CurrentToolNumber;
    float length = 0;
    if (!ToolLengthWizardIo.toolForm(tool, length)) {
      step_ = 1;
      return;
    }
    rec_.CurrentToolNumber = rec_.SpindleTool = tool;
    if (length <= 0.001f) {
      core::ShowWarning(Text(1238) + "\r\n" + Text(1573));  // the length is not taken; step 2 again
      return;
    }
    rec_.ToolPlaces[tool - 1].ToolLengthOffset = length;
    step_ = 3;
  }
  void Step3() {
    if (!Box(1574, Lines(1575, 1578))) return;
    uint8_t method = rec_.ToolLengthMethod;
    if (!ToolLengthWizardIo.methodForm(method)) {
      step_ = 2;
      return;
    }
    rec_.ToolLengthMethod = method;
    step_ = 4;
  }
  void Step4() {
    if (rec_.ToolLengthMethod == 3) {
      step_ = 5;
      return;
    }
    if (!Box(1582, Lines(1583, 1587)) || !TravelQuestion()) return;
    float x = rec_.ProbeX, y = rec_.ProbeY, z = 0;
    Jog(942, uint8_t(0x77 | lift_), HandMode(), x, y, z, true);
    rec_.ProbeX = x, rec_.ProbeY = y, rec_.ProbeStartZ = z;
    step_ = 5;
  }
  void Step5() {
    if (rec_.ToolLengthMethod == 3) {
      if (!Box(1592, Lines(1593, 1596))) return;
      float length = rec_.ReferenceLength;
      if (!ToolLengthWizardIo.referenceForm(length)) {
        step_ = BackStep();
        return;
      }
      rec_.ReferenceLength = length;
      step_ = 6;
      return;
    }
    std::string text = Lines(1588, 1590);
    if (rec_.MachineType == kLangMcg) text += "\r\n" + Text(1591);
    if (!Box(1592, text) || !TravelQuestion()) return;
    const uint8_t mode = rec_.ToolLengthMethod == 1 && MachineCapability(rec_, 2) ? kJogProbeButton : 0;
    float x = rec_.ProbeX, y = rec_.ProbeY, z = 0;
    Jog(932, uint8_t(0x74 | lift_), mode, x, y, z, true);
    if (MachineErrorCode != 0) return;
    if (z > 0) rec_.ReferenceLength = z + CurrentOffset();
    const std::string result = Text(2152) + "\r\n" + Text(2153, 16) + ui::FloatText(1, 3, rec_.ReferenceLength) +
                               "mm " + Text(2154, 16);
    const int16_t choice = ToolLengthWizardIo.box(Text(1592, 29), result, false);
    step_ = choice == 1 ? 6 : choice == 2 ? 5 : 0;
  }
  void Step6() {
    if (!Box(1597, Lines(1598, 1600))) return;
    float x = rec_.Fixtures[0].X, y = rec_.Fixtures[0].Y, z = 0;
    Jog(1597, 0x77, HandMode(), x, y, z, false);
    if (MachineErrorCode != 0) return;
    rec_.Fixtures[0].X = x, rec_.Fixtures[0].Y = y;
    if (z > 0) rec_.Fixtures[0].Z = z + CurrentOffset();
    step_ = 7;
  }

  core::TMachineRecord& rec_;
  TMachineJob job_;  // an empty job: the teaching needs no tool table
  int step_ = 1;
  uint8_t lift_ = 0;
};

TToolLengthWizardIo DefaultIo() {
  TToolLengthWizardIo io;
  io.box = ShowStepBox, io.toolForm = ToolForm, io.methodForm = MethodForm, io.referenceForm = ReferenceForm;
  io.jog = RunJogDialog;
  return io;
}

}  // namespace

TToolLengthWizardIo ToolLengthWizardIo = DefaultIo();

void ResetToolLengthWizardState() { ToolLengthWizardIo = DefaultIo(); }

void RunToolLengthWizard(core::TMachineRecord& rec, TMachineJob&) {
  MachineErrorCode = 0;
  if (rec.MachineType != kMimaki && rec.MachineType != kLangMcg) {
    core::ShowWarning(Text(1604) + "\r\n" + Text(1605));
    return;
  }
  TWizard wizard(rec);
  wizard.Run();
  const bool failed = MachineErrorCode != 0;
  core::WriteParamBlock(core::kMachineBlock, &rec, int(sizeof rec));
  DisconnectMachine(rec);
  if (failed) core::ShowWarning(Text(kTextMachineError));
}

}  // namespace machine
