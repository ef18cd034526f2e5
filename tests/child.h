// Waiting for a child a test started, never for ever: a child that hangs (on a question the
// test does not answer, say) is killed at the limit, and the test fails instead of stopping.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

namespace taper::testing {

/// A guard against a hang, far above what any run takes; not a measure of speed.
inline constexpr int kChildSeconds = 120;
/// What waitFor returns for a child it had to kill.
inline constexpr int kKilledAtTheLimit = -2;

/// Waits for `pid` at most `seconds`, then kills it: its exit status (128 + the signal that
/// ended it), or kKilledAtTheLimit. `usage`, where given, gets what it used.
inline int waitFor(pid_t pid, int seconds = kChildSeconds, rusage* usage = nullptr) {
  int status = 0;
  for (int tick = 0; tick < seconds * 100; ++tick) {
    const pid_t done = wait4(pid, &status, WNOHANG, usage);
    if (done == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (done < 0) return -1;
    usleep(10'000);
  }
  kill(pid, SIGKILL);
  wait4(pid, &status, 0, usage);
  return kKilledAtTheLimit;
}

}  // namespace taper::testing
