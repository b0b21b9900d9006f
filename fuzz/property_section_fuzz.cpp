// Arbitrary bytes as the property section of a document, read as the new
// property file and merged on import into a property file that holds a few
// entries; the imported contours are then mapped. Lines of any length,
// broken key lines and numbers, lone CR and LF must pass without a fault.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/checked_files.hpp"
#include "core/param_store.hpp"
#include "core/program_folders.hpp"
#include "drawing/property_texts.hpp"
#include "fuzz_files.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string folder = [] {
    core::ResetParamsToDefaults();
    return fuzz_files::PrivateFolder("property_section_fuzz");
  }();
  core::WorkFolder = folder;
  core::ResetCheckedFilesState();
  const std::string doc = folder + "doc.SLD";
  fuzz_files::WriteFile(doc, data, size);
  const int64_t last = int64_t(size) + (size > 0 ? data[0] % 7 : 0) - 1;
  std::ofstream(folder + drawing::kPropertyFileName, std::ios::binary | std::ios::trunc)
      << "#000001\r\none\r\n#000007\r\n#031999\r\nlast\r\n";
  drawing::BeginPropertyCollection();
  drawing::ReadPropertySection(doc, 0, last, true);
  for (float z : {-1001.0f, -1007.0f, -33000.0f}) {
    core::TPathRecord r{11, 0, 0, z};
    drawing::MapImportedPropertyNumber(r);
    drawing::CollectPropertyNumber(r.z);
  }
  drawing::PropertySectionText();
  drawing::EndPropertyCollection();
  drawing::ReadPropertySection(doc, 1, last, false);
  drawing::NextPropertyNumber();
  drawing::ReadPropertyText(1);
  return 0;
}
