#include "ui/program_menu.hpp"

#include <array>

#include "core/checked_files.hpp"
#include "core/display_options.hpp"
#include "core/input_polling.hpp"
#include "core/language_texts.hpp"
#include "core/param_store.hpp"
#include "core/program_folders.hpp"
#include "core/program_hooks.hpp"
#include "core/system_helpers.hpp"
#include "core/work_file_names.hpp"
#include "platform/files.hpp"
#include "ui/choice_menu.hpp"
#include "ui/help_topics.hpp"
#include "ui/language_menu.hpp"
#include "ui/side_menus.hpp"
#include "ui/text_windows.hpp"
#include "ui/view_input.hpp"

namespace ui {
namespace {

constexpr int kOptionByte = 102;
constexpr uint8_t kOptionBit = 2;
constexpr int16_t kTextTitle = 1251, kTextNote1 = 2188, kTextNote2 = 2189, kTextOption = 1155, kTextYes = 363,
                  kTextNo = 364, kTextReset = 2636, kTextHelp = 2837, kTextJournal = 1008, kTextLanguage = 1716,
                  kTextVariant = 3530, kTextLink = 4024, kTextResetQuestion = 2635, kTextDefaults = 1019,
                  kTextPageMissing = 3900, kTextPageInstall1 = 3901, kTextPageInstall2 = 3902;
constexpr int kJournalKind = 5;

uint8_t OptionByte() {
  uint8_t block0[kOptionByte + 1];
  core::ReadParamBlock(0, block0, int(sizeof block0));
  return block0[kOptionByte];
}

std::string Text(int16_t n, int16_t length) { return core::LanguageText(n, length); }

void FillEntries(TChoiceMenu& menu, bool withLink) {
  const bool set = (OptionByte() & kOptionBit) != 0;
  // Both lines show the flag of the language spoken now.
  const std::string flagKey = SessionLanguageFlag();
  const char* const flag = flagKey.c_str();
  const std::array<std::pair<std::string, const char*>, 7> entries = {{
      {Text(kTextOption, 29) + YesNoSuffix(set), set ? "AUSWAHL" : "NOTAUSW"},
      {Text(kTextReset, -20), "Parameter"},
      {Text(kTextHelp, -20), "HILFE_W"},
      {Text(kTextJournal, -20), "MenueRec"},
      {Text(kTextLanguage, -20), flag},
      {Text(kTextVariant, -39), flag},
      {withLink ? Text(kTextLink, -39) : std::string(), withLink ? "_INTERNET" : ""},
  }};
  for (size_t i = 0; i < entries.size(); ++i) {
    menu.entries[i] = entries[i].first;
    menu.pictureKeys[i] = entries[i].second;
  }
}

}  // namespace

std::string YesNoSuffix(bool flag) { return Text(flag ? kTextYes : kTextNo, -8) + "."; }

void ToggleProgramMenuOption(uint8_t bit) {
  uint8_t block0[kOptionByte + 1];
  core::ReadParamBlock(0, block0, int(sizeof block0));
  block0[kOptionByte] ^= bit;
  core::WriteParamBlock(0, block0, int(sizeof block0));
}

bool ResetParameters() {
  if (!core::AskYesNo(Text(kTextResetQuestion, -39) + "\r\n" + Text(kTextDefaults, -39))) return false;
  // The settings file stays as it is: the next save keeps it as "TRUVAlt.PAR",
  // and a run that ends before then still has the user's settings.
  core::ResetParamsToDefaults();
  core::CreateEmptyFile(core::kResetListWorkFile);
  core::CallHook(core::Hooks.RedrawDrawing, uint8_t(2));
  return true;
}

void ShowJournalFile() {
  core::LogJournalText("Edit: ");
  EditProgramTextFile(kJournalKind);
  WaitMouseRelease();
  core::RepaintFlag = 0;
}

void OpenHelpPage(const std::string& page) {
  const std::string folder = core::FolderJoin(core::ProgramFolder, "help/");
  const std::string path = platform::ResolveExistingPath(folder + page);
  if (platform::FileExists(path)) {
    core::OpenDocumentOrLink(path);
    return;
  }
  core::ShowWarning(Text(kTextPageMissing, -39) + "\r\n" + Text(kTextPageInstall1, -39) + "\r\n" +
                    Text(kTextPageInstall2, -39) + "\r\n" + folder);
}

void OpenEditionHtmlHelp() { OpenHelpPage(kEditionHelpPage); }

std::string ReadInfoLink() {
  if (!platform::FileExists(kInfoLinkFile)) return {};
  core::TTextFile f;
  core::TextFileAssign(f, kInfoLinkFile);
  std::string line;
  if (core::TextFileReset(f)) {
    core::TextReadLine(f, line, 255);
    core::TextFileClose(f);
  }
  return line;
}

void OpenInfoLink() {
  const std::string link = ReadInfoLink();
  // The line goes to the desktop's opener as one argument, never through a shell.
  if (!link.empty()) core::OpenDocumentOrLink(link);
}

void FillProgramMenu(TChoiceMenu& menu, TChoiceNoteLines& notes) {
  // Read anew each time: a language switch changes every text.
  menu.title = Text(kTextTitle, -29);
  menu.pictureName = "ProgrammHilfe1";
  menu.pictureWidth = 60;
  menu.pictureHeight = 40;
  notes = {};
  notes[0] = Text(kTextNote1, -20);
  notes[1] = Text(kTextNote2, -20);
  menu.noteLines = &notes;
  FillEntries(menu, platform::FileExists(kInfoLinkFile));
}

bool ProgramMenu() {
  TChoiceMenu menu;
  ClearChoiceMenu(menu);
  menu.x = core::MouseX;
  menu.y = int16_t(core::MouseY - 32);
  TChoiceNoteLines notes{};
  bool reload = false;
  for (;;) {
    FillProgramMenu(menu, notes);
    RunChoiceMenu(menu);
    switch (menu.selection) {
      case 1: ToggleProgramMenuOption(kOptionBit); break;
      case 2: reload = ResetParameters() || reload; break;
      case 3: ShowHelpPage(kProgramHelpTopic); break;
      case 4: ShowJournalFile(); break;
      case 5:
        LanguageMenu();
        reload = true;
        break;
      case 6: MenuVariantMenu(); break;
      case 7: OpenInfoLink(); return reload;
      default: return reload;
    }
  }
}

void RunProgramMenu() {
  if (!ProgramMenu()) return;
  LoadMenuHeaderLine(0);
  ShowMenuBlock(2);
}

}  // namespace ui
