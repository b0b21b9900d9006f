#pragma once
// The relief tests' work folder and headless screen, with the product's
// module states put back: small reliefs written byte by byte, the
// photo-engraving settings at their factory values, and path files read
// back record by record.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/param_records.hpp"
#include "core/path_records.hpp"
#include "core/system_helpers.hpp"
#include "core/text_lines_head.hpp"
#include "drawing/layers.hpp"
#include "photo/command_loop.hpp"
#include "photo/export_hooks.hpp"
#include "photo/photo_wizard.hpp"
#include "photo/product_services.hpp"
#include "photo/raster_cut.hpp"
#include "relief/relief_fixture.hpp"
#include "ui/path_drawing.hpp"
#include "ui/progress_bar.hpp"

namespace photo_test {

using relief_test::Int16Relief;
using relief_test::THead;

class PhotoFixture : public relief_test::ReliefFixture {
 protected:
  void SetUp() override {
    relief_test::ReliefFixture::SetUp();
    ResetPhoto();
    Start("wait 100000000\n");
  }
  void TearDown() override {
    ResetPhoto();
    relief_test::ReliefFixture::TearDown();
  }
  // The texts of the message boxes shown since the observer was set.
  static std::vector<std::string>& BoxTexts() {
    static std::vector<std::string> texts;
    return texts;
  }
  static void ObserveBoxes() {
    BoxTexts().clear();
    core::MessageBoxObserver = [](const std::string&, const std::string& text) { BoxTexts().push_back(text); };
  }
  static void ResetPhoto() {
    core::MessageBoxObserver = nullptr;
    photo::ResetRasterCutState();
    photo::ResetProductServices();
    photo::ResetCommandLoopState();
    photo::ResetPhotoWizardState();
    photo::ExportHooks = photo::TExportHooks{};
    ui::ResetPathDrawingState();
    ui::ResetProgressBarState();
    core::TextLinesHead = core::TTextLinesHead{};
  }
  // Texts up to 5000, so that the product's own numbers read as "Text n".
  void Start(const std::string& script, int width = 640, int height = 480) {
    test_support::WriteNumberedTexts(Path("TRUV.TX0"), 6600);
    relief_test::ReliefFixture::Start(script, width, height);
  }

  void WriteWorkRelief(const std::vector<uint8_t>& bytes) const { Write("RELAR0.TMR", bytes); }

  static core::TPhotoEngravingParams Params() {
    core::TPhotoEngravingParams p;
    core::ReadParamBlock(core::kPhotoEngravingBlock, &p, int(sizeof p));
    return p;
  }

  std::vector<core::TPathRecord> Records(const std::string& name) const {
    const std::vector<uint8_t> bytes = Read(name);
    std::vector<core::TPathRecord> records(bytes.size() / sizeof(core::TPathRecord));
    if (!records.empty()) std::memcpy(records.data(), bytes.data(), records.size() * sizeof(core::TPathRecord));
    return records;
  }
  std::vector<core::TPathRecord> Layer0() const { return Records("WLayer0.TMP"); }
};

// A record as a line of text: kind and coordinates, or the payload bytes
// of the kinds that carry names and colours.
inline std::string RecordLine(const core::TPathRecord& r) {
  char line[96];
  const uint8_t kind = r.kind;
  if (kind == 151 || kind == 152 || kind == 153) {
    uint8_t b[13];
    std::memcpy(b, &r, 13);
    std::string s = std::to_string(kind);
    for (int i = 1; i < 13; ++i) {
      std::snprintf(line, sizeof line, " %02x", b[i]);
      s += line;
    }
    return s;
  }
  const float x = r.x, y = r.y, z = r.z;
  std::snprintf(line, sizeof line, "%u %.4f %.4f %.4f", kind, double(x), double(y), double(z));
  return line;
}

inline std::string RecordLines(const std::vector<core::TPathRecord>& records, size_t from = 0) {
  std::string s;
  for (size_t i = from; i < records.size(); ++i) s += RecordLine(records[i]) + "\n";
  return s;
}

// A product page (a choice menu at the fixed place of the raster and line
// hatch pages) run by clicks on its entries, over a small work relief;
// block 27 as bytes for comparisons.
class PageRunFixture : public PhotoFixture {
 protected:
  static constexpr int kX = 627;
  static int EntryY(int i) { return 228 + 21 * (i - 1) + 10; }
  void StartPage(const std::string& clicks) {
    Start("wait 300\n" + clicks + "wait 100000000\n");
    core::ViewWindow = {1, 0, 40, 459, 479};
    THead h;
    h.columns = 40, h.rows = 30, h.rawMax = 255, h.stepX = h.stepY = 0.1f;
    WriteWorkRelief(Int16Relief(h, [](int r, int k) { return int16_t((r * 40 + k) % 256); }));
  }
  static std::string Click(int entry, const char* button = "") {
    return "click " + std::to_string(kX) + " " + std::to_string(EntryY(entry)) + button + "\nwait 300\n";
  }
  std::vector<uint8_t> Block27() const {
    std::vector<uint8_t> b(341);
    core::ReadParamBlock(core::kPhotoEngravingBlock, b.data(), 341);
    return b;
  }
};

}  // namespace photo_test
