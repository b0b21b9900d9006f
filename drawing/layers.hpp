#pragma once
// The drawing's layers and the selection: each layer is a path-record file
// "Layer" + n + ".TMP" in the work folder; the selection lives in "VekAR1.TMP".
#include <cstdint>
#include <string>
#include <vector>

namespace drawing {

extern uint8_t LayerCount;   // number of the highest layer in use
extern uint8_t ActiveLayer;  // the layer being edited
extern std::vector<int32_t> LayerRecordCounts;
extern uint8_t HasSelection;

inline constexpr const char* kSelectionFileName = "VekAR1.TMP";

std::string LayerFileName(int16_t n);
std::string CurrentLayerFileName();
void CountLayerRecords();
int32_t TotalLayerRecords();
bool AnyLayerFileHasData(uint8_t kind);
void ClearSelection();
// Appends the selection to the path file, then empties the selection.
void MergeSelection(const std::string& fileName);

void ResetLayersState();

}  // namespace drawing
