#pragma once
// The texts an NC run assembles: words, blocks and lines of at most 255
// characters, kept in a fixed buffer on the stack so that writing a word
// never allocates. Appending past 255 characters cuts, as the short strings
// of the NC program's lines are cut.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace nc {

inline constexpr uint16_t kNcTextCapacity = 255;

class TNcText {
 public:
  TNcText() = default;
  TNcText(std::string_view s) { Append(s); }  // NOLINT: texts and literals mix freely

  TNcText& Append(std::string_view s) {
    const size_t n = s.size() < size_t(kNcTextCapacity - size_) ? s.size() : size_t(kNcTextCapacity - size_);
    std::memcpy(data_ + size_, s.data(), n);
    size_ = uint16_t(size_ + n);
    return *this;
  }
  TNcText& Append(const TNcText& t) { return Append(t.View()); }
  TNcText& Append(char c) {
    if (size_ < kNcTextCapacity) data_[size_++] = c;
    return *this;
  }
  TNcText& operator+=(std::string_view s) { return Append(s); }
  TNcText& operator+=(const TNcText& t) { return Append(t.View()); }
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
  char data_[kNcTextCapacity];
  uint16_t size_ = 0;
};

inline TNcText operator+(TNcText a, std::string_view b) { return a.Append(b); }
inline TNcText operator+(TNcText a, const TNcText& b) { return a.Append(b); }

}  // namespace nc
