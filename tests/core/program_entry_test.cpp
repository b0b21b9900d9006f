#include <gtest/gtest.h>

#include "core/input_polling.hpp"
#include "core/program_entry.hpp"
#include "platform/backend.hpp"

#include <string>

namespace {

TEST(StartPause, AKeyEndsItAndIsConsumed) {
  platform::SetHost(platform::CreateHeadlessBackend(640, 480, "wait 300\nkey a\nwait 100000\n"));
  core::ResetInputState();
  core::StartPause();
  EXPECT_EQ(core::KeyBufferCount, 0);
  const uint32_t t = platform::Host().TickCount();
  EXPECT_GE(t, 300u);
  EXPECT_LT(t, 1000u);
}

// A key that ends the pause goes whole, both codes of a two-code key
// included: its second code would read as a letter in the main loop.
TEST(StartPause, EveryKindOfKeyIsTakenWhole) {
  for (const char* key : {"a", "Delete", "Right", "F5", "Ctrl+B"}) {
    platform::SetHost(platform::CreateHeadlessBackend(640, 480, std::string("wait 300\nkey ") + key + "\nwait 100000\n"));
    core::ResetInputState();
    core::StartPause();
    EXPECT_EQ(core::KeyBufferCount, 0) << key;
    EXPECT_FALSE(core::KeyCodeAvailable()) << key;
    EXPECT_LT(platform::Host().TickCount(), 1000u) << key;
  }
}

TEST(StartPause, WithoutInputItLastsAboutTwoSeconds) {
  platform::SetHost(platform::CreateHeadlessBackend(640, 480, "wait 100000\n"));
  core::ResetInputState();
  core::StartPause();
  const uint32_t t = platform::Host().TickCount();
  EXPECT_GE(t, 2020u);
  EXPECT_LT(t, 2400u);
}

}  // namespace
