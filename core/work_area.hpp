#pragma once
// The work area in millimetres: what the view is fitted to at start, and
// what is kept in the work-area settings (block 3, bytes 14..31) at exit.
#include "core/path_records.hpp"

namespace core {

extern TBox2D WorkAreaBox;

// Takes the work-area box from the settings image into WorkAreaBox.
void ApplyWorkAreaFromSettings();
// Stores WorkAreaBox back into the settings image.
void StoreWorkAreaInSettings();

}  // namespace core
