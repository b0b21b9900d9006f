#include "nc/nc_feed_moves.hpp"

#include <cmath>

#include "core/base_drawing.hpp"
#include "core/language_texts.hpp"
#include "nc/nc_dialects.hpp"
#include "nc/nc_moves.hpp"
#include "nc/nc_numbers.hpp"
#include "nc/nc_output.hpp"
#include "nc/nc_words.hpp"
#include "ui/info_lines.hpp"
#include "ui/screen_text.hpp"
#include "ui/view_transform.hpp"

namespace nc {

namespace {

constexpr int16_t kMsgToolLifeReached = 3213;
constexpr size_t kFeedWordsLimit = 80;
constexpr size_t kSlotLimit = 19;
constexpr int16_t kCopyPen = 13;
constexpr int32_t kStationToolBase = 1000;

// The slots of the Heidenhain straight-line block; empty unless a word went in.
struct TSlots {
  TNcText spindle, feed, coolant;
};

void PlaceWord(TPostProcessorContext& c, const TWordPlacement& p, const TNcText& word, TNcText& words,
               TNcText& slot) {
  // A dialect without the word (KUKA's spindle, say) gets no lone blank:
  // inside "LIN {...}" or at the end of a block it is no word at all.
  if (word.Empty() && p.place == TWordPlace::Append && p.after.empty()) return;
  TNcText placed(p.before);
  // A word with its own leading blank after a lead that ends in one: one blank.
  if (!word.Empty() && word[0] == ' ' && !p.before.empty() && p.before.back() == ' ') placed.CutTo(placed.Size() - 1);
  placed += word;
  placed += p.after;
  switch (p.place) {
    case TWordPlace::Append: words += placed; break;
    case TWordPlace::Block: WriteNcLine(c, placed); break;
    case TWordPlace::Slot:
      placed.CutTo(kSlotLimit);
      slot = placed;
      break;
    case TWordPlace::Drop: break;
  }
}

// A changed speed: its word where the dialect wants it. A dialect that
// drops it never builds it, so no clamp warning of the word builder comes
// for a word that is not written.
void PlaceSpindle(TPostProcessorContext& c, const TFeedBlockForm& f, TNcText& words, TSlots& slots) {
  if (c.ToolSpindleSpeed == c.ActiveSpindleSpeed) return;
  c.ActiveSpindleSpeed = c.ToolSpindleSpeed;
  if (f.spindle.place == TWordPlace::Drop) return;
  PlaceWord(c, f.spindle, NcSpindleWord(c), words, slots.spindle);
}

void PlaceFeed(TPostProcessorContext& c, const TFeedBlockForm& f, float feed, TNcText& words, TSlots& slots) {
  if (feed == c.LastFeedWritten) {
    if (f.slots == TFeedSlots::WithR) slots.feed = TNcText(" F");
    return;
  }
  c.LastFeedWritten = feed;
  if (f.toolCallMarkOnFeed && c.ToolCallFlag) {
    words += " G27";
    c.ToolCallFlag = false;
  }
  if (f.feed.place == TWordPlace::Drop) return;
  PlaceWord(c, f.feed, NcFeedWord(c), words, slots.feed);
}

void PlaceCoolant(TPostProcessorContext& c, const TFeedBlockForm& f, TNcText& words, TSlots& slots) {
  if (!c.CoolantPending) {
    if (f.slots == TFeedSlots::WithR) slots.coolant = TNcText(" M");
    return;
  }
  switch (f.coolant) {
    case TCoolantPlace::Append: {
      const TNcText coolant = NcCoolantWord(c);
      if (coolant.Empty()) break;  // no blank left at the end of the block
      words += ' ';
      words += coolant;
      break;
    }
    case TCoolantPlace::Block: WriteNcLine(c, NcCoolantWord(c)); break;
    case TCoolantPlace::BlockWhenOn:
      if (c.Settings.CoolantOn == 1) WriteNcLine(c, NcCoolantWord(c));
      break;
    case TCoolantPlace::Slot:
      slots.coolant = TNcText(" ") + NcCoolantWord(c);
      slots.coolant.CutTo(kSlotLimit);
      break;
    case TCoolantPlace::Drop: c.CoolantPending = false; break;
    case TCoolantPlace::Keep: break;
    case TCoolantPlace::RapidBlock: {
      TNcText coolant = NcCoolantWord(c);
      coolant.CutTo(kSlotLimit);
      if (!coolant.Empty()) WriteNcLine(c, TNcText("G0 ") + coolant);
      WriteNcLine(c, TNcText(c.Dialect->linearWord) + words);
      words.Clear();  // the coolant's rapid block took the move
      break;
    }
  }
}

// ---- Lines of single dialects before the move block ----

// MultiCam's station tools (above 1000) are called where they start to cut.
void CallStationTool(TPostProcessorContext& c) {
  if (c.ToolNumber == c.ActiveToolNumber || c.ToolNumber <= kStationToolBase) return;
  c.ActiveToolNumber = c.ToolNumber;
  WriteNcLine(c, NcToolCallWord(c));
}

// ---- The profiles ----

void SetSpindlePlacement(TWordPlacement& w, int n) {
  using P = TWordPlace;
  if (InControllers({2, 9, 31, 36, 51, 52, 78, 84}, n)) w = {P::Block, "", ""};
  if (InControllers({20, 39, 55, 56, 57, 108, 109}, n)) w = {P::Block, "", " M03"};
  if (InControllers({61, 62, 63, 64, 65, 66, 67, 72, 85, 86, 88}, n)) w = {P::Block, "", " M3"};
  if (InControllers({59, 91}, n)) w = {P::Block, "G0 ", " M3"};
  if (InControllers({25, 81}, n)) w = {P::Block, "G97 ", ""};
  if (n == 83) w = {P::Block, "M3 ", ""};
  if (n == 101) w = {P::Block, "G1", ""};
  if (n == 21) w = {P::Append, " ", " M3"};
  // The slot keeps its word apart from the coolant word before it.
  if (InControllers({22, 47, 54, 69, 70, 71, 73, 93, 105}, n)) w = {P::Slot, " ", ""};
  if (InControllers({38, 68, 99}, n)) w = {P::Drop, "", ""};
}

void SetFeedPlacement(TWordPlacement& w, int n) {
  using P = TWordPlace;
  if (InControllers({9, 31}, n)) w = {P::Block, "", ""};
  if (n == 101) w = {P::Block, "G1", ""};
  if (InControllers({22, 47, 54, 69, 70, 71, 73, 93, 105}, n)) w = {P::Slot, "", ""};
  if (n == 38) w = {P::Drop, "", ""};
}

TCoolantPlace CoolantPlacement(int n) {
  using P = TCoolantPlace;
  if (InControllers({2, 9, 78}, n)) return P::Block;
  if (InControllers({24, 43, 56}, n)) return P::BlockWhenOn;
  if (InControllers({22, 47, 54, 69, 70, 71, 73, 105}, n)) return P::Slot;
  if (n == 12) return P::RapidBlock;
  if (InControllers({25, 27, 29, 30, 31, 44, 45, 81, 82, 104}, n)) return P::Drop;
  if (InControllers({21, 23, 38, 48, 49, 50, 74, 75, 76, 92, 93, 94, 95, 96, 102, 103, 106}, n)) return P::Keep;
  return P::Append;
}

std::string_view LinearWord(int n) {
  if (InControllers({1, 25, 30, 33, 36, 42, 45, 51, 52, 72, 81, 87, 102, 103}, n)) return "G01";
  if (InControllers({9, 106}, n)) return "MOVEABS";
  if (n == 31) return "LIN";
  if (n == 44) return "LIN {";
  if (InControllers({22, 47, 54, 68, 69, 70, 71, 73, 93, 99, 105}, n)) return "L";
  return "G1";
}

void SetFeedBlock(TFeedBlockForm& f, int n) {
  SetSpindlePlacement(f.spindle, n);
  SetFeedPlacement(f.feed, n);
  f.coolant = CoolantPlacement(n);
  if (InControllers({22, 47, 54}, n)) f.slots = TFeedSlots::WithR;
  if (InControllers({69, 70, 71, 73, 93, 105}, n)) f.slots = TFeedSlots::Plain;
  if (n == 44) f.close = "}";
  f.toolCallMarkOnFeed = n == 12;
  f.cuttingOnBlock = n == 31;
  f.m14BeforeCut = n == 101;
  if (n == 25) f.BeforeMove = CallStationTool;
  if (n == 106) f.BeforeMove = WriteCoolantOn;
}

// The Mazak lathe's rotary run: increments, the turn in degrees.
TNcText MazakIncrementWords(TPostProcessorContext& c, const core::TPathRecord& point) {
  core::TPathRecord& last = c.LastOutputPosition;
  const float dx = RoundToControllerResolution(c, point.x - last.x);
  const float dy = RoundToControllerResolution(c, point.y - last.y);
  const float dz = RoundToControllerResolution(c, point.z - last.z);
  TNcText words;
  if (dx != 0.0f) {
    last.x += dx;
    words += " W";
    AppendNcNumber(c, words, dx);
  }
  if (dy != 0.0f) {
    last.y += dy;
    words += " H";
    AppendNcNumber(c, words, -c.RotaryFactor * dy);
  }
  if (dz != 0.0f) {
    last.z += dz;
    words += " U";
    AppendNcNumber(c, words, -dz);
  }
  return words;
}

}  // namespace

void FillFeedProfiles(TNcDialect* profiles, int count) {
  for (int n = 0; n < count; ++n) {
    TNcDialect& d = profiles[n];
    d.linearWord = LinearWord(n);
    SetFeedBlock(d.feedBlock, n);
    d.fiveAxisBody = InControllers({39, 108}, n);
    d.latheFeed = n == 100;
  }
}

namespace {

// Whether a move's block is its axis words alone: feed, speed and coolant
// as written last, and no line of the dialect's own due before it. Nearly
// every move of an engraving is such a block.
bool OnlyAxisWordsChange(const TPostProcessorContext& c, const TFeedBlockForm& f, float feed) {
  return feed == c.LastFeedWritten && c.ToolSpindleSpeed == c.ActiveSpindleSpeed && !c.CoolantPending &&
         f.slots != TFeedSlots::WithR && f.BeforeMove == nullptr && (!f.cuttingOnBlock || c.HciPending) &&
         (!f.m14BeforeCut || c.M15State == 1);
}

}  // namespace

void WriteNcFeedMove(TPostProcessorContext& c, const TNcText& axisWords, float feed) {
  if (axisWords.Empty()) return;  // the changed words wait for the next move
  const TFeedBlockForm& f = c.Dialect->feedBlock;
  if (OnlyAxisWordsChange(c, f, feed)) {
    WriteNcLine(c, c.Dialect->linearWord, axisWords, f.close);
    return;
  }
  if (f.cuttingOnBlock && !c.HciPending) {
    WriteNcLine(c, "SCI");
    c.HciPending = true;
  }
  TNcText words(axisWords);
  TSlots slots;
  PlaceSpindle(c, f, words, slots);
  PlaceFeed(c, f, feed, words, slots);
  PlaceCoolant(c, f, words, slots);
  if (f.BeforeMove != nullptr) f.BeforeMove(c);
  if (f.m14BeforeCut && c.M15State != 1) {
    WriteNcLine(c, "M14");
    c.M15State = 1;
  }
  if (words.Empty()) return;
  TNcText line(c.Dialect->linearWord);
  line += words;
  if (f.slots == TFeedSlots::WithR) line += " R";
  line += slots.feed;
  line += slots.coolant;
  line += slots.spindle;
  line += f.close;
  WriteNcLine(c, line);
}

void EmitFeedMove(TPostProcessorContext& c, core::TPathRecord& point, const core::TPathRecord& rotary, float feed) {
  // Made in place rather than assigned: every move of a program passes here.
  TNcText words = [&] {
    if (c.MazakRotary) return MazakIncrementWords(c, point);
    if (c.Dialect->fiveAxisBody) {
      TNcText axes = NcAxisWords(c, point);
      axes += NcRotaryAngleWords(c, rotary);
      return axes;
    }
    if (c.Dialect->latheFeed) point.z = c.LastOutputPosition.z;  // the lathe's feed keeps its Z
    return NcAxisWords(c, point);
  }();
  words.CutTo(kFeedWordsLimit);
  WriteNcFeedMove(c, words, feed);
}

void AddPathLength(TPostProcessorContext& c, const core::TPathRecord& point) {
  const double dx = double(point.x) - double(c.LastOutputPosition.x);
  const double dy = double(point.y) - double(c.LastOutputPosition.y);
  c.ToolPathLength += std::sqrt(dx * dx + dy * dy);
}

void CheckToolLife(TPostProcessorContext& c) {
  if (c.ToolLifted || c.ToolPathLength < c.ToolLifeLength || c.Settings.SpareToolOffset <= 0) return;
  c.ToolLifted = true;
  c.CurrentPosition = c.LastOutputPosition;
  c.EntryZ = c.LastOutputPosition.z;
  c.ToolNumber += c.Settings.SpareToolOffset;
  ui::GridText(1, 1, core::LanguageText(kMsgToolLifeReached, -39) + ui::LongIntText(c.ToolNumber, 4), 261, 12,
               false);
  c.ToolLifeExpired = true;
  const float x = c.CurrentPosition.x, y = c.CurrentPosition.y;
  c.PathPen.Flush();
  core::SetDrawMode(kCopyPen, 14);
  ui::DrawWorldMarker(6, x, y);
  core::SetDrawMode(kCopyPen, 13);
  c.PathPen.MoveTo(x, y);
}

}  // namespace nc
