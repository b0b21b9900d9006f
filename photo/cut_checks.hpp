#pragma once
// What every raster method refuses before it writes a program: a depth that
// the program would write as 0, so that it cuts nothing, and a picture of
// one grey, which leaves nothing to engrave or all of it alike. And what a
// raster that placed no point says. A refusal shows its message and
// returns true; the caller then writes nothing and leaves the view as it was.
#include <cstdint>
#include <string>

#include "core/param_records.hpp"
#include "photo/raster_cut.hpp"

namespace photo {

// A depth below drawing::kLeastCuttingDepth, or no number: the message
// names the field by its catalogue label, with the value.
bool RefuseShallowDepth(float depth, int16_t fieldLabel);
// The relief work file holds one value in all its cells with data (a
// picture all white, all black or of one flat grey): "Picture too small or
// flat!".
bool RefuseFlatRelief();

// The raster's deepest cut (RasterCutDepth) cuts nothing: refused naming
// the field of the depth, the dither's engraving depth or the depth the
// point raster's panel shows. Values the generator refuses have no depth
// and pass here: its own message names them.
bool RefuseShallowRaster(const core::TPhotoEngravingParams& p);

// The raster of a command (the point raster, the dither, "Picture to
// NC") into the path file: a picture of one grey and a depth that cuts
// nothing (RefuseShallowRaster) are refused first;
// then the generator runs (RasterCutGenerate); a raster without a single point
// says why (a picture smaller than two cells across or one band high names
// its size, any other one is flat), is emptied so that no head passes for a
// result, and gives Empty.
TRasterStatus RasterForCommand(const std::string& outputName, const core::TPhotoEngravingParams& p);

}  // namespace photo
