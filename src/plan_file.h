// The held table.txt: opened before the questions, emptied right before the plan, closed
// after it, and never left holding part of one.
#pragma once

#include <cstddef>
#include <string>

#include "platform.h"
#include "report.h"

namespace taper {

inline constexpr const char* kReportFileName = "table.txt";

using platform::OpenStatus;

/// The system calls of a plan file that can fail while a plan is written, as the platform
/// makes them. A test hands a PlanFile others, which fail on cue; the program never does.
struct FileCalls {
  platform::OpenedFile (*open)(const char* path) = platform::openHeld;
  platform::SystemError (*truncate)(int fd) = platform::truncateToEmpty;
  platform::SystemError (*write)(int fd, const char* bytes, std::size_t size) = platform::writeAll;
  platform::SystemError (*close)(int fd) = platform::closeFile;
  bool (*namesFile)(const char* path, int fd) = platform::namesFile;
};

/// How closing a written plan went.
enum class CloseStatus {
  kWritten,  ///< the whole plan is in the file, under its name
  kFailed,   ///< a write or the close failed; what was written is emptied again
  kRenamed,  ///< written whole, but the name no longer leads to it (moved, replaced)
};

/// The report's sink for the console program. Errors are sticky: after a failed write
/// nothing more is written, and `closeReport` reports the first failure.
class PlanFile final : public ByteSink {
 public:
  explicit PlanFile(FileCalls calls = {}) : calls_(calls) {}
  /// A file still open holds no plan: it is abandoned.
  ~PlanFile();
  PlanFile(const PlanFile&) = delete;
  PlanFile& operator=(const PlanFile&) = delete;

  /// Opens `path` for writing, creating it empty if it is missing, and holds it against
  /// other runs until closed; what it holds stays until `clearOldPlan`. A file held before
  /// is let go as it is. kFailed comes with the system's reason, as UTF-8, in `error`.
  /// Everything below expects an open file. `path` must outlive the file.
  OpenStatus openReport(const char* path, std::string& error);
  /// True while `path` still names the held file: not moved, deleted or replaced.
  bool isNamed(const char* path) const { return calls_.namesFile(path, fd_); }
  /// True where standard stream `stream` (0 ... 2) is the held file itself.
  bool isStream(int stream) const { return platform::isSameRegularFile(fd_, stream); }
  /// Empties the file, right before the new plan is written; from then on until the close,
  /// an interrupt empties it and ends the process. A failure is kept, as for a write, and
  /// reported by `closeReport`.
  void clearOldPlan();
  /// Writes all `size` bytes; false once any write has failed.
  bool take(const char* bytes, std::size_t size) override;
  /// Closes the file, the report flushed into it. kFailed, with the reason as UTF-8 in
  /// `error`, if any write or the close failed; what was written of the plan is then
  /// emptied again, where the file can be, so that no part of a plan looks whole, and the
  /// file is abandoned.
  CloseStatus closeReport(std::string& error);
  /// Lets the file go without a plan: what this run wrote of one is emptied, and a file
  /// this run created is removed while it is empty and still named so. Allocates nothing;
  /// does nothing where no file is held.
  void abandon();

 private:
  /// Truncates the file to nothing where it is a regular file.
  platform::SystemError emptyFile();

  FileCalls calls_;
  int fd_ = -1;
  const char* path_ = nullptr;
  bool created_ = false;         // by this run
  bool planStarted_ = false;     // the old plan is gone
  platform::SystemError error_;  // the first failure; sticky
};

}  // namespace taper
