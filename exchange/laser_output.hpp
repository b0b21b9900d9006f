#pragma once
// Trotec laser engravers: a tool path moved into the laser's coordinates
// (origin at the work area's top left plus the fixture offset, y down),
// checked against the bed and written as the laser's job stream (header,
// a parameter block per pen, absolute moves and arcs in machine steps, job
// end) into a command file or out of the serial port.
#include <cstdint>
#include <string>
#include <vector>

#include "core/param_records.hpp"

namespace exchange {

inline constexpr int16_t kLaserSpeedy = 1, kLaserProfessional = 2;
// The job format sets no upper limit of the bed; these are the largest
// beds of both machine types, in mm of the laser's coordinates.
inline constexpr float kLaserBedLargestX = 1000.0f;
inline constexpr float kLaserBedLargestY = 1000.0f;
inline constexpr int kLaserPens = 16;

// "Trotec Speedy", "Trotec Professional" or "unbekannt".
std::string LaserTypeName(int16_t type);
// mm per machine step of a known type (0 for any other).
double LaserStep(int16_t type);
// The command lines of one pen's parameter block, in their order.
std::vector<std::string> LaserPenBlock(const core::TLaserPenParams& pen, int16_t type);

// The job: the path file into the laser's coordinates and checked against
// the bed, arcs fitted when block 0 asks for it, then the stream to the
// route of block 2 (a file: outputName, asked for when empty; written only
// when whole). IoErrorCode is 0 after a complete job, 1 after a refused,
// cancelled or broken one.
void WriteLaserJob(const std::string& pathFile, const std::string& outputName, int16_t type);

// Command 3115 from the export menu: the choice of the laser type and the
// settings dialogs.
void LaserOutputMenu(const std::string& pathFile);
// Command 3115 of the hand-over: the laser type used last, without
// questions (the menu when the stored type is unknown).
void LaserOutputDirect(const std::string& pathFile);

}  // namespace exchange
