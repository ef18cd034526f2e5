// The report file: every line of table.txt, in code page 1251 with CR LF.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "taper.h"

namespace taper {

inline constexpr const char* kReportFileName = "table.txt";

/// Writes the report front to back. Without `openReport` the lines collect in memory
/// (see `contents`). Errors are sticky: after a failed write nothing more is written
/// and `closeReport` reports the first failure.
class Report {
 public:
  Report();
  ~Report();
  Report(const Report&) = delete;
  Report& operator=(const Report&) = delete;

  /// Creates or truncates `path`. False, with the system's reason in `error`, if it cannot.
  bool openReport(const char* path, std::string& error);
  /// Separator, rate line, separator.
  void writeRateBlock(double weeklyReduction);
  /// One intake line: the time (two digits each for 0 ... 99) and the dose in force.
  void writeIntake(int hour, int minute, double dose);
  /// Day summary for `weekday` (asserted to be 0 ... 6), then a separator.
  void writeDayClose(Weekday weekday, int dayHalves);
  /// Week summary with the tablet count, then a separator.
  void writeWeekClose(int weekHalves);
  /// Flushes and closes the file. False, with the reason in `error`, if any write
  /// or the close failed.
  bool closeReport(std::string& error);

  /// True once a write has failed: nothing more reaches the file.
  bool failed() const { return errorNumber_ != 0; }

  /// The lines written so far when no file is open.
  std::string_view contents();

 private:
  /// Where the next line goes, with room for the longest line.
  char* lineStart();
  /// Ends the line whose last byte is before `end`.
  void endLine(char* end);
  void writeSeparator();
  /// Writes out everything in the buffer.
  void flush();
  /// Writes out the first `size` bytes of the buffer (kept in memory without a file).
  void emit(std::size_t size);

  std::FILE* file_ = nullptr;
  std::unique_ptr<char[]> buffer_;
  std::size_t used_ = 0;  // bytes of buffer_ in use
  std::string memory_;    // where the bytes go when no file is open
  int errorNumber_ = 0;   // first failure's errno; sticky
  // The last intake's dose and its line from the dose on (none while the length is 0).
  std::uint64_t doseBits_ = 0;
  char doseTail_[48];
  std::size_t doseTailLength_ = 0;
};

}  // namespace taper
