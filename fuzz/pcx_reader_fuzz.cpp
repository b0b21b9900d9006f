// Arbitrary bytes as a PCX picture: the head, every line the decoder gives
// for it (bounded by the line limit whatever the head claims), every whole
// pixel line of its layout (indices of 1-bit planes, 4 and 8 bits, colour
// planes), and the preview that draws them.
#include <span>
#include <vector>

#include "platform/pcx_image.hpp"
#include "preview_fuzz_setup.hpp"
#include "ui/relief_previews.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string folder = preview_fuzz::SetUp();
  const std::span<const uint8_t> bytes(data, size);
  platform::PcxHeader head;
  if (platform::ParsePcxHeader(bytes, head)) {
    platform::PcxLineDecoder decoder(head, bytes.subspan(platform::kPcxHeadSize));
    std::vector<uint8_t> line;
    for (int32_t y = 0; y < head.height && decoder.DecodeLine(line); ++y) {
      if (line.size() != size_t(platform::PcxLineLength(head))) __builtin_trap();
    }
    const platform::PcxLayout layout = platform::PcxPixelLayout(head);
    platform::PcxLineDecoder pixels(head, bytes.subspan(platform::kPcxHeadSize));
    std::vector<uint8_t> indices;
    std::vector<uint32_t> colours;
    for (int32_t y = 0; y < head.height && layout != platform::PcxLayout::Unsupported; ++y) {
      const bool rgb = layout == platform::PcxLayout::Rgb;
      if (!(rgb ? pixels.DecodeRgbLine(colours) : pixels.DecodeIndexLine(indices))) break;
      if ((rgb ? colours.size() : indices.size()) != size_t(head.width)) __builtin_trap();
    }
  }
  const std::string path = preview_fuzz::WriteInput(folder, "in.PCX", data, size);
  ui::PreviewPcx(path, 0, 0, 170, 130);
  ui::PreviewPcxFramed(path, 10, 10, 100, 100);
  return 0;
}
