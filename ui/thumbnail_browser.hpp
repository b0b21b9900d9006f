#pragma once
// The library browser: the files of one folder whose extensions a filter
// pattern names, shown as pages of twelve framed previews (three rows of
// four) in an own window, with a scroll bar, OK and cancel. The user picks
// one file with the mouse (or Enter / Esc); the file dialog's library
// button leads here.
//
// Names are kept whole and extensions compare without regard to case, so a
// name found on disk comes back exactly as it is spelled there.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace ui {

inline constexpr int kBrowserExtensionSlots = 8;
inline constexpr int kBrowserMaxFiles = 9999;
inline constexpr int kBrowserCells = 12;

// Upper-cased extensions with their dot (".SLD"); unused slots are empty.
using TBrowserExtensions = std::array<std::string, kBrowserExtensionSlots>;

// Result codes of a browser run.
inline constexpr uint8_t kBrowserRunning = 0;
inline constexpr uint8_t kBrowserOk = 1;
inline constexpr uint8_t kBrowserCancelled = 3;

// folder: a separator is added when it does not end with one; pattern is the filter's pattern text
// ("*.SLD;*.LG1"). True with folder + the chosen file's name; false with an
// empty name when nothing matched, the screen is too small or the user cancelled.
bool BrowseThumbnails(const std::string& folder, const std::string& pattern, std::string& fullName);

// ---- The steps, open for tests -------------------------------------------------
// Each "." starts a slot; ";" or "*" ends it; trailing blanks are dropped; only
// the first eight slots are kept.
TBrowserExtensions ParsePatternExtensions(const std::string& pattern);
// Files (not folders) of the folder whose last-dot extension matches a slot
// without case, at most 9999, sorted by SortFileNames.
void ListFolderFiles(const std::string& folder, const TBrowserExtensions& extensions,
                     std::vector<std::string>& names);
// Stable, by the German upper-case form: equal keys keep their listed order.
void SortFileNames(std::vector<std::string>& names);

// The browser's state while it runs (positions count from 1).
struct TBrowserState {
  std::string folder;
  std::string pattern;
  const std::vector<std::string>* names = nullptr;
  int32_t firstShown = 1;  // position of the file in the page's first cell
  int32_t selection = 0;   // 0: none
  uint8_t result = kBrowserRunning;
};
const TBrowserState& BrowserState();

// The window's left, top and right: where the cells, buttons and scroll bar lie.
struct TBrowserGeometry {
  int16_t left, top, right;
};
TBrowserGeometry BrowserGeometry();
// Cell k (0..11): the framed preview box; the name line lies 4..16 pixels below y2.
void BrowserCellBox(int k, int16_t& x1, int16_t& y1, int16_t& x2, int16_t& y2);

// Runs the loop over the listed names; result and selection as the run ends.
void RunThumbnailBrowser(const std::string& folder, const std::string& pattern,
                         const std::vector<std::string>& names, uint8_t& result, int32_t& selection);
// Buttons 1..4 the scroll bar from top to bottom, 5 OK, 6 cancel; acts on
// the running browser's state.
void BrowserButtonAction(int button);
// Whether the screen holds the browser's window; the warning shown when not.
bool BrowserFitsScreen();
std::string ScreenTooSmallText();

void ResetThumbnailBrowserState();

}  // namespace ui
