#pragma once
// The texts an NC run assembles: words, blocks and lines of at most 255
// characters, kept in a fixed buffer on the stack so that writing a word
// never allocates. Appending past 255 characters cuts, as the short strings
// of the NC program's lines are cut.
//
// Every word of a program passes through here, so copies between texts go
// in fixed chunks of 16 bytes (a few register moves instead of a call of
// memcpy per word): the buffer has room for one chunk beyond its capacity.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace nc {

inline constexpr uint16_t kNcTextCapacity = 255;
inline constexpr size_t kNcChunk = 16;

class TNcText {
 public:
  // Only the characters in use are copied: texts are passed around per
  // word and per block, and the buffer is mostly empty.
  TNcText() {}  // NOLINT: no zeroing of the buffer
  TNcText(std::string_view s) { Append(s); }  // NOLINT: texts and literals mix freely
  TNcText(const TNcText& o) { Append(o); }
  TNcText& operator=(const TNcText& o) {
    if (this != &o) {
      size_ = 0;
      Append(o);
    }
    return *this;
  }

  TNcText& Append(std::string_view s) {
    const size_t n = std::min(s.size(), Room());
    std::memcpy(data_ + size_, s.data(), n);
    size_ = uint16_t(size_ + n);
    return *this;
  }
  TNcText& Append(const TNcText& t) {
    const size_t n = std::min(t.Size(), Room());
    for (size_t i = 0; i < n; i += kNcChunk) std::memcpy(data_ + size_ + i, t.data_ + i, kNcChunk);
    size_ = uint16_t(size_ + n);
    return *this;
  }
  TNcText& Append(char c) {
    if (size_ < kNcTextCapacity) data_[size_++] = c;
    return *this;
  }
  // Room for up to sixteen characters written in place behind the text,
  // then n of them (at most sixteen) taken in with Grow.
  char* Tail() { return data_ + size_; }
  void Grow(size_t n) { size_ = uint16_t(size_ + std::min(n, Room())); }
  TNcText& operator+=(std::string_view s) { return Append(s); }
  TNcText& operator+=(const TNcText& t) { return Append(t); }
  TNcText& operator+=(char c) { return Append(c); }

  void CutTo(size_t n) {
    if (n < size_) size_ = uint16_t(n);
  }
  void Clear() { size_ = 0; }
  bool Empty() const { return size_ == 0; }
  size_t Size() const { return size_; }
  const char* Data() const { return data_; }
  std::string_view View() const { return {data_, size_}; }
  std::string Str() const { return std::string(data_, size_); }
  char operator[](size_t i) const { return data_[i]; }

 private:
  size_t Room() const { return size_t(kNcTextCapacity - size_); }
  char data_[kNcTextCapacity + kNcChunk];
  uint16_t size_ = 0;
};

inline TNcText operator+(TNcText a, std::string_view b) { return a.Append(b); }
inline TNcText operator+(TNcText a, const TNcText& b) { return a.Append(b); }

}  // namespace nc
