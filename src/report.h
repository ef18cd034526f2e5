// The report file: every line of table.txt, in code page 1251 with CR LF.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "codepage.h"
#include "number_format.h"
#include "taper.h"

namespace taper {

inline constexpr const char* kReportFileName = "table.txt";

/// How opening the report went.
enum class OpenStatus {
  kOpened,
  kInUse,   ///< another run holds the file
  kFailed,  ///< the file cannot be opened for writing
};

/// Writes the report front to back. Without `openReport` the lines collect in memory
/// (see `contents`). Errors are sticky: after a failed write nothing more is written
/// and `closeReport` reports the first failure.
class Report {
 public:
  Report();
  ~Report();
  Report(const Report&) = delete;
  Report& operator=(const Report&) = delete;

  /// Opens `path` for writing, creating it empty if it is missing, and holds it against
  /// other runs until closed; what it holds stays until `clearOldPlan`. kFailed comes with
  /// the system's reason in `error`.
  OpenStatus openReport(const char* path, std::string& error);
  /// Empties the file, right before the new plan is written. A failure is kept, as for a
  /// write, and reported by `closeReport`.
  void clearOldPlan();
  /// Separator, rate line, separator.
  void writeRateBlock(double weeklyReduction);
  /// One intake line: the time (two digits each for 0 ... 99) and the dose in force.
  /// Inline: a long plan is made of these lines.
  void writeIntake(int hour, int minute, double dose) {
    char* p = lineStart();
    if (static_cast<unsigned>(hour) < 24 && static_cast<unsigned>(minute) < 60) {
      // Eight bytes at once; the eighth is overwritten by the dose text.
      const auto index = static_cast<unsigned>(hour) * 60 + static_cast<unsigned>(minute);
      std::memcpy(p, kClockTexts[index].data(), 8);
      p += 7;
    } else [[unlikely]] {
      p = writeOddTime(p, hour, minute);
    }
    // Doses repeat from line to line (without a reduction, on every line): the same bits
    // give the same text, which is copied from the last line that showed it.
    const auto bits = std::bit_cast<std::uint64_t>(dose);
    if (bits == doseBits_ && doseTailLength_ != 0) {
      // A copy of fixed size is a few moves. The two may overlap; the line has room.
      char tail[kDoseTailRoom];
      std::memcpy(tail, doseTail_, sizeof tail);
      std::memcpy(p, tail, sizeof tail);
      end_ = p + doseTailLength_;
      return;
    }
    doseBits_ = bits;
    doseTail_ = p;
    p = put(p, kDosePrefix);
    p = writeFixed<6>(p, dose);
    *p++ = ')';
    endLine(p);
    const auto length = static_cast<std::size_t>(end_ - doseTail_);
    // A number too long to copy this way (never a dose the schedule allows) is formatted
    // every time.
    doseTailLength_ = length <= kDoseTailRoom ? length : 0;
  }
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
  static constexpr auto kDosePrefix = encode(u8"  (V доза = ", CodePage::kCp1251);
  /// The longest dose text, from the prefix to the line end, that is copied.
  static constexpr std::size_t kDoseTailRoom = 32;
  /// The bytes of one write: large enough that a long plan goes out in few writes, small
  /// enough to stay in cache. Writes of exactly this size keep every one page-aligned in
  /// the file, which the kernel stores, and later truncates, far faster than ragged ones.
  static constexpr std::size_t kChunkSize = 1 << 16;

  /// "HH : MM" for every minute of a day, each in eight bytes.
  static constexpr auto kClockTexts = [] {
    std::array<std::array<char, 8>, 24 * 60> texts{};
    for (std::size_t i = 0; i < texts.size(); ++i) {
      const std::size_t hour = i / 60, minute = i % 60;
      texts[i] = {
          static_cast<char>('0' + hour / 10),   static_cast<char>('0' + hour % 10),   ' ', ':', ' ',
          static_cast<char>('0' + minute / 10), static_cast<char>('0' + minute % 10), ' '};
    }
    return texts;
  }();

  static char* put(char* out, std::string_view text) {
    std::memcpy(out, text.data(), text.size());
    return out + text.size();
  }
  /// Where the next line goes, with room for the longest line.
  char* lineStart() {
    if (end_ >= chunkEnd_) emitChunk();
    return end_;
  }
  /// Ends the line whose last byte is before `end`.
  void endLine(char* end) {
    end = put(end, "\r\n");
    end_ = end;
  }
  /// The time of an intake with an hour outside 0 ... 23 or a minute outside 0 ... 59.
  static char* writeOddTime(char* out, int hour, int minute);
  /// Writes out one chunk and moves the rest of the buffer to its front.
  void emitChunk();
  void writeSeparator();
  /// Writes out everything in the buffer.
  void flush();
  /// Writes out the first `size` bytes of the buffer (kept in memory without a file).
  void emit(std::size_t size);

  std::FILE* file_ = nullptr;
  std::unique_ptr<char[]> buffer_;
  char* const chunkEnd_;  // where a line may no longer start
  char* end_;             // the end of the bytes in the buffer
  std::string memory_;    // where the bytes go when no file is open
  int errorNumber_ = 0;   // first failure's errno; sticky
  // The last intake's dose and where its line goes on from the time (none while the
  // length is 0).
  std::uint64_t doseBits_ = 0;
  const char* doseTail_ = nullptr;
  std::size_t doseTailLength_ = 0;
};

}  // namespace taper
