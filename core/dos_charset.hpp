#pragma once
// The program's DOS <-> Windows character conversion. Texts, menus and key
// codes hold the DOS code page; only these characters differ from Windows-1252
// at the drawing layer, every other byte passes unchanged.
#include <array>
#include <cstdint>
#include <utility>

namespace core {

// {DOS byte, Windows-1252 byte}
inline constexpr std::array<std::pair<uint8_t, uint8_t>, 11> kDosWinPairs = {{
    {0x81, 252}, {0x84, 228}, {0x8E, 196}, {0x94, 246}, {0x99, 214}, {0x9A, 220},
    {0xE1, 223}, {0xE3, 182}, {0xF1, 177}, {0xF8, 176}, {0xFD, 178},
}};

constexpr uint8_t DosToWinChar(uint8_t c) {
  for (auto [dos, win] : kDosWinPairs)
    if (c == dos) return win;
  return c;
}

constexpr uint8_t WinToDosChar(uint8_t c) {
  for (auto [dos, win] : kDosWinPairs)
    if (c == win) return dos;
  return c;
}

// Both directions at once: a DOS byte becomes its Windows-1252 letter and
// that letter's byte becomes the DOS byte. The two sets are disjoint, so
// the swap undoes itself and a text taken through it and back keeps every
// byte, also bytes that a one-way conversion would merge.
constexpr uint8_t SwapDosWinChar(uint8_t c) {
  for (auto [dos, win] : kDosWinPairs) {
    if (c == dos) return win;
    if (c == win) return dos;
  }
  return c;
}

}  // namespace core
