#pragma once
// What every target that hands its input to a reader of files needs: a
// private folder for the run (in shared memory where there is one, which
// spares the disk tens of thousands of writes) and the bytes written as a
// file.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fuzz_files {

inline std::vector<std::string>& MadeFolders() {
  static std::vector<std::string> folders;
  return folders;
}

inline void RemoveMadeFolders() {
  std::error_code ignored;
  for (const std::string& folder : MadeFolders()) std::filesystem::remove_all(folder, ignored);
}

// A fresh folder named after the target, with its trailing slash; it is
// removed when the run ends.
inline std::string PrivateFolder(const std::string& name) {
  for (const char* base : {"/dev/shm/", "/tmp/"}) {
    std::string tmpl = std::string(base) + "holvane_" + name + "_XXXXXX";
    if (const char* made = mkdtemp(tmpl.data())) {
      if (MadeFolders().empty()) std::atexit(RemoveMadeFolders);
      MadeFolders().push_back(made);
      return std::string(made) + "/";
    }
  }
  return "/tmp/";
}

inline void WriteFile(const std::string& path, const uint8_t* data, size_t size) {
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    if (size > 0) std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
}

}  // namespace fuzz_files
