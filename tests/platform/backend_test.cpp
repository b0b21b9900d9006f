// The signals that end the program with its settings saved: SIGTERM, a
// closed terminal's SIGHUP and Ctrl+C's SIGINT are noted for the next
// message pump, which saves and ends; a signal the starting shell set to be
// ignored (nohup, a script's background job) stays ignored.
#include <gtest/gtest.h>

#include <csignal>
#include <iterator>

#include "platform/backend.hpp"

namespace {

// The test process's own actions of the three signals, put back afterwards:
// a handler that only notes Ctrl+C would leave the test program deaf to it.
class TerminationSignals : public ::testing::Test {
 protected:
  void SetUp() override {
    for (size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], nullptr, &kept_[i]);
    platform::ResetTerminationRequest();
  }
  void TearDown() override {
    for (size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &kept_[i], nullptr);
    platform::ResetTerminationRequest();
  }

  static void SetAction(int sig, void (*handler)(int)) {
    struct sigaction sa {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sigaction(sig, &sa, nullptr);
  }

  static constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};

 private:
  struct sigaction kept_[std::size(kSignals)] {};
};

TEST_F(TerminationSignals, TermHupAndIntAreNotedForTheNextPump) {
  for (const int sig : kSignals) {
    SCOPED_TRACE(sig);
    for (const int s : kSignals) SetAction(s, SIG_DFL);
    platform::InstallTerminationHandler();
    EXPECT_FALSE(platform::TerminationRequested());
    ASSERT_EQ(std::raise(sig), 0);  // with the default action the test program would end here
    EXPECT_TRUE(platform::TerminationRequested());
    platform::ResetTerminationRequest();
  }
}

TEST_F(TerminationSignals, HupAndIntIgnoredAtTheStartStayIgnoredTermDoesNot) {
  for (const int s : kSignals) SetAction(s, SIG_IGN);
  platform::InstallTerminationHandler();
  for (const int sig : {SIGHUP, SIGINT}) {
    SCOPED_TRACE(sig);
    ASSERT_EQ(std::raise(sig), 0);
    EXPECT_FALSE(platform::TerminationRequested());
    struct sigaction now {};
    sigaction(sig, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_IGN);
  }
  ASSERT_EQ(std::raise(SIGTERM), 0);
  EXPECT_TRUE(platform::TerminationRequested());
}

}  // namespace
