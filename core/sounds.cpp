#include "core/sounds.hpp"

#include "core/program_folders.hpp"
#include "platform/backend.hpp"
#include "platform/files.hpp"

namespace core {

bool PlaySoundById(int16_t id) {
  const char* name = nullptr;
  switch (id) {
    case 10: name = "StartAuf.wav"; break;
    case 30: name = "EndeBYE.wav"; break;
    default: return false;
  }
  const std::string path = platform::ResolveExistingPath(FolderJoin(FolderJoin(WorkFolder, "VMedia"), name));
  if (!platform::FileExists(path)) return false;
  platform::Host().PlayWav(path);
  return true;
}

}  // namespace core
