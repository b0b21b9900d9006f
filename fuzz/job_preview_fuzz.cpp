// Arbitrary path records behind one tool head through the job loader, the
// job run's preview and a run on the file driver into memory. Depths of 0,
// NaN or huge values, any kinds, partial records: no fault, no endless
// walk (the run's record budget bounds it).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_files.hpp"
#include "core/checked_files.hpp"
#include "core/language_texts.hpp"
#include "core/machine_record.hpp"
#include "core/param_store.hpp"
#include "core/program_folders.hpp"
#include "core/record_channels.hpp"
#include "core/tool_record.hpp"
#include "machine/din_iso_driver.hpp"
#include "machine/job_run.hpp"
#include "machine/machine_driver.hpp"
#include "platform/backend.hpp"

namespace {

struct TMemory final : machine::TDinOutput {
  size_t bytes = 0;
  bool Write(std::string_view b) override { return bytes += b.size(), true; }
  bool Finish() override { return true; }
};
std::unique_ptr<machine::TDinOutput> Memory(const std::string&) { return std::make_unique<TMemory>(); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string folder = fuzz_files::PrivateFolder("job_preview_fuzz");
  // A damaged job is refused with a message, which the script answers; a
  // second box without an answer ends the run loudly. The progress window
  // reads the (virtual) clock; the wait outlasts every run.
  platform::SetHost(platform::CreateHeadlessBackend(64, 64, "answer ok\nwait 2000000000\n"));
  core::WorkFolder = core::ProgramFolder = folder;
  core::ResetCheckedFilesState();
  core::ResetRecordChannelsState();
  core::ResetParamStoreState();
  core::ResetParamsToDefaults();
  machine::ResetMachineDriverState();
  machine::ResetDinIsoDriverState();
  machine::InstallDinIsoDriver();
  machine::DinOutputFactory = Memory;
  machine::JobRunRecordBudget = 20000;

  // One tool and a contour give the job a tool and an extent; whole records
  // only, so the walk never meets a read error (its message would wait).
  core::TToolRecord tool;
  core::InitToolRecord(tool, 7);
  tool.ToolNumber = 1;
  std::vector<core::TPathRecord> head = {{1, 0, 0, 0}, {5, 20, 20, 0}, {6, 0, 0, 0}, {7, 0, 0, 0}};
  for (const core::TPathRecord& r : core::ToolToPathRecords(tool)) head.push_back(r);
  head.push_back({11, 0, 0, 0});
  head.push_back({10, 10, 10, 0});
  std::string bytes(head.size() * sizeof(core::TPathRecord), '\0');
  std::memcpy(bytes.data(), head.data(), bytes.size());
  // Tool records in the input would make the loader ask questions; they
  // become lines.
  const size_t whole = std::min<size_t>(size / 13, 200) * 13;
  std::string body(reinterpret_cast<const char*>(data), whole);
  for (size_t p = 0; p < body.size(); p += 13)
    if (uint8_t(body[p]) >= core::kToolRecordFirstKind || uint8_t(body[p]) <= 7) body[p] = 10;
  fuzz_files::WriteFile(folder + "job.tmp", reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  {
    std::FILE* f = std::fopen((folder + "job.tmp").c_str(), "ab");
    if (f != nullptr) std::fwrite(body.data(), 1, body.size(), f), std::fclose(f);
  }

  core::TMachineRecord rec;
  core::ReadParamBlock(core::kMachineBlock, &rec, int(sizeof rec));
  rec.MachineType = machine::kDinIso;
  rec.CheckTravel = 'N', rec.ArrayRun = 'N', rec.Repetitions = 0, rec.ShowRunIn3D = 'N';
  rec.OutputVariant = int16_t(size > 0 ? data[0] % machine::kDinDialectCount : 0);
  machine::TMachineJob job;
  job.pathFile = folder + "job.tmp";
  machine::LoadMachineJob(job, false, 0.0f);
  if (job.status == machine::kJobLoaded) {
    // Without a path length the progress window neither polls for the
    // user's stop nor asks about it: no input is scripted here.
    for (core::TToolRecord& t : job.tools) t.Value108 = 0;
    machine::RunMachineJob(rec, job, machine::kRunPreview);
    machine::SetDinIsoToolTable(&job.tools);
    machine::RunMachineJob(rec, job, machine::kRunJob);
    machine::SetDinIsoToolTable(nullptr);
  }
  machine::FreeMachineJob(job);
  machine::MachineErrorCode = 0;
  for (int i = 1; i <= core::kChannelCount; ++i)
    if (core::ChannelKinds[i] != 0) std::abort();  // a channel left open
  core::ResetRecordChannelsState();
  return 0;
}
