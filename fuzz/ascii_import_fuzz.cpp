// Arbitrary bytes as an ASCII point file read into the drawing, written back
// as point lines, and the result taken as a tool path by the navigator's
// index, positions and rewrite. No fault, no hang.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "drawing/vector_arrays.hpp"
#include "exchange/ascii_points.hpp"
#include "exchange/path_navigator.hpp"
#include "fuzz_exchange_import.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string folder = fuzz_exchange::MakeFolder("ascii_import_fuzz");
  const std::string in = fuzz_exchange::StartImport(folder, data, size);
  // The reader's warnings and errors come for most inputs: answered on a fresh screen each time.
  fuzz_screen::StartScreen(320, 240, fuzz_screen::Answers(8));
  const std::string target = folder + "target.TMP";
  exchange::ReadAsciiPointFile(in, target);
  if (!std::filesystem::exists(target)) return 0;
  exchange::WriteAsciiPointFile(target, folder + "out.TXT");
  // The points as read, tool records included, make a tool path.
  std::vector<core::TPathRecord> records;
  if (!drawing::LoadPathRecords(folder + "VekAR2.TMP", records)) return 0;
  const exchange::TPathIndex index = exchange::BuildPathIndex(records);
  exchange::TNavigatorPosition p;
  const float length = size > 3 ? float(data[3]) : 0;
  for (const auto mode : {exchange::TNavigatorMode::Object, exchange::TNavigatorMode::Contour,
                          exchange::TNavigatorMode::Record, exchange::TNavigatorMode::Length}) {
    p.object = p.contour = p.record = size > 4 ? data[4] : 0;
    p.length = length;
    exchange::SyncNavigatorPosition(index, records, mode, p);
  }
  exchange::PickPathPosition(records, exchange::TNavigatorMode::Record, length, length, p);
  exchange::RewritePathFromPosition(folder + "VekAR2.TMP", index.objects[size_t(p.object)].start, p.record);
  exchange::CutPathToToolObject(folder + "VekAR2.TMP", size > 5 ? data[5] % 4 : 0);
  return 0;
}
