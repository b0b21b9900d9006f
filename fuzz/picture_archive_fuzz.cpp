// The picture archive as the dialogs meet it: any bytes are taken as an
// archive, then members are looked up and decoded as the dialogs draw them.
// The first entry's name (as far as the input has one) is asked for, so that
// inputs whose head holds together reach the member reading and the decoding
// of BMP and GIF members; broken heads must be refused without reading beyond
// the archive. The archive is read from memory; every 16th input also goes
// through a file, the way the dialogs open it.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "fuzz_files.hpp"
#include "core/base_drawing.hpp"
#include "core/main_window.hpp"
#include "platform/backend.hpp"
#include "ui/picture_archive.hpp"
#include "ui/pictures.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string archive = [] {
    platform::SetHost(platform::CreateHeadlessBackend(160, 120, "wait 100000\n"));
    core::AcquireScreenDC();
    core::ReadClientSize(core::ScreenMaxX, core::ScreenMaxY);
    return fuzz_files::PrivateFolder("archive_fuzz") + "ARCHIVE.DAT";
  }();
  const std::span<const uint8_t> bytes(data, size);
  std::string first;
  if (size > 11) first.assign(reinterpret_cast<const char*>(data) + 12, std::min<size_t>(data[11], size - 12));
  std::vector<uint8_t> member;
  ui::ReadArchiveMemberFromBytes(bytes, "LOGO.GIF", member);
  if (ui::ReadArchiveMemberFromBytes(bytes, first, member)) {
    std::vector<uint8_t> bmp;
    if (ui::GifToIndexedBmp(member, bmp)) member.swap(bmp);
    ui::DrawIndexedBmp(member, ui::kTransparentTopLeft, 3, 1.4f, 4, 150, 110);
  }
  if (size % 16 != 0) return 0;
  fuzz_files::WriteFile(archive, data, size);
  ui::ShowArchivePicture(archive, first, 3, 4, 150, 110, 256, 2.8f);
  return 0;
}
