#pragma once
// Printing: a printer page becomes the drawing surface, the view is fitted
// to it and the ordinary drawing primitives paint it; the finished page goes
// to the printer as one PDF page (platform/printer). The printer chosen in
// the setup dialog stays chosen for the run and also serves raw jobs.
//
// The three styles of a printed or exported path (outlines, filled areas,
// the tool track) paint whatever surface is current through the view.
#include <cstdint>
#include <string>

#include "core/param_records.hpp"
#include "core/work_file_names.hpp"
#include "platform/printer.hpp"
#include "platform/surface.hpp"
#include "ui/choice_menu.hpp"

namespace exchange {

inline constexpr int32_t kPrintPageRecords = 5000;
inline constexpr const char* kPrintedPathFile = core::kSelectionWorkFile;
inline constexpr int16_t kPrinterErrorText = 6009;  // "Printer error!"
inline constexpr int16_t kNoPrinterText = 4960;  // and 4962: no scheduler, or it knows no printer

// Our own dialog over the printers the scheduler knows: the held printer
// (or the default one, when none is held yet) is marked; false on cancel
// or when there is no printer at all (then text 4960 says so).
bool PrinterSetupDialog();
// The printer list as the dialog would show it now, and the row of a
// queue in it (-1: not listed), for choices made by a script.
ui::TChoiceMenuLayout PrinterListLayout();
int PrinterListIndex(const std::string& queue);
// The held printer's name; empty before the first choice.
std::string PrinterDeviceName();
// Holds a printer without the dialog (the queue name).
void HoldPrinter(const std::string& name);

// The page of the held (else the default) printer becomes core::DrawDC:
// white, width x height printable pixels at dpiX x dpiY. false when there
// is no printer or its page has no size; nothing changed then.
bool BeginPrinting(int32_t& width, int32_t& height, int32_t& dpiX, int32_t& dpiY);
// Why a print could not begin, one cause one message: no printer at all is
// said as the printer choice says it (text 4960); anything else is "Printer error!".
void ShowCannotPrint();
// The warning "Printer error!", with the scheduler's own words below when given.
void ShowPrinterError(const std::string& detail = std::string());
// Sends the page and gives the drawing surface back. false when the page
// did not reach the printer ("Printer error!" shown).
bool EndPrinting();
// The page as it is sent, for checks of what was drawn; null: not asked.
extern void (*PrintedPageObserver)(const platform::Surface& page, const platform::TPrinterPage& geometry);

// The print settings of block 3 (+64 ... +73); false on Esc (block 3 kept).
bool PrintSettingsDialog();
// The print page itself: white, the path in the settings' style fitted as
// they say, then frame and label; on core::DrawDC of width x height pixels.
void DrawPrintPage(const std::string& pathFile, int32_t width, int32_t height, int32_t dpiX, int32_t dpiY);
// "VekAR1.TMP" (or the given tool path) with the print settings.
void PrintDrawing(const std::string& pathFile);
// A path file at 1:1 from the page's lower left corner; quick skips the
// printer dialog.
void PrintFileFullScale(const std::string& pathFile, bool quick);

// A text (Windows-1252, lines ended by CR LF or LF) on as many pages as it
// needs, in the text editor's face at its size on the screen, each page
// headed by the title and its number, long lines continued on the next; each
// page goes to the printer as one job. false when a page did not reach it
// (the message is shown).
bool PrintTextPages(const std::string& text, const std::string& title);

// The styles: each paints the path file onto core::DrawDC through the view.
// Colours follow the pen (128) and colour (151) records when the settings'
// PrintPenColours is 'J', else everything is colour 0.
void DrawPathOutlines(const std::string& pathFile, const core::TWorkAreaParams& settings);
void DrawPathFilled(const std::string& pathFile, const core::TWorkAreaParams& settings);
void DrawPathToolTrack(const std::string& pathFile, const core::TWorkAreaParams& settings);
// By PrintDrawingStyle: 'J' filled, 'B' tool track, else outlines.
void DrawPathInStyle(const std::string& pathFile, const core::TWorkAreaParams& settings);

// Margins in device pixels (mm x pixels per mm, rounded) and what is left.
struct TPrintArea {
  int32_t marginX = 0, marginY = 0, width = 0, height = 0;
};
TPrintArea UsablePrintArea(int32_t width, int32_t height, int32_t dpiX, int32_t dpiY, float marginMm);
// The box the view is fitted to: 1:1 grows the work area to the usable
// page in mm, centred; fit-to-page adds 1 % on each side.
core::TBox2D PrintScalingBox(const core::TBox2D& workArea, const TPrintArea& area, int32_t dpiX, int32_t dpiY,
                             bool fitToPage);
// Fits the view to the box as prints and pictures do: the scale that keeps
// the whole box in the view window (less the margin), anchored at the
// box's lower left corner. A box of no size leaves the view.
void FitViewForPrint(const core::TBox2D& box);
// The label line: "[name]  {100mm x 50mm}".
std::string PrintLabelText(const std::string& drawingName, const core::TBox2D& workArea);

void ResetPrintingState();

}  // namespace exchange
