#pragma once
#include <cstdint>

namespace drawing {

// Reports the error code a command left in IoErrorCode.
void ShowPathError();

// The form of the contour-correction settings (block 7). formFlags are
// or-ed into the form's field count (e.g. the click-outside bit of the
// options dialog); placement as for the input forms. Any exit but Esc
// stores the record and journals it.
void CorrectionParamsDialog(uint8_t formFlags, int16_t placement);

}  // namespace drawing
