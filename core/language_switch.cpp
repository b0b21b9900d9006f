/*
 * Switches the program's language and menu variant by copying files from the program folder over
 * its working text files and reloading them. The tables list each language and variant with its
 * file codes, and availability checks treat files of 10 bytes or less as placeholders. Copies go
 * through CopyTextFileWhole, which warns on failure. The chosen job type and language number are
 * patched into stored settings blocks so that the choice persists.
 */
#include "core/language_switch.hpp"

#include <cstdlib>
#include <cstring>

#include "core/checked_files.hpp"
#include "core/display_options.hpp"
#include "core/language_texts.hpp"
#include "core/main_window.hpp"
#include "core/param_records.hpp"
#include "core/param_store.hpp"
#include "core/program_entry.hpp"
#include "core/program_folders.hpp"
#include "core/program_hooks.hpp"
#include "core/system_helpers.hpp"
#include "core/title_line.hpp"
#include "core/work_area.hpp"
#include "platform/files.hpp"

namespace core {

// Order follows the language menu; the "00" entry shares languageNumber 0 with "DE".
const std::array<TLanguageCode, kLanguageCodeCount> LanguageCodes = {{
    {"DE", 2819, "", "NatDeutsch", 0},
    {"D1", 2819, " 1", "NatDeutsch", 1},
    {"EN", 2820, "", "NatEnglisch", 2},
    {"E1", 2820, " 1", "NatEnglisch", 3},
    {"IT", 2823, "", "NatItalien", 4},
    {"FR", 2821, "", "NatFrankr", 5},
    {"NL", 2822, "", "NatNetherland", 6},
    {"TY", 0, "t\x81rkisch", "NatTurkey", 7},
    {"RU", 0, "russisch", "_NatRussland", 8},
    {"PL", 0, "polnisch", "_NatPoland", 9},
    {"Pt", 0, "portugis.", "_NATPORTUGAL", 10},
    {"ES", 0, "spanisch", "_NATSPANIEN", 11},
    {"00", 0, "Neu", "NEUGRAF", 0},
}};

// The base variant uses "DE" as its underscore code and has no dash code.
const std::array<TMenuVariant, kMenuVariantCount> MenuVariants = {{
    {"", "DE", false, 3531, "NatDeutsch", 0},
    {"-S", "_S", true, 3532, "_NeuSchild", 1},
    {"-E", "_E", true, 3533, "_NeuSchild", 2},
    {"-M", "_M", true, 3534, "SchErzeug", 3},
    {"-F", "_F", false, 3535, "AUTOSATZ", 4},
    {"-2", "_2", true, 3536, "SCHRAUSS", 5},
    {"-3", "_3", false, 3537, "Stempel", 6},
    {"-R", "_R", false, 3538, "Relief", 7},
}};

namespace {

constexpr int64_t kPlaceholderBytes = 10;
constexpr int16_t kTextNotCopied = 4300;
constexpr float kTitleVersion = 7036;
constexpr int kJobTypeAt = 108;
constexpr int kLanguageIndexAt = 150;

std::string InProgramFolder(const std::string& name) {
  return platform::ResolveExistingPath(FolderJoin(ProgramFolder, name));
}

std::string MenuFileTarget() {
  // Without a set menu file name, the target is TRUV.TXT in the program folder.
  return platform::ResolveExistingPath(MenuTextFileName.empty() ? FolderJoin(ProgramFolder, "TRUV.TXT")
                                                                : MenuTextFileName);
}

// Copies a present file over the target; nothing when it is absent.
void CopyIfPresent(const std::string& name, const std::string& target) {
  // An absent or placeholder source leaves the target untouched.
  if (LanguageFilePresent(name)) CopyTextFileWhole(InProgramFolder(name), target);
}

// The numbered texts are read through an open handle, which would go on
// reading the replaced file: it is closed for the copy and opened anew.
void CopyNumberedTexts(const std::string& code) {
  const std::string name = "TRUV_" + code + ".TX0";
  if (!LanguageFilePresent(name)) return;
  const bool wasOpen = LanguageTextFile.stream.IsOpen();
  // When the texts are not open, the copy goes to TRUV.TX0 in the program folder and nothing is
  // reopened.
  const std::string path = wasOpen ? LanguageTextFile.name : InProgramFolder("TRUV.TX0");
  CloseLanguageTextFile();
  CopyTextFileWhole(InProgramFolder(name), path);
  if (wasOpen) OpenLanguageTextFile(path);
}

// The menus are read from the file block by block; the composed tab menu
// and the side menu keep their labels until they are built again.
void RebuildScreenWithNewMenus() {
  CallHook(Hooks.FreeMenuTables);
  // RepaintFlag is cleared only after the redraw hook, so a 201 set by SwitchMenuVariant is still
  // there during the redraw.
  if (RedrawHook != nullptr) RedrawHook();
  RepaintFlag = 0;
  CallHook(Hooks.WaitMouseRelease);
}

}  // namespace

std::string EditionMenuPrefix() { return EditionCode == 18 ? "TRUVM" : ""; }

bool LanguageFilePresent(const std::string& name) {
  return platform::FileSize(InProgramFolder(name)) > kPlaceholderBytes;
}

bool LanguageAvailable(const std::string& code) {
  const std::string prefix = EditionMenuPrefix();
  // The edition's menu file counts only when a prefix exists; any one of the three files makes the
  // language available.
  return (!prefix.empty() && LanguageFilePresent(prefix + code + ".TXT")) ||
         LanguageFilePresent("TRUV_" + code + ".TX0") || LanguageFilePresent("V4HELP" + code + ".TXT");
}

std::string MenuVariantCode(const TMenuVariant& v) {
  const std::string prefix = EditionMenuPrefix();
  if (prefix.empty()) return {};
  // A dash code of "" never counts as present.
  const bool dashPresent = *v.dashCode != '\0' && LanguageFilePresent(prefix + v.dashCode + ".TXT");
  const bool underscorePresent = LanguageFilePresent(prefix + v.underscoreCode + ".TXT");
  // Example for "-F", where the dash file alone is not enough: only the dash file present gives
  // "", both present give "-F", and only "_F" present gives "_F".
  if (!underscorePresent && !(v.dashMakesItAvailable && dashPresent)) return {};
  return dashPresent ? v.dashCode : v.underscoreCode;
}

void CopyLanguageFiles(const std::string& code) {
  const std::string prefix = EditionMenuPrefix();
  if (!prefix.empty()) CopyIfPresent(prefix + code + ".TXT", MenuFileTarget());
  CopyNumberedTexts(code);
  CopyIfPresent("V4HELP" + code + ".TXT", InProgramFolder("V4HELP.TXT"));
}

void SwitchLanguage(const std::string& code) {
  CopyLanguageFiles(code);
  RebuildScreenWithNewMenus();
}

void SwitchMenuVariant(const std::string& code) {
  const std::string prefix = EditionMenuPrefix();
  if (prefix.empty()) return;
  CopyIfPresent(prefix + code + ".TXT", MenuFileTarget());
  // The redraw sets the menu bar up again from the new file.
  RepaintFlag = 201;
  RebuildScreenWithNewMenus();
}

void ChooseLanguage(const TLanguageCode& language) {
  const std::string code = language.code;
  // "00" first installs the full German set, then lays its own present files over it; the screen
  // is redrawn twice.
  if (code == "00") SwitchLanguage("DE");
  SwitchLanguage(code);
  SetJobType(0);
  SetLanguageIndex(language.languageNumber);
}

void ChooseMenuVariant(const TMenuVariant& variant) {
  const std::string code = MenuVariantCode(variant);
  if (code.empty()) return;
  SwitchMenuVariant(code);
  SetJobType(variant.jobType);
}

void SetJobType(int16_t jobType) {
  uint8_t block3[kJobTypeAt + 2];
  // Reads only the first 110 bytes of block 3, patches bytes 108-109 in host byte order and writes
  // those bytes back.
  ReadParamBlock(3, block3, int(sizeof block3));
  std::memcpy(block3 + kJobTypeAt, &jobType, 2);
  WriteParamBlock(3, block3, int(sizeof block3));
  UpdateMainWindowTitle(kTitleVersion);
}

void SetLanguageIndex(int16_t n) {
  uint8_t block0[kLanguageIndexAt + 2];
  ReadParamBlock(0, block0, int(sizeof block0));
  std::memcpy(block0 + kLanguageIndexAt, &n, 2);
  WriteParamBlock(0, block0, int(sizeof block0));
  LanguageIndex = n;
}

bool CopyTextFileWhole(const std::string& from, const std::string& to) {
  // Reset before the copy.
  IoErrorCode = 0;
  if (CopyWholeFile(from, to)) return true;
  // The warning is numbered text kTextNotCopied with the target path on its own line.
  ShowWarning(LanguageText(kTextNotCopied, -39) + "\r\n" + to);
  return false;
}

bool LocaleIsGerman() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(name);
    // The first non-empty variable decides, so LC_ALL=C with LANG=de_DE gives false.
    if (v != nullptr && *v != '\0') return std::strncmp(v, "de", 2) == 0;
  }
  return false;
}

void ChooseFirstStartLanguage() {
  // Only copies the files; nothing is reloaded, and index 2 matches the "EN" entry's
  // languageNumber.
  if (LocaleIsGerman() || !LanguageAvailable("EN")) return;
  CopyLanguageFiles("EN");
  SetLanguageIndex(2);
}

}  // namespace core
