#pragma once
// STL meshes into a triangle file: each triangle is one 39-byte record of
// three kind-12 path records (its corners, no normal), together with the
// mesh's box and a one-line description. The mesh is read by core's STL
// reader, the same one the file dialog's preview uses.
#include <cstdint>
#include <string>
#include <vector>

#include "core/path_records.hpp"

namespace relief {

inline constexpr int32_t kStlTriangleRecordBytes = 39;

// FileErrorState 0 on success, 1 after a confirmed Esc, 1001/1007/1011 for a
// file that could not be opened, read or written; the triangles read before
// stay in the triangle file. The box starts empty (z from 1000000 down to
// -1000000) and takes every corner stored. The description is cut to
// `descriptionLength` characters.
void ImportStl(const std::string& stlName, const std::string& triangleName, core::TBox3D& box,
               int32_t descriptionLength, std::string& description);

// What the last import wrote, for the import's own checks.
struct TStlImportRecord {
  int64_t triangles = 0;
  std::vector<int32_t> batches;  // triangles of each block written, in order
};
extern TStlImportRecord LastStlImport;
void ResetStlImportState();

}  // namespace relief
