#pragma once
// Operations of other areas that the product's commands, its wizard and its
// direct chain run, reached through one table: the relief operations and
// menus, the material-removal preview, the tool table and tool library, and
// the raster methods built apart from the point matrix. Each slot starts on
// a stand-in that says the function is not available yet (the raster
// methods answer false, so no result is taken; the preview shows the tool
// paths on the drawing instead); an area that provides the
// function puts it into its slot, and tests put their own.
#include <cstdint>
#include <string>

namespace photo {

struct TProductServices {
  // Relief operations and menus (each redraws what it changed).
  void (*ReliefFilterMenu)();
  void (*ReliefMirrorRotateMenu)();
  void (*ReliefScaleMenu)(int16_t option);
  void (*ReliefLimitsMenu)(int16_t option);
  // The relief file in place mirrored (mode 3: heights mirrored in Z), or
  // smoothed (kernel 7: 7 x 7, else 5 x 5); false when nothing changed.
  bool (*MirrorReliefInPlace)(const std::string& fileName, int16_t mode);
  bool (*SmoothReliefWorkFile)(int16_t kernelSize);
  // The material removal of the tool path simulated down to the depth;
  // show: the result rendered in display mode 1.
  void (*PreviewPathMaterialRemoval)(const std::string& pathFile, bool show, float depth);
  // The tool table and tool library.
  void (*EditToolLibraryAt)(int16_t index, int16_t mode);
  void (*SaveToolLibraryFile)();
  void (*LoadToolLibraryFile)();
  void (*TransferToolPathLayers)(uint8_t kind);
  // The other raster methods: true when the method ran to its end.
  bool (*LineCutRun)(float& previewDepth, int16_t mode);
  bool (*PhotoCutRun)();
  bool (*PointRasterRun)();
};

extern TProductServices ProductServices;

// Every slot back on its stand-in.
void ResetProductServices();

// The message of a function that is not available yet (a box), and its
// quiet form in the first info line.
void ShowNotYetAvailable();
void WriteNotYetAvailableInfo();

}  // namespace photo
