#include "photo/export_hooks.hpp"

namespace photo {

TExportHooks ExportHooks;

}  // namespace photo
