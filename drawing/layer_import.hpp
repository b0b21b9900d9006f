#pragma once
// Path files read into the drawing layers: ".LG1" object files and ".TMP"
// work files (13-byte records), ".V2R" and ".PLI" files (9-byte records).
// Pen records switch the layer, arcs are flattened, tool and object records
// are kept, and the extents of what was read can become the work area.
#include <cstdint>
#include <string>

#include "core/path_records.hpp"

namespace drawing {

// Mode bits of ReadVectorFileIntoLayers.
enum : uint8_t {
  kReadNewDrawing = 1,  // every work file deleted first; the work area becomes the extents
  kReadDrawing = 4,     // draw the records while reading
  kReadQuiet = 16,      // no closing message
};

// A file the reader can take: it exists, its extension names a kind of
// path file, and it holds at least one whole record (a path file that does
// not is refused by ReadVectorFileIntoLayers with a message).
bool VectorFileReadable(const std::string& name);

// Reads the file into the layers, from layer 0 for a new drawing, else from
// the active layer. A new drawing deletes the work files only once the file
// has passed VectorFileReadable and its checks: whole records of known
// kinds, each object of an object file as long as its head says, every
// point finite and within the drawing's limit; a file that fails them is
// refused with a message. false when nothing was read (unreadable or
// refused file) or a layer file could not be written (error text 8; the
// work area is then left alone).
bool ReadVectorFileIntoLayers(const std::string& name, uint8_t mode);

}  // namespace drawing
