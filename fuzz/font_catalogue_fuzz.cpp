// Arbitrary bytes as the font catalogue "TRUVVZE.PAR": the count is
// believed only as far as the file holds whole entries (never above 2000),
// and every entry becomes a picker row without reading past its fields.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/checked_files.hpp"
#include "core/program_folders.hpp"
#include "drawing/engraving_fonts.hpp"
#include "fuzz_files.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string folder = fuzz_files::PrivateFolder("font_catalogue_fuzz");
  core::ProgramFolder = core::WorkFolder = folder;
  core::ResetCheckedFilesState();
  fuzz_files::WriteFile(folder + drawing::kFontCatalogueName, data, size);
  drawing::TFontCatalogue catalogue;
  drawing::ReadFontCatalogue(catalogue);
  const size_t held = size < 2 ? 0 : (size - 2) / size_t(drawing::kCatalogueEntryBytes);
  if (catalogue.Count() > drawing::kMaxCatalogueFonts || size_t(catalogue.Count()) > held) std::abort();
  if (catalogue.descriptions.size() != catalogue.names.size()) std::abort();
  for (int i = 0; i < catalogue.Count(); ++i) {
    const std::string row = drawing::FontPickerRowText(catalogue.names[size_t(i)], catalogue.descriptions[size_t(i)]);
    if (row.size() > 9 + 2 + 32) std::abort();
  }
  return 0;
}
