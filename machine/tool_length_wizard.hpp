#pragma once
// The tool-length wizard: seven steps that set the reference tool and its
// length, the tool-length method, the sensor position, the reference length
// and the workpiece zero point of fixture 1, teaching positions by jogging.
// For MIMAKI and LANG MCG machines. Every value a finished step set stays in
// the record, and the record is stored at the end whatever happened (cancel
// and machine errors included).
#include <cstdint>
#include <string>

#include "core/machine_record.hpp"
#include "machine/machine_job.hpp"
#include "machine/tool_places.hpp"

namespace machine {

// The wizard's dialogs, replaceable as a whole by a test.
struct TToolLengthWizardIo {
  // A step box with the three buttons next, back and cancel, or with
  // travelQuestion the buttons of the Z travel question; 0 the box's own
  // cancel, else the button 1..3.
  int16_t (*box)(const std::string& title, const std::string& text, bool travelQuestion) = nullptr;
  // The forms; false when cancelled.
  bool (*toolForm)(int16_t& tool, float& length) = nullptr;
  bool (*methodForm)(uint8_t& method) = nullptr;
  bool (*referenceForm)(float& length) = nullptr;
  PlaceJogFn jog = nullptr;
};
extern TToolLengthWizardIo ToolLengthWizardIo;

void RunToolLengthWizard(core::TMachineRecord& rec, TMachineJob& job);

// The Z travel below which the wizard asks whether to lift the tool.
inline constexpr float kWizardSmallZTravel = 150.0f;

void ResetToolLengthWizardState();

}  // namespace machine
