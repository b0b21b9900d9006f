#pragma once
// A small own window for typing one line of text: a captioned panel with
// "OK" and "Abbruch" pictures, a prompt and a line-edit field, placed by a
// keypad-like code and movable by its title bar (codes 1..9). On top: an
// input that accepts only the characters of a set, and the number-list
// input that reads "1,3,7-11 15" into 200 yes/no flags.
#include <array>
#include <cstdint>
#include <string>

namespace ui {

inline constexpr int kNumberListSize = 200;
using TNumberFlags = std::array<uint8_t, kNumberListSize>;  // 1 = number chosen
inline constexpr char kNumberListChars[] = "1234567890-, ";

// Left and top of a window of the given size: 1 top-left of the view
// window ... 9 bottom-right, any other code centred; x down to a multiple
// of 8, y of 16.
void PlaceWindowByCode(int16_t code, int16_t width, int16_t height, int16_t& left, int16_t& top);
// Edits the text until exit code 8 (OK picture or F1) or 3 (Esc, right
// button, "Abbruch"); Enter and Tab do not end it.
void RunLineInputWindow(const std::string& caption, const std::string& prompt, std::string& text, uint8_t editMode,
                        int16_t placement, int16_t width, uint8_t& exitCode);
// Exit 2 with a text of allowed characters only (an empty set allows all),
// 3 when cancelled (the text restored, cut to maxLength).
void RunFilteredLineInput(const std::string& caption, const std::string& prompt, std::string& text,
                          int16_t maxLength, uint8_t editMode, const std::string& allowed, int16_t placement,
                          int16_t width, uint8_t& exitCode);
// The parse alone: false on a number outside 0..199, a reversed range or an
// unreadable number (the flags set before it stay set).
bool ParseNumberList(const std::string& text, TNumberFlags& flags);
// Exit 2 with the flags set, 3 when cancelled or the list had an error
// (after the warning "Fehler in der Zahleneingabe!").
void InputNumberList(const std::string& title, const std::string& prompt, TNumberFlags& flags, int16_t placement,
                     int16_t width, uint8_t& exitCode);

}  // namespace ui
