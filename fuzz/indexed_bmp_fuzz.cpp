// The picture drawing of the dialogs on arbitrary bytes: the 8-bit BMP
// drawing (with and without the transparent key and lightening), and the
// thumbnail and banner loaders, which take the file by its extension. The
// first byte chooses the extension and the loader, so that one corpus reaches
// every loader while each input runs only one of them.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>

#include "fuzz_files.hpp"
#include "core/base_drawing.hpp"
#include "core/main_window.hpp"
#include "platform/backend.hpp"
#include "ui/pictures.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string folder = [] {
    platform::SetHost(platform::CreateHeadlessBackend(160, 120, "wait 100000\n"));
    core::AcquireScreenDC();
    core::ReadClientSize(core::ScreenMaxX, core::ScreenMaxY);
    return fuzz_files::PrivateFolder("bmp_fuzz");
  }();
  const std::span<const uint8_t> bytes(data, size);
  ui::DrawIndexedBmp(bytes, 256, -5, 2.8f, 7, 400, 300);
  ui::DrawIndexedBmp(bytes, -1, 20, 1.0f, -3, 100, 50);

  static const char* const kExtensions[] = {".BMP", ".gif", ".JPG", ".jpeg"};
  const std::string file = folder + "picture" + kExtensions[size > 0 ? data[0] % 4 : 0];
  fuzz_files::WriteFile(file, data, size);
  core::TBitmap whole;
  ui::TBannerColumns columns;
  switch (size > 0 ? data[0] / 4 % 4 : 0) {
    case 0: ui::LoadBmpFileHandles(file, whole, columns); break;
    case 1: ui::LoadGifFileHandles(file, whole, columns); break;
    case 2: ui::LoadJpegFileHandles(file, whole, columns); break;
    default: ui::DrawPictureThumbnail(file, {0, 2, 3, 150, 110}, 4); break;
  }
  return 0;
}
