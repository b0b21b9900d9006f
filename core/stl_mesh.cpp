/*
 * Reads an STL mesh and hands its finite triangles to a function of the caller in batches.
 * ReadStlMesh clears FileErrorState and wraps the caller's function in a TBatcher. The ASCII or
 * binary reader then pushes each triangle into that batcher, and a last Flush hands on the final
 * partial batch. Both readers stop once FileErrorState is positive, whether the checked file calls
 * set it or Cancelled set it to 1. The caller picks the reader, for instance with IsAsciiStlFile,
 * which looks only at the first two lines.
 */
#include "core/stl_mesh.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/checked_files.hpp"

namespace core {

namespace {

constexpr int kLineLength = 255;
// A binary facet is a 12-byte normal, three corners of 12 bytes and a 2-byte attribute.
constexpr size_t kHeadBytes = 80, kFacetBytes = 50;
// One block read covers 4096 facets, 204800 bytes.
constexpr size_t kFacetsPerRead = 4096;

std::string_view WithoutLeadingBlanks(std::string_view s) {
  const size_t at = s.find_first_not_of(" \t");
  return at == std::string_view::npos ? std::string_view() : s.substr(at);
}

// The keyword at the start of the line (already without leading blanks),
// whatever its case.
bool StartsWithKeyword(std::string_view line, std::string_view keyword) {
  // The keyword must be given in upper case; only the line's characters are upper-cased.
  if (line.size() < keyword.size()) return false;
  for (size_t i = 0; i < keyword.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(line[i])) != keyword[i]) return false;
  return true;
}

bool IsNumberChar(char c) {
  return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'E' || c == 'e';
}

bool IsFinite(const TStlTriangle& t) {
  for (const auto& corner : t.corner)
    for (const float c : corner)
      if (!std::isfinite(c)) return false;
  return true;
}

// Gathers triangles and hands them on a batch at a time.
class TBatcher {
 public:
  // take_ is a reference, so the TStlBatch must outlive the batcher; ReadStlMesh passes its own
  // parameter.
  explicit TBatcher(const TStlBatch& take) : take_(take) { batch_.reserve(kStlBatchTriangles); }
  void Store(const TStlTriangle& t) {
    // Non-finite triangles are dropped before they count, so a batch holds only finite ones.
    if (!IsFinite(t)) return;
    // A full batch goes out only when one more triangle arrives; with exactly 10000 triangles the
    // final Flush hands them on.
    if (batch_.size() == kStlBatchTriangles) Flush();
    batch_.push_back(t);
  }
  void Flush() {
    // The pointer is valid only during the call; the batch is cleared right after it.
    if (!batch_.empty()) take_(batch_.data(), batch_.size());
    batch_.clear();
  }

 private:
  const TStlBatch& take_;
  std::vector<TStlTriangle> batch_;
};

// Without a cancel function, reading is never cancelled.
bool Cancelled(bool (*cancel)()) {
  if (cancel == nullptr || !cancel()) return false;
  FileErrorState = 1;
  return true;
}

void ReadAsciiStl(const std::string& name, TBatcher& store, std::string& description, bool (*cancel)()) {
  TTextFile f;
  TextFileAssign(f, name);
  if (!TextResetChecked(f)) return;
  TStlTriangle t{};
  int counter = 0;  // 0 outside a loop, 1..3 the next corner, 4 the loop's triangle is stored
  std::string text;
  while (!TextFileEof(f)) {
    ReadLineLfChecked(f, text, kLineLength);
    if (FileErrorState > 0) break;
    const std::string_view line = WithoutLeadingBlanks(text);
    // Reading stops at the first end line; anything after it is ignored.
    if (StartsWithKeyword(line, "ENDSOLID")) break;
    if (StartsWithKeyword(line, "SOLID")) {
      description = "STL - ASCII " + std::string(line);
    } else if (StartsWithKeyword(line, "OUTER LOOP")) {
      counter = 1;
    } else if (StartsWithKeyword(line, "ENDLOOP")) {
      counter = 0;
    } else if (StartsWithKeyword(line, "VERTEX") && counter >= 1 && counter <= 3) {
      // The rest after the six letters of VERTEX.
      ParseStlVertex(line.substr(6), t.corner[counter - 1]);
      if (counter == 3) store.Store(t);
      ++counter;
    }
    // Cancel is asked after every line, including lines that are not vertices.
    if (Cancelled(cancel)) break;
  }
  TextFileClose(f);
}

void ReadBinaryStl(const std::string& name, TBatcher& store, std::string& description, bool (*cancel)()) {
  TFile f;
  FileAssign(f, name);
  // With 1-byte records, every count of the block reads is in bytes.
  ResetChecked(f, 1, kAccessRead);
  if (FileErrorState > 0) return;
  // The extra zero byte ends the head's text after at most 80 characters.
  char head[kHeadBytes + 1] = {};
  uint32_t count = 0;
  int32_t read = 0;
  BlockReadChecked(f, head, int32_t(kHeadBytes), read);
  // The count is read only after a whole head, so read == 4 below means both reads succeeded.
  if (read == int32_t(kHeadBytes)) BlockReadChecked(f, &count, 4, read);
  if (FileErrorState <= 0 && read == 4) {
    // The head's text up to its first zero byte or line break: the
    // description is one line (OpenSCAD ends its text with a line feed).
    std::string text(head);
    // With no line break, find_first_of gives npos and min keeps the whole text.
    text.resize(std::min(text.size(), text.find_first_of("\r\n")));
    description = "STL - Bin\xE4r " + text + " Faces " + std::to_string(count);
    std::vector<uint8_t> chunk(kFacetsPerRead * kFacetBytes);
    for (bool more = true; more;) {
      BlockReadChecked(f, chunk.data(), int32_t(chunk.size()), read);
      if (FileErrorState > 0) break;
      // A short read means the file has ended; a trailing part of less than 50 bytes is dropped by
      // the division below.
      more = read == int32_t(chunk.size());
      for (size_t i = 0; i < size_t(read) / kFacetBytes; ++i) {
        TStlTriangle t;
        // The corners start at byte 12 of the facet, after the normal.
        std::memcpy(t.corner, chunk.data() + i * kFacetBytes + 12, sizeof t.corner);  // after the normal
        store.Store(t);
        if (Cancelled(cancel)) {
          more = false;
          break;
        }
      }
    }
  }
  CloseChecked(f);
}

}  // namespace

// A binary file whose head text begins with "solid" still fails here on the second line.
bool IsAsciiStlFile(const std::string& name) {
  TTextFile f;
  TextFileAssign(f, name);
  if (!TextResetChecked(f)) return false;
  std::string first, second;
  ReadLineLfChecked(f, first, kLineLength);
  // For a one-line file the second line stays empty, so the result is false.
  ReadLineLfChecked(f, second, kLineLength);
  TextFileClose(f);
  return StartsWithKeyword(WithoutLeadingBlanks(first), "SOLID") &&
         StartsWithKeyword(WithoutLeadingBlanks(second), "FACET NORMAL");
}

void ReadStlMesh(const std::string& name, bool ascii, const TStlBatch& take, std::string& description,
                 bool (*cancel)()) {
  // An error left by an earlier read would otherwise stop this read at once.
  FileErrorState = 0;
  description.clear();
  TBatcher store(take);
  if (ascii) ReadAsciiStl(name, store, description, cancel);
  else ReadBinaryStl(name, store, description, cancel);
  store.Flush();
}

// Example: " 1.5 -2 3e1" gives 1.5, -2, 30; " 1 2-3 4" gives 1, then "2-3" does not convert fully,
// so y and z stay 0.
void ParseStlVertex(std::string_view rest, float xyz[3]) {
  xyz[0] = xyz[1] = xyz[2] = 0.0f;
  size_t at = 0;
  for (int k = 0; k < 3; ++k) {
    while (at < rest.size() && !IsNumberChar(rest[at])) ++at;
    size_t end = at;
    while (end < rest.size() && IsNumberChar(rest[end])) ++end;
    const std::string run(rest.substr(at, end - at));
    char* stop = nullptr;
    const double v = run.empty() ? 0.0 : std::strtod(run.c_str(), &stop);
    // An empty run (the line ended early) also ends the vertex, and the later coordinates stay 0.
    if (run.empty() || stop != run.c_str() + run.size()) return;
    xyz[k] = float(v);
    at = end;
  }
}

}  // namespace core
