// The report: every line of table.txt, in code page 1251 with CR LF, into a sink of bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/inputs.h"

namespace taper {

/// Where the report's bytes go: the held table.txt for the console program, memory for the
/// page.
class ByteSink {
 public:
  /// Takes all `size` bytes; false if they could not all be taken, and from then on.
  virtual bool take(const char* bytes, std::size_t size) = 0;

 protected:
  ~ByteSink() = default;
};

/// Keeps the bytes in memory, up to `limit` of them, in blocks that never move once
/// filled: a plan of hundreds of megabytes is held once, not once more while a single
/// buffer grows.
class MemorySink final : public ByteSink {
 public:
  static constexpr std::size_t kBlockSize = std::size_t{1} << 20;

  explicit MemorySink(std::size_t limit = SIZE_MAX) : limit_(limit) {}
  bool take(const char* bytes, std::size_t size) override;
  /// The blocks in order; all but the last are full.
  const std::vector<std::string>& blocks() const { return blocks_; }
  std::size_t size() const { return size_; }
  void clear();

 private:
  std::size_t limit_;
  std::size_t size_ = 0;
  std::vector<std::string> blocks_;
};

/// Writes the lines of the report front to back into a sink, a chunk at a time. Errors are
/// sticky: once the sink refuses bytes, nothing more is handed to it.
class Report {
 public:
  /// Writes into `sink`, which must outlive the report.
  explicit Report(ByteSink& sink);
  Report(const Report&) = delete;
  Report& operator=(const Report&) = delete;

  /// Separator, rate line, separator.
  void writeRateBlock(double weeklyReduction);
  /// One half's line: the time of day ("HH : MM", `minuteOfDay` 0 ... 1439) and the dose
  /// in force. Inline, in report_half.h: a long plan is made of these lines, and only
  /// what writes them needs the number writer.
  inline void writeHalf(unsigned minuteOfDay, double dose);
  /// Day summary for `weekday` (0 ... 6), then a separator.
  void writeDayClose(Weekday weekday, int dayHalves);
  /// Week summary with the tablet count, then a separator.
  void writeWeekClose(int weekHalves);
  /// A new calendar day: the day's lines say nothing of it until its summary.
  void turnedToDay(unsigned) {}
  /// Hands the sink what is left; false if it refused any bytes.
  bool flush();

  /// True once the sink has refused bytes: nothing more reaches it.
  bool failed() const { return failed_; }

 private:
  /// The room of a dose text, from the blanks after the time to the line end, as it is kept
  /// and copied: 32 bytes whatever its length.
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

  void writeSeparator();
  /// Hands the sink the first `size` bytes of the buffer.
  void emit(std::size_t size);

  ByteSink& sink_;
  bool failed_ = false;
  std::unique_ptr<char[]> buffer_;
  char* const chunkEnd_;  // where a line may no longer start
  char* end_;             // the end of the bytes in the buffer
  // The last half's dose and its text: doses repeat from line to line (without a
  // reduction, on every line), and the same bits give the same text.
  std::uint64_t doseBits_ = 0;
  char doseText_[kDoseTextRoom] = {};
  std::size_t doseTextLength_ = 0;  // 0: none kept
};

}  // namespace taper
