#include "exchange/file_choice.hpp"

#include "core/checked_files.hpp"
#include "core/language_texts.hpp"
#include "core/param_store.hpp"
#include "core/string_helpers.hpp"
#include "ui/file_dialog.hpp"

namespace exchange {

namespace {
constexpr int kExportFolderBlock = 11, kImportFolderBlock = 50;
constexpr uint8_t kOpenMode = 0, kSaveMode = 1;
constexpr int16_t kTextWriteError = 8;
}  // namespace

void ShowExportWriteError() {
  core::ShowErrorText(kTextWriteError);
  core::IoErrorCode = 0;
}

std::string ChooseExchangeFile(const std::string& extension, uint8_t kind, bool save) {
  const int block = save ? kExportFolderBlock : kImportFolderBlock;
  core::PathString<255> folder{};
  core::ReadParamBlock(block, &folder, int(sizeof folder));
  std::string name;
  ui::RunFileDialog(ui::UserFilesStartFolder(folder.Get()), extension, kind, save ? kSaveMode : kOpenMode, name);
  if (name.empty()) return name;
  // A folder too deep for the field is not kept (with a warning); the file is used all the same.
  if (core::SetPathField(folder, core::PathComponent(name, 'D'), "TRUV.PAR, Block " + std::to_string(block)))
    core::WriteParamBlock(block, &folder, int(sizeof folder));
  return name;
}

}  // namespace exchange
