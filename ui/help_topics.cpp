/*
 * Finds numbered help topics in the help text files of the program folder and passes them to one
 * of three views. LookupHelpTopic scans a file for the '#' heading with the topic's number and
 * fills a THelpTopic. FindFullHelpTopic tries the main file, then the second, then builds a
 * not-found topic, and in every case expands '$' includes last. ShowHelpTopic passes that result
 * either to WriteHelpTopicAsText or to the help window, calling PrepareHelpWindowData,
 * ShowHelpWindowForm and FreeHelpWindowData in that order. Help tips use the main file's topic
 * unexpanded: LayoutHelpTip sizes them and ShowHelpTip draws them into a window the caller closes.
 */
#include "ui/help_topics.hpp"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "core/app_shell.hpp"
#include "core/base_drawing.hpp"
#include "core/checked_files.hpp"
#include "core/crosshair.hpp"
#include "core/input_polling.hpp"
#include "core/language_texts.hpp"
#include "core/param_store.hpp"
#include "core/program_entry.hpp"
#include "core/program_folders.hpp"
#include "core/work_file_names.hpp"
#include "platform/files.hpp"
#include "ui/help_window.hpp"
#include "ui/pictures.hpp"
#include "ui/text_windows.hpp"

namespace ui {
namespace {

// Pixels from one tip row to the next; the layout and the drawing both use it, so a tip of R+1
// rows is 14*(R+1)-1 pixels high.
constexpr int16_t kRowPitch = 14;
constexpr int16_t kTextHelp = 1154, kTextHelpNotFound = 6509;
// A tip is never narrower than this, however short its title and lines are.
constexpr int16_t kTipMinWidth = 208;
constexpr int16_t kTipMaxRows = 40;
constexpr int16_t kTextMoreHelp = 3111;
constexpr int16_t kRed = 12, kBlack = 274;
// Highest topic number a '$' line may name; 0, negative numbers and larger numbers drop the line.
constexpr int32_t kLastIncludeTopic = 9998;
constexpr const char* kHelpTextFile = core::kHelpTextWorkFile;

// Every help file name is taken relative to the program folder.
std::string HelpFilePath(const std::string& name) {
  return platform::ResolveExistingPath(core::FolderJoin(core::ProgramFolder, name));
}

// Bit 0 of settings block 0 byte 102: full help as a text file.
bool HelpAsTextFile() {
  // Only the first 103 bytes of the block are read, just enough to reach byte 102.
  uint8_t block0[103];
  core::ReadParamBlock(0, block0, int(sizeof block0));
  return (block0[102] & 1) != 0;
}

char Marker(const std::string& line) { return line.empty() ? '\0' : line[0]; }

}  // namespace

// Reads at most four characters from index 1, so '#0042 Drawing' gives 42 and '$ -12' gives -12.
// '#12  ' fails because the blanks after the digits are not digits, and an empty or one-character
// line gives an empty string and fails.
bool HelpLineNumber(const std::string& line, int32_t& number) {
  const std::string s = line.substr(std::min<size_t>(1, line.size()), 4);
  size_t i = s.find_first_not_of(' ');
  if (i == std::string::npos) return false;
  const bool negative = s[i] == '-';
  if (s[i] == '+' || s[i] == '-') ++i;
  // A lone sign, as in '#  +', has no digits and reads as no number.
  if (i >= s.size()) return false;
  int32_t v = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    v = v * 10 + (s[i] - '0');
  }
  number = negative ? -v : v;
  return true;
}

// Index 6 with length 18: '#0042 Drawing lines' gives 'Drawing lines', and a heading of six
// characters or fewer gives an empty title.
std::string HelpTopicTitle(const std::string& heading) {
  std::string title = heading.size() > 6 ? heading.substr(6, 18) : std::string();
  while (!title.empty() && title.back() == ' ') title.pop_back();
  return title;
}

std::string HelpTopicQuotedTitle(const std::string& heading) {
  // Appended piecewise: GCC 12 warns falsely about a literal added in front of a string.
  std::string s(1, '\'');
  s.append(HelpTopicTitle(heading)).append(1, '\'');
  return s;
}

// All slots and the count are cleared before the file is opened, so a failed open or a missing
// topic returns false with an empty topic.
bool LookupHelpTopic(const std::string& fileName, int16_t topic, THelpTopic& result, int headingLength) {
  for (auto& line : result.lines) line.clear();
  result.lineCount = 0;
  core::TTextFile f;
  core::TextFileAssign(f, HelpFilePath(fileName));
  if (!core::TextFileReset(f)) return false;
  bool found = false;
  // Every line is read into the heading field until one starts with '#' and reads as the wanted
  // number; the search ends at the first such heading, so a duplicate later in the file is never
  // reached.
  while (!found && !core::TextFileEof(f)) {
    core::TextReadLine(f, result.heading, headingLength);
    int32_t n = 0;
    if (Marker(result.heading) != '#' || !HelpLineNumber(result.heading, n) || n != topic) continue;
    found = true;
    int16_t count = 0;
    core::TextReadLine(f, result.lines[0], kHelpLineChars);
    // The line read last is counted only when more follows: the file's last
    // line never belongs to a topic; the next heading ends it.
    while (!core::TextFileEof(f) && count < kHelpTopicMaxLines && Marker(result.lines[size_t(count)]) != '#') {
      ++count;
      core::TextReadLine(f, result.lines[size_t(count)], kHelpLineChars);
    }
    // Example: a heading, lines A, B, C and then '#0043' leave A-C in slots 0-2, '#0043' in slot 3
    // and a count of 3; when the count reaches 400, the last line read lands in slot 400.
    result.lineCount = count;
  }
  core::TextFileClose(f);
  return found;
}

bool LookupMainHelpTopic(int16_t topic, THelpTopic& result, int headingLength) {
  return LookupHelpTopic(kMainHelpFile, topic, result, headingLength);
}

void ExpandHelpIncludes(THelpTopic& topic) {
  // Only the counted lines are scanned, and a topic with no '$' line among them is returned
  // untouched.
  const auto first = topic.lines.begin(), last = first + topic.lineCount;
  if (std::none_of(first, last, [](const std::string& l) { return Marker(l) == '$'; })) return;
  // The lines are copied out first because the output is written back into the same slots and an
  // include can make the output run ahead of lines not yet read.
  const std::vector<std::string> source(first, last);
  // One record serves every include, since each lookup empties it first.
  auto included = std::make_unique<THelpTopic>();
  size_t out = 0;
  auto add = [&](const std::string& line) {
    // Output past the 401 slots is dropped, so a long include is cut off.
    if (out < size_t(kHelpTopicSlots)) topic.lines[out++] = line;
  };
  for (const std::string& line : source) {
    if (out >= size_t(kHelpTopicSlots)) break;
    if (Marker(line) != '$') {
      add(line);
      continue;
    }
    int32_t n = 0;
    if (!HelpLineNumber(line, n) || n < 1 || n > kLastIncludeTopic) continue;
    if (!platform::FileExists(HelpFilePath(kMainHelpFile)) || !LookupMainHelpTopic(int16_t(n), *included)) continue;
    // Only the included topic's counted lines are copied, never its ending line; a '$' line among
    // them is copied as text, so includes go one level deep.
    for (int16_t i = 0; i < included->lineCount; ++i) add(included->lines[size_t(i)]);
  }
  // When the result is shorter than before, the slots it no longer uses are emptied; with a longer
  // result the old lines were overwritten.
  for (size_t i = out; i < size_t(topic.lineCount); ++i) topic.lines[i].clear();
  topic.lineCount = int16_t(out);
}

void FindFullHelpTopic(int16_t number, THelpTopic& topic) {
  bool found = false;
  // A topic found with no lines counts as not found, so the second file or the fallback is tried
  // next.
  if (platform::FileExists(HelpFilePath(kMainHelpFile)))
    found = LookupHelpTopic(kMainHelpFile, number, topic) && topic.lineCount > 0;
  if (!found && platform::FileExists(HelpFilePath(kSecondHelpFile)))
    found = LookupHelpTopic(kSecondHelpFile, number, topic) && topic.lineCount > 0;
  if (!found) {
    // Said in the session's language, under a caption of the topic asked for.
    for (auto& line : topic.lines) line.clear();
    char head[8];
    // The number is clamped to 0..9999 so it fits four digits: topic 42 gives '#0042 ', and the
    // language text then starts at character 7, where HelpTopicTitle reads the title.
    std::snprintf(head, sizeof head, "#%04d ", int(std::clamp<int16_t>(number, 0, 9999)));
    topic.heading = head + core::LanguageText(kTextHelp, -39);
    const std::string text = core::LanguageText(kTextHelpNotFound, -39);
    // An empty language text falls back to the English message.
    topic.lines[0] = text.empty() ? std::string(kHelpNotFound) : text;
    topic.lineCount = 1;
  }
  ExpandHelpIncludes(topic);
}

void ShowHelpTopic(int16_t number) {
  core::HideCrosshair();
  auto topic = std::make_unique<THelpTopic>();
  FindFullHelpTopic(number, *topic);
  if (HelpAsTextFile()) {
    WriteHelpTopicAsText(*topic);
    return;
  }
  // The window data is built from the topic, shown modally and then freed, in this order;
  // ShowHelpWindowForm does nothing when no data was prepared.
  PrepareHelpWindowData(topic->heading, topic->lineCount, topic->lines);
  ShowHelpWindowForm();
  FreeHelpWindowData();
}

void ShowHelpPage(int16_t topic) { ShowHelpTopic(topic); }

void ShowHelpForCode(uint16_t code, bool show) {
  // With show false nothing happens, and the mouse message's x keeps its value.
  if (!show) return;
  ShowHelpTopic(int16_t(code));
  core::MouseMessageX = 0;
}

void ShowCommandHelp() { ShowHelpForCode(core::CommandCode, true); }

void ShowHelpTopicAndResetMouse(int16_t topic) { ShowHelpForCode(uint16_t(topic), true); }

void WriteHelpTopicAsText(const THelpTopic& topic) {
  const std::string path = core::FolderJoin(core::ProgramFolder, kHelpTextFile);
  core::TTextFile f;
  core::TextFileAssign(f, path);
  core::TextFileRewrite(f);
  // The first line is characters 7-24 of the heading with trailing blanks kept, unlike
  // HelpTopicTitle.
  core::TextWriteLine(f, topic.heading.size() > 6 ? topic.heading.substr(6, 18) : std::string());
  for (int16_t i = 0; i < topic.lineCount; ++i) {
    const std::string& line = topic.lines[size_t(i)];
    const char m = Marker(line);
    if (m == '&') continue;
    // Lines marked '!', '%' or '|' lose their marker; all others, '$' lines included, are written
    // whole.
    core::TextWriteLine(f, m == '!' || m == '%' || m == '|' ? line.substr(1) : line);
  }
  core::TextFileClose(f);
  ShowTextFile(core::ExpandToFullPath(path), 75, 0, true);  // the help file's DOS code page
  core::CommandCode = 0;
}

// ---- Help tips ---------------------------------------------------------------------

bool LayoutHelpTip(const THelpTopic& topic, THelpTipLayout& t) {
  const std::string title = HelpTopicQuotedTitle(topic.heading);
  // The width starts at the quoted title's width plus 48 pixels, and is never less than 208.
  int32_t w = std::max<int32_t>(core::LabelTextWidth(title) + 48, kTipMinWidth);
  int32_t rows = -1;
  // The topic's lines and then the line that ended it in the file.
  for (int16_t i = 0; i <= topic.lineCount && i < kHelpTopicSlots; ++i) {
    const std::string& line = topic.lines[size_t(i)];
    const char m = Marker(line);
    if (m == '&') continue;
    ++rows;
    // The row of an empty or '|' line is counted before the loop ends; '&' lines take no row at
    // all.
    if (m == '\0' || m == '|') break;
    // '%' lines are measured at 8 pixels a character, marker included; other lines by their label
    // width, also with the marker.
    w = std::max<int32_t>(w, m == '%' ? int32_t(8 * line.size()) : core::LabelTextWidth(line));
  }
  // Example: five lines with '|' at index 1 stop with rows at 1; since 5 > 2, one more row, row 2,
  // is added for the note.
  if (topic.lineCount > rows + 1) ++rows;  // room for the note that there is more
  // An empty or '|' first line in a topic of at most one line leaves rows at 0, and no tip is laid
  // out.
  if (rows <= 0) return false;
  // The rows are limited by the screen height less four rows, and by 40.
  rows = std::min<int32_t>({rows, core::ScreenMaxY / kRowPitch - 4, kTipMaxRows});
  w = std::min<int32_t>(w, core::ScreenMaxX - 8);
  const int32_t panel = w + 16, height = kRowPitch * (rows + 1) - 1;
  // The tip's right edge goes to the pointer's x, or it starts at 0 near the left edge. It opens
  // 32 pixels below the pointer, or ends 32 pixels above it when it would pass the view window's
  // bottom.
  int32_t left = std::max(0, core::MouseX - panel), top = core::MouseY + 32;
  if (top + height > core::ViewWindow.bottom) top = core::MouseY - 32 - height;
  t.lastRow = int16_t(rows);
  t.width = int16_t(w);
  t.left = int16_t(left);
  t.top = int16_t(top);
  t.right = int16_t(left + panel);
  t.bottom = int16_t(top + height);
  return true;
}

bool ShowHelpTip(int16_t number, TScreenWindow& window) {
  window.lines = 0;
  if (!platform::FileExists(HelpFilePath(kMainHelpFile))) return false;
  auto topic = std::make_unique<THelpTopic>();
  // The main file's topic is used as it is read: '$' lines are not expanded here and would be
  // drawn as text.
  if (!LookupMainHelpTopic(number, *topic) || topic->lineCount == 0) return false;
  THelpTipLayout t;
  if (!LayoutHelpTip(*topic, t)) return false;
  core::HideCrosshair();
  window.left = t.left;
  window.top = t.top;
  window.right = t.right;
  window.bottom = t.bottom;
  window.lines = int16_t(t.lastRow + 1);
  OpenWindow(window);
  DrawInputFieldBox(window.left, window.top, window.right, window.bottom);
  DrawArchivePicture(window.left, window.top, window.right, window.bottom, "_QuorvelG.BMP", kTransparentTopLeft, 2.8f,
                     97, 60, -1);
  core::SetCopyMode();
  const int16_t x = int16_t(window.left + 8);
  // Row r's top is 8 pixels inside the window plus 14 pixels for each row above it.
  auto rowY = [&](int32_t r) { return int16_t(window.top + 8 + kRowPitch * r); };
  int32_t drawn = 0;
  bool endedPlainly = true;
  for (int16_t i = 0; i < topic->lineCount; ++i) {
    const std::string& line = topic->lines[size_t(i)];
    const char m = Marker(line);
    if (m == '&') continue;
    if (m == '\0' || m == '|') break;
    if (m == '%') {
      core::SetDrawColor(kBlack);
      core::DrawTextXY(x, rowY(drawn), line.substr(1));
    } else {
      core::SetDrawColor(m == '!' ? kRed : kBlack);
      core::DrawLabelText(x, rowY(drawn), m == '!' ? line.substr(1) : line);
    }
    // Going past the last laid-out row ends the drawing without the note, because no row is left
    // for it.
    if (++drawn > t.lastRow) {
      endedPlainly = false;
      break;
    }
  }
  // The note goes 4 pixels below the next free row, only when the loop stopped at a marker or at
  // the end and the topic has more lines than drawn + 1, as in 5 > 2 above.
  if (endedPlainly && topic->lineCount > drawn + 1) {
    core::SetDrawColor(kRed);
    core::DrawLabelTextSized(x, int16_t(rowY(drawn) + 4), core::LanguageText(kTextMoreHelp, -39), 6, 12);
  }
  // Black is set again for whatever is drawn next.
  core::SetDrawColor(kBlack);
  return true;
}

}  // namespace ui
