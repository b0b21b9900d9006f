#pragma once
// The settings forms of the laser output over block 2: the pen parameter
// sets, the interface (file or serial port) and the fixture offset. Each
// stores only when the form was not left with Esc and a value changed.
#include <cstdint>

namespace exchange {

// The pen number (stored as the last pen), then that pen's form.
void LaserPenChoiceDialog();
// The 16 parameters of one pen (1..16).
void LaserPenDialog(int16_t pen);
void LaserInterfaceDialog();
void LaserFixtureDialog();

}  // namespace exchange
