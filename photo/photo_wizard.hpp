#pragma once
// The photo-engraving wizard: a menu at the right edge of the view that
// leads in five steps from a picture to an exported engraving (import,
// relief filter, mirror, raster method, export), with next, back, help and
// end. A step entry acts only while the step counter stands at it; the
// counter advances when the step produced what the next one needs, and it
// survives the closing of the wizard, so the wizard reopens where it was.
// The line-cut wizard is the same with the line hatch as its method step.
#include <cstdint>

#include "ui/choice_menu.hpp"

namespace photo {

// 0 import, 1 relief filter, 2 mirror, 3 raster method, 4 export.
extern int8_t WizardStep;

enum class TWizardAction : uint8_t { None, Import, Filter, Mirror, Method, Export, Help, End };

struct TWizardOutcome {
  TWizardAction action = TWizardAction::None;
  int8_t step = 0;     // the step afterwards
  bool beep = false;   // next at the last step, back at the first
  bool ends = false;   // the wizard closes
};

// The wizard's rule for a chosen entry (1..9; 0 the right button or a
// close; anything else does nothing) at a step. `relief` and `layers` are
// what the step finds: the relief work file holds a relief, a tool-path
// layer holds records. The import and the method step look after their
// action ran; the others before.
TWizardOutcome WizardTransition(int16_t chosen, int8_t step, bool relief, bool layers);

// Each returns the kind of the last method that ran to its end (1 point
// raster, 2 dither, 3 line hatch or contour hatching), 0 when none did.
uint16_t PhotoEngravingWizard(uint16_t previewKind, uint16_t previewPalette);
uint16_t LineCutWizard(uint16_t previewKind, uint16_t previewPalette);
// The menu as a pass shows it, for the layout.
void BuildWizardMenu(ui::TChoiceMenu& menu, bool lineCut);

void ResetPhotoWizardState();

}  // namespace photo
