// Arbitrary bytes as a LANG MCG controller's answers to "l", "5", "7" and
// 0x8E, through the simulated controller on a pty and the virtual clock of
// a headless run: the driver's waits, counters, measuring runs and the
// step-search probe. No fault, and every wait ends by its answer, its
// time-out or the scripted Esc (the input runs out, the controller falls
// silent, and "l" has no time-out of its own).
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz_files.hpp"
#include "core/checked_files.hpp"
#include "core/language_texts.hpp"
#include "core/machine_record.hpp"
#include "core/param_store.hpp"
#include "core/program_folders.hpp"
#include "machine/machine_driver.hpp"
#include "machine/mcg_driver.hpp"
#include "machine/serial_port.hpp"
#include "platform/backend.hpp"
#include "tests/machine/mcg_peer.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string folder = fuzz_files::PrivateFolder("mcg_replies_fuzz");
  if (size > 4096) return 0;
  // A fresh script each input: each Esc comes long after any answer could,
  // one for each wait that may be left without an answer.
  std::string script;
  for (int i = 0; i < 4; ++i) script += "wait 120000\nkey Esc\nanswer yes\n";
  platform::SetHost(platform::CreateHeadlessBackend(64, 64, script + "wait 2000000000\n"));
  core::WorkFolder = core::ProgramFolder = folder;
  core::ResetCheckedFilesState();
  core::ResetParamStoreState();
  core::ResetParamsToDefaults();
  machine::ResetSerialPortState();
  machine::ResetMachineDriverState();
  machine::ResetMcgDriverState();
  machine::InstallMcgDriver();

  machine_test::McgPeer peer(0.01f, 0.01f, 0.01f);
  peer.pty.MapAsPort(folder, 1);
  peer.Script(std::string(reinterpret_cast<const char*>(data), size));

  core::TMachineRecord rec{};
  core::ReadParamBlock(core::kMachineBlock, &rec, int(sizeof rec));
  rec.MachineType = machine::kLangMcg;
  rec.ComPort = 1, rec.BaudRate = 9600, rec.Parity = 'N', rec.StopBits = 1, rec.DataBits = 8;
  rec.Handshake = machine::kHandshakeOff, rec.ByteDelay = 0;
  rec.StepX = rec.StepY = rec.StepZ = 0.01f;
  rec.SpindleWait = 0, rec.ClampReleaseWaitMs = 0;

  machine::OpenMachine(rec, core::TToolRecord{});
  machine::WaitMcgReady();
  float x = 0, y = 0;
  machine::ReadMachineCounters(rec, x, y, 0);
  machine::MachineProbeAt(rec, 1, 2, 3);
  const float z = machine::ProbeZDown(rec);
  if (!(z < 0) && machine::MachineErrorCode != 0) __builtin_trap();  // a failure never reads as a height
  machine::CloseMachineNormal(rec);
  float ox, oy, oz;
  const bool found = machine::RunMcgProbeCycle(machine::kMcgProbeXY, machine::kMcgLiftBoth, rec, 0, 0, 1, 30, 3, ox,
                                               oy, oz);
  if (!found && (ox != 0 || oy != 0 || oz != 1)) __builtin_trap();  // a failed probe keeps its start
  machine::MachineErrorCode = 0;
  machine::ResetMcgDriverState();
  machine::ResetSerialPortState();
  return 0;
}
