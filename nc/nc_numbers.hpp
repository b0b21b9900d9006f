#pragma once
// Every number of an NC program passes through one formatter, NcNumberText,
// which holds the dialect's number syntax; every coordinate is first brought
// to the dialect's resolution. The axis words of a move are written modally:
// only the axes that changed since the last output (some controllers want
// all three every time), in the letters, signs and order of the dialect's
// profile. Numbers are formatted
// with integer arithmetic, never printf: the writer's speed rests on it.
//
// A number that cannot be written (not finite, or beyond a billion) gives
// "0" and sets the run's InvalidNumber, which ends the run.
#include <cstdint>
#include <string_view>

#include "core/path_records.hpp"
#include "nc/nc_context.hpp"
#include "nc/nc_text.hpp"

namespace nc {

inline constexpr double kLargestNcNumber = 1.0e9;

// The number in the dialect's syntax, appended.
void AppendNcNumber(TPostProcessorContext& c, TNcText& out, float x);
TNcText NcNumberText(TPostProcessorContext& c, float x);
// The default syntax: three decimals, trailing zeros and a bare point
// dropped, never "-0"; at most nine characters unless the whole part is
// longer, decimals that do not fit being dropped.
void AppendDefaultNumber(TPostProcessorContext& c, TNcText& out, float x);
// A value with `decimals` decimals, all kept (4 gives 12.5000); no minus sign
// on a value that rounds to zero.
void AppendFixedDecimals(TPostProcessorContext& c, TNcText& out, float x, int decimals);
// The same with trailing zeros and a bare point dropped (12.5, 12, 0);
// nothing at all for a number no program can carry.
void AppendTrimmedDecimals(TPostProcessorContext& c, TNcText& out, float x, int decimals);
// Whole number nearest to x (halves to even), plain decimal.
void AppendRoundedInteger(TPostProcessorContext& c, TNcText& out, float x);

// The number syntaxes of the dialects, for their profiles' NumberText:
// the field rule of the profile's numberRule; the default syntax with the
// profile's numberPointSuffix when it has no point; whole micrometres;
// whole micrometres with "+" in front of those not negative.
void AppendRuleNumber(TPostProcessorContext& c, float x, TNcText& out);
void AppendDefaultNumberWithSuffix(TPostProcessorContext& c, float x, TNcText& out);
void AppendMicrometres(TPostProcessorContext& c, float x, TNcText& out);
void AppendSignedMicrometres(TPostProcessorContext& c, float x, TNcText& out);
// Sets the number syntax, resolution, axis words and tool-change M words of
// the controllers' profiles (index = controller number).
void FillNumberProfiles(TNcDialect* profiles, int count);

// x to the dialect's resolution, as a 32-bit float.
float RoundToControllerResolution(const TPostProcessorContext& c, float x);

// The word of one axis; the value and the modal memory stay as they are.
TNcText NcXWord(TPostProcessorContext& c, float x);
void AppendNcXWord(TPostProcessorContext& c, TNcText& out, float x);  // the X word appended
void AppendNcYWord(TPostProcessorContext& c, TNcText& out, float y);
TNcText NcYWord(TPostProcessorContext& c, float y);
TNcText NcZWord(TPostProcessorContext& c, float z);  // z a depth, in the dialect's depth word
// The X, Y, Z words of a move to point: each coordinate rounded in place,
// written when it differs from LastOutputPosition, which takes it. With
// the Mazak lathe's rotary run the Y word is the turn since the last Y.
TNcText NcAxisWords(TPostProcessorContext& c, core::TPathRecord& point);
// The A, B, C words (degrees, each with its axis sign) of the record's x,
// y, z angles in radians, each when it changed; empty but for the
// five-axis dialects.
TNcText NcRotaryAngleWords(TPostProcessorContext& c, const core::TPathRecord& angles);
// The tool-change M word the options of the run's controller choose; when
// they choose none and the path changes tools, the dialect's word for that.
std::string_view ToolChangeMWord(const TPostProcessorContext& c);
// " D+" and n in at least two digits.
TNcText DRegisterWord(int32_t n);
// true when Esc waits and the user confirms stopping (text 29); the
// drawing pen goes back to copy mode in colour 13 afterwards.
bool CheckNcCancel();

}  // namespace nc
