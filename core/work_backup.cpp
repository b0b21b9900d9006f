#include "core/work_backup.hpp"

namespace core {

namespace {
bool gUndoStore = false;
}  // namespace

void AllocUndoStore() { gUndoStore = true; }
void FreeUndoStore() { gUndoStore = false; }
bool UndoStoreAllocated() { return gUndoStore; }

}  // namespace core
