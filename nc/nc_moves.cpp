#include "nc/nc_moves.hpp"

#include <cmath>

#include "core/base_drawing.hpp"
#include "core/language_texts.hpp"
#include "nc/nc_dialects.hpp"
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
constexpr int16_t kCopyPen = 13;

}  // namespace

void WriteNcFeedMove(TPostProcessorContext& c, const TNcText& words, float feed) {
  if (words.Empty()) return;
  TNcText w(c.Dialect->linearWord);
  w += words;
  if (c.ToolSpindleSpeed != c.ActiveSpindleSpeed) {
    c.ActiveSpindleSpeed = c.ToolSpindleSpeed;
    w += ' ';
    w += NcSpindleWord(c);
  }
  if (feed != c.LastFeedWritten) {
    c.LastFeedWritten = feed;
    w += NcFeedWord(c);
  }
  if (c.CoolantPending) {
    w += ' ';
    w += NcCoolantWord(c);
  }
  WriteNcLine(c, w);
}

void EmitFeedMove(TPostProcessorContext& c, core::TPathRecord& point, const core::TPathRecord&, float feed) {
  TNcText words = NcAxisWords(c, point);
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
