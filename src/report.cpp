#include "report.h"

#include <array>
#include <bit>
#include <cassert>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "codepage.h"
#include "number_format.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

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
  if (file_ != nullptr) std::fclose(file_);
}

namespace {

// Opened without truncating: a run that ends before its last answer leaves the old plan.
// Binary mode: the line ends are written explicitly and must not be translated again.
#ifdef _WIN32
// The share mode keeps every other writer out while the handle is open; readers may look.
int openHeld(const char* path, OpenStatus& status) {
  int fd = -1;
  if (_sopen_s(&fd, path, _O_WRONLY | _O_CREAT | _O_BINARY | _O_NOINHERIT, _SH_DENYWR,
               _S_IREAD | _S_IWRITE) == 0) {
    status = OpenStatus::kOpened;
    return fd;
  }
  status = _doserrno == ERROR_SHARING_VIOLATION ? OpenStatus::kInUse : OpenStatus::kFailed;
  return -1;
}

bool isRegularFile(int fd) {
  struct _stat64 info;
  return _fstat64(fd, &info) == 0 && (info.st_mode & _S_IFREG) != 0;
}

int truncateToEmpty(int fd) { return _chsize_s(fd, 0); }
#else
// An advisory lock on the open file: it goes with the process, however that ends.
int openHeld(const char* path, OpenStatus& status) {
  const int fd = open(path, O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) {
    status = OpenStatus::kFailed;
    return -1;
  }
  // Where the file system keeps no locks, the run goes on without one.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
    close(fd);
    status = OpenStatus::kInUse;
    return -1;
  }
  status = OpenStatus::kOpened;
  return fd;
}

bool isRegularFile(int fd) {
  struct stat info;
  return fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
}

int truncateToEmpty(int fd) { return ftruncate(fd, 0) == 0 ? 0 : errno; }
#endif

}  // namespace

OpenStatus Report::openReport(const char* path, std::string& error) {
  OpenStatus status;
  const int fd = openHeld(path, status);
  if (status == OpenStatus::kFailed) error = std::strerror(errno);
  if (fd < 0) return status;
#ifdef _WIN32
  file_ = _fdopen(fd, "wb");
#else
  file_ = fdopen(fd, "wb");
#endif
  if (file_ == nullptr) {
    error = std::strerror(errno);
#ifdef _WIN32
    _close(fd);
#else
    close(fd);
#endif
    return OpenStatus::kFailed;
  }
  // The buffer here is the only one the bytes need.
  std::setvbuf(file_, nullptr, _IONBF, 0);
  return OpenStatus::kOpened;
}

void Report::clearOldPlan() {
  if (file_ == nullptr || errorNumber_ != 0) return;
    // A device such as /dev/null has nothing to empty, and cannot be truncated.
#ifdef _WIN32
  const int fd = _fileno(file_);
#else
  const int fd = fileno(file_);
#endif
  if (!isRegularFile(fd)) return;
  if (const int failure = truncateToEmpty(fd); failure != 0) errorNumber_ = failure;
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

bool Report::closeReport(std::string& error) {
  if (file_ != nullptr) {
    emit(static_cast<std::size_t>(end_ - buffer_.get()));
    end_ = buffer_.get();
    if (std::fclose(file_) != 0 && errorNumber_ == 0) errorNumber_ = errno;
    file_ = nullptr;
  }
  if (errorNumber_ == 0) return true;
  error = std::strerror(errorNumber_);
  return false;
}

void Report::emitChunk() {
  emit(kChunkSize);
  const auto rest = static_cast<std::size_t>(end_ - chunkEnd_);
  std::memmove(buffer_.get(), chunkEnd_, rest);
  end_ = buffer_.get() + rest;
}

void Report::writeSeparator() { endLine(put(lineStart(), kSeparator)); }

void Report::emit(std::size_t size) {
  assert(file_ != nullptr);
  if (errorNumber_ != 0 || size == 0) return;
  errno = 0;
  if (std::fwrite(buffer_.get(), 1, size, file_) != size) errorNumber_ = errno != 0 ? errno : EIO;
}

}  // namespace taper
