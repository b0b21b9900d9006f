#pragma once
// What the text-protocol machine drivers (vhf cnc750, Kuhlmann, PC - NC,
// Gravograph, Roland) share: sending a command byte by byte under the error
// gate, the export file that takes the commands when the record names no
// port, the closing commands that must go out even after a stop, and the
// check of the axis resolutions at connect.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/machine_record.hpp"

namespace machine {

// The command as one whole (SendComCommand); nothing while MachineErrorCode
// is set or the text is empty. purgeReceive first discards what came in. A
// non-zero SerialStatus before the command or after it (a stop requested
// while it went out, whole) sets MachineErrorCode to kind 3 with the status
// modulo 128; clearStatus then also sets SerialStatus to 0 (the Kuhlmann
// and PC - NC drivers). True when the command went out whole, also when
// the stop was asked for on the way (the machine has it).
bool SendControllerText(std::string_view text, bool purgeReceive, bool clearStatus);

// The error of a serial step, as every serial driver records it.
void NoteSerialError(bool clearStatus);

// The export file of a driver in the program (work) folder. The lines are
// held in memory and written to the end of the file in blocks (and at
// Flush), so a long job does not open the file once per command. A failed
// write sets MachineErrorCode to kErrOutputFile: nothing more goes out.
class TExportFile {
 public:
  // Creates the file empty (checked); false and the error when it fails.
  bool Create(const std::string& name);
  bool IsOpen() const { return !path_.empty(); }
  const std::string& Path() const { return path_; }
  // The line + CR LF; nothing while MachineErrorCode is set or the line is empty.
  void Line(std::string_view line);
  void Flush();

 private:
  std::string path_;
  std::string pending_;
};

// The path of a controller file in the program folder.
std::string ControllerFilePath(const char* name);

// Lifts the error gate for the closing and flushing commands of a driver
// whose connection is still there (the port open, or an export file): a stop
// by the user or an error must not leave spray, extraction or the spindle
// on. After the user's stop during a wait of the port the port takes them
// again (ResumeComForStop); the moves a driver still holds from the stopped
// job are dropped (DropHeldRunPoints). The error that was set comes back
// when the gate closes again, for ReportMachineError; an error of the
// closing commands themselves is kept only when none was set before.
class TClosingGate {
 public:
  explicit TClosingGate(bool connected);
  ~TClosingGate();
  TClosingGate(const TClosingGate&) = delete;
  TClosingGate& operator=(const TClosingGate&) = delete;
  // An error was pending when the gate opened: the closing commands then
  // also stop the spindle and raise the tool, which a normal end has done.
  bool AfterError() const { return saved_ != 0; }

 private:
  uint16_t saved_;
};

// A resolution of 0 or less (a damaged machine file) would divide every
// position by zero: the connect refuses it with a warning (text 5710) and
// MachineErrorCode kind 5, which shows nothing more. withA also tests the
// A axis. True when all are usable.
bool AxisStepsUsable(const core::TMachineRecord& rec, bool withA);

// Steps of a distance: round(mm / step) as whole-number text, clamped to the
// range of a 32-bit number (a hostile record cannot overflow the conversion).
std::string StepText(float mm, float step);
// round(v) as whole-number text, clamped the same way.
std::string WholeText(double v);

// Opens the port with the record's settings (+369 .. +378); a failure sets
// MachineErrorCode kind 3. False when the port is not usable.
bool OpenRecordPort(const core::TMachineRecord& rec);

// The fit tolerance of the arc-run collector: settings block 0, f32 at byte
// 27; 0 (and anything not above 0) switches the collector off.
float ArcRunTolerance();

// x with up to `decimals` decimals, trailing zeros and a bare point removed,
// no leading blanks ("1.2", "10", "-2.5").
std::string TrimmedDecimals(double x, int decimals);

// One reply line from the machine: characters from `read` until `end`
// (kept in the line) or until SerialStatus is set; at most 255 characters.
std::string ReadReplyLine(uint8_t (*read)(), char end);

// The first number of text from pos on: the first run of digits, "+", "-"
// and "." after any other characters; pos moves behind it. 0 when there is
// none or the run is no number; kept within +-1e9.
double NextReplyNumber(std::string_view text, size_t& pos);
// Whether the first run of number characters of the text is a number: what
// NextReplyNumber reads from the start is the machine's, not a 0 put in for
// a reply without one.
bool ReplyHoldsNumber(std::string_view text);

}  // namespace machine
