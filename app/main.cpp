// The program entry: each folder above core/ wires its own hooks, in layer
// order, then the program's own entry takes over.
#include "app/program_hooks.hpp"
#include "core/program_entry.hpp"
#include "platform/process.hpp"
#include "ui/bitmap_store.hpp"

int main() {
  platform::TuneHeapForLargeBuffers();
  app::InstallProgramHooks();
  ui::LoadBitmapStore();  // the program's pictures by keyword, before anything draws
  core::ProgramEntry();
}
