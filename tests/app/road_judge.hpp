#pragma once
// The outside judges of the road's programs: LinuxCNC's rs274 (with a home
// and a tool table of its own: it keeps state there, and runs go side by
// side), a machinist's check over its canonical moves, and the likeness of
// the simulated engraving to its picture.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "nc/machinist_check.hpp"
#include "test_support.hpp"

namespace road_judge {

namespace fs = std::filesystem;

// rs274 on the program; its canonical output, false when it refuses the program.
inline bool CanonOf(const fs::path& program, const fs::path& folder, std::string& canon) {
  std::ofstream(folder / "tool.tbl") << "T1 P1 Z0 D0.1 ;V-bit\n";
  const fs::path canonFile = folder / "canon.txt";
  std::remove(canonFile.c_str());
  const std::string cmd = "HOME='" + folder.string() + "' rs274 -g -t '" + (folder / "tool.tbl").string() + "' '" +
                          program.string() + "' '" + canonFile.string() + "' </dev/null >/dev/null 2>&1";
  if (std::system(cmd.c_str()) != 0) return false;
  canon = test_support::ReadFile(canonFile.string());
  return true;
}

// The limits a tool-path file asks for: its deepest cut (tool depths and
// depth points) and its lowest retract height.
inline machinist::TLimits LimitsOfPathFile(const fs::path& records) {
  const std::vector<uint8_t> bytes = test_support::ReadFileBytes(records.string());
  machinist::TLimits limits{0.0, 1e9};
  for (size_t at = 0; at + 13 <= bytes.size(); at += 13) {
    float v[3];
    std::memcpy(v, bytes.data() + at + 1, 12);
    if (bytes[at] == 156) {
      limits.deepest = std::max(limits.deepest, double(v[1]));
      limits.retract = std::min(limits.retract, double(v[2]));
    }
    if (bytes[at] == 12) limits.deepest = std::max(limits.deepest, double(v[2]));
  }
  return limits;
}

// The machinist's check of a road program against its tool-path file.
inline void ExpectMachinistAcceptsRoad(const fs::path& program, const std::string& canon, const fs::path& records) {
  SCOPED_TRACE(program.string());
  machinist::ExpectMachinistAccepts(test_support::ReadFile(program.string()), canon, LimitsOfPathFile(records));
}

struct TLikeness {
  double r = 0.0, mirrored = 0.0, cut = 0.0;
  bool judged = false;
};

// The likeness judge (engraving_likeness.py) on rs274's canonical output of
// a program engraving the picture at width x height mm from the origin;
// measure: "area" the cut opens (separate dots) or its "depth" (overlapping cuts).
inline TLikeness LikenessOf(const fs::path& picture, const std::string& canon, const fs::path& folder, double width,
                            double height, const std::string& measure) {
  const fs::path canonFile = folder / "likeness_canon.txt";
  std::ofstream(canonFile) << canon;
  const std::string cmd = "/usr/bin/python3 '" + std::string(HOLVANE_SOURCE_DIR) + "/tests/app/engraving_likeness.py' '" +
                          picture.string() + "' '" + canonFile.string() + "' " + std::to_string(width) + " " +
                          std::to_string(height) + " " + measure;
  TLikeness l;
  FILE* out = popen(cmd.c_str(), "r");
  if (out == nullptr) return l;
  l.judged = std::fscanf(out, "r %lf mirrored %lf cut %lf", &l.r, &l.mirrored, &l.cut) == 3;
  l.judged = pclose(out) == 0 && l.judged;
  return l;
}

}  // namespace road_judge
