// Arbitrary bytes as the tool-path file of a machine job, loaded with and
// without extents; the question for a default tool is answered no. Partial
// records, NaN and huge coordinates, tool numbers and pages full of tool
// heads must all load without a fault: at most 200 tools, a known status.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_files.hpp"
#include "fuzz_screen.hpp"
#include "fuzz_work_folder.hpp"
#include "core/language_texts.hpp"
#include "machine/machine_job.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string folder = [] {
    const std::string f = fuzz_files::PrivateFolder("machine_job_fuzz");
    // Numbered texts, so that every message has its text.
    std::string texts;
    for (int n = 0; n < 5500; ++n) {
      std::string line = "Text " + std::to_string(n);
      line.resize(40, ' ');
      texts += line + "\r\n";
    }
    fuzz_files::WriteFile(f + "TRUV.TX0", reinterpret_cast<const uint8_t*>(texts.data()), texts.size());
    return f;
  }();
  fuzz_work::EnterWorkFolder(folder);
  // The no-tool question, then the empty-job box and the cut tool table.
  fuzz_screen::StartScreen(320, 240, fuzz_screen::Answers(6, "no"));
  core::CloseLanguageTextFile();
  core::OpenLanguageTextFile(folder + "TRUV.TX0");
  machine::TMachineJob job;
  job.pathFile = folder + "JOB.TMP";
  fuzz_files::WriteFile(job.pathFile, data, size);
  for (bool extents : {false, true}) {
    machine::LoadMachineJob(job, extents, extents ? 1.0f : 0.0f);
    if (job.toolCount < 0 || job.toolCount > machine::kJobToolLimit) std::abort();
    if (job.status != machine::kJobLoaded && job.status != machine::kJobEmpty && job.status != machine::kJobNoTool &&
        job.status != machine::kJobDamaged)
      std::abort();
    // A job that loads holds no value the run would take as a coordinate
    // and that is no number.
    if (job.status == machine::kJobLoaded) {
      for (const core::TToolRecord& t : job.tools)
        if (!std::isfinite(float(t.FeedXY)) || !std::isfinite(float(t.EngravingDepth))) std::abort();
    }
    machine::FreeMachineJob(job);
  }
  return 0;
}
