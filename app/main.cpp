// The program entry: each folder above core/ wires its own hooks, in layer
// order, then the program's own entry takes over.
#include "core/program_entry.hpp"
#include "drawing/hooks.hpp"
#include "exchange/hooks.hpp"
#include "machine/hooks.hpp"
#include "nc/hooks.hpp"
#include "photo/hooks.hpp"
#include "platform/process.hpp"
#include "relief/hooks.hpp"
#include "ui/bitmap_store.hpp"
#include "ui/hooks.hpp"

int main() {
  platform::TuneHeapForLargeBuffers();
  ui::InstallHooks();
  drawing::InstallHooks();
  relief::InstallHooks();
  photo::InstallHooks();
  nc::InstallHooks();
  machine::InstallHooks();
  exchange::InstallHooks();
  ui::LoadBitmapStore();  // the program's pictures by keyword, before anything draws
  core::ProgramEntry();
}
