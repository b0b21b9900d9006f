#pragma once
// The picture module's optional pair of buffers, kept between imports.
namespace relief {

void FreeImageUnitBuffers();

}  // namespace relief
