// Arbitrary bytes as the stored projection "MaschPro.TMP": restored at the
// menu's opening, its description read and asked about, its offset
// rewritten and the projection made into a document. The offset stays
// within the offset dialog's range, the restored file holds exactly the
// whole path records behind the description, the path part survives the
// offset's rewrite, and a document's note lines hold at most 50 characters.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <string>

#include "fuzz_files.hpp"
#include "fuzz_screen.hpp"
#include "fuzz_work_folder.hpp"
#include "core/path_records.hpp"
#include "core/text_lines_head.hpp"
#include "drawing/sld_documents.hpp"
#include "machine/probe_engrave.hpp"
#include "platform/files.hpp"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

std::string Read(const std::string& name) {
  std::string bytes;
  Check(platform::ReadWholeFile(name, bytes) == 0);
  return bytes;
}

size_t PathBytes(size_t size) {
  const size_t d = machine::kProjectionDescriptionSize;
  return size <= d ? 0 : (size - d) / sizeof(core::TPathRecord) * sizeof(core::TPathRecord);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string folder = fuzz_files::PrivateFolder("maschpro_fuzz");
  fuzz_work::EnterWorkFolder(folder);
  // The question of AskUseProjection is answered; nothing else asks.
  fuzz_screen::StartScreen(640, 480, fuzz_screen::Answers(4, "yes"));
  machine::ResetProbeEngraveState();
  const std::string stored = folder + machine::kProjectionFileName;
  const std::string restored = folder + machine::kRestoredProjectionName;
  platform::DeleteFile(restored);
  fuzz_files::WriteFile(stored, data, size);

  machine::TMachineJob job;
  job.pathFile = job.plainPathFile = folder + "job.tmp";
  machine::RestoreProjection(job);
  const float offset = machine::ProbeEngraveState.offset;
  Check(std::isfinite(offset) && std::fabs(offset) <= machine::kMaxEngravingOffset);
  Check(job.plainPathFile == folder + "job.tmp" && job.pathFile == restored);
  const std::string input(reinterpret_cast<const char*>(data), size);
  Check(Read(restored) == input.substr(std::min(size, machine::kProjectionDescriptionSize), PathBytes(size)));

  const std::string description = machine::ReadProjectionDescription();
  Check(description == input.substr(0, machine::kProjectionDescriptionSize));
  (void)machine::DescriptionDisplayForm(description);
  Check(machine::AskUseProjection());

  std::string document;
  if (machine::ProjectionDocumentBytes(input, description, document)) {
    Check(document.size() == core::kTextLinesHeadSize + PathBytes(size));
    core::TTextLinesHead head;
    std::memcpy(&head, document.data(), sizeof head);
    for (int i = 0; i < 4; ++i) Check(head.noteLines[i][0] <= 50);
    drawing::TDocumentLayout layout;
    Check(drawing::CheckDocumentLayout(document, layout));
  } else {
    Check(PathBytes(size) == 0);
  }

  machine::ProbeEngraveState.offset = 1.5f;
  machine::UpdateProjectionOffset();
  const std::string rewritten = Read(stored);
  Check(rewritten.size() >= machine::kProjectionDescriptionSize);
  Check(rewritten.substr(machine::kProjectionDescriptionSize) ==
        input.substr(std::min(size, machine::kProjectionDescriptionSize)));
  Check(machine::OffsetOfDescription(rewritten.substr(0, machine::kProjectionDescriptionSize)) == 1.5f);
  return 0;
}
