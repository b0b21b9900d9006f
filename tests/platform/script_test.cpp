#include <gtest/gtest.h>

#include "platform/backend.hpp"
#include "platform/script.hpp"

namespace {

using platform::Message;
using platform::ScriptStep;

TEST(ScriptParsing, ReadsEveryStepAndRejectsBadLines) {
  std::vector<ScriptStep> steps;
  std::string error;
  const char* good =
      "# a comment line\n"
      "key Ctrl+Home\n"
      "text Hallo \\# eins   # comment\n"
      "click 120 45 right shift\n"
      "move 300 200\n"
      "drag 10 10 200 200\n"
      "press 5 6\n"
      "release 7 8\n"
      "wheel -1\n"
      "wait 500\n"
      "answer yes\n"
      "shot main.png\n"
      "file-dialog /abs/path/picture.jpg\n"
      "close\n"
      "idle\n"
      "mark raster-end\n"
      "texts words.txt\n";
  ASSERT_TRUE(platform::ParseScript(good, steps, error)) << error;
  ASSERT_EQ(steps.size(), 16u);
  EXPECT_TRUE(steps[0].key.ctrl);
  EXPECT_EQ(steps[0].key.key, platform::NamedKey::Home);
  EXPECT_EQ(steps[1].text, "Hallo # eins");
  EXPECT_EQ(steps[2].button, platform::MouseButton::Right);
  EXPECT_TRUE(steps[2].shift);
  EXPECT_EQ(steps[5].kind, platform::ScriptStep::Kind::Press);
  EXPECT_EQ(steps[6].y, 8);
  EXPECT_EQ(steps[8].amount, 500);
  EXPECT_EQ(steps[9].answer, platform::BoxAnswer::Yes);
  EXPECT_EQ(steps[11].text, "/abs/path/picture.jpg");
  EXPECT_EQ(steps[13].kind, platform::ScriptStep::Kind::Idle);
  EXPECT_EQ(steps[14].text, "raster-end");
  EXPECT_EQ(steps[15].kind, platform::ScriptStep::Kind::Texts);
  EXPECT_EQ(steps[15].text, "words.txt");

  const std::pair<const char*, const char*> bad[] = {
      {"key Hyper+X\n", "line 1"}, {"click 10\n", "line 1"}, {"\nwait soon\n", "line 2"},
      {"answer maybe\n", "line 1"}, {"fly 1 2\n", "line 1"}, {"wait -5\n", "line 1"}, {"press 3\n", "line 1"},
      {"idle 5\n", "line 1"},     {"mark\n", "line 1"},     {"mark a b\n", "line 1"},
      {"texts\n", "line 1"}};
  for (auto [text, where] : bad) {
    EXPECT_FALSE(platform::ParseScript(text, steps, error)) << text;
    EXPECT_NE(error.find(where), std::string::npos) << error;
  }
}

// Drains the headless backend's queue the way a polling loop does.
std::vector<Message> Drain(platform::Backend& b, int polls) {
  std::vector<Message> got;
  Message m;
  for (int i = 0; i < polls; ++i)
    if (b.PeekMessage(m)) got.push_back(m);
  return got;
}

TEST(HeadlessBackend, WaitHoldsStepsBackOnTheVirtualClock) {
  auto b = platform::CreateHeadlessBackend(640, 480, "wait 100\nclose\nwait 50\ntext a\n");
  // Nothing before 100 ms of virtual time have passed, however often it is polled.
  EXPECT_TRUE(Drain(*b, 50).empty());
  b->Sleep(100);
  const uint32_t closeTime = b->TickCount();
  auto got = Drain(*b, 5);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].id, platform::kMsgClose);
  // The next wait runs from the step before it; a blocking wait jumps the
  // clock to its end.
  b->WaitMessage();
  // (the close itself came a few idle polls after closeTime)
  EXPECT_GE(b->TickCount(), closeTime + 50);
  EXPECT_LE(b->TickCount(), closeTime + 50 + platform::kIdlePeeksBetweenSteps + 2);
  got = Drain(*b, 1);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].id, platform::kMsgChar);
  EXPECT_EQ(got[0].wParam, uint32_t('a'));
}

// Long work polls for Esc between its pieces: an "idle" step waits, however
// long the work goes on, and is released by a loop that has nothing to do.
TEST(HeadlessBackend, IdleHoldsStepsBackWhileWorkPolls) {
  auto b = platform::CreateHeadlessBackend(640, 480, "idle\ntext a\nwait 100000\n");
  Message m;
  for (int i = 0; i < 5000; ++i) ASSERT_FALSE(b->PeekMessageDuringWork(m)) << "poll " << i;
  // A few polls of a loop are not yet idle either.
  EXPECT_TRUE(Drain(*b, platform::kIdlePeeksForIdleStep / 2).empty());
  auto got = Drain(*b, platform::kIdlePeeksForIdleStep);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].id, platform::kMsgChar);
  // Work in between starts the count again.
  b = platform::CreateHeadlessBackend(640, 480, "idle\ntext a\nwait 100000\n");
  for (int round = 0; round < 20; ++round) {
    EXPECT_TRUE(Drain(*b, platform::kIdlePeeksForIdleStep - 5).empty()) << round;
    EXPECT_FALSE(b->PeekMessageDuringWork(m));
  }
  EXPECT_EQ(Drain(*b, platform::kIdlePeeksForIdleStep + platform::kIdlePeeksBetweenSteps).size(), 1u);
}

TEST(HeadlessBackend, ScriptRunOutSendsOneCloseRequest) {
  auto b = platform::CreateHeadlessBackend(640, 480, "");
  auto got = Drain(*b, 10);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].id, platform::kMsgClose);
  ASSERT_NE(b->Script(), nullptr);
  EXPECT_TRUE(b->Script()->AutoCloseSent());
}

TEST(HeadlessBackend, AnswersComeFromQueuedOrFollowingSteps) {
  auto b = platform::CreateHeadlessBackend(640, 480, "answer no\nclose\nwait 10\nanswer retry\nkey Esc\n");
  platform::ScriptRunner& s = *b->Script();
  auto clock = [&] { return b->TickCount(); };
  auto advance = [&](uint32_t ms) { b->Sleep(ms); };
  // "answer no" was read ahead of the close and is queued for the next box.
  auto got = Drain(*b, 3);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(s.TakeAnswer(false, advance, clock), platform::BoxAnswer::No);
  // The next box spends the wait and takes the answer step directly ahead.
  EXPECT_EQ(s.TakeAnswer(false, advance, clock), platform::BoxAnswer::Retry);
  // With only a key ahead, a box has no answer; the exit question neither
  // while steps remain.
  EXPECT_EQ(s.TakeAnswer(false, advance, clock), platform::BoxAnswer::None);
  EXPECT_EQ(s.TakeAnswer(true, advance, clock), platform::BoxAnswer::None);
  Drain(*b, 20);
  // Once the script has run out the exit question is answered yes.
  EXPECT_EQ(s.TakeAnswer(true, advance, clock), platform::BoxAnswer::Yes);
}

TEST(HeadlessBackend, StepsAndTheMousePartsOfAClickComeAtSeparatePumps) {
  auto b = platform::CreateHeadlessBackend(640, 480, "key a\nclick 10 20\nkey b\n");
  // A pump drains what is queued and stops at the first empty peek.
  auto pump = [&] {
    std::vector<Message> got;
    Message m;
    while (b->PeekMessage(m)) got.push_back(m);
    return got;
  };
  std::vector<std::vector<uint32_t>> pumps;
  // Pumps that find nothing (the idle ones between two steps) are left out.
  for (int i = 0; i < 60 && pumps.size() < 6; ++i) {
    std::vector<uint32_t> ids;
    for (const auto& m : pump()) ids.push_back(m.id);
    if (!ids.empty()) pumps.push_back(ids);
  }
  ASSERT_EQ(pumps.size(), 6u);
  using namespace platform;
  EXPECT_EQ(pumps[0], (std::vector<uint32_t>{kMsgKeyDown, kMsgChar, kMsgKeyUp}));
  // The pointer is in place before the press, and a poll between press
  // and release sees the button held.
  EXPECT_EQ(pumps[1], (std::vector<uint32_t>{kMsgMouseMove}));
  EXPECT_EQ(pumps[2], (std::vector<uint32_t>{kMsgLButtonDown}));
  EXPECT_EQ(pumps[3], (std::vector<uint32_t>{kMsgLButtonUp}));
  EXPECT_EQ(pumps[4], (std::vector<uint32_t>{kMsgKeyDown, kMsgChar, kMsgKeyUp}));
  EXPECT_EQ(pumps[5], (std::vector<uint32_t>{kMsgClose}));
}

TEST(HeadlessBackend, ModifiersAreReleasedAPollAfterTheKey) {
  auto b = platform::CreateHeadlessBackend(640, 480, "key Ctrl+Right\n");
  std::vector<std::vector<Message>> pumps;
  for (int i = 0; i < 20 && pumps.size() < 2; ++i) {
    std::vector<Message> got;
    Message m;
    while (b->PeekMessage(m)) got.push_back(m);
    if (!got.empty()) pumps.push_back(got);
  }
  ASSERT_EQ(pumps.size(), 2u);
  ASSERT_EQ(pumps[0].size(), 3u);
  EXPECT_EQ(pumps[0][0].wParam, platform::kVkControl);
  EXPECT_EQ(pumps[0][1].wParam, platform::kVkRight);
  EXPECT_EQ(pumps[0][2].id, platform::kMsgKeyUp);
  ASSERT_EQ(pumps[1].size(), 1u);
  EXPECT_EQ(pumps[1][0].id, platform::kMsgKeyUp);
  EXPECT_EQ(pumps[1][0].wParam, platform::kVkControl);
}

TEST(HeadlessBackend, FileDialogNamesAreQueuedInOrder) {
  auto b = platform::CreateHeadlessBackend(640, 480, "file-dialog /a/one.jpg\nfile-dialog /a/two.jpg\nkey a\n");
  platform::ScriptRunner& s = *b->Script();
  EXPECT_EQ(s.TakeFileDialogName().value_or(""), "/a/one.jpg");
  Drain(*b, 3);
  EXPECT_EQ(s.TakeFileDialogName().value_or(""), "/a/two.jpg");
  EXPECT_FALSE(s.TakeFileDialogName().has_value());
}

}  // namespace
