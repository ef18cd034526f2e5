#include "report.h"

#include <array>
#include <bit>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "codepage.h"
#include "number_format.h"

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

// The longest line: a summary or the rate line around a number of the largest length.
constexpr std::size_t kMaxLineLength = 128 + kMaxNumberLength + 1;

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
Report::Report()
    : buffer_(new char[kChunkSize + kMaxLineLength]),
      chunkEnd_(buffer_.get() + kChunkSize),
      end_(buffer_.get()) {}

Report::~Report() {
  if (fd_ >= 0) abandon();
}

OpenStatus Report::openReport(const char* path, std::string& error) {
  if (fd_ >= 0) abandon();
  const platform::OpenedFile opened = platform::openHeld(path);
  if (opened.status == OpenStatus::kFailed) error = platform::describe(opened.error);
  if (opened.status == OpenStatus::kOpened) {
    fd_ = opened.fd;
    path_ = path;
    created_ = opened.created;
    planStarted_ = false;
  }
  return opened.status;
}

platform::SystemError Report::emptyFile() {
  // A device such as /dev/null has nothing to empty, and cannot be truncated.
  if (!platform::isRegularFile(fd_)) return {};
  return platform::truncateToEmpty(fd_);
}

void Report::clearOldPlan() {
  if (fd_ < 0 || error_) return;
  planStarted_ = true;
  platform::emptyOnInterrupt(fd_);
  error_ = emptyFile();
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

CloseStatus Report::closeReport(std::string& error) {
  assert(fd_ >= 0);
  emit(static_cast<std::size_t>(end_ - buffer_.get()));
  end_ = buffer_.get();
  if (!error_) {
    // Written whole: from here an interrupt leaves the plan as it is.
    platform::keepOnInterrupt();
    // Moved or saved over while it was written, the plan is no longer where it is looked for.
    const bool renamed = !isNamed(path_);
    // Some file systems report a failed write only when the file is closed, and then the
    // descriptor is gone: a second one is kept to empty the file by.
    const int spare = renamed ? -1 : platform::duplicate(fd_);
    const platform::SystemError closed = platform::closeFile(fd_);
    fd_ = spare;
    if (!closed) {
      if (fd_ >= 0) platform::closeFile(fd_);
      fd_ = -1;
      return renamed ? CloseStatus::kRenamed : CloseStatus::kWritten;
    }
    error_ = closed;
  }
  // Part of a plan must not pass for the whole of it; the old plan is gone already.
  error = platform::describe(error_);
  if (fd_ >= 0) abandon();
  return CloseStatus::kFailed;
}

void Report::abandon() {
  if (fd_ < 0) return;
  platform::keepOnInterrupt();
  if (planStarted_) emptyFile();
  if (created_) {
    platform::closeAndRemoveIfEmpty(fd_, path_);
  } else {
    platform::closeFile(fd_);
  }
  fd_ = -1;
}

void Report::emitChunk() {
  emit(kChunkSize);
  const auto rest = static_cast<std::size_t>(end_ - chunkEnd_);
  std::memmove(buffer_.get(), chunkEnd_, rest);
  end_ = buffer_.get() + rest;
}

void Report::writeSeparator() { endLine(put(lineStart(), kSeparator)); }

void Report::emit(std::size_t size) {
  assert(fd_ >= 0);
  if (error_ || size == 0) return;
  error_ = platform::writeAll(fd_, buffer_.get(), size);
}

}  // namespace taper
