// The report file: every line of table.txt, in code page 1251 with CR LF.
#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "platform.h"
#include "taper.h"

namespace taper {

inline constexpr const char* kReportFileName = "table.txt";

using platform::OpenStatus;

/// How closing a written plan went.
enum class CloseStatus {
  kWritten,  ///< the whole plan is in the file, under its name
  kFailed,   ///< a write or the close failed; what was written is emptied again
  kRenamed,  ///< written whole, but the name no longer leads to it (moved, replaced)
};

/// Writes the report front to back. Errors are sticky: after a failed write nothing more
/// is written, and `closeReport` reports the first failure.
class Report {
 public:
  Report();
  /// A report still open holds no plan: it is abandoned.
  ~Report();
  Report(const Report&) = delete;
  Report& operator=(const Report&) = delete;

  /// Opens `path` for writing, creating it empty if it is missing, and holds it against
  /// other runs until closed; what it holds stays until `clearOldPlan`. A file held before
  /// is let go as it is. kFailed comes with the system's reason, as UTF-8, in `error`.
  /// Every write below expects an open report. `path` must outlive the report.
  OpenStatus openReport(const char* path, std::string& error);
  /// True while `path` still names the held file: not moved, deleted or replaced.
  bool isNamed(const char* path) const { return platform::namesFile(path, fd_); }
  /// True where standard stream `stream` (0 ... 2) is the held file itself.
  bool isStream(int stream) const { return platform::isSameRegularFile(fd_, stream); }
  /// Empties the file, right before the new plan is written; from then on until the close,
  /// an interrupt empties it and ends the process. A failure is kept, as for a write, and
  /// reported by `closeReport`.
  void clearOldPlan();
  /// Separator, rate line, separator.
  void writeRateBlock(double weeklyReduction);
  /// One intake line: the time of day ("HH : MM", `minuteOfDay` 0 ... 1439) and the dose
  /// in force. Inline, in report_intake.h: a long plan is made of these lines, and only
  /// what writes them needs the number writer.
  inline void writeIntake(unsigned minuteOfDay, double dose);
  /// Day summary for `weekday` (0 ... 6), then a separator.
  void writeDayClose(Weekday weekday, int dayHalves);
  /// Week summary with the tablet count, then a separator.
  void writeWeekClose(int weekHalves);
  /// Writes out what is left and closes the file. kFailed, with the reason as UTF-8 in
  /// `error`, if any write or the close failed; what was written of the plan is then
  /// emptied again, where the file can be, so that no part of a plan looks whole, and the
  /// report is abandoned.
  CloseStatus closeReport(std::string& error);
  /// Lets the file go without a plan: what this run wrote of one is emptied, and a file
  /// this run created is removed while it is empty and still named so. Allocates nothing;
  /// does nothing where no file is held.
  void abandon();

  /// True once a write has failed: nothing more reaches the file.
  bool failed() const { return static_cast<bool>(error_); }

 private:
  /// The longest dose text, from the blanks after the time to the line end, that is kept.
  static constexpr std::size_t kDoseTextRoom = 32;
  /// The bytes of one write: large enough that a long plan goes out in few writes, small
  /// enough to stay in cache. Writes of exactly this size keep every one page-aligned in
  /// the file, which the kernel stores, and later truncates, far faster than ragged ones.
  static constexpr std::size_t kChunkSize = 1 << 16;

  /// "HH : MM " for every minute of a day.
  static const std::array<std::array<char, 8>, 24 * 60> kClockTexts;

  static char* put(char* out, std::string_view text) {
    std::memcpy(out, text.data(), text.size());
    return out + text.size();
  }
  /// Where the next line goes, with room for the longest line.
  char* lineStart() {
    if (end_ >= chunkEnd_) [[unlikely]]
      emitChunk();
    return end_;
  }
  /// Ends the line whose last byte is before `end`.
  void endLine(char* end) { end_ = put(end, "\r\n"); }
  /// Writes out one chunk and moves the line that ran past it to the front.
  void emitChunk();

  /// Truncates the file to nothing where it is a regular file.
  platform::SystemError emptyFile();
  void writeSeparator();
  /// Writes out the first `size` bytes of the buffer.
  void emit(std::size_t size);

  int fd_ = -1;
  const char* path_ = nullptr;
  bool created_ = false;      // by this run
  bool planStarted_ = false;  // the old plan is gone
  std::unique_ptr<char[]> buffer_;
  char* const chunkEnd_;         // where a line may no longer start
  char* end_;                    // the end of the bytes in the buffer
  platform::SystemError error_;  // the first failure; sticky
  // The last intake's dose and its text: doses repeat from line to line (without a
  // reduction, on every line), and the same bits give the same text.
  std::uint64_t doseBits_ = 0;
  char doseText_[kDoseTextRoom] = {};
  std::size_t doseTextLength_ = 0;  // 0: none kept
};

}  // namespace taper
