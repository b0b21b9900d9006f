#pragma once
// Straight cuts in every dialect: where the modal spindle, feed and coolant
// words of a cut go (appended, blocks of their own in front, the slots of
// the Heidenhain straight-line block, or nowhere) is data of the dialect's
// profile (TFeedBlockForm); WriteNcFeedMove, EmitFeedMove, AddPathLength
// and CheckToolLife (declared in nc_moves.hpp) live here.
#include <algorithm>
#include <initializer_list>

#include "nc/nc_context.hpp"

namespace nc {

struct TNcDialect;

// Whether the controller is one of the list.
inline bool InControllers(std::initializer_list<int> controllers, int n) {
  return std::find(controllers.begin(), controllers.end(), n) != controllers.end();
}

// The linear word, the feed block form and the body's steps of the
// controllers 0..count-1 into their profiles.
void FillFeedProfiles(TNcDialect* profiles, int count);

}  // namespace nc
