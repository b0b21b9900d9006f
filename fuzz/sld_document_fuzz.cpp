// Arbitrary bytes as a sign document (".SLD"), opened as a new drawing and
// merged into one, in a work folder of its own: section offsets past the
// end or out of order, line counts negative or huge, pen numbers without a
// value, NaN and huge coordinates and fonts nobody has must all end in a
// refused document or a loaded one, never in a fault. A missing font is
// answered with no font and a stop, so no run waits for a user.
#include <cstdint>
#include <string>

#include "fuzz_files.hpp"
#include "fuzz_work_folder.hpp"
#include "fuzz_screen.hpp"
#include "core/checked_files.hpp"
#include "core/param_store.hpp"
#include "core/program_folders.hpp"
#include "core/record_channels.hpp"
#include "drawing/layers.hpp"
#include "drawing/sld_documents.hpp"
#include "drawing/text_layout.hpp"
#include "ui/view_transform.hpp"

namespace {

std::string SetUp() {
  core::ResetParamStoreState();
  core::ResetParamsToDefaults();
  return fuzz_files::PrivateFolder("sld_document_fuzz");
}

void NoFont(std::string& name, const std::string&) { name.clear(); }
bool Stop() { return true; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string folder = SetUp();
  fuzz_screen::StartScreen(320, 240, fuzz_screen::Answers(8));
  ui::FitViewToRect({{1, -50, -50}, {5, 150, 150}});
  core::ProgramFolder = folder;
  fuzz_work::EnterWithEmptyLayers(folder);
  drawing::ResetTextLayoutState();
  drawing::ResetSldDocumentsState();
  drawing::DocumentDialogs.PickFont = NoFont;
  drawing::DocumentDialogs.AskStop = Stop;
  const std::string name = folder + "fuzz.SLD";
  fuzz_files::WriteFile(name, data, size);
  drawing::LoadSldDocument(name, drawing::kLoadNew);
  drawing::LoadSldDocument(name, drawing::kLoadImport);
  return 0;
}
