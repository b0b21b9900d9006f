#pragma once
// A preview that shows a relief of its own (the shaded render, the
// material-removal preview) makes the relief work file a file in a private
// folder for as long as it is open. The user's relief is neither moved nor
// written meanwhile, so it is the same on every road out of the preview (a
// cancel, an error, a failed render), and so is the undo backup beside it.
#include <cstdint>
#include <string>

#include "platform/files.hpp"

namespace relief {

struct TReliefGrid;

// The relief operations the previews offer (the reduced copy and the
// smoothing of the render, the point height and the height line of the
// volume view). The relief's install function sets them from the relief
// operations; an empty slot renders at full size, unsmoothed, and shows the
// viewer entry disabled.
struct TReliefOperationSlots {
  // The relief file `source` reduced by `factor` (0.5, 1/3, 0.25) into `target`.
  bool (*ReduceReliefFile)(const std::string& source, const std::string& target, float factor) = nullptr;
  void (*SmoothReliefGrid)(TReliefGrid& grid, uint8_t kernelSize) = nullptr;  // 5 or 7
  // The height under the mouse, read out until the user ends it.
  void (*RunReliefPointMeasure)() = nullptr;
  void (*RunReliefHeightLine)() = nullptr;
};
extern TReliefOperationSlots ReliefOperations;

class TPreviewRelief {
 public:
  // The work file becomes "RELAR0.TMR" of a fresh private folder (not made
  // yet); UserRelief names the relief it stands in for.
  TPreviewRelief();
  // The work file's name back; the private folder and its files go.
  ~TPreviewRelief();
  TPreviewRelief(const TPreviewRelief&) = delete;
  TPreviewRelief& operator=(const TPreviewRelief&) = delete;

  bool Ready() const { return folder_.Ready(); }
  // The full name of the relief work file outside the preview.
  const std::string& UserRelief() const { return user_; }
  // A file of the private folder.
  std::string File(const std::string& name) const { return folder_.Path() + name; }

 private:
  platform::TScratchFolder folder_;
  std::string saved_, user_;
};

}  // namespace relief
