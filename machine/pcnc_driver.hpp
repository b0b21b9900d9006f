#pragma once
// Machine type 6: a PC - NC controller. Text lines ended by CR, positions in
// whole micrometres. After the first absolute move linear moves go out as
// compact words per axis, each the shorter of a relative and an absolute
// form.
namespace machine {

// Fills the slot of type 6.
void InstallPcNcDriver();
// No state.
void ResetPcNcDriverState();

}  // namespace machine
