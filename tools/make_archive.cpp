// Packs picture files into a picture archive of the program:
//   make_archive OUTPUT.DAT [FILE ...]
// Each file becomes one member named after the file (without its folder),
// in the order given; the program finds members by name in upper case.
// With no files the archive holds no member, which the program reads as an
// archive without the picture asked for.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ui/picture_archive.hpp"

namespace {

bool ReadFileBytes(const std::filesystem::path& path, std::vector<uint8_t>& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

bool WriteFileBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  const std::filesystem::path temp = path.string() + ".new";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out.flush()) return false;
  }
  std::error_code ec;
  std::filesystem::rename(temp, path, ec);
  return !ec;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: make_archive OUTPUT.DAT [FILE ...]\n");
    return 2;
  }
  std::vector<ui::TArchiveMember> members;
  for (int i = 2; i < argc; ++i) {
    const std::filesystem::path path(argv[i]);
    ui::TArchiveMember m;
    m.name = path.filename().string();
    if (m.name.size() > size_t(ui::kArchiveNameLength)) {
      std::fprintf(stderr, "make_archive: name longer than %d characters: %s\n", ui::kArchiveNameLength,
                   m.name.c_str());
      return 1;
    }
    if (!ReadFileBytes(path, m.data)) {
      std::fprintf(stderr, "make_archive: cannot read %s\n", argv[i]);
      return 1;
    }
    members.push_back(std::move(m));
  }
  if (!WriteFileBytes(argv[1], ui::EncodePictureArchive(members))) {
    std::fprintf(stderr, "make_archive: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
