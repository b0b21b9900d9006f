#pragma once
// Machine type 3: a machine driven through a file. Instead of talking to a
// port, the driver writes the job as a G-code program in one of fifteen
// small controller dialects (record word +9, 0..14) into the record's
// output file. The run drives it through the same operations as a real
// machine; the driver decides which blocks and words to write.
//
// The file is written under a temporary name beside the target and takes
// the target's name only when the close has written the program end: a run
// that stops on a write failure leaves the old file as it was. A failed
// create or write sets MachineErrorCode to kErrOutputFile.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/machine_record.hpp"
#include "core/tool_record.hpp"

namespace machine {

inline constexpr int kDinBufferSize = 5120;
inline constexpr int kDinDialectCount = 15;

// Where the program goes: a file by default; tests and the fuzz target put
// a memory sink or a failing one in its place.
struct TDinOutput {
  virtual ~TDinOutput() = default;
  virtual bool Write(std::string_view bytes) = 0;
  virtual bool Finish() = 0;  // the complete program takes its name
};
using TDinOutputFactory = std::unique_ptr<TDinOutput> (*)(const std::string& path);
extern TDinOutputFactory DinOutputFactory;
std::unique_ptr<TDinOutput> MakeDinFileOutput(const std::string& path);

// The date line of the header; the clock is injected in tests.
extern std::string (*DinDateTimeText)();

// The tool list written in the header: the run hands in the job's tools
// (entries up to the first tool number 0, at most 199). Without a list the
// header lists the tool OpenMachine is given.
void SetDinIsoToolTable(const std::vector<core::TToolRecord>* tools);

// The output file of the record: a bare name lies in the work folder.
std::string DinOutputPath(const core::TMachineRecord& rec);

// The number format of a dialect: three decimals without trailing zeros
// (dialect 4 keeps a trailing point), micrometres in dialect 9.
std::string DinNumber(uint16_t dialect, float x);

// Fills the slot of type 3.
void InstallDinIsoDriver();
// Default output, clock and no tool list.
void ResetDinIsoDriverState();

}  // namespace machine
