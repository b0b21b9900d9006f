#pragma once
// Teach-in digitising: points of a real workpiece taken by moving the
// machine to them with the jog panel. Every accepted position that differs
// from the last one is appended to a drawing layer as a single-point contour
// (contour start, then a point with Z or a line to it in the plane),
// relative to the zero point of the fixture in use; a lower-case axis letter
// turns that axis round. The layer file is opened (made when missing)
// before the machine is, so a layer that cannot be written teaches nothing;
// a write failure while teaching stops with its message and keeps the
// points written before it.
#include <cstdint>
#include <string_view>

#include "core/machine_record.hpp"
#include "machine/machine_job.hpp"

namespace machine {

// The form and the panel, replaceable by a test: the form gives the layer
// and whether Z is recorded (false: cancelled); the panel is DrawJogPanel.
struct TTeachInIo {
  bool (*form)(int16_t& layer, bool& withZ) = nullptr;
  void (*panel)(std::string_view caption, std::string_view prompt, float& x, float& y, float& z, float& a,
                core::TMachineRecord& rec, uint8_t panelMode, uint8_t axisFlags) = nullptr;
};
extern TTeachInIo TeachInIo;

void TeachInPoints(core::TMachineRecord& rec, TMachineJob& job);

void ResetTeachInState();

}  // namespace machine
