#pragma once
// Libraries only some runs need, as tables of functions loaded on their
// first use: CUPS and cairo when the program first prints or asks for its
// printers, libtiff when it first reads a TIFF picture. Linked to the
// program, they pull in some fifty libraries (Kerberos, GnuTLS, Avahi,
// D-Bus, X11, WebP, Lerc, ...) whose loading and relocation cost every run,
// a headless one included, a good share of its start-up.
#include <cairo-pdf.h>
#include <cairo.h>
#include <cups/cups.h>
#include <tiffio.h>

#include <string>

#define HOLVANE_CUPS_FUNCTIONS(X)                                                                            \
  X(cupsGetDests2) X(cupsFreeDests) X(cupsGetDest) X(cupsGetOption) X(cupsFindDestDefault) X(ippGetResolution) \
  X(cupsGetDestMediaDefault) X(cupsCreateJob) X(cupsLastErrorString) X(cupsStartDocument)                      \
  X(cupsWriteRequestData) X(cupsFinishDocument) X(cupsCancelJob2) X(cupsCopyDestInfo) X(cupsFreeDestInfo)

#define HOLVANE_CAIRO_FUNCTIONS(X)                                                                                    \
  X(cairo_pdf_surface_create_for_stream) X(cairo_format_stride_for_width) X(cairo_image_surface_create_for_data)      \
  X(cairo_create) X(cairo_translate) X(cairo_scale) X(cairo_set_source_surface) X(cairo_pattern_set_filter)            \
  X(cairo_get_source) X(cairo_paint) X(cairo_show_page) X(cairo_destroy) X(cairo_surface_destroy)                     \
  X(cairo_surface_finish) X(cairo_surface_status)

#define HOLVANE_TIFF_FUNCTIONS(X)                                                                              \
  X(TIFFOpenOptionsAlloc) X(TIFFOpenOptionsSetMaxSingleMemAlloc) X(TIFFOpenOptionsSetErrorHandlerExtR)            \
  X(TIFFOpenOptionsSetWarningHandlerExtR) X(TIFFOpenExt) X(TIFFOpenOptionsFree) X(TIFFClose) X(TIFFGetField)      \
  X(TIFFIsTiled) X(TIFFLastDirectory) X(TIFFRGBAImageOK) X(TIFFRGBAImageBegin) X(TIFFRGBAImageGet)                \
  X(TIFFRGBAImageEnd) X(TIFFScanlineSize) X(TIFFReadScanline) X(TIFFTileSize) X(TIFFReadTile)

namespace platform {

struct CupsLibrary {
#define HOLVANE_LATE_POINTER(name) decltype(&::name) name = nullptr;
  HOLVANE_CUPS_FUNCTIONS(HOLVANE_LATE_POINTER)
};
struct CairoLibrary {
  HOLVANE_CAIRO_FUNCTIONS(HOLVANE_LATE_POINTER)
};
struct TiffLibrary {
  HOLVANE_TIFF_FUNCTIONS(HOLVANE_LATE_POINTER)
#undef HOLVANE_LATE_POINTER
};

// Each library with every function found, loaded on the first call and kept
// for the rest of the run; nullptr when it cannot be loaded (then `why` says
// why).
const CupsLibrary* LoadCups(std::string& why);
const CairoLibrary* LoadCairo(std::string& why);
const TiffLibrary* LoadTiff(std::string& why);

}  // namespace platform
