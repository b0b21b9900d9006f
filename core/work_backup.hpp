#pragma once
// Backup and undo of work files: the undo store of the changing commands.
namespace core {

void AllocUndoStore();
void FreeUndoStore();
bool UndoStoreAllocated();

}  // namespace core
