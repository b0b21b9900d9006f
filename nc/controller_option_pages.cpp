/*
 * Builds and runs the option forms opened by the controller dialog's Parameter button. A TPage
 * collects form fields in order, each paired with a closure that writes its value back. Run shows
 * the form with the help topic placed in CommandCode for its duration and reads the exit code from
 * the last form record. Store is called only after a run not left with Esc, so Esc leaves the
 * settings as they were apart from EditControllerOptions' repairs. The general page starts with
 * the tool change, rotary letter and rotary axis, adds controller-specific fields and writes the
 * block. The lathe and five-axis pages store into the settings without writing, and AskMazakTurret
 * packs its two answers into one value.
 */
#include "nc/controller_option_pages.hpp"

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/language_texts.hpp"
#include "core/param_store.hpp"
#include "core/program_entry.hpp"
#include "ui/info_lines.hpp"
#include "ui/input_forms.hpp"

namespace nc {

namespace {

// This is compared with the exit code Run reads from the form's last record.
constexpr uint8_t kExitEsc = 3;
constexpr int16_t kTitle = 1864;
constexpr int16_t kTextNone = 269;
constexpr size_t kEntryWidth = 8;

// A list entry: a fixed string, or (text > 0) the first 8 characters of a
// message text; padded on the left to 8 when asked.
struct TEntry {
  const char* literal;
  int16_t text;
  bool padLeft;
};
constexpr TEntry Fixed(const char* s) { return {s, 0, false}; }
constexpr TEntry Msg(int16_t n, bool padLeft = false) { return {nullptr, n, padLeft}; }

// The negative width asks LanguageText for at most 8 characters. With padLeft set, a 5-character
// text, for example, gets 3 blanks in front.
std::string EntryText(const TEntry& e) {
  if (e.literal != nullptr) return e.literal;
  std::string s = core::LanguageText(e.text, -int16_t(kEntryWidth));
  if (e.padLeft && s.size() < kEntryWidth) s.insert(0, kEntryWidth - s.size(), ' ');
  return s;
}

// A label: the first `length` characters of its text, trailing blanks removed.
std::string Label(int16_t text, int16_t length = 29) { return core::LanguageText(text, -length); }

// Form values are floats, so choice and yes/no values are rounded back to whole numbers, with
// halves rounded away from zero.
int WholeOf(float v) { return int(std::lround(v)); }

// A form being built: its fields and, for each, how its value goes back
// into the settings copy.
class TPage {
 public:
  explicit TPage(core::TNcSettings& s) : settings(s) {}

  // Entries fill the drop-down from index 0 in the order given. The current value goes into the
  // form as a float and is rounded when stored.
  void Choice(std::string label, std::initializer_list<TEntry> entries, int value, std::function<void(int)> store) {
    ui::TFormField& f = Next(std::move(label), 'A');
    f.list = ui::NewDropDownList();
    int k = 0;
    for (const TEntry& e : entries) f.list->entries[k++].Set(EntryText(e));
    f.value = float(value);
    stores_.push_back([store](const ui::TFormField& g) { store(WholeOf(g.value)); });
  }
  void YesNoChoice(std::string label, int value, std::function<void(int)> store) {
    Choice(std::move(label), {}, value, std::move(store));
    // count_ - 1 is the field Choice just added, whose list is then given the yes and no texts as
    // its first two entries.
    ui::TFormField& f = fields[size_t(count_ - 1)];
    f.list->entries[0].Set(ui::YesNoText('J'));
    f.list->entries[1].Set(ui::YesNoText('N'));
  }
  void YesNoField(std::string label, int value, std::function<void(int)> store) {
    ui::TFormField& f = Next(std::move(label), 'B');
    f.width = 5;
    // Any non-zero value shows as 1, and the field accepts only 0 to 1.
    f.value = value != 0 ? 1.0f : 0.0f;
    f.minimum = 0.0f;
    f.maximum = 1.0f;
    stores_.push_back([store](const ui::TFormField& g) { store(WholeOf(g.value)); });
  }
  // The value is stored exactly as entered; callers that need whole numbers or a sign convert it
  // in their closure.
  void Number(std::string label, float value, float lo, float hi, uint8_t decimals, std::function<void(float)> store,
              char type = 'S', uint8_t width = 8) {
    ui::TFormField& f = Next(std::move(label), type);
    f.value = value;
    f.minimum = lo;
    f.maximum = hi;
    f.decimals = decimals;
    f.width = width;
    stores_.push_back([store](const ui::TFormField& g) { store(g.value); });
  }
  // Both the shown text and the stored text are cut to length, for example 16 for the start words
  // and 3 for the extension.
  void Text(std::string label, const std::string& value, size_t length, std::function<void(const std::string&)> store) {
    ui::TFormField& f = Next(std::move(label), 'T');
    f.width = uint8_t(length);
    f.valueText = value.substr(0, length);
    stores_.push_back([store, length](const ui::TFormField& g) { store(g.valueText.substr(0, length)); });
  }

  // Runs the form under the help topic; true when it was not left with Esc.
  bool Run(uint16_t helpTopic, int16_t title = kTitle) {
    // CommandCode carries the help topic only while the form runs and is then restored.
    const uint16_t command = core::CommandCode;
    core::CommandCode = helpTopic;
    ui::RunPicturedInputForm(Label(title, 39), fields, uint8_t(count_), "", 0, 0);
    core::CommandCode = command;
    exitCode = fields[ui::kFormRecords - 1].decimals;
    return exitCode != kExitEsc;
  }
  void Store() const {
    for (int n = 0; n < count_; ++n) stores_[size_t(n)](fields[size_t(n)]);
  }

  core::TNcSettings& settings;
  ui::TFormFields fields;
  uint8_t exitCode = 0;

 private:
  // Takes the next free form record, counts it, and sets its label and field type.
  ui::TFormField& Next(std::string label, char type) {
    ui::TFormField& f = fields[size_t(count_++)];
    f.label = std::move(label);
    f.type = type;
    return f;
  }
  int count_ = 0;
  std::vector<std::function<void(const ui::TFormField&)>> stores_;
};

// The tool-change word; controllers 25 and 81 choose between an automatic
// and a manual change only.
void ToolChangeField(TPage& p, int c) {
  auto store = [&s = p.settings, c](int v) { s.ControllerOptions[c].ToolChangeWord = uint8_t(v); };
  // The unary plus turns the byte into an int for the choice value.
  const int value = +p.settings.ControllerOptions[c].ToolChangeWord;
  // Controllers 25 and 81 get two entries; all others get four.
  if (c == 25 || c == 81)
    p.Choice(Label(946), {Msg(3475), Msg(1580)}, value, store);
  else
    p.Choice(Label(946), {Fixed("      M6"), Fixed("     M66"), Msg(1862), Fixed("     M00")}, value, store);
}

void ArcCentreField(TPage& p) {
  p.Choice(Label(3139, 21), {Msg(336, true), Msg(337, true)}, p.settings.ArcCentreForm,
           [&s = p.settings](int v) { s.ArcCentreForm = uint8_t(v); });
}

void CoolantWordField(TPage& p, bool withM50) {
  auto store = [&s = p.settings](int v) { s.CoolantWordChoice = uint8_t(v); };
  // The M50 entry is offered only when withM50 is set, which here is controller 88.
  if (withM50)
    p.Choice(Label(3118, 20), {Fixed("      M8"), Fixed("      M7"), Fixed("     M50")}, p.settings.CoolantWordChoice,
             store);
  else
    p.Choice(Label(3118, 20), {Fixed("      M8"), Fixed("      M7")}, p.settings.CoolantWordChoice, store);
}

void HeaderTitleField(TPage& p, int c) {
  p.YesNoChoice(Label(3292), p.settings.ControllerOptions[c].HeaderTitleChoice,
                [&s = p.settings, c](int v) { s.ControllerOptions[c].HeaderTitleChoice = uint8_t(v); });
}

void CutterCompensationField(TPage& p, int c) {
  p.Choice(Label(3024), {Msg(kTextNone), Fixed("     G41"), Fixed("     G42")},
           p.settings.ControllerOptions[c].CutterCompensation,
           [&s = p.settings, c](int v) { s.ControllerOptions[c].CutterCompensation = uint8_t(v); });
}

void NcMindNumberField(TPage& p) {
  // The field is an integer field 3 wide with a range of 1 to 999, rounded when stored.
  p.Number(Label(2528, 20), float(p.settings.NcMindNumber), 1, 999, 0,
           [&s = p.settings](float v) { s.NcMindNumber = int16_t(WholeOf(v)); }, 'I', 3);
}

// The fields of the controller behind the three every page has.
void ControllerFields(TPage& p, int c) {
  core::TNcSettings& s = p.settings;
  switch (c) {
    case 0:
      HeaderTitleField(p, c);
      p.Text(Label(3746), s.StartWords.Get(), 16, [&s](const std::string& t) { s.StartWords.Set(t); });
      ArcCentreField(p);
      p.Text(Label(3747), s.EndWords.Get(), 16, [&s](const std::string& t) { s.EndWords.Set(t); });
      p.Text(Label(600), s.UserExtension.Get(), 3, [&s](const std::string& t) { s.UserExtension.Set(t); });
      break;
    case 5:
      p.Number(Label(3023), s.ControllerOptions[c].DwellTime, 0, 60, 1,
               [&s, c](float v) { s.ControllerOptions[c].DwellTime = v; });
      p.Number(Label(1807), s.KuhlmannDepthOffset, -1000, 1000, 3, [&s](float v) { s.KuhlmannDepthOffset = v; });
      CutterCompensationField(p, c);
      break;
    case 7:
      CoolantWordField(p, false);
      p.Number(Label(3879), s.AndronicCycleFeed, 0, 99.999f, 3, [&s](float v) { s.AndronicCycleFeed = v; });
      break;
    case 9:
    case 106:
      // Entered in thousandths, so that the usual factors are whole numbers.
      p.Number(Label(4023), s.IselRotaryScale * 1000.0f, 100, 100000, 0,
               [&s](float v) { s.IselRotaryScale = v / 1000.0f; });
      break;
    case 25: HeaderTitleField(p, c); break;
    case 37:
      p.YesNoChoice(Label(3340), s.ControllerOptions[c].ToolListChoice,
                    [&s, c](int v) { s.ControllerOptions[c].ToolListChoice = uint8_t(v); });
      break;
    case 41:
    case 58:
    case 107:
    case 110: ArcCentreField(p); break;
    case 55:
      NcMindNumberField(p);
      CoolantWordField(p, false);
      p.YesNoField(Label(3275), s.NcMindFlag, [&s](int v) { s.NcMindFlag = int16_t(v); });
      p.YesNoField(Label(3483), s.NcMindOption, [&s](int v) { s.NcMindOption = uint8_t(v); });
      break;
    case 57:
      p.YesNoField(Label(921), s.ControllerOptions[c].CoolantM50M51,
                   [&s, c](int v) { s.ControllerOptions[c].CoolantM50M51 = uint8_t(v); });
      p.YesNoField(Label(922), s.ControllerOptions[c].CoolantM52M53,
                   [&s, c](int v) { s.ControllerOptions[c].CoolantM52M53 = uint8_t(v); });
      break;
    case 77:
      p.Choice(Label(3949), {Fixed("   Laser"), Fixed("Messdose"), Msg(kTextNone)}, s.AuxDeviceChoice,
               [&s](int v) { s.AuxDeviceChoice = int16_t(v); });
      CoolantWordField(p, false);
      p.Choice(Label(3950) + " G54/G59", {Fixed("  G59 P3"), Fixed(" ;G59 P3"), Fixed("  G54 P1")}, s.WorkOffsetForm,
               [&s](int v) { s.WorkOffsetForm = uint8_t(v); });
      p.Choice(Label(3747) + " M30/M99", {Fixed("     M30"), Fixed("     M99")}, s.ProgramEndForm,
               [&s](int v) { s.ProgramEndForm = uint8_t(v); });
      break;
    case 81:
      HeaderTitleField(p, c);
      CutterCompensationField(p, c);
      break;
    case 88: CoolantWordField(p, true); break;
    case 97: NcMindNumberField(p); break;
    default: break;
  }
}

}  // namespace

uint8_t EditControllerOptions(core::TNcSettings& s, int c) {
  // An index outside the controller list returns 0 without touching anything.
  if (c < 0 || c >= core::kControllerCount) return 0;
  // Values a list cannot show are set to what the writers take them for.
  if (s.ControllerOptions[c].RotaryReplacesAxis < 1) s.ControllerOptions[c].RotaryReplacesAxis = 2;
  // These repairs change the caller's settings before the form runs, so they remain even after
  // Esc.
  if (c == 77 && s.AuxDeviceChoice < 1) s.AuxDeviceChoice = 1;
  TPage p(s);
  ToolChangeField(p, c);
  p.Choice(Label(1863), {Fixed("       A"), Fixed("       B"), Fixed("       C"), Msg(kTextNone)},
           s.ControllerOptions[c].RotaryLetter, [&s, c](int v) { s.ControllerOptions[c].RotaryLetter = uint8_t(v); });
  p.Choice(Label(2015, 20), {Fixed("       X"), Fixed("       Y"), Msg(kTextNone)},
           s.ControllerOptions[c].RotaryReplacesAxis,
           [&s, c](int v) { s.ControllerOptions[c].RotaryReplacesAxis = uint8_t(v); });
  ControllerFields(p, c);
  // After Esc nothing is stored or written.
  if (!p.Run(kHelpControllerPage)) return p.exitCode;
  p.Store();
  // The whole settings passed in are written. When called from the dialog, this includes panel
  // values edited there but not yet closed.
  core::WriteParamBlock(core::kNcSettingsBlock, &s, int(sizeof s));
  return p.exitCode;
}

// Only the tool-change field is shown. The settings are updated on accept but not written to the
// block.
uint8_t EditLatheControllerOptions(core::TNcSettings& s, int c) {
  if (c < 0 || c >= core::kControllerCount) return 0;
  TPage p(s);
  ToolChangeField(p, c);
  if (p.Run(kHelpControllerPage)) p.Store();
  return p.exitCode;
}

uint8_t EditFiveAxisControllerOptions(core::TNcSettings& s, int c) {
  if (c < 0 || c >= core::kControllerCount) return 0;
  TPage p(s);
  ToolChangeField(p, c);
  p.Number(Label(2835, 19), s.ControllerOptions[c].BAxisSign, -1, 1, 3,
           [&s, c](float v) { s.ControllerOptions[c].BAxisSign = v >= 0.0f ? 1.0f : -1.0f; });
  p.Number(Label(2836, 19), s.ControllerOptions[c].CAxisSign, -1, 1, 3,
           [&s, c](float v) { s.ControllerOptions[c].CAxisSign = v >= 0.0f ? 1.0f : -1.0f; });
  if (p.Run(kHelpFiveAxisPage)) p.Store();
  return p.exitCode;
}

// The low two bits of the setting pick the shown entry and bits 2 and 3 the option. Example: 21
// reads as entry (21 & 3) + 1 = 2 with the option on.
uint8_t AskMazakTurret(core::TNcSettings& settings) {
  constexpr int16_t kTurretTitle = 542, kTurretMode = 3021, kTurretOption = 3022;
  constexpr int kIntegrated4 = 16, kIntegrated6 = 17, kTurret = 2, kOptionBit = 4;
  const int mode = settings.MazakTurretSetting;
  int entry = 1, option = 0;
  TPage p(settings);
  p.Choice(Label(kTurretMode, 39), {Fixed("Integr.4"), Fixed("Integr.6"), Fixed("Revolver")}, (mode & 3) + 1,
           [&entry](int v) { entry = v; });
  p.YesNoField(Label(kTurretOption), (mode & 12) != 0 ? 1 : 0, [&option](int v) { option = v; });
  if (!p.Run(kHelpControllerPage, kTurretTitle)) return p.exitCode;
  p.Store();
  // Entry 2 packs as 17, entry 3 as 2, and any other entry as 16; the option adds 4. Integr.6 with
  // the option, for example, becomes 21.
  int chosen = entry == 2 ? kIntegrated6 : entry == 3 ? kTurret : kIntegrated4;
  if (option == 1) chosen += kOptionBit;
  settings.MazakTurretSetting = int16_t(chosen);
  core::WriteParamBlock(core::kNcSettingsBlock, &settings, int(sizeof settings));
  return p.exitCode;
}

}  // namespace nc
