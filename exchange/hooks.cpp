// The file dialog's previews and the commands reach the format readers and
// writers through the hook tables filled here.
#include "exchange/hooks.hpp"

#include "exchange/export_menu.hpp"
#include "exchange/sor_program.hpp"
#include "photo/export_hooks.hpp"

namespace exchange {

void InstallHooks() {
  InstallPreviewHooks();
  photo::ExportHooks.ExportMenu = ExportMenu;
  photo::ExportHooks.ImportExportDispatch = ImportExportDispatch;
}

}  // namespace exchange
