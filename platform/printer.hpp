#pragma once
// Printers through CUPS: the destinations the scheduler knows, the page of
// one (its resolution and media with the imageable area), a rendered page
// sent as a one-page PDF, and a file sent unchanged as a raw job (engravers
// installed as printers take their own command language that way).
//
// Nothing here keeps a connection: each call asks the scheduler afresh, so a
// scheduler that starts or stops while the program runs is seen as it is.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/surface.hpp"

namespace platform {

struct TPrinterDestination {
  std::string name;  // the queue's name (no blanks)
  std::string info;  // its description ("printer-info"); may be empty
  bool isDefault = false;
};
// Empty when no scheduler answers or it has no queue.
std::vector<TPrinterDestination> ListPrinters();

// A printer page in device pixels: the printable (imageable) area and where
// it lies on the sheet.
struct TPrinterPage {
  int32_t width = 0, height = 0;          // printable pixels
  int32_t dpiX = 0, dpiY = 0;
  double sheetWidthMm = 0, sheetHeightMm = 0;
  double leftMm = 0, bottomMm = 0;        // printable area's offset on the sheet
};
inline constexpr int32_t kDefaultPrinterDpi = 300;

// The page of a destination: its default media and resolution; where the
// queue says nothing (a raw queue), A4 at 300 dpi without margins. false
// when the destination is not known. A page injected for tests
// (InjectPrinterPage) is returned for every destination.
bool PrinterPageOf(const std::string& destination, TPrinterPage& page);
void InjectPrinterPage(const TPrinterPage* page);  // nullptr: ask CUPS again

// The surface (the printable area, page.width x page.height) as a one-page
// PDF of the sheet's size, printed on the destination. false with a reason.
bool PrintPageImage(const std::string& destination, const TPrinterPage& page, const Surface& image,
                    const std::string& title, std::string& error);

// The file's bytes as one raw job ("application/vnd.cups-raw"): the queue
// passes them to the device unchanged. false with a reason.
bool SendRawFile(const std::string& destination, const std::string& fileName, std::string& error);

// The destination whose name or description equals `wanted` (names first);
// empty when none does.
std::string FindPrinter(const std::string& wanted);

}  // namespace platform
