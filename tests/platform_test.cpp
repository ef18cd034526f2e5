#include "platform/platform.h"

#include <gtest/gtest.h>

namespace taper {
namespace {

// A double-clicked taper.exe has its window to itself, and the window closes with it.
TEST(Platform, WindowClosesWithTheProgramOnlyWhenItIsItsOwn) {
  const struct {
    unsigned processes;
    bool inputIsConsole;
    bool waits;
  } cases[] = {
      {1, true, true},    // started by a double click
      {2, true, false},   // started from cmd or PowerShell, which keep the window
      {3, true, false},   // from a batch file run by cmd
      {1, false, false},  // its own window, but input from a file or a pipe
      {0, false, false},  // no console window: a Linux terminal, a service
      {0, true, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::windowClosesWithTheProgram(c.processes, c.inputIsConsole), c.waits)
        << c.processes << " processes, input from the console: " << c.inputIsConsole;
  }
}

}  // namespace
}  // namespace taper
