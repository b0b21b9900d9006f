// Arbitrary 4,075 bytes as a machine parameter file: the load and its
// checks, then a preview run of a small job with the record taken. Either
// the file is refused, or the record holds its invariants (string lengths
// within their fields, serial values and fixture in range, resolutions and
// unit factor finite and above 0, an output file without folders).
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_files.hpp"
#include "core/checked_files.hpp"
#include "core/machine_record.hpp"
#include "core/param_store.hpp"
#include "core/program_folders.hpp"
#include "core/record_channels.hpp"
#include "core/tool_record.hpp"
#include "machine/job_run.hpp"
#include "machine/machine_driver.hpp"
#include "machine/pam_files.hpp"
#include "platform/backend.hpp"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

bool Positive(float v) { return std::isfinite(v) && v > 0.0f; }

void CheckInvariants(const core::TMachineRecord& r) {
  Check(r.MachineType <= 10);
  Check(r.OptionFlags.length <= 15);
  for (int i = 0; i < core::kFixtureCount; ++i) Check(r.Fixtures[i].Name.length <= 37);
  Check(r.CurrentFixture >= 1 && r.CurrentFixture <= core::kFixtureCount);
  Check(Positive(r.StepX) && Positive(r.StepY) && Positive(r.StepZ) && Positive(r.StepA) && Positive(r.UnitFactor));
  const int32_t baud = r.BaudRate;
  Check(r.ComPort <= 4 && baud >= 110 && baud <= 115200);
  Check(r.Parity == 'E' || r.Parity == 'N' || r.Parity == 'O');
  Check((r.StopBits == 1 || r.StopBits == 2) && (r.DataBits == 7 || r.DataBits == 8));
  Check(r.Handshake >= 1 && r.Handshake <= 3);
  const std::string out = r.OutputFile.Get();
  Check(!out.empty() && out.find_first_of("/\\:") == std::string::npos && out != "..");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string folder = fuzz_files::PrivateFolder("pam_file_fuzz");
  // Settings whose steps put the job beyond what the controller's numbers
  // hold refuse the run with one message, which the script answers; a second
  // box without an answer ends the run loudly.
  platform::SetHost(platform::CreateHeadlessBackend(64, 64, "answer ok\nwait 2000000000\n"));
  core::WorkFolder = core::ProgramFolder = folder;
  core::ResetCheckedFilesState();
  core::ResetRecordChannelsState();
  core::ResetParamStoreState();
  core::ResetParamsToDefaults();
  machine::ResetMachineDriverState();
  machine::JobRunRecordBudget = 2000;

  std::string bytes(reinterpret_cast<const char*>(data), std::min(size, machine::kPamFileSize));
  bytes.resize(machine::kPamFileSize, '\0');
  core::TMachineRecord rec = core::DefaultMachineRecord();
  std::vector<int16_t> corrected;
  const machine::TPamLoad result = machine::TakePamBytes(bytes, rec, corrected);
  if (result == machine::TPamLoad::BadType) return 0;
  Check(result == machine::TPamLoad::Loaded || result == machine::TPamLoad::Corrected);
  CheckInvariants(rec);

  // The preview asks nothing: no travel check, array, repetitions or view.
  rec.CheckTravel = 'N', rec.ArrayRun = 'N', rec.Repetitions = 0, rec.ShowRunIn3D = 'N';
  core::TToolRecord tool;
  core::InitToolRecord(tool, 7);
  tool.ToolNumber = 1;
  tool.Value108 = 0;  // without a path length the progress window asks nothing
  std::vector<core::TPathRecord> path = {{1, 0, 0, 0}, {5, 20, 20, 0}, {6, 0, 0, 0}, {7, 0, 0, 0}};
  for (const core::TPathRecord& r : core::ToolToPathRecords(tool)) path.push_back(r);
  for (const core::TPathRecord& r : {core::TPathRecord{11, 0, 0, 0}, {10, 10, 10, 0}, {12, 15, 5, 0.3f}})
    path.push_back(r);
  fuzz_files::WriteFile(folder + "job.tmp", reinterpret_cast<const uint8_t*>(path.data()),
                        path.size() * sizeof(core::TPathRecord));
  machine::TMachineJob job;
  job.pathFile = folder + "job.tmp";
  machine::LoadMachineJob(job, false, 0.0f);
  if (job.status == machine::kJobLoaded) {
    for (core::TToolRecord& t : job.tools) t.Value108 = 0;
    machine::RunMachineJob(rec, job, machine::kRunPreview);
  }
  machine::FreeMachineJob(job);
  machine::MachineErrorCode = 0;
  core::ResetRecordChannelsState();
  return 0;
}
