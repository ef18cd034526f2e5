#include "report.h"

#include <array>
#include <cerrno>
#include <cstring>

#include "codepage.h"
#include "number_format.h"

namespace taper {
namespace {

constexpr auto kCp = CodePage::kCp1251;
constexpr auto kRatePrefix = encode(u8"Темп снижения, на ", kCp);
constexpr auto kRateSuffix = encode(u8" табл в неделю", kCp);
constexpr auto kDosePrefix = encode(u8"  (V доза = ", kCp);
constexpr auto kDayPrefix = encode(u8"^ На ", kCp);
constexpr auto kDayMiddle = encode(u8" ^ надо ", kCp);
constexpr auto kHalves = encode(u8" половинок", kCp);
constexpr auto kWeekPrefix = encode(u8"^ На эту ^ неделю надо ", kCp);
constexpr auto kWeekTablets = encode(u8" таблеток)", kCp);
constexpr std::string_view kSeparator = "------------------------------------------------------";
constexpr std::string_view kLineEnd = "\r\n";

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

// Large enough that a long plan goes out in few writes, small enough to stay in cache.
constexpr std::size_t kFlushThreshold = 1 << 16;

void appendTwoDigits(std::string& out, int value) {
  if (value < 10) out.push_back('0');
  appendInt(out, value);
}

}  // namespace

Report::Report() { buffer_.reserve(kFlushThreshold + 256); }

Report::~Report() {
  if (file_ != nullptr) std::fclose(file_);
}

bool Report::openReport(const char* path, std::string& error) {
  // Binary mode: the line ends are written explicitly and must not be translated again.
  file_ = std::fopen(path, "wb");
  if (file_ == nullptr) {
    error = std::strerror(errno);
    return false;
  }
  // The buffer above is the only one the bytes need.
  std::setvbuf(file_, nullptr, _IONBF, 0);
  return true;
}

void Report::writeRateBlock(double weeklyReduction) {
  writeSeparator();
  buffer_ += kRatePrefix;
  appendFixed(buffer_, weeklyReduction, 6);
  buffer_ += kRateSuffix;
  endLine();
  writeSeparator();
}

void Report::writeIntake(int hour, int minute, double dose) {
  appendTwoDigits(buffer_, hour);
  buffer_ += " : ";
  appendTwoDigits(buffer_, minute);
  buffer_ += kDosePrefix;
  appendFixed(buffer_, dose, 6);
  buffer_ += ')';
  endLine();
}

void Report::writeDayClose(Weekday weekday, int dayHalves) {
  if (!isWeekday(weekday)) {  // never a line naming no day: fail the report instead
    if (errorNumber_ == 0) errorNumber_ = EINVAL;
    return;
  }
  buffer_ += kDayPrefix;
  buffer_ += kWeekdayNames[static_cast<std::size_t>(weekday)];
  buffer_ += kDayMiddle;
  appendInt(buffer_, dayHalves);
  buffer_ += kHalves;
  endLine();
  writeSeparator();
}

void Report::writeWeekClose(int weekHalves) {
  buffer_ += kWeekPrefix;
  appendInt(buffer_, weekHalves);
  buffer_ += kHalves;
  buffer_ += '(';
  appendFixed(buffer_, weekHalves * 0.5, 1);
  buffer_ += kWeekTablets;
  endLine();
  writeSeparator();
}

bool Report::closeReport(std::string& error) {
  if (file_ != nullptr) {
    flush();
    if (std::fclose(file_) != 0 && errorNumber_ == 0) errorNumber_ = errno;
    file_ = nullptr;
  }
  if (errorNumber_ == 0) return true;
  error = std::strerror(errorNumber_);
  return false;
}

void Report::writeSeparator() {
  buffer_ += kSeparator;
  endLine();
}

void Report::endLine() {
  buffer_ += kLineEnd;
  if (file_ != nullptr && buffer_.size() >= kFlushThreshold) flush();
}

void Report::flush() {
  errno = 0;
  if (errorNumber_ == 0 && !buffer_.empty() &&
      std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size()) {
    errorNumber_ = errno != 0 ? errno : EIO;
  }
  buffer_.clear();
}

}  // namespace taper
