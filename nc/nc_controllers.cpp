/*
 * Maps a controller number to the file extension, program-name rule and option page of its NC
 * output, and runs the save dialog that picks the NC output file. AskNcOutputFile ties these
 * together: it offers the types from NcFileTypes, starting in the stored last-export folder, then
 * checks the chosen name's length and the controller's name rule. Only a name that passes both is
 * stored, both as the new export folder and as NcOutputFile. The name checks cut the program name
 * out of the path with ProgramNamePart and warn through the language texts.
 */
#include "nc/nc_controllers.hpp"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "core/checked_files.hpp"
#include "core/language_texts.hpp"
#include "core/nc_settings.hpp"
#include "core/param_store.hpp"
#include "core/string_helpers.hpp"
#include "ui/file_dialog.hpp"

namespace nc {

namespace {

constexpr uint8_t kSaveDialog = 1;
constexpr int16_t kMsgFileNameTooLong = 4253;

// Extensions by controller number; nullptr marks controller 0's own one.
constexpr const char* kExtensions[core::kControllerCount] = {
    nullptr, ".DNC", ".PGM", ".NC",  ".TXT", ".PRG", ".NC",  ".ISO", ".ISO", ".NCP",  // 0-9
    ".ISO",  ".TXT", "",     ".NC",  ".TXT", ".TXT", ".ISO", ".ISO", ".TXT", ".ISO",  // 10-19
    ".DIN",  ".CNC", ".HNC", ".TXT", ".TXT", ".CNC", ".T",   ".TXT", ".EIA", ".CNC",  // 20-29
    ".TXT",  ".SBL", ".EIA", ".TXT", ".DID", ".DID", ".MPF", ".DIN", ".TXT", ".DIN",  // 30-39
    ".ROD",  ".NC",  ".TXT", ".NC",  ".TXT", ".CNC", ".TXT", ".H",   ".KNC", ".TXT",  // 40-49
    ".ISO",  ".MPF", ".DAT", ".TXT", ".H",   ".DIN", ".NC",  ".PRG", ".NC",  ".DIN",  // 50-59
    ".EIA",  ".ISO", "",     ".HS1", ".SPF", ".PRG", ".DIN", ".NC",  ".H",   ".H",    // 60-69
    ".NC",   ".NC",  ".MPF", ".H",   ".MPF", ".MPF", ".TXT", ".ISO", ".PGM", ".GIO",  // 70-79
    ".CNC",  ".CNC", ".S4G", ".MPF", ".MIN", ".TXT", ".TAP", ".TXT", ".DIN", ".EIA",  // 80-89
    ".TAP",  ".DIN", ".NC",  ".H",   ".CNC", ".NC",  ".TXT", ".TXT", ".TAP", ".H",    // 90-99
    ".NC",   ".DIN", "",     "",     ".NC",  ".H",   ".NCP", ".NC",  ".DIN", ".DIN",  // 100-109
    ".NC",   ".TAP",                                                                  // 110-111
};

// The types offered beside the controller's own: what controllers of every
// family read (LinuxCNC's ".NGC", Mach's ".TAP") and plain text.
constexpr const char* kCommonNcExtensions[] = {".NC", ".NGC", ".TAP", ".CNC", ".TXT"};

constexpr int16_t kTextInvalidProgramName = 382;
constexpr int16_t kTextAttention = 1505;
constexpr size_t kLongestONumber = 5;

// The controllers whose files need a name of their own form, and those
// whose option page is not the general one.
constexpr int kDigitNameControllers[] = {14, 32};
constexpr int kONumberControllers[] = {62};
constexpr int kLatheControllers[] = {100};
constexpr int kNoPageControllers[] = {74, 75, 101, 102, 103};

// Linear search over the small controller lists below.
template <size_t N>
bool In(const int (&list)[N], int n) {
  return std::find(std::begin(list), std::end(list), n) != std::end(list);
}

bool IsDigit(char ch) { return ch >= '0' && ch <= '9'; }

// Only the Digits rule can refuse a name: CheckOProgramName returns true even after its warning,
// and Any falls through to true.
bool NameRuleAccepts(int controller, const std::string& fileName) {
  switch (ControllerNameRule(controller)) {
    case TNameRule::Digits: return CheckNumericProgramName(fileName);
    case TNameRule::ONumber: return CheckOProgramName(fileName);
    case TNameRule::Any: break;
  }
  return true;
}

struct TLastExportFolder {
  core::PathString<255> folder;
};
// ReadParamBlock and WriteParamBlock copy sizeof bytes, so this pins the stored record at 256
// bytes.
static_assert(sizeof(TLastExportFolder) == 256);

}  // namespace

std::string UserNcExtension() {
  core::TNcSettings s;
  core::ReadParamBlock(core::kNcSettingsBlock, &s, int(sizeof s));
  std::string extension(1, '.');
  // The length is clamped to 3, so the result is at most 4 characters; an empty user extension
  // gives just ".".
  extension.append(s.UserExtension.text, std::min<size_t>(s.UserExtension.length, 3));
  return extension;
}

void ControllerFileExtension(int controller, std::string& extension) {
  // Out-of-range numbers return before kExtensions is indexed, leaving the caller's string
  // untouched.
  if (controller < 0 || controller >= core::kControllerCount) return;
  const char* e = kExtensions[controller];
  extension = e == nullptr ? UserNcExtension() : std::string(e);
}

std::vector<std::string> NcFileTypes(int controller) {
  std::string own;
  ControllerFileExtension(controller, own);
  // Controller 12 gives "" directly, and an unknown controller leaves own empty too.
  if (own == ".") own.clear();  // an empty extension of controller 0: names as typed
  std::string ownUpper = own;
  // The comparison ignores case, so a user extension ".nc" still hides the common ".NC" from the
  // list.
  core::UpperCaseGerman(ownUpper);
  std::vector<std::string> types{own};
  // Controller 3 (".NC") gives ".NC", ".NGC", ".TAP", ".CNC", ".TXT", then "".
  for (const char* e : kCommonNcExtensions)
    if (ownUpper != e) types.emplace_back(e);
  // With an empty own type the first entry already means any name, so no second "" is added.
  if (!own.empty()) types.emplace_back();  // any other name, as the user types it
  return types;
}

TNameRule ControllerNameRule(int controller) {
  if (In(kDigitNameControllers, controller)) return TNameRule::Digits;
  if (In(kONumberControllers, controller)) return TNameRule::ONumber;
  return TNameRule::Any;
}

TOptionPage ControllerOptionPage(int controller, const core::TNcControllerOptions& options) {
  // FiveAxisPage is tested first, so it wins even for the lathe and no-page controllers:
  // controller 100 with it set gets FiveAxis.
  if (options.FiveAxisPage != 0) return TOptionPage::FiveAxis;
  if (In(kLatheControllers, controller)) return TOptionPage::Lathe;
  if (In(kNoPageControllers, controller)) return TOptionPage::None;
  return TOptionPage::General;
}

// The name is the file's own, without its folder (whose name may hold a
// dot) and without the extension from its last dot; a name without a dot is
// taken whole, one that starts with its only dot is none.
std::string ProgramNamePart(const std::string& fileName) {
  const size_t slash = fileName.find_last_of("/\\");
  // Only the last slash or backslash counts, so "C:\nc\O12.NC" gives "O12.NC" here and "O12" after
  // the dot cut.
  const std::string name = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

bool CheckNumericProgramName(const std::string& fileName) {
  const std::string name = ProgramNamePart(fileName);
  // "4711.A.TXT" fails here: its name part "4711.A" keeps a dot.
  if (!name.empty() && std::all_of(name.begin(), name.end(), IsDigit)) return true;
  core::ShowWarning(core::LanguageText(kTextInvalidProgramName, -39) + "\r\n12345678  !");
  return false;
}

bool CheckOProgramName(const std::string& fileName) {
  const std::string name = ProgramNamePart(fileName);
  // kLongestONumber counts the "O": "O1234" (5 characters) passes, while "O12345" or "P123" only
  // warn.
  const bool inOrder = !name.empty() && name.size() <= kLongestONumber && (name[0] == 'O' || name[0] == 'o') &&
                       std::all_of(name.begin() + 1, name.end(), IsDigit);
  if (!inOrder)
    core::ShowWarning(core::LanguageText(kTextAttention, -29) + "\r\n" + core::LanguageText(kTextInvalidProgramName, -39) +
                      "\r\n\"O1234\"");
  return true;
}

void AskNcOutputFile(std::string& fileName, size_t maxLength, uint8_t controller) {
  // Cleared first, so every early return hands back "".
  fileName.clear();
  TLastExportFolder last{};
  core::ReadParamBlock(kLastExportFolderBlock, &last, int(sizeof last));
  ui::RunFileDialogOfTypes(ui::UserFilesStartFolder(last.folder.Get()), NcFileTypes(controller), kSaveDialog, fileName);
  if (fileName.empty()) return;
  // The length is checked before the name rule, so a too-long name gets only this warning.
  if (fileName.size() > maxLength) {
    core::ShowWarning(core::LanguageText(kMsgFileNameTooLong, -39));
    fileName.clear();
    return;
  }
  if (!NameRuleAccepts(controller, fileName)) {
    fileName.clear();
    return;
  }
  // The folder is written back only when it fits the 255-character field.
  if (core::SetPathField(last.folder, core::FolderOfPath(fileName), "TRUV.PAR, Block 11: Folder"))
    core::WriteParamBlock(kLastExportFolderBlock, &last, int(sizeof last));
  core::TNcSettings s;
  // The settings block is read again right before the write, so its other fields keep their stored
  // values.
  core::ReadParamBlock(core::kNcSettingsBlock, &s, int(sizeof s));
  // The block is written whatever SetPathField returns; a name too long for the field leaves its
  // old value in place.
  core::SetPathField(s.NcOutputFile, fileName, "TRUV.PAR, Block 14: NcOutputFile");
  core::WriteParamBlock(core::kNcSettingsBlock, &s, int(sizeof s));
}

}  // namespace nc
