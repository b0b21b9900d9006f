#pragma once
// The machine screen: from here a tool-path file goes to the machine. It
// loads the machine record and the job, shows the job's summary, puts the
// machine menu (block 27) into the side menu and runs its own command loop
// until a command of 9900 or more: view commands, the set-up menus, the
// tool check, tool set-up, run, restart and preview.
#include <cstdint>
#include <string>

#include "core/machine_record.hpp"
#include "machine/machine_job.hpp"

namespace machine {

// The set-up pages and commands of later parts of the machine control sit
// in these slots; an empty slot shows that it is not available yet.
struct TMachineScreenEntries {
  void (*EditFixtures)(core::TMachineRecord& rec, TMachineJob& job) = nullptr;
  void (*EditToolLengths)(core::TMachineRecord& rec, TMachineJob& job) = nullptr;
  void (*EditToolPlaces)(core::TMachineRecord& rec, TMachineJob& job) = nullptr;
  void (*TeachInPoints)(core::TMachineRecord& rec, TMachineJob& job) = nullptr;
  void (*RunToolLengthWizard)(core::TMachineRecord& rec, TMachineJob& job) = nullptr;
  void (*RunProbeEngraveMenu)(core::TMachineRecord& rec, TMachineJob& job) = nullptr;
  void (*ScanReliefByProbe)(core::TMachineRecord& rec, TMachineJob& job) = nullptr;
};
extern TMachineScreenEntries MachineScreenEntries;

// pathFile: the tool-path file; machineType -1 keeps the record's type.
void MachineOutputScreen(const std::string& pathFile, int16_t machineType);

// "MIMAKI", "LANG MCG", ... ; "undef" for a type without a name.
std::string MachineTypeName(uint8_t type);
// Side-menu entries 2, 4 and 10 (tool changer, tool-length wizard, probe
// and engrave) greyed for the machines without a tool changer.
void UpdateMachineMenuEntries(uint8_t type);
bool TypeWithoutChanger(uint8_t type);

// The job's tools edited in memory (command 3218); the depths follow and
// a change sounds the alert with its help topic.
void CheckJobTools(TMachineJob& job);
// Status 0; a tool whose depth is greater than its deepest Z raises it.
void UpdateJobToolDepths(TMachineJob& job);
// Whether any tool differs from the copy in its name, the ten values from
// its depth to its tool life, or its tool number.
bool JobToolsDiffer(const TMachineJob& job, const std::vector<core::TToolRecord>& copy);

// The state of the open screen, for the commands and for tests.
struct TMachineScreen {
  core::TMachineRecord rec{};
  uint8_t type = 0;
  TMachineJob job;
  std::string pathFile;
};
// One command of the screen's table, with the common tail (disconnect,
// error message).
void RunMachineScreenCommand(TMachineScreen& screen, uint16_t code);

}  // namespace machine
