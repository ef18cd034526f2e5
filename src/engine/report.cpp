// The lines of table.txt, in code page 1251 with CR LF, handed to a sink 64 KiB at a time;
// and the sink that keeps them in memory.
#include "engine/report.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "arithmetic/number_format.h"
#include "text/codepage.h"

namespace taper {
namespace {

constexpr auto kCp = CodePage::kCp1251;
constexpr auto kRatePrefix = encode(u8"Темп снижения, на ", kCp);
constexpr auto kRateSuffix = encode(u8" табл в неделю", kCp);
constexpr auto kDayPrefix = encode(u8"^ На ", kCp);
constexpr auto kDayMiddle = encode(u8" ^ надо ", kCp);
constexpr auto kHalves = encode(u8" половинок", kCp);
constexpr auto kWeekPrefix = encode(u8"^ На эту ^ неделю надо ", kCp);
constexpr auto kWeekTablets = encode(u8" таблеток)", kCp);
constexpr std::string_view kSeparator = "------------------------------------------------------";

// A row of the weekday-name table: up to 14 bytes of name, zero-filled.
using WeekdayName = EncodedText<15>;

template <std::size_t N>
constexpr WeekdayName weekdayName(const char8_t (&utf8)[N]) {
  const auto text = encode(utf8, kCp);
  static_assert(N <= 15 * 2, "a name of at most 14 letters");
  WeekdayName row;
  for (std::size_t i = 0; i < text.size; ++i) row.bytes[i] = text.bytes[i];
  row.size = text.size;
  return row;
}

// Names in the accusative: they follow "На" in the day summary.
constexpr std::array<WeekdayName, kDaysPerWeek> kWeekdayNames = {
    weekdayName(u8"понедельник"), weekdayName(u8"вторник"), weekdayName(u8"среду"),
    weekdayName(u8"четверг"),     weekdayName(u8"пятницу"), weekdayName(u8"субботу"),
    weekdayName(u8"воскресенье"),
};

// Each line's worst case with its CR LF: the rate line around a reduction of the longest
// text, the summaries around their counts (ints) and a week's tablets, the separator. What
// the number writer stores past a number's end falls in the text that follows it.
constexpr std::size_t kIntLength = 11;  // -2147483648
constexpr std::size_t kRateLine = kRatePrefix.size + kMaxNumberLength + kRateSuffix.size + 2;
constexpr std::size_t kDayLine =
    kDayPrefix.size + WeekdayName{}.bytes.size() + kDayMiddle.size + kIntLength + kHalves.size + 2;
constexpr std::size_t kWeekLine =
    kWeekPrefix.size + kIntLength + kHalves.size + 1 + kMaxNumberLength + kWeekTablets.size + 2;
constexpr std::size_t kSeparatorLine = kSeparator.size() + 2;
static_assert(kRateSuffix.size >= kNumberSpill && kWeekTablets.size >= kNumberSpill,
              "a number's spill falls in the text after it");
// The room each line may take from where it starts, one byte of margin beyond the longest.
constexpr std::size_t kMaxLineLength =
    std::max({kRateLine, kDayLine, kWeekLine, kSeparatorLine}) + 1;

}  // namespace

const std::array<std::array<char, 8>, 24 * 60> Report::kClockTexts = [] {
  std::array<std::array<char, 8>, 24 * 60> texts{};
  for (std::size_t i = 0; i < texts.size(); ++i) {
    char* p = writeTwoDigits(texts[i].data(), static_cast<int>(i / 60));
    p = put(p, " : ");
    *writeTwoDigits(p, static_cast<int>(i % 60)) = ' ';
  }
  return texts;
}();

// A line starts below kChunkSize and may run past it.
Report::Report(ByteSink& sink)
    : sink_(sink),
      buffer_(new char[kChunkSize + kMaxLineLength]),
      chunkEnd_(buffer_.get() + kChunkSize),
      end_(buffer_.get()) {
  // The half's line: its clock text (eight bytes stored, seven kept), then its dose text's
  // whole room copied.
  static_assert(sizeof(kClockTexts[0]) + kDoseTextRoom <= kMaxLineLength);
}

void Report::writeRateBlock(double weeklyReduction) {
  writeSeparator();
  char* p = lineStart();
  p = put(p, kRatePrefix);
  p = writeFixed<6>(p, weeklyReduction);
  p = put(p, kRateSuffix);
  endLine(p);
  writeSeparator();
}

void Report::writeDayClose(Weekday weekday, int dayHalves) {
  assert(isWeekday(weekday));
  char* p = lineStart();
  p = put(p, kDayPrefix);
  p = put(p, kWeekdayNames[static_cast<std::size_t>(weekday)]);
  p = put(p, kDayMiddle);
  p = writeInt(p, dayHalves);
  p = put(p, kHalves);
  endLine(p);
  writeSeparator();
}

void Report::writeWeekClose(int weekHalves) {
  char* p = lineStart();
  p = put(p, kWeekPrefix);
  p = writeInt(p, weekHalves);
  p = put(p, kHalves);
  *p++ = '(';
  p = writeFixed<1>(p, weekHalves * 0.5);
  p = put(p, kWeekTablets);
  endLine(p);
  writeSeparator();
}

bool Report::flush() {
  emit(static_cast<std::size_t>(end_ - buffer_.get()));
  end_ = buffer_.get();
  return !failed_;
}

void Report::emitChunk() {
  emit(kChunkSize);
  const auto rest = static_cast<std::size_t>(end_ - chunkEnd_);
  std::memmove(buffer_.get(), chunkEnd_, rest);
  end_ = buffer_.get() + rest;
}

void Report::writeSeparator() { endLine(put(lineStart(), kSeparator)); }

void Report::emit(std::size_t size) {
  if (failed_ || size == 0) return;
  failed_ = !sink_.take(buffer_.get(), size);
}

bool MemorySink::take(const char* bytes, std::size_t size) {
  if (size > limit_ - size_) return false;
  size_ += size;
  while (size > 0) {
    if (blocks_.empty() || blocks_.back().size() == kBlockSize) {
      blocks_.emplace_back().reserve(kBlockSize);
    }
    std::string& block = blocks_.back();
    const std::size_t part = std::min(size, kBlockSize - block.size());
    block.append(bytes, part);
    bytes += part;
    size -= part;
  }
  return true;
}

void MemorySink::clear() {
  blocks_.clear();
  size_ = 0;
}

}  // namespace taper
