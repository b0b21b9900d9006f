/*
 * While a preview object lives, the global relief work name points into its ready scratch folder;
 * destruction restores it.
 */
#include "relief/preview_relief.hpp"

#include "relief/relief_files.hpp"
#include "relief/relief_stream.hpp"

namespace relief {

TReliefOperationSlots ReliefOperations;

TPreviewRelief::TPreviewRelief() : saved_(ReliefWorkName), user_(ReliefFilePath(ReliefWorkName)) {
  if (folder_.Ready()) ReliefWorkName = File(kDefaultReliefWorkName);
}

TPreviewRelief::~TPreviewRelief() { ReliefWorkName = saved_; }

}  // namespace relief
