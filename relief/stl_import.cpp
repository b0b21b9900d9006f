#include "relief/stl_import.hpp"

#include <algorithm>
#include <cstring>

#include "core/checked_files.hpp"
#include "core/path_files.hpp"
#include "core/stl_mesh.hpp"
#include "ui/info_lines.hpp"

namespace relief {

TStlImportRecord LastStlImport;

namespace {

constexpr uint8_t kCornerKind = 12;
constexpr float kEmptyZ = 1000000.0f;
static_assert(sizeof(core::TPathRecord) * 3 == kStlTriangleRecordBytes);

// The box records are packed: their fields are read and written by value.
void Widen(core::TBox3D& b, const float* p) {
  b.min.x = std::min(float(b.min.x), p[0]), b.min.y = std::min(float(b.min.y), p[1]);
  b.min.z = std::min(float(b.min.z), p[2]);
  b.max.x = std::max(float(b.max.x), p[0]), b.max.y = std::max(float(b.max.y), p[1]);
  b.max.z = std::max(float(b.max.z), p[2]);
}

// One batch of triangles widens the box and becomes one block of the file.
void WriteBatch(core::TFile& file, core::TBox3D& box, const core::TStlTriangle* t, size_t n,
                std::vector<core::TPathRecord>& records) {
  if (core::FileErrorState > 0) return;  // a failed write: what was written stays, nothing more
  records.resize(n * 3);
  for (size_t i = 0; i < n; ++i)
    for (int c = 0; c < 3; ++c) {
      const float* p = t[i].corner[c];
      Widen(box, p);
      records[i * 3 + size_t(c)] = core::TPathRecord{kCornerKind, p[0], p[1], p[2]};
    }
  int32_t written = 0;
  core::BlockWriteChecked(file, records.data(), int32_t(n), written);
  LastStlImport.triangles += written;
  LastStlImport.batches.push_back(written);
}

}  // namespace

void ImportStl(const std::string& stlName, const std::string& triangleName, core::TBox3D& box,
               int32_t descriptionLength, std::string& description) {
  core::FileErrorState = 0;
  description.clear();
  core::InitBoundingBox(box);
  box.min.z = kEmptyZ, box.max.z = -kEmptyZ;
  LastStlImport = {};
  core::TFile file;
  core::FileAssign(file, triangleName);
  core::RewriteChecked(file, kStlTriangleRecordBytes);
  if (core::FileErrorState > 0) return;
  const bool ascii = core::IsAsciiStlFile(stlName);
  std::vector<core::TPathRecord> records;
  core::ReadStlMesh(
      stlName, ascii, [&](const core::TStlTriangle* t, size_t n) { WriteBatch(file, box, t, n, records); },
      description, ui::CheckEscCancel);
  const int16_t state = core::FileErrorState;
  core::CloseChecked(file);
  if (state > 0) core::FileErrorState = state;
  if (int32_t(description.size()) > std::max(descriptionLength, 0)) description.resize(size_t(std::max(descriptionLength, 0)));
}

void ResetStlImportState() { LastStlImport = {}; }

}  // namespace relief
