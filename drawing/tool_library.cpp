#include "drawing/tool_library.hpp"

#include <cstring>
#include <memory>
#include <vector>

#include "core/checked_files.hpp"
#include "core/language_texts.hpp"
#include "core/param_store.hpp"
#include "core/text_lines_head.hpp"
#include "drawing/tool_table.hpp"
#include "ui/file_dialog.hpp"
#include "ui/form_parts.hpp"

namespace drawing {
namespace {

constexpr uint8_t kKindToolLibrary = 11;
constexpr uint8_t kDialogOpen = 0, kDialogSave = 1;
constexpr int16_t kTextNoToolLibrary = 4550, kTextWriteError = 8;

static_assert(sizeof(core::TTextLinesHead::noteLines) == size_t(kToolLibraryNoteBytes));
static_assert(kToolLibraryBytes == 28204);

uint8_t* DocumentNote() { return &core::TextLinesHead.noteLines[0][0]; }

std::string ToolFolderSetting() {
  core::PathString<255> folder{};
  core::ReadParamBlock(kToolFolderBlock, &folder, int(sizeof folder));
  std::string text = folder.Get();
  if (!text.empty() && text.back() != '/') text += '/';
  return text;
}

void StoreToolFolderSetting(const std::string& chosenName) {
  core::PathString<255> folder{};
  core::ReadParamBlock(kToolFolderBlock, &folder, int(sizeof folder));
  core::SetPathField(folder, core::PathComponent(chosenName, 'D'), "TRUV.PAR, Block 61: Folder");
  core::WriteParamBlock(kToolFolderBlock, &folder, int(sizeof folder));
}

std::string AskToolLibraryName(uint8_t mode) {
  std::string name;
  ui::RunFileDialog(ui::UserFilesStartFolder(ToolFolderSetting()), ".WZB", kKindToolLibrary, mode, name);
  if (!name.empty()) StoreToolFolderSetting(name);
  return name;
}

}  // namespace

bool WriteToolLibrary(const std::string& name, const uint8_t* note, const core::TToolTable& table) {
  std::string bytes(size_t(kToolLibraryBytes), '\0');
  std::memcpy(bytes.data(), note, size_t(kToolLibraryNoteBytes));
  std::memcpy(bytes.data() + kToolLibraryNoteBytes, table.data(), sizeof table);
  return core::WriteWholeFile(name, bytes);
}

TToolLibraryRead ReadToolLibrary(const std::string& name, core::TToolTable& table) {
  const int32_t before = core::IoErrorCode;
  core::IoErrorCode = 0;
  core::TFile f;
  core::FileAssign(f, name);
  core::FileReset(f, 1, core::kAccessRead);
  if (core::IoErrorCode != 0) return TToolLibraryRead::kUnreadable;
  // Anything but a whole library would mix its bytes into the table.
  if (core::FileRecordCount(f) != kToolLibraryBytes) {
    core::FileClose(f);
    core::IoErrorCode = before;
    return TToolLibraryRead::kWrongSize;
  }
  std::vector<uint8_t> bytes(static_cast<size_t>(kToolLibraryBytes));
  int32_t read = 0;
  core::FileBlockReadLong(f, bytes.data(), kToolLibraryBytes, read);
  core::FileClose(f);
  if (core::IoErrorCode != 0 || read != kToolLibraryBytes) return TToolLibraryRead::kUnreadable;
  core::IoErrorCode = before;
  std::memcpy(table.data(), bytes.data() + kToolLibraryNoteBytes, sizeof table);
  for (core::TToolRecord& tool : table) core::UpgradeToolRecord(tool);
  return TToolLibraryRead::kRead;
}

void SaveToolLibraryFile() {
  // The dialog edits the document's note: it starts empty for the new file
  // and the document gets its own note back afterwards.
  uint8_t kept[kToolLibraryNoteBytes];
  std::memcpy(kept, DocumentNote(), sizeof kept);
  std::memset(DocumentNote(), 0, sizeof kept);
  const std::string name = AskToolLibraryName(kDialogSave);
  // Said in words, with the file, as every save says it: the corner's
  // error number alone tells the user nothing.
  if (!name.empty() && !WriteToolLibrary(name, DocumentNote(), *ReadToolTable()))
    core::ShowErrorBox(core::LanguageText(kTextWriteError, -39) + "\r\n" + ui::WinToDosText(name));
  std::memcpy(DocumentNote(), kept, sizeof kept);
}

void LoadToolLibraryFile() {
  const std::string name = AskToolLibraryName(kDialogOpen);
  if (name.empty()) return;
  const auto table = ReadToolTable();
  switch (ReadToolLibrary(name, *table)) {
    case TToolLibraryRead::kRead: WriteToolTable(*table); break;
    case TToolLibraryRead::kWrongSize:
      core::ShowWarning(core::LanguageText(kTextNoToolLibrary, -39) + "\r\n" + name);
      break;
    case TToolLibraryRead::kUnreadable: break;
  }
}

}  // namespace drawing
