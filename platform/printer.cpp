/*
 * Works with printers through CUPS, which is loaded at run time, and draws pages with cairo. Each
 * public call builds its own TDests, which fetches the scheduler's destination list and frees it
 * when the call returns. PrinterPageOf turns a queue's default resolution and media into a
 * TPrinterPage in device pixels, unless InjectPrinterPage has stored a page, which is then
 * returned for every destination. PrintPageImage renders a Surface into an in-memory PDF of the
 * sheet's size, and SendJob submits it as one document. SendRawFile submits a file's bytes with
 * the raw format.
 */
#include "platform/printer.hpp"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>

#include "platform/late_libraries.hpp"

namespace platform {
namespace {

// While set, PrinterPageOf returns a copy of this page without asking CUPS.
std::optional<TPrinterPage> gInjectedPage;

constexpr double kMmPerInch = 25.4;
constexpr double kPointsPerInch = 72.0;

// CUPS, loaded on the first use; nullptr (with the reason) when it cannot be.
const CupsLibrary* Cups(std::string* why = nullptr) {
  std::string failure;
  const CupsLibrary* cups = LoadCups(failure);
  // The reason is written only on failure, and only when the caller asks for it.
  if (cups == nullptr && why != nullptr) *why = "CUPS cannot be loaded: " + failure;
  return cups;
}

// The scheduler's destinations, freed with the holder; none without CUPS.
struct TDests {
  // A default member initialiser runs before the constructor body, so cups is known when the body
  // fetches the list. Without CUPS the list stays null and count stays 0, so callers that loop
  // over it see no destinations.
  const CupsLibrary* cups = Cups();
  cups_dest_t* list = nullptr;
  int count = 0;
  TDests() {
    if (cups != nullptr) count = cups->cupsGetDests2(CUPS_HTTP_DEFAULT, &list);
  }
  ~TDests() {
    if (cups != nullptr) cups->cupsFreeDests(count, list);
  }
  // The destructor frees the list, so a copy would free it a second time.
  TDests(const TDests&) = delete;
  TDests& operator=(const TDests&) = delete;
  cups_dest_t* Find(const std::string& name) const {
    // An empty name finds nothing and is not passed on to CUPS. The null instance looks up the
    // queue itself.
    return name.empty() || cups == nullptr ? nullptr : cups->cupsGetDest(name.c_str(), nullptr, count, list);
  }
};

std::string Info(const CupsLibrary& cups, const cups_dest_t& d) {
  const char* info = cups.cupsGetOption("printer-info", d.num_options, d.options);
  // A queue without "printer-info" gets an empty description.
  return info != nullptr ? info : "";
}

// The queue's default resolution; kDefaultPrinterDpi where it names none.
void ReadResolution(const CupsLibrary& cups, cups_dest_t* dest, cups_dinfo_t* info, TPrinterPage& page) {
  // The default is set first, so every early return leaves 300 dpi.
  page.dpiX = page.dpiY = kDefaultPrinterDpi;
  if (info == nullptr) return;
  ipp_attribute_t* a = cups.cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest, info, "printer-resolution");
  if (a == nullptr) return;
  ipp_res_t units = IPP_RES_PER_INCH;
  int y = 0;
  const int x = cups.ippGetResolution(a, 0, &y, &units);
  if (x <= 0 || y <= 0) return;
  // A resolution given per centimetre is turned into one per inch: 118 dots/cm * 2.54 = 299.72,
  // rounded to 300.
  const double toInch = units == IPP_RES_PER_CM ? 2.54 : 1.0;
  page.dpiX = int32_t(x * toInch + 0.5), page.dpiY = int32_t(y * toInch + 0.5);
}

// The default media with its margins (hundredths of a millimetre); A4
// without margins where the queue has none.
void ReadMedia(const CupsLibrary& cups, cups_dest_t* dest, cups_dinfo_t* info, TPrinterPage& page) {
  // cups_size_t gives lengths in hundredths of a millimetre.
  cups_size_t size{};
  if (info == nullptr || !cups.cupsGetDestMediaDefault(CUPS_HTTP_DEFAULT, dest, info, 0, &size) || size.width <= 0 ||
      size.length <= 0) {
    size = cups_size_t{};
    // 21000 x 29700 is 210 x 297 mm. Resetting the struct first leaves all four margins at 0.
    size.width = 21000, size.length = 29700;
  }
  page.sheetWidthMm = size.width / 100.0, page.sheetHeightMm = size.length / 100.0;
  page.leftMm = size.left / 100.0, page.bottomMm = size.bottom / 100.0;
  const double w = (size.width - size.left - size.right) / 100.0;
  const double h = (size.length - size.bottom - size.top) / 100.0;
  // Pixels are truncated. For A4 without margins at 300 dpi, 210 mm gives 2480.3, so 2480, and 297
  // mm gives 3507.8, so 3507.
  page.width = int32_t(w * page.dpiX / kMmPerInch);
  page.height = int32_t(h * page.dpiY / kMmPerInch);
}

bool ReadWholeFile(const std::string& name, std::string& bytes) {
  std::ifstream in(name, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // Only a hard read error fails. The end-of-file state reached after reading everything does not.
  return !in.bad();
}

// Sends bytes as one document of the given format.
bool SendJob(const std::string& destination, const std::string& title, const std::string& bytes,
             const char* format, std::string& error) {
  const CupsLibrary* cups = Cups(&error);
  if (cups == nullptr) return false;
  TDests dests;
  cups_dest_t* dest = dests.Find(destination);
  if (dest == nullptr) {
    error = "no printer \"" + destination + "\"";
    return false;
  }
  // A job takes four steps: create the job, start a document, write the bytes, finish the
  // document.
  const int job = cups->cupsCreateJob(CUPS_HTTP_DEFAULT, dest->name, title.c_str(), 0, nullptr);
  if (job <= 0) {
    error = cups->cupsLastErrorString();
    return false;
  }
  // Each later step runs only if every earlier one succeeded; empty bytes skip the write.
  bool ok = cups->cupsStartDocument(CUPS_HTTP_DEFAULT, dest->name, job, title.c_str(), format, 1) ==
            HTTP_STATUS_CONTINUE;
  ok = ok && (bytes.empty() || cups->cupsWriteRequestData(CUPS_HTTP_DEFAULT, bytes.data(), bytes.size()) ==
                                   HTTP_STATUS_CONTINUE);
  // The finish call comes before "&& ok", so it runs even after an earlier step failed.
  ok = cups->cupsFinishDocument(CUPS_HTTP_DEFAULT, dest->name) == IPP_STATUS_OK && ok;
  if (!ok) {
    error = cups->cupsLastErrorString();
    // The failed job is cancelled, so it does not stay in the queue.
    cups->cupsCancelJob2(CUPS_HTTP_DEFAULT, dest->name, job, 0);
  }
  return ok;
}

// This is cairo's write callback: each chunk of the PDF is appended to the std::string passed as
// the closure.
cairo_status_t AppendToString(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// The page as a PDF of the sheet's size with the image on its printable area.
bool PageAsPdf(const CairoLibrary& cairo, const TPrinterPage& page, const Surface& image, std::string& pdf) {
  // Points per millimetre: 210 mm becomes about 595.3 pt.
  const double pt = kPointsPerInch / kMmPerInch;
  cairo_surface_t* doc = cairo.cairo_pdf_surface_create_for_stream(AppendToString, &pdf, page.sheetWidthMm * pt,
                                                                   page.sheetHeightMm * pt);
  const int stride = cairo.cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, image.width);
  // Our pixels are 0x00RRGGBB words without row padding, which is what
  // cairo's RGB24 is on every little-endian machine.
  cairo_surface_t* pixels = stride == image.width * 4
                                ? cairo.cairo_image_surface_create_for_data(
                                      reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(image.px.data())),
                                      CAIRO_FORMAT_RGB24, image.width, image.height, stride)
                                : nullptr;
  // When the stride test fails, pixels is null. An empty page is still drawn, but PageAsPdf then
  // reports failure.
  cairo_t* cr = cairo.cairo_create(doc);
  const double heightMm = image.height * kMmPerInch / page.dpiY;
  // Cairo's y axis runs down the page. The image's top goes at the sheet height less the bottom
  // margin and the image height, so the image's bottom sits on the printable area's bottom edge.
  cairo.cairo_translate(cr, page.leftMm * pt, (page.sheetHeightMm - page.bottomMm - heightMm) * pt);
  // One image pixel becomes 72 / dpi points, 0.24 pt at 300 dpi, so image pixels map to device
  // pixels at the page's resolution.
  cairo.cairo_scale(cr, kPointsPerInch / page.dpiX, kPointsPerInch / page.dpiY);
  if (pixels != nullptr) {
    cairo.cairo_set_source_surface(cr, pixels, 0, 0);
    // Nearest filtering keeps the pixels from being blurred when they are scaled.
    cairo.cairo_pattern_set_filter(cairo.cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo.cairo_paint(cr);
  }
  cairo.cairo_show_page(cr);
  cairo.cairo_destroy(cr);
  if (pixels != nullptr) cairo.cairo_surface_destroy(pixels);
  // Finishing writes the rest of the stream, so the status read next covers the whole document.
  cairo.cairo_surface_finish(doc);
  const bool ok = pixels != nullptr && cairo.cairo_surface_status(doc) == CAIRO_STATUS_SUCCESS;
  cairo.cairo_surface_destroy(doc);
  return ok;
}

}  // namespace

std::vector<TPrinterDestination> ListPrinters() {
  std::vector<TPrinterDestination> out;
  TDests dests;
  for (int i = 0; i < dests.count; ++i) {
    const cups_dest_t& d = dests.list[i];
    if (d.instance != nullptr) continue;  // instances share their queue's name
    out.push_back({d.name, Info(*dests.cups, d), d.is_default != 0});
  }
  return out;
}

void InjectPrinterPage(const TPrinterPage* page) {
  // The page is copied, so the caller's object need not outlive this call.
  gInjectedPage.reset();
  if (page != nullptr) gInjectedPage = *page;
}

bool PrinterPageOf(const std::string& destination, TPrinterPage& page) {
  if (gInjectedPage) {
    page = *gInjectedPage;
    return true;
  }
  TDests dests;
  cups_dest_t* dest = dests.Find(destination);
  if (dest == nullptr) return false;
  const CupsLibrary& cups = *dests.cups;
  // This may be null; ReadResolution and ReadMedia then fall back to 300 dpi and A4.
  cups_dinfo_t* info = cups.cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest);
  page = TPrinterPage{};
  // Resolution is read before media because ReadMedia turns millimetres into pixels with page.dpiX
  // and page.dpiY.
  ReadResolution(cups, dest, info, page);
  ReadMedia(cups, dest, info, page);
  if (info != nullptr) cups.cupsFreeDestInfo(info);
  // A page whose printable area comes out at 0 pixels counts as unknown.
  return page.width > 0 && page.height > 0;
}

bool PrintPageImage(const std::string& destination, const TPrinterPage& page, const Surface& image,
                    const std::string& title, std::string& error) {
  // The dpi values are divisors in PageAsPdf, so a zero here is refused first.
  if (page.dpiX <= 0 || page.dpiY <= 0 || image.width <= 0 || image.height <= 0) {
    error = "empty page";
    return false;
  }
  std::string why;
  const CairoLibrary* cairo = LoadCairo(why);
  if (cairo == nullptr) {
    error = "cairo cannot be loaded: " + why;
    return false;
  }
  std::string pdf;
  if (!PageAsPdf(*cairo, page, image, pdf)) {
    error = "the page could not be made into a PDF";
    return false;
  }
  return SendJob(destination, title, pdf, "application/pdf", error);
}

bool SendRawFile(const std::string& destination, const std::string& fileName, std::string& error) {
  std::string bytes;
  if (!ReadWholeFile(fileName, bytes)) {
    error = "cannot read " + fileName;
    return false;
  }
  // The file's name serves as the job's title.
  return SendJob(destination, fileName, bytes, CUPS_FORMAT_RAW, error);
}

std::string FindPrinter(const std::string& wanted) {
  if (wanted.empty()) return {};
  const std::vector<TPrinterDestination> all = ListPrinters();
  // Exact names are tried before descriptions. When two queues share a description, the first one
  // listed wins.
  for (const TPrinterDestination& d : all)
    if (d.name == wanted) return d.name;
  for (const TPrinterDestination& d : all)
    if (d.info == wanted) return d.name;
  return {};
}

}  // namespace platform
