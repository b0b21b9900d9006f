#pragma once
// STL meshes, ASCII or binary, read triangle by triangle. One reader serves
// the mesh import of the relief engine and the file dialog's preview.
//
// ASCII files are read line by line: keywords are recognised on the
// upper-cased start of a line after its leading blanks; a loop's first three
// vertices make a triangle, further ones are ignored. Binary files are read
// facet by facet until the file ends; the facet count of the head is not
// trusted. A triangle with a corner that is not a finite number is not
// handed on: it would spoil the box and every grid made from the mesh.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace core {

struct TStlTriangle {
  float corner[3][3];  // x, y, z of each corner, in the order the mesh gives them
};

// Triangles are handed on in batches of at most this many.
inline constexpr size_t kStlBatchTriangles = 10000;
using TStlBatch = std::function<void(const TStlTriangle* triangles, size_t count)>;

// First line "SOLID...", second line "FACET NORMAL..." (leading blanks
// removed, upper-cased). A missing file sets FileErrorState 1001.
bool IsAsciiStlFile(const std::string& name);

// Reads the mesh as ASCII or as binary and hands the finite triangles to
// `take`. FileErrorState: 0, 1 when `cancel` (asked after every line or
// facet) said so, 1001 for a file that does not open, 1007 a failed line
// read, 1011 a failed block read; whatever was read before is handed on.
// The description: "STL - ASCII " + the solid line, or "STL - Binär " + the
// head's text + " Faces " + the stated count (Windows-1252).
void ReadStlMesh(const std::string& name, bool ascii, const TStlBatch& take, std::string& description,
                 bool (*cancel)() = nullptr);

// The three numbers of a vertex line's rest: non-number characters are
// skipped, the longest run of 0-9 + - . E e is converted; a run that does
// not convert gives 0 and ends the vertex (the other coordinates stay 0).
void ParseStlVertex(std::string_view rest, float xyz[3]);

}  // namespace core
