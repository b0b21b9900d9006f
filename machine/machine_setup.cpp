/*
 * Edits and stores the machine record. Each set-up page is a table of TPageField entries, each
 * giving a byte offset into the record, a storage kind and a range. A 16-bit mask chosen per
 * machine type says which entries of the page are shown. FillPage pushes the shown fields into a
 * TMaskedForm through AddMaskedFormField; after the form runs, TakePage walks the same table with
 * the same mask to write values back, so the two walks must stay in step bit for bit. Lengths are
 * divided by the record's unit factor for display and multiplied back afterwards. Pages write to
 * the parameter store with StoreMachineRecord only after an OK, and some reload the stored record
 * to undo edits.
 */
#include "machine/machine_setup.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <span>

#include "core/checked_files.hpp"
#include "core/input_polling.hpp"
#include "core/language_texts.hpp"
#include "core/param_store.hpp"
#include "machine/jog_dialog.hpp"
#include "machine/machine_driver.hpp"
#include "machine/pam_files.hpp"
#include "machine/vhf_driver.hpp"
#include "machine/machine_screen.hpp"
#include "ui/choice_menu.hpp"
#include "ui/file_dialog.hpp"
#include "ui/line_input.hpp"
#include "ui/rotation_panel.hpp"
#include "ui/side_menus.hpp"

namespace machine {

namespace {

// Exit codes read from the form's last record. kExitCancelled means the form was cancelled.
// kExitPicker means the form was left to pick a value for its current field: a resolution, a jog
// position or a measurement.
constexpr uint8_t kExitCancelled = 3, kExitPicker = 9;
constexpr int16_t kTextMachineType = 5632, kTextMethods = 5634;
constexpr int16_t kLabelColumns = 29;
constexpr int kFolderBlock = 11;
// File-kind and mode arguments passed to RunFileDialog; the mode chooses between opening and
// saving.
constexpr uint8_t kTextFileKind = 10, kOpenMode = 0, kSaveMode = 1;

// A field of a page: where it stands in the record and how it is edited.
// Kinds: 'f' f32, 'h' i16, 'b' u8, 'y' yes/no byte ('J' / 'N').
struct TPageField {
  // Language text number of the field's label.
  int16_t label;
  // Byte offset of the value inside TMachineRecord; StoredValue and PutStoredValue reach it
  // through Bytes.
  uint16_t offset;
  char kind;
  char type;  // form field type
  // Field width and decimals in the form.
  uint8_t width, decimals;
  // Limits in record units; for a scaled field AddMaskedFormField divides them by the unit factor.
  float minimum, maximum;
  bool scaled;  // a length: shown divided by the unit factor
};

// Raw byte view of the record. Fields are reached by offset and copied with memcpy, so no aligned
// access is needed.
uint8_t* Bytes(core::TMachineRecord& rec) { return reinterpret_cast<uint8_t*>(&rec); }
const uint8_t* Bytes(const core::TMachineRecord& rec) { return reinterpret_cast<const uint8_t*>(&rec); }

// Each kind reads its own size: 'f' reads four bytes, 'h' two, and 'y' and 'b' one.
float StoredValue(const core::TMachineRecord& rec, const TPageField& f) {
  const uint8_t* p = Bytes(rec) + f.offset;
  switch (f.kind) {
    case 'f': {
      float v;
      std::memcpy(&v, p, sizeof v);
      return v;
    }
    case 'h': {
      int16_t v;
      std::memcpy(&v, p, sizeof v);
      return float(v);
    }
    // Only 'J' reads as yes; any other byte, 'N' or not, reads as 0.
    case 'y': return *p == 'J' ? 1.0f : 0.0f;
    default: return float(*p);
  }
}

void PutStoredValue(core::TMachineRecord& rec, const TPageField& f, float v) {
  uint8_t* p = Bytes(rec) + f.offset;
  switch (f.kind) {
    case 'f': std::memcpy(p, &v, sizeof v); break;
    case 'h': {
      // Rounded half away from zero and clamped to the int16_t range. For example, 40000.4 stores
      // 32767 and -2.5 stores -3.
      const int16_t h = int16_t(std::clamp<long>(std::lround(v), -32768, 32767));
      std::memcpy(p, &h, sizeof h);
      break;
    }
    // Any value of 0.5 or more stores 'J'.
    case 'y': *p = v >= 0.5f ? 'J' : 'N'; break;
    // 'b' and any other kind are clamped to a byte, so 300 stores 255 and -4 stores 0.
    default: *p = uint8_t(std::clamp<long>(std::lround(v), 0, 255)); break;
  }
}

float UnitFactor(const core::TMachineRecord& rec) {
  const float f = rec.UnitFactor;
  // A zero, negative or non-finite factor falls back to 1, which leaves every value unscaled.
  return std::isfinite(f) && f > 0.0f ? f : 1.0f;
}

std::string Label(int16_t n) { return core::LanguageText(n, -kLabelColumns); }

// The form reports its outcome in the last record of the field array: decimals holds the exit
// code, width 1 marks a change, and minimum holds the 1-based current field.
bool FormCancelled(const ui::TFormFields& fields) { return fields[ui::kFormRecords - 1].decimals == kExitCancelled; }
bool FormChanged(const ui::TFormFields& fields) { return fields[ui::kFormRecords - 1].width == 1; }
uint8_t FormExit(const ui::TFormFields& fields) { return fields[ui::kFormRecords - 1].decimals; }
// The field current at the end (0-based among the shown fields).
int FormCurrent(const ui::TFormFields& fields) { return int(fields[ui::kFormRecords - 1].minimum) - 1; }

// The page's shown fields into a form.
void FillPage(TMaskedForm& form, std::span<const TPageField> page, uint16_t mask, const core::TMachineRecord& rec) {
  const float factor = UnitFactor(rec);
  for (const TPageField& f : page) {
    // A scaled field is shown as its stored value divided by the factor; for example, factor 2 and
    // a stored 100 show 50.
    const float unit = f.scaled ? factor : 1.0f;
    AddMaskedFormField(form, mask, f.decimals, f.width, f.type, unit, f.minimum, f.maximum,
                       StoredValue(rec, f) / unit, Label(f.label));
  }
}

// The shown fields' values back into the record.
void TakePage(const TMaskedForm& form, std::span<const TPageField> page, uint16_t mask, core::TMachineRecord& rec) {
  const float factor = UnitFactor(rec);
  // index starts at -1. TakeMaskedFormField advances it only for shown fields, so it counts form
  // positions while f walks every table entry, shown or not.
  int index = -1;
  for (const TPageField& f : page) {
    if (!TakeMaskedFormField(index, mask)) continue;
    const float unit = f.scaled ? factor : 1.0f;
    // Multiplying by the unit reverses FillPage's division; 50 shown with factor 2 is stored as
    // 100.
    PutStoredValue(rec, f, form.fields[size_t(index)].value * unit);
  }
}

// Runs a page once; true when it was left with OK and a value changed.
bool RunPage(int16_t title, std::span<const TPageField> page, uint16_t mask, core::TMachineRecord& rec,
             TMaskedForm& form, const char* picture = nullptr, int16_t pictureWidth = 0, int16_t pictureHeight = 0) {
  // The form is reset on every run, so fields from an earlier round of the picker loop do not pile
  // up.
  form = TMaskedForm{};
  FillPage(form, page, mask, rec);
  // A type whose mask shows none of the page's fields gets no form and false; callers test
  // form.count to tell this case apart from a cancel.
  if (form.count == 0) return false;
  if (picture != nullptr)
    ui::RunInputFormWithPicture(core::LanguageText(title, -39), form.fields, form.count, picture, pictureWidth,
                                pictureHeight, 5);
  else
    ui::RunInputForm(core::LanguageText(title, -39), form.fields, form.count);
  // A cancel leaves the record untouched, because values are taken back only after this check.
  if (FormCancelled(form.fields)) return false;
  // Values are written back even when nothing changed; the return value only tells the caller
  // whether to store.
  TakePage(form, page, mask, rec);
  return FormChanged(form.fields);
}

bool ShownBit(uint16_t mask, int bit) { return (mask >> bit & 1) != 0; }

// ---- Masks ----------------------------------------------------------------------

constexpr uint16_t Bits(std::initializer_list<int> bits) {
  uint16_t m = 0;
  for (const int b : bits) m = uint16_t(m | 1u << b);
  return m;
}
// Sets every bit from from to to inclusive; for example, Range(0, 2) is 7.
constexpr uint16_t Range(int from, int to) {
  uint16_t m = 0;
  for (int b = from; b <= to; ++b) m = uint16_t(m | 1u << b);
  return m;
}

template <size_t N>
uint16_t ByType(const uint16_t (&table)[N], uint8_t type) {
  // A type past the table's end gets mask 0, which hides every field, so the page returns at once.
  return type < N ? table[type] : 0;
}

// ---- Page tables ---------------------------------------------------------------

constexpr TPageField kDriveData[] = {
    {857, 269, 'h', 'I', 8, 0, 0, 100, false},          {858, 271, 'f', 'S', 8, 3, 0.1f, 999.999f, true},
    {859, 275, 'f', 'S', 8, 3, 0.1f, 999.999f, true},   {860, 279, 'h', 'I', 8, 0, 1, 99, false},
    {861, 281, 'h', 'I', 8, 0, 200, 32767, false},      {862, 283, 'f', 'S', 8, 0, 100, 999999, false},
    {863, 287, 'f', 'S', 8, 0, 0, 999999, false},       {2595, 298, 'y', 'B', 8, 0, 0, 1, false},
    {864, 291, 'y', 'B', 8, 0, 0, 1, false},            {865, 292, 'y', 'B', 8, 0, 0, 1, false},
    {866, 293, 'y', 'B', 8, 0, 0, 1, false},            {867, 294, 'f', 'S', 8, 3, 0.001f, 99.999f, true},
    {2043, 3, 'h', 'I', 8, 0, 100, 2000, false},        {1994, 2, 'b', 'I', 8, 0, 0, 100, false},
    {3004, 299, 'f', 'S', 8, 3, 0.001f, 0.5f, false},
};

constexpr TPageField kTravel[] = {
    {869, 303, 'f', 'S', 8, 3, 10, 9999.999f, true},       {870, 307, 'f', 'S', 8, 3, 10, 9999.999f, true},
    {871, 311, 'f', 'S', 8, 3, 10, 9999.999f, true},       {872, 315, 'f', 'S', 8, 3, 10, 9999.999f, false},
    // The resolution labelled X edits the X step, which the record keeps
    // behind Z and Y.
    {873, 327, 'f', 'S', 8, 6, 0.000001f, 0.999f, true},   {874, 323, 'f', 'S', 8, 6, 0.000001f, 0.999f, true},
    {875, 319, 'f', 'S', 8, 6, 0.000001f, 0.999f, true},   {876, 331, 'f', 'S', 8, 6, 0.001f, 999.999f, false},
    {2524, 335, 'y', 'B', 8, 0, 0, 1, false},
};

constexpr TPageField kPark[] = {
    {878, 344, 'y', 'B', 8, 0, 0, 1, false},         {879, 345, 'f', 'S', 8, 3, 0, 9999.999f, true},
    {880, 349, 'f', 'S', 8, 3, 0, 9999.999f, true},  {881, 353, 'f', 'S', 8, 3, 0, 9999.999f, true},
    {882, 357, 'f', 'S', 8, 3, 0, 360.999f, false},  {883, 361, 'f', 'S', 8, 3, 0, 999.999f, true},
};

constexpr TPageField kToolLength[] = {
    {933, 395, 'b', 'A', 8, 0, 1, 3, false},         {3177, 396, 'y', 'B', 8, 0, 0, 1, false},
    {934, 429, 'h', 'I', 2, 0, 1, 99, false},        {935, 397, 'f', 'S', 8, 3, 0, 9999.999f, true},
    {936, 401, 'f', 'S', 8, 3, 0, 999.999f, true},   {937, 405, 'f', 'S', 8, 3, 0, 99.999f, true},
    {832, 409, 'y', 'B', 8, 0, 0, 1, false},         {938, 410, 'f', 'S', 8, 3, 0, 9999.999f, true},
    {939, 414, 'f', 'S', 8, 3, 0, 9999.999f, true},  {940, 418, 'f', 'S', 8, 3, 0, 9999.999f, true},
    {941, 422, 'f', 'S', 8, 3, 0, 999.999f, true},
};

constexpr TPageField kArray[] = {
    {904, 3894, 'y', 'B', 8, 0, 0, 1, false},           {905, 3895, 'f', 'S', 8, 3, 0, 9999.999f, true},
    {906, 3899, 'f', 'S', 8, 3, 0, 9999.999f, true},    {907, 3903, 'h', 'I', 3, 0, 1, 100, false},
    {908, 3905, 'h', 'I', 3, 0, 1, 100, false},         {909, 3907, 'b', 'I', 1, 0, 0, 3, false},
    {910, 3908, 'h', 'I', 3, 0, 0, 199, false},         {911, 3910, 'y', 'B', 8, 0, 0, 1, false},
    {912, 3911, 'h', 'I', 3, 0, 0, 999, false},
};

constexpr TPageField kOptions[] = {
    {921, 3925, 'y', 'B', 8, 0, 0, 1, false},          {922, 3926, 'y', 'B', 8, 0, 0, 1, false},
    {923, 3927, 'y', 'B', 8, 0, 0, 1, false},          {972, 3928, 'f', 'S', 8, 3, 0, 20, false},
    {2301, 3942, 'f', 'S', 8, 0, 500, 4000, false},    {924, 3932, 'y', 'B', 8, 0, 0, 1, false},
    {925, 3933, 'y', 'B', 8, 0, 0, 1, false},          {926, 3934, 'y', 'B', 8, 0, 0, 1, false},
    {927, 3935, 'y', 'B', 8, 0, 0, 1, false},          {928, 3936, 'f', 'S', 8, 3, 0, 99.999f, true},
    {3025, 3940, 'y', 'B', 8, 0, 0, 1, false},         {930, 3941, 'y', 'B', 8, 0, 0, 1, false},
    {2324, 3946, 'f', 'S', 8, 3, -1000, 1000, true},
};

// ---- Texts -------------------------------------------------------------------------

constexpr int16_t kTitleDrive = 868, kTitleTravel = 877, kTitlePark = 884, kTitleAxes = 721, kTitleSerial = 891,
                  kTitleToolLength = 942, kTitleArray = 913, kTitleRunView = 920, kTitleOptions = 931;
constexpr int16_t kTextResolutionChoice = 2523, kTextFiles = 1681, kTextSaveAs = 739, kTextParams = 1456,
                  kTextReset = 134, kTextMachineParams = 1256, kTextResetQuestion = 1019,
                  kTextKuhlmannParams = 2528, kTextKuhlmannPrompt = 2525, kTextKuhlmannLength = 1610;
constexpr int16_t kTextArrayOff = 914, kTextRepetitionsOn = 915;
constexpr int16_t kTextReferenceQuestion1 = 1238, kTextReferenceQuestion2 = 1239, kTextGoOn = 15,
                  kTextTouchOff = 932;

// The types whose set-up pages may open the jog dialog; for all other types the values are only
// typed in.
bool JogsItself(uint8_t type) { return type == kMimaki || type == kLangMcg || type == kKuhlmann || type == kPcNc || type == kIselCpm; }

// ---- Travel and resolution ---------------------------------------------------------

// The page field (its bit) of a shown field: on the travel page the four
// travels may be partly hidden, the resolutions behind them never are.
int FieldBitOf(uint16_t mask, int shownIndex) {
  // For example, with mask Bits({0, 1, 2, 4, 5, 6, 8}) the shown index 3 is bit 4. An index past
  // the last shown field, including -1, gives -1.
  int shown = 0;
  for (int bit = 0; bit < 16; ++bit) {
    if (!ShownBit(mask, bit)) continue;
    if (shown == shownIndex) return bit;
    ++shown;
  }
  return -1;
}

// ---- Machine type defaults ----------------------------------------------------------

void SetAxisLetters(core::TMachineRecord& rec, const char* letters) { std::memcpy(rec.AxisLetters, letters, 4); }

void SetSteps(core::TMachineRecord& rec, float step, bool withA) {
  rec.StepX = step, rec.StepY = step, rec.StepZ = step;
  // The A step is left alone when withA is false.
  if (withA) rec.StepA = step;
}

struct TTypeChoice {
  const char* name;
  const char* picture;
  uint8_t type;
};
// Menu order of the type dialog; MachineTypeOfChoice maps the 1-based selection into this table.
constexpr TTypeChoice kTypeChoices[] = {
    {"MIMAKI", "FilterMimaki", kMimaki},         {"LANG MCG", "LANGICON", kLangMcg},
    {"vhf cnc750", "LOGO_VHF", kVhf},            {"Gravograph", "GravographIco", kGravograph},
    {"Roland 2D", "ExportFr", kRoland2D},        {"Roland 3D", "ExportFr", kRoland3D},
};

void UpdateTypeMenu(uint8_t type) {
  // Shows the same menu block that MachineOutputScreen shows, then fills in the new type's name
  // and its greyed entries.
  ui::ShowMenuBlock(27);
  ui::SetSideMenuEntryValue(0, MachineTypeName(type));
  UpdateMachineMenuEntries(type);
}

// ---- Serial connection ------------------------------------------------------------

struct TSerialPreset {
  uint8_t type;
  int32_t baud;  // 0: kept
  char parity;
  uint8_t stop, data, handshake;
};
// Looked up by type in PresetSerialForType; a type not listed here keeps its settings.
constexpr TSerialPreset kSerialPresets[] = {
    {kMimaki, 9600, 'E', 1, 7, 1},      {kLangMcg, 0, 'N', 1, 8, 1},        {kIselCpm, 0, 'N', 1, 8, 1},
    {kVhf, 0, 'N', 1, 8, 1},            {kKuhlmann, 9600, 'O', 1, 8, 1},    {kPcNc, 115200, 'N', 1, 8, 3},
    {kGravograph, 19200, 'O', 1, 8, 1}, {kRoland3D, 19200, 'E', 1, 8, 1},   {kRoland2D, 9600, 'N', 1, 8, 1},
};

void Whole(ui::TFormField& f, int16_t label, float value, uint8_t width, float minimum, float maximum) {
  ui::SetWholeField(f, Label(label), value, width, minimum, maximum);
}

// Converts ASCII letters only and does not depend on the locale.
char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

// MIMAKI: the whole protocol, repeated until the parity is a known letter.
bool EditSerialMimaki(core::TMachineRecord& rec) {
  ui::TFormFields fields;
  Whole(fields[0], 143, float(+rec.ComPort), 1, 1, 4);
  Whole(fields[1], 886, float(+rec.BaudRate), 6, 1200, 57600);
  fields[2].label = Label(887);
  fields[2].type = 'T';
  fields[2].width = 1;
  // Parity is edited as a single text character.
  fields[2].valueText = std::string(1, rec.Parity);
  Whole(fields[3], 888, float(+rec.StopBits), 1, 1, 2);
  Whole(fields[4], 889, float(+rec.DataBits), 1, 7, 8);
  Whole(fields[5], 890, float(+rec.Handshake), 1, 1, 3);
  Whole(fields[6], 1077, float(+rec.ByteDelay), 3, 0, 255);
  char parity = 0;
  // The form reopens with the user's own values until the uppercased first character is E, N or O;
  // an empty text counts as invalid. A cancel in any round leaves the record unchanged.
  do {
    ui::RunInputForm(core::LanguageText(kTitleSerial, -39), fields, 7);
    if (FormCancelled(fields)) return false;
    parity = fields[2].valueText.empty() ? ' ' : UpperAscii(fields[2].valueText[0]);
  } while (parity != 'E' && parity != 'N' && parity != 'O');
  // Values are rounded to whole numbers and written only after a valid parity has been entered.
  rec.ComPort = uint8_t(std::lround(fields[0].value));
  rec.BaudRate = int32_t(std::lround(fields[1].value));
  rec.Parity = parity;
  rec.StopBits = uint8_t(std::lround(fields[3].value));
  rec.DataBits = uint8_t(std::lround(fields[4].value));
  rec.Handshake = uint8_t(std::lround(fields[5].value));
  rec.ByteDelay = uint8_t(std::lround(fields[6].value));
  return true;
}

// The other types: port, baud where the type has a choice, and the delay.
bool EditSerialPortBaud(core::TMachineRecord& rec, int minPort, bool baud) {
  ui::TFormFields fields;
  uint8_t n = 0;
  // n counts fields in the order they are added, so the read-back below takes them in the same
  // order. Without the baud field, the delay is field 1.
  Whole(fields[n++], 143, float(+rec.ComPort), 1, float(minPort), 4);
  if (baud) Whole(fields[n++], 886, float(+rec.BaudRate), 6, 1200, 115200);
  Whole(fields[n++], 1077, float(+rec.ByteDelay), 3, 0, 255);
  ui::RunInputForm(core::LanguageText(kTitleSerial, -39), fields, n);
  if (FormCancelled(fields)) return false;
  n = 0;
  rec.ComPort = uint8_t(std::lround(fields[n++].value));
  if (baud) rec.BaudRate = int32_t(std::lround(fields[n++].value));
  // The delay is the last field, so n is not advanced here.
  rec.ByteDelay = uint8_t(std::lround(fields[n].value));
  return true;
}

// ---- Choice menus ----------------------------------------------------------------

void PlaceAtMouse(ui::TChoiceMenu& menu) {
  menu.x = core::MouseX;
  // The menu opens 32 units above the mouse's y position.
  menu.y = int16_t(core::MouseY - 32);
}

// Choices in menu order; value is what a selection writes into the resolution field.
constexpr struct {
  const char* name;
  float value;
} kLangMotors[kLangResolutionCount] = {
    {"5 mm / 6400 Schr.", 0.00078125f},  {"5 mm / 3200 Schr.", 0.0015625f},  {"8 mm / 6400 Schr.", 0.00125f},
    {"8 mm / 3200 Schr.", 0.0025f},      {"10 mm / 6400 Schr.", 0.0015625f}, {"10 mm / 3200 Schr.", 0.003125f},
    {"25 mm / 6400 Schr.", 0.00390625f}, {"25 mm / 3200 Schr.", 0.0078125f},
};
constexpr struct {
  const char* name;
  float value;
} kKuhlmannMotors[kKuhlmannResolutionCount] = {
    {"Schrittmotor (200)", 0.005f},
    {"DCServo (250)", 0.004f},
    {"ACServo (204,8)", 0.0048828125f},
    {"DCServo offen(125)", 0.008f},
};

template <size_t N, typename T>
ui::TChoiceMenu MotorChoice(const T (&motors)[N]) {
  ui::TChoiceMenu menu;
  PlaceAtMouse(menu);
  menu.title = core::LanguageText(kTextResolutionChoice, 20);
  for (size_t i = 0; i < N; ++i) menu.entries[i] = motors[i].name;
  return menu;
}

template <size_t N, typename T>
float ChooseMotor(const T (&motors)[N], float current) {
  ui::TChoiceMenu menu = MotorChoice(motors);
  ui::RunChoiceMenu(menu);
  const int16_t choice = menu.selection;
  // A selection outside 1..N, such as a cancel, returns current unchanged.
  return choice >= 1 && choice <= int16_t(N) ? motors[choice - 1].value : current;
}

// ---- Tool-length settings ------------------------------------------------------------

void MeasureReferenceLength(core::TMachineRecord& rec, uint8_t type, TMachineJob& job, bool picked, bool& changed) {
  // Runs only when the picker left the tool-length page on bit 10.
  if (!picked) return;
  int16_t tool = rec.CurrentToolNumber;
  // The current tool is clamped into 1..kToolPlaceCount, so tool 0 uses place 1.
  tool = std::clamp<int16_t>(tool, 1, core::kToolPlaceCount);
  float offset = rec.ToolPlaces[tool - 1].ToolLengthOffset;
  // A place whose offset is not positive asks first, and a No ends the measurement.
  if (!(offset > 0.0f) && !core::AskYesNo(core::LanguageText(kTextReferenceQuestion1, -39) + "\r\n" +
                                         core::LanguageText(kTextReferenceQuestion2, -39) + "\r\n" +
                                         core::LanguageText(kTextGoOn, -39)))
    return;
  // For types that do not jog, nothing happens after the question.
  if (!JogsItself(type)) return;
  float x = 0, y = 0, z = offset, a = 0;
  RunJogDialog(core::LanguageText(kTextTouchOff, -39), "", kJogZ | kJogWanted | kJogCheckTool, 1, x, y, z, a, rec,
               job, false);
  // An I/O error or a non-positive Z leaves the reference length as it was.
  if (core::IoErrorCode != 0 || !(z > 0.0f)) return;
  // The jog starts at Z = offset, and the new reference is the jogged z plus the offset. For
  // example, offset 12.5 and z 30 give 42.5.
  const float reference = z + offset;
  const float old = rec.ReferenceLength;
  // changed is set only when the value differs, although the value is written in either case.
  if (reference != old) changed = true;
  rec.ReferenceLength = reference;
}

}  // namespace

// ---- Masks ------------------------------------------------------------------------

uint16_t DriveDataMask(uint8_t type) {
  // One mask per type number, in the same order as MachineTypeName's table. The first entry, for
  // example, shows drive fields 0, 1, 2 and 10 to 13.
  static const uint16_t kMasks[] = {
      Bits({0, 1, 2, 10, 11, 12, 13}),           Bits({2, 10, 11}),
      uint16_t(Range(0, 6) | Bits({9, 10, 11, 13})), Bits({2, 10, 11}),
      Bits({2, 5, 6, 10, 11, 13, 14}),           Bits({1, 2, 5, 6, 7, 10, 11, 13}),
      Range(0, 14),                              Range(0, 14),
      Bits({2, 5, 6, 10, 11, 14}),               Bits({2, 5, 6, 10, 11, 14}),
      Bits({2, 5, 6}),
  };
  return ByType(kMasks, type);
}

uint16_t TravelMask(uint8_t type) {
  // kNoSteps hides the resolution fields 4 to 7; Range(0, 8) shows all nine travel fields.
  constexpr uint16_t kCommon = Bits({0, 1, 2, 4, 5, 6, 8}), kNoSteps = Bits({0, 1, 2, 8});
  static const uint16_t kMasks[] = {kCommon, kNoSteps,   kCommon,     kNoSteps, kCommon,
                                    kCommon, Range(0, 8), Range(0, 8), kCommon,  kCommon,
                                    Bits({0, 1, 4, 5, 8})};
  return ByType(kMasks, type);
}

uint16_t ParkMask(uint8_t type) {
  constexpr uint16_t kXY = Range(0, 2), kXYZ = Range(0, 3);
  static const uint16_t kMasks[] = {kXY, kXYZ, kXYZ, kXYZ, kXY, kXY, Range(0, 5), Range(0, 5), kXY, kXY, kXY};
  return ByType(kMasks, type);
}

uint16_t AxisMask(uint8_t type) {
  constexpr uint16_t k2 = Range(0, 1), k3 = Range(0, 2), k4 = Range(0, 3);
  static const uint16_t kMasks[] = {k2, k3, k3, k3, k3, k3, k4, k4, k3, k3, k2};
  return ByType(kMasks, type);
}

uint16_t ToolLengthMask(uint8_t type) {
  constexpr uint16_t kAll = Range(0, 10);
  // Two entries are 0, so for those types the tool-length page has no fields and returns at once.
  static const uint16_t kMasks[] = {uint16_t(Bits({0, 2}) | Range(5, 10)), 0, uint16_t(Bits({0, 1, 2}) | Range(5, 10)), 0,
                                    kAll, uint16_t(Bits({0, 2, 3}) | Range(5, 10)), kAll, kAll, kAll, kAll, kAll};
  return ByType(kMasks, type);
}

uint16_t ArrayMask(uint8_t type) {
  if (type > kRoland2D) return 0;
  // Three types show all nine array fields; every other known type hides field 7.
  return type == kPcNc || type == kIselCpm || type == kGravograph ? Range(0, 8) : uint16_t(Range(0, 8) & ~(1u << 7));
}

uint16_t MachineOptionsMask(uint8_t type) {
  constexpr uint16_t kPlotterLike = Bits({2, 5, 6, 10});
  static const uint16_t kMasks[] = {Bits({2, 5, 6}),           Bits({0, 1, 2, 5}), uint16_t(Range(0, 6) | Bits({12})),
                                    Bits({1, 5}),              Bits({0, 1, 2, 5, 6, 10}), Range(0, 6),
                                    Range(0, 12),              Range(0, 12),       kPlotterLike,
                                    kPlotterLike,              kPlotterLike};
  return ByType(kMasks, type);
}

// ---- Masked forms ----------------------------------------------------------------------

void AddMaskedFormField(TMaskedForm& form, uint16_t& mask, uint8_t decimals, uint8_t width, char type,
                        float unitFactor, float minimum, float maximum, float value, const std::string& label) {
  // The low bit of mask is used up whatever happens, so the caller's mask stays aligned with the
  // next table entry even for hidden fields. A shown field beyond kFormMaxFields is dropped.
  const bool shown = (mask & 1) != 0;
  mask = uint16_t(mask >> 1);
  if (!shown || form.count >= ui::kFormMaxFields) return;
  ui::TFormField& f = form.fields[form.count++];
  f.label = label;
  f.type = type;
  f.width = width;
  f.decimals = decimals;
  // The limits are turned into shown units here; the value already arrives divided by FillPage.
  const float unit = unitFactor > 0.0f ? unitFactor : 1.0f;
  f.minimum = minimum / unit;
  f.maximum = maximum / unit;
  f.value = value;
  if (type == 'A') {
    // The tool-length method: the only choice field of these pages.
    f.list = ui::NewDropDownList();
    // The list's texts are in the code page of the screen texts.
    for (int i = 0; i < 3; ++i) f.list->entries[i].Set(core::LanguageText(int16_t(kTextMethods + i), -20));
    // The stored value is rounded and clamped to 1..3 to select the entry, so a stored 0 selects
    // entry 1.
    f.list->selected = int16_t(std::clamp<long>(std::lround(value), 1, 3));
  }
}

bool TakeMaskedFormField(int& index, uint16_t& mask) {
  // Mirrors the mask step in AddMaskedFormField: each call uses up one bit, and after a true
  // result index is that field's position in the form.
  const bool shown = (mask & 1) != 0;
  mask = uint16_t(mask >> 1);
  if (shown) ++index;
  return shown;
}

// ---- Machine type ---------------------------------------------------------------------

uint8_t MachineTypeOfChoice(int16_t choice) {
  // 255 marks no valid choice, for example when a cancel gives selection 0.
  return choice >= 1 && choice <= int16_t(std::size(kTypeChoices)) ? kTypeChoices[choice - 1].type : uint8_t(255);
}

bool ApplyMachineType(core::TMachineRecord& rec, uint8_t screenType, uint8_t newType) {
  // Picking the type the screen already has changes nothing, so values already edited for it are
  // kept.
  if (newType == screenType) return false;
  rec.MachineType = newType;
  switch (newType) {
    case kVhf:
      // The lowercase y gives this type a reversed Y axis.
      SetAxisLetters(rec, "XyZA");
      SetSteps(rec, 0.001f, true);
      rec.BaudRate = 19200;
      break;
    case kGravograph:
      SetAxisLetters(rec, "XYZA");
      SetSteps(rec, 0.01f, true);
      rec.MaxFeed = 3.6f;
      rec.MaxSpindleSpeed = 60000.0f, rec.MinSpindleSpeed = 5000.0f;
      rec.BaudRate = 19200;
      break;
    case kRoland3D:
      SetAxisLetters(rec, "XYZA");
      SetSteps(rec, 0.01f, true);
      rec.MaxFeed = 6.0f;
      rec.MaxSpindleSpeed = 30000.0f, rec.MinSpindleSpeed = 8000.0f;
      rec.TravelX = 407.0f, rec.TravelY = 305.0f, rec.TravelZ = 42.5f;
      rec.ParkAfterJob = 'J';
      rec.BaudRate = 19200;
      break;
    case kRoland2D:
      SetAxisLetters(rec, "XYZA");
      SetSteps(rec, 0.01f, false);
      rec.MaxFeed = 3.0f;
      rec.MaxSpindleSpeed = 15000.0f, rec.MinSpindleSpeed = 4000.0f;
      rec.TravelX = 305.0f, rec.TravelY = 205.0f;
      rec.ParkAfterJob = 'J';
      rec.BaudRate = 9600;
      break;
    // Types without their own case only get the four axis letters.
    default: SetAxisLetters(rec, "XYZA"); break;
  }
  // Runs after every switch, so the undefined and DIN/ISO types get their preset values here too.
  PresetTypeWithoutLengths(rec);
  return true;
}

void PresetTypeWithoutLengths(core::TMachineRecord& rec) {
  // Only the undefined and DIN/ISO types get reference length 1 and a first-fixture Z of 0; all
  // other types are left untouched.
  if (rec.MachineType != kUndefinedMachine && rec.MachineType != kDinIso) return;
  rec.ReferenceLength = 1.0f;
  rec.Fixtures[0].Z = 0.0f;
}

ui::TChoiceMenu MachineTypeMenu() {
  ui::TChoiceMenu menu;
  PlaceAtMouse(menu);
  menu.title = core::LanguageText(kTextMachineType, -39);
  for (size_t i = 0; i < std::size(kTypeChoices); ++i) {
    menu.entries[i] = kTypeChoices[i].name;
    menu.pictureKeys[i] = kTypeChoices[i].picture;
  }
  return menu;
}

ui::TChoiceMenu MotorMenu(uint8_t type) { return type == kKuhlmann ? MotorChoice(kKuhlmannMotors) : MotorChoice(kLangMotors); }

void MachineTypeDialog(core::TMachineRecord& rec, uint8_t& screenType) {
  ui::TChoiceMenu menu = MachineTypeMenu();
  ui::RunChoiceMenu(menu);
  const uint8_t type = MachineTypeOfChoice(menu.selection);
  // 255 from MachineTypeOfChoice means nothing valid was chosen, so the dialog returns without
  // changes.
  if (type == 255) return;
  if (type == kVhf) {
    // These steps run before ApplyMachineType. They therefore happen even when the chosen type
    // equals the screen's, and the record is then not stored here.
    ResetPlaceLengthsForType(rec, screenType);
    RequestVhfInitialisation();
    rec.BaudRate = 19200;
    ShowVhfNotice();
  }
  if (!ApplyMachineType(rec, screenType, type)) return;
  // The record is stored before screenType changes and before the menu is redrawn.
  StoreMachineRecord(rec);
  screenType = type;
  UpdateTypeMenu(type);
}

// ---- Pages ------------------------------------------------------------------------------

void ToolChangerSwitchedOff(core::TMachineRecord& rec) {
  // Once the changer is switched off, the method becomes 3, every place offset becomes 0 and the
  // automatic changer is turned off.
  rec.ToolLengthMethod = 3;
  for (int i = 0; i < core::kToolPlaceCount; ++i) rec.ToolPlaces[i].ToolLengthOffset = 0.0f;
  rec.AutoToolChanger = 'N';
}

void EditDriveData(core::TMachineRecord& rec, uint8_t type) {
  // Taken before the page, so that a change from non-zero to 0 can be detected afterwards.
  const uint8_t changerBefore = rec.ToolChanger;
  TMaskedForm form;
  // A cancel, an empty page or an unchanged page returns without storing.
  if (!RunPage(kTitleDrive, kDriveData, DriveDataMask(type), rec, form)) return;
  if (changerBefore != 0 && rec.ToolChanger == 0) ToolChangerSwitchedOff(rec);
  StoreMachineRecord(rec);
}

void EditTravelAndResolution(core::TMachineRecord& rec, uint8_t type) {
  StoreMachineRecord(rec);  // the state a cancel returns to
  const uint16_t mask = TravelMask(type);
  bool picked = false, changed = false;
  TMaskedForm form;
  for (;;) {
    const bool formChanged = RunPage(kTitleTravel, kTravel, mask, rec, form);
    // A cancel or an empty page reloads the stored copy, which also undoes any resolution picked
    // in earlier rounds.
    if (FormCancelled(form.fields) || form.count == 0) {
      LoadMachineRecord(rec);
      return;
    }
    changed = changed || formChanged;
    // Any exit other than the picker ends the loop. After a pick the page reopens and shows the
    // resolution just written into the record.
    if (FormExit(form.fields) != kExitPicker) break;
    const int bit = FieldBitOf(mask, FormCurrent(form.fields));
    // Only bits 4 to 7 take a picked value; a pick on another field just reopens the page.
    if (bit < 4 || bit > 7) continue;
    // The bit indexes kTravel directly, because the table order is the bit order.
    const TPageField& f = kTravel[bit];
    PutStoredValue(rec, f, PickResolution(StoredValue(rec, f), type));
    picked = true;
  }
  // The record is stored if any round changed a value or made a pick. Otherwise it is reloaded,
  // which drops the values TakePage wrote back without a change.
  if (changed || picked) StoreMachineRecord(rec);
  else LoadMachineRecord(rec);
}

void EditParkPosition(core::TMachineRecord& rec, uint8_t type, TMachineJob& job) {
  const uint16_t mask = ParkMask(type);
  TMaskedForm form;
  const bool changed = RunPage(kTitlePark, kPark, mask, rec, form);
  if (FormCancelled(form.fields) || form.count == 0) return;
  // A coordinate the machine has no field for must not move it anywhere.
  if (!ShownBit(mask, 1)) rec.ParkX = 0.0f;
  if (!ShownBit(mask, 2)) rec.ParkY = 0.0f;
  if (!ShownBit(mask, 3)) rec.ParkZ = 0.0f;
  if (!ShownBit(mask, 4)) rec.ParkA = 0.0f;
  // A pick adds kJogWanted, and every jog from this page checks the tool.
  const bool picked = FormExit(form.fields) == kExitPicker;
  if (JogsItself(type)) {
    uint8_t axes = uint8_t((ShownBit(mask, 1) ? kJogX : 0) | (ShownBit(mask, 2) ? kJogY : 0) |
                           (ShownBit(mask, 3) ? kJogZ : 0) | (ShownBit(mask, 4) ? kJogA : 0));
    if (picked) axes |= kJogWanted;
    axes |= kJogCheckTool;
    float x = rec.ParkX, y = rec.ParkY, z = rec.ParkZ, a = rec.ParkA;
    // The joystick is used only when the record has 'J' and MachineCapability(rec, 1) holds.
    const bool joystick = rec.Joystick == 'J' && MachineCapability(rec, 1);
    RunJogDialog(core::LanguageText(kTitlePark, -39), "", axes, 0, x, y, z, a, rec, job, joystick);
    // Jog results are written back however the dialog ended.
    rec.ParkX = x, rec.ParkY = y, rec.ParkZ = z, rec.ParkA = a;
  }
  if (changed || picked) StoreMachineRecord(rec);
}

void EditAxisAssignment(core::TMachineRecord& rec, uint8_t type) {
  const uint16_t mask = AxisMask(type);
  // The field count is the number of set mask bits, 2 to 4 for the known types; Range(0, 2), for
  // example, gives 3 axes.
  const int axes = std::popcount(unsigned(mask));
  if (axes == 0) return;
  constexpr int16_t kLabels[4] = {722, 723, 724, 885};
  ui::TFormFields fields;
  for (int i = 0; i < axes; ++i) {
    fields[size_t(i)].label = Label(kLabels[i]);
    fields[size_t(i)].type = 'T';
    fields[size_t(i)].width = 2;
    fields[size_t(i)].valueText = AxisLetterText(rec.AxisLetters[i]);
  }
  char letters[4] = {' ', ' ', ' ', ' '};
  for (;;) {
    ui::RunInputForm(core::LanguageText(kTitleAxes, -39), fields, uint8_t(axes));
    if (FormCancelled(fields)) return;
    bool parsed = true;
    // parsed is placed after the call, so every field is parsed in each round rather than stopping
    // at the first failure.
    for (int i = 0; i < axes; ++i) parsed = ParseAxisText(fields[size_t(i)].valueText, letters[i]) && parsed;
    // The form reopens until every text parses and the set of letters is valid; a cancel leaves
    // the record unchanged.
    if (parsed && AxisLettersValid(letters, axes)) break;
  }
  for (int i = 0; i < axes; ++i) rec.AxisLetters[i] = letters[i];
  StoreMachineRecord(rec);
}

void EditSerialConnection(core::TMachineRecord& rec, uint8_t type) {
  // No serial page for the undefined and DIN/ISO types or for any type number past the last known
  // one.
  if (type == kUndefinedMachine || type == kDinIso || type > kRoland2D) return;
  // The presets are written into rec before the form opens and stay there even after a cancel,
  // though they are stored only on OK.
  PresetSerialForType(rec, type);
  bool ok = false;
  // The port minimum is 1 for four types and 0 for the rest; two types get no baud field.
  if (type == kMimaki) ok = EditSerialMimaki(rec);
  else if (type == kLangMcg || type == kIselCpm) ok = EditSerialPortBaud(rec, 1, true);
  else if (type == kKuhlmann || type == kPcNc) ok = EditSerialPortBaud(rec, 1, false);
  else ok = EditSerialPortBaud(rec, 0, true);
  if (ok) StoreMachineRecord(rec);
}

void MachineParameterFiles(core::TMachineRecord& rec, uint8_t type) {
  ui::TChoiceMenu menu;
  menu.x = int16_t(core::ScreenMaxX / 2 - 60);
  menu.y = int16_t(core::ScreenMaxY / 2 - 64);
  menu.title = core::LanguageText(kTextFiles, -20) + "/" + core::LanguageText(kTextSaveAs, -12);
  const std::string params = core::LanguageText(kTextParams, -39);
  menu.entries[0] = params + " " + core::LanguageText(kTextFiles, -39);
  menu.pictureKeys[0] = "OEFFNEN";
  menu.entries[1] = params + " " + core::LanguageText(kTextSaveAs, -39);
  menu.pictureKeys[1] = "SpeichUnter";
  menu.entries[2] = params + " " + core::LanguageText(kTextReset, 19);
  menu.pictureKeys[2] = "LOESCHEN";
  if (type == kVhf) {
    menu.entries[3] = "vhf-" + params + " INI";
    menu.pictureKeys[3] = "AnwendungsDaten";
  } else if (type == kKuhlmann) {
    menu.entries[3] = core::LanguageText(kTextKuhlmannParams, -39);
    menu.pictureKeys[3] = "Parameter";
  }
  ui::RunChoiceMenu(menu);
  const int16_t choice = menu.selection;
  if (choice == 1 || choice == 2) {
    core::PathString<255> folder{};
    // The last folder used is read from parameter block 11 and opens the dialog there.
    core::ReadParamBlock(kFolderBlock, &folder, int(sizeof folder));
    std::string name;
    ui::RunFileDialog(ui::UserFilesStartFolder(folder.Get()), ".PAM", kTextFileKind, choice == 1 ? kOpenMode : kSaveMode, name);
    // An empty name from the dialog ends the command here.
    if (name.empty()) return;
    // The chosen file's folder is written back only when SetPathField accepts it.
    if (core::SetPathField(folder, core::PathComponent(name, 'D'), "TRUV.PAR, Block 11"))
      core::WriteParamBlock(kFolderBlock, &folder, int(sizeof folder));
    if (choice == 1) OpenPamFile(name, rec);
    else WritePamFile(name, rec);
  } else if (choice == 3) {
    if (!core::AskYesNo(core::LanguageText(kTextMachineParams, -39) + "\r\n" +
                        core::LanguageText(kTextResetQuestion, -39)))
      return;
    // Defaults are written to the store, and the record is then reread from it.
    core::SetDefaultMachineParams();
    LoadMachineRecord(rec);
  } else if (choice == 4 && type == kKuhlmann) {
    std::string flags = rec.OptionFlags.Get();
    // The option flags are edited as a line of up to 15 characters and stored only on OK.
    if (EditTextLineBox(core::LanguageText(kTextKuhlmannParams, -39), core::LanguageText(kTextKuhlmannPrompt, -39),
                        flags, 15, 15)) {
      rec.OptionFlags.Set(flags);
      StoreMachineRecord(rec);
    }
    // Any length other than 15 shows the warning, even after a cancel.
    if (flags.size() != 15) core::ShowWarning(core::LanguageText(kTextKuhlmannLength, -39));
  } else if (choice == 4 && type == kVhf) {
    // The controller's initialisation file goes out again with the next job.
    RequestVhfInitialisation();
  }
}

void EditToolLengthSettings(core::TMachineRecord& rec, uint8_t type, TMachineJob& job) {
  const uint16_t mask = ToolLengthMask(type);
  TMaskedForm form;
  bool changed = RunPage(kTitleToolLength, kToolLength, mask, rec, form, "WerkzeugAntast", 79, 208);
  if (FormCancelled(form.fields) || form.count == 0) return;
  // Probe coordinates that the type does not show are zeroed.
  if (!ShownBit(mask, 7)) rec.ProbeX = 0.0f;
  if (!ShownBit(mask, 8)) rec.ProbeY = 0.0f;
  if (!ShownBit(mask, 9)) rec.ProbeStartZ = 0.0f;
  const bool picked = FormExit(form.fields) == kExitPicker;
  // bit stays -1 unless the picker was used. Bits 7 to 9 then open the jog dialog and bit 10
  // measures the reference length.
  const int bit = picked ? FieldBitOf(mask, FormCurrent(form.fields)) : -1;
  if (JogsItself(type) && bit >= 7 && bit <= 9) {
    const uint8_t axes = uint8_t((ShownBit(mask, 7) ? kJogX : 0) | (ShownBit(mask, 8) ? kJogY : 0) |
                                 (ShownBit(mask, 9) ? kJogZ : 0) | kJogWanted | kJogCheckTool);
    // A starts from ParkA and is written back into ParkA.
    float x = rec.ProbeX, y = rec.ProbeY, z = rec.ProbeStartZ, a = rec.ParkA;
    RunJogDialog(core::LanguageText(kTitleToolLength, -39), "", axes, 1, x, y, z, a, rec, job, false);
    if (core::IoErrorCode == 0) {
      rec.ProbeX = x, rec.ProbeY = y, rec.ParkA = a;
      // A Z that is not positive keeps the old probe start.
      if (z > 0.0f) rec.ProbeStartZ = z;
    }
  }
  MeasureReferenceLength(rec, type, job, bit == 10, changed);
  if (changed || picked) StoreMachineRecord(rec);
}

void EditArrayAndRepetition(core::TMachineRecord& rec, uint8_t type) {
  const uint16_t mask = ArrayMask(type);
  TMaskedForm form;
  FillPage(form, kArray, mask, rec);
  // A type with no shown array fields returns before any form opens.
  if (form.count == 0) return;
  ui::RunInputForm(core::LanguageText(kTitleArray, -39), form.fields, form.count);
  if (FormCancelled(form.fields)) return;
  // Switching the array on clears the repetitions first; the form's value
  // then decides.
  if (form.fields[0].value >= 0.5f) rec.Repetitions = 0;
  TakePage(form, kArray, mask, rec);
  // When the array ends up on with positive repetitions, ArrayWithRepetitions switches the array
  // off and the warning is shown.
  if (ArrayWithRepetitions(rec))
    core::ShowWarning(core::LanguageText(kTextArrayOff, -39) + "\r\n" + core::LanguageText(kTextRepetitionsOn, -39));
  StoreMachineRecord(rec);
}

void EditRunView(core::TMachineRecord& rec) {
  ui::TFormFields fields;
  const int16_t labels[3] = {916, 917, 919};
  // The third box starts unchecked every time and is never stored; it only opens the projection
  // panel.
  const float values[3] = {rec.ShowRunIn3D == 'J' ? 1.0f : 0.0f, rec.RunViewMachineFrame == 'J' ? 1.0f : 0.0f, 0.0f};
  for (size_t i = 0; i < 3; ++i) {
    fields[i].label = Label(labels[i]);
    fields[i].type = 'B';
    fields[i].value = values[i];
  }
  ui::RunInputForm(core::LanguageText(kTitleRunView, -39), fields, 3);
  if (FormCancelled(fields)) return;
  rec.ShowRunIn3D = fields[0].value >= 0.5f ? 'J' : 'N';
  rec.RunViewMachineFrame = fields[1].value >= 0.5f ? 'J' : 'N';
  if (fields[2].value >= 0.5f) {
    float rotation = rec.RunViewRotation, tilt = rec.RunViewTilt;
    int16_t kind = 0;
    uint8_t position = rec.RunViewLineColour, result = 0;
    ui::RunProjectionPanel(rotation, tilt, kind, position, result);
    // A cancel in the panel returns before storing, but the two yes/no answers already sit in rec.
    if (result == kExitCancelled) return;
    rec.RunViewRotation = rotation, rec.RunViewTilt = tilt, rec.RunViewLineColour = position;
  }
  StoreMachineRecord(rec);
}

void EditMachineOptions(core::TMachineRecord& rec, uint8_t type) {
  TMaskedForm form;
  // Stored only when the page was left with OK and a value changed.
  if (RunPage(kTitleOptions, kOptions, MachineOptionsMask(type), rec, form)) StoreMachineRecord(rec);
}

// ---- Helpers ---------------------------------------------------------------------------

float LangResolution(int n) { return n >= 1 && n <= kLangResolutionCount ? kLangMotors[n - 1].value : 0.0f; }
float KuhlmannResolution(int n) {
  return n >= 1 && n <= kKuhlmannResolutionCount ? kKuhlmannMotors[n - 1].value : 0.0f;
}
float ChooseLangResolution(float current) { return ChooseMotor(kLangMotors, current); }
float ChooseKuhlmannResolution(float current) { return ChooseMotor(kKuhlmannMotors, current); }

// Four types get a fixed 0.01 and one type 0.001 without asking; two open a motor menu that keeps
// current on cancel, and every other type keeps current.
float PickResolution(float current, uint8_t type) {
  switch (type) {
    case kMimaki:
    case kGravograph:
    case kRoland3D:
    case kRoland2D: return 0.01f;
    case kVhf: return 0.001f;
    case kLangMcg: return ChooseLangResolution(current);
    case kKuhlmann: return ChooseKuhlmannResolution(current);
    default: return current;
  }
}

std::string AxisLetterText(char letter) {
  // An uppercase axis is shown as "+X" and a lowercase one as "-X". Anything else gives two
  // blanks, which ParseAxisText rejects.
  if (letter >= 'A' && letter <= 'Z' && std::strchr("XYZA", letter) != nullptr) return std::string("+") + letter;
  if (letter >= 'a' && letter <= 'z' && std::strchr("xyza", letter) != nullptr)
    return std::string("-") + char(letter - 'a' + 'A');
  return "  ";
}

// For example, "-y" gives 'y' and "+a" gives 'A'. A first character other than + or - gives false.
bool ParseAxisText(const std::string& text, char& letter) {
  letter = ' ';
  if (text.size() < 2) return false;
  const char axis = UpperAscii(text[1]);
  // The axis == 0 test is needed because strchr also finds the terminating zero.
  if (std::strchr("XYZA", axis) == nullptr || axis == 0) return false;
  if (text[0] == '+') letter = axis;
  else if (text[0] == '-') letter = char(axis - 'A' + 'a');
  return letter != ' ';
}

// Two axes allow only X and Y, and three exclude A. Letters compare without case, so 'X' and 'x'
// count as a duplicate.
bool AxisLettersValid(const char* letters, int axes) {
  for (int i = 0; i < axes; ++i) {
    const char u = UpperAscii(letters[i]);
    if (std::strchr("XYZA", u) == nullptr || u == 0) return false;
    if (axes == 2 && (u == 'Z' || u == 'A')) return false;
    if (axes == 3 && u == 'A') return false;
    for (int j = 0; j < i; ++j)
      if (UpperAscii(letters[j]) == u) return false;
  }
  return true;
}

void PresetSerialForType(core::TMachineRecord& rec, uint8_t type) {
  // Only the first entry for the type is applied; a baud of 0 keeps the record's rate.
  for (const TSerialPreset& p : kSerialPresets) {
    if (p.type != type) continue;
    if (p.baud != 0) rec.BaudRate = p.baud;
    rec.Parity = p.parity;
    rec.StopBits = p.stop, rec.DataBits = p.data, rec.Handshake = p.handshake;
    return;
  }
}

void ResetPlaceLengthsForType(core::TMachineRecord& rec, uint8_t previousType) {
  // Only for the previous types this condition lists; every place offset then becomes 1.
  if (previousType != kVhf && (previousType < kGravograph || previousType > kRoland2D)) return;
  for (int i = 0; i < core::kToolPlaceCount; ++i) rec.ToolPlaces[i].ToolLengthOffset = 1.0f;
}

bool ArrayWithRepetitions(core::TMachineRecord& rec) {
  const int16_t repetitions = rec.Repetitions;
  // Returns true and switches the array off when it is on with positive repetitions. Because of
  // this change to rec, each call also fixes the record.
  if (rec.ArrayRun != 'J' || repetitions <= 0) return false;
  rec.ArrayRun = 'N';
  return true;
}

bool EditTextLineBox(const std::string& caption, const std::string& prompt, std::string& text, int16_t width,
                     int16_t maxLength) {
  std::string edited = text;
  uint8_t exitCode = 0;
  ui::RunFilteredLineInput(caption, prompt, edited, maxLength, 0, std::string(), 5, width, exitCode);
  // Only exit codes 2 and 8 count as accepted; any other code returns false and leaves text
  // untouched.
  if (exitCode != 2 && exitCode != 8) return false;
  // The accepted text is uppercased in ASCII and cut to maxLength.
  for (char& c : edited) c = UpperAscii(c);
  if (edited.size() > size_t(maxLength)) edited.resize(size_t(maxLength));
  text = edited;
  return true;
}

// The whole record is read and written as one raw block of sizeof(rec) bytes; the page tables'
// offsets index into this same layout.
void LoadMachineRecord(core::TMachineRecord& rec) { core::ReadParamBlock(core::kMachineBlock, &rec, int(sizeof rec)); }
void StoreMachineRecord(const core::TMachineRecord& rec) {
  core::WriteParamBlock(core::kMachineBlock, &rec, int(sizeof rec));
}

}  // namespace machine
