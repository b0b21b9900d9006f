#pragma once
// Help topics by number from the help text file "V4HELP.TXT" of the program
// folder, with "V4Helpde.txt" searched when the first one lacks a topic. A
// topic starts at its heading "#" + number (characters 2-5) and runs to the
// next line that starts with "#". Its lines are shown in the help window, as
// a text file in the editor (the program option), or in short form as a help
// tip beside the pointer: the first lines up to an empty line or a "|" line.
//
// The first character of a line marks it: "!" red, "%" fixed pitch, "|"
// blue (a tip ends there), "&" a picture ("&name width height"), "$" the
// lines of another topic of "V4HELP.TXT" (characters 2-5 its number).
#include <array>
#include <cstdint>
#include <string>

#include "ui/own_windows.hpp"

namespace ui {

inline constexpr int kHelpTopicSlots = 401;     // the lookup fills 400; includes may fill all
inline constexpr int kHelpTopicMaxLines = 400;
inline constexpr int kHelpLineChars = 100;      // the rest of a longer line is dropped
inline constexpr int kHelpHeadingChars = 255;
inline constexpr const char* kMainHelpFile = "V4HELP.TXT";
inline constexpr const char* kSecondHelpFile = "V4Helpde.txt";
inline constexpr const char* kHelpNotFound = "Help not found!";

using THelpLines = std::array<std::string, kHelpTopicSlots>;

// One call's topic: the heading line, the lines, and in the slot after the
// last line the line that ended the topic in the file.
struct THelpTopic {
  std::string heading;
  int16_t lineCount = 0;
  THelpLines lines;
};

// The number that characters 2-5 of a line read as (leading blanks and a
// sign allowed, nothing after the digits); false when they read as none.
bool HelpLineNumber(const std::string& line, int32_t& number);

// Looks the topic up in the file (a name in the program folder).
// All slots are emptied first; headings are read with up to headingLength
// characters, lines with up to 100.
bool LookupHelpTopic(const std::string& fileName, int16_t topic, THelpTopic& result,
                     int headingLength = kHelpHeadingChars);
bool LookupMainHelpTopic(int16_t topic, THelpTopic& result, int headingLength = kHelpHeadingChars);

// The topic as the full help shows it: from "V4HELP.TXT", else from
// "V4Helpde.txt", else the one line "Help not found!"; includes expanded.
void FindFullHelpTopic(int16_t topic, THelpTopic& result);
// Replaces "$" lines by the lines of their topic of "V4HELP.TXT" (numbers
// 1-9998; a bad number, or a missing or empty topic, drops the line); at
// most 401 lines in all.
void ExpandHelpIncludes(THelpTopic& topic);
// The title of a heading (characters 7-24) without trailing blanks.
std::string HelpTopicTitle(const std::string& heading);
// The title in single quotes, as the tip and the window's caption show it.
std::string HelpTopicQuotedTitle(const std::string& heading);

// The full help of a topic, modal: the help window, or the text editor when
// the program option says so (settings block 0 byte 102 bit 0).
void ShowHelpTopic(int16_t topic);
void ShowHelpPage(int16_t topic);  // the dialogs' help buttons
// Shows the topic when `show` is true, then forgets the mouse message's x.
void ShowHelpForCode(uint16_t code, bool show);
void ShowCommandHelp();  // the topic of core::CommandCode
void ShowHelpTopicAndResetMouse(int16_t topic);
// Writes the topic into "V4HELP.TMP" (markers dropped, "&" lines left out)
// and shows that file in the text editor; core::CommandCode is 0 after.
void WriteHelpTopicAsText(const THelpTopic& topic);

// Where a help tip goes and what it holds, before anything is drawn.
struct THelpTipLayout {
  int16_t lastRow = -1;  // L: rows 0..L
  int16_t width = 0;     // W: the text width
  int16_t left = 0, top = 0, right = 0, bottom = 0;
};
// False when there is nothing to show (L <= 0).
bool LayoutHelpTip(const THelpTopic& topic, THelpTipLayout& layout);
// The short form of a topic of "V4HELP.TXT" in a light yellow window beside
// the pointer, opened in the caller's record and left open (the caller
// closes it). True when a tip was drawn; the record's line count stays 0
// when not.
bool ShowHelpTip(int16_t topic, TScreenWindow& window);

}  // namespace ui
