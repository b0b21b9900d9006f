#include "photo/hatch_patterns.hpp"

namespace photo {

bool CheckHatchPatternInput(const THatchArea&, float) { return false; }
bool HatchParallelLines(const std::string&, char, const THatchArea&, float, float, float, float) { return false; }
bool ConcentricRectangles(const std::string&, const THatchArea&, float) { return false; }
bool ConcentricCircles(const std::string&, const THatchArea&, float) { return false; }
bool EllipticSpiral(const std::string&, const THatchArea&, float, float) { return false; }
bool RadialRays(const std::string&, const THatchArea&, float) { return false; }
bool RadialFan(const std::string&, const THatchArea&, float) { return false; }
bool RoundedRectSpiral(const std::string&, const THatchArea&, float) { return false; }

}  // namespace photo
