#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>

#include "platform.h"

namespace taper::platform {
namespace {

std::string toUtf8(const wchar_t* text, int length) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return {};
  std::string out(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), size, nullptr, nullptr);
  return out;
}

HANDLE handleOf(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

bool identify(HANDLE handle, BY_HANDLE_FILE_INFORMATION& info) {
  return handle != INVALID_HANDLE_VALUE && GetFileInformationByHandle(handle, &info) != 0;
}

bool sameFile(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b) {
  return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
         a.nFileIndexLow == b.nFileIndexLow;
}

// The failure of the C runtime call just made: its errno, and the system's code behind it.
SystemError lastFailure() { return {errno, static_cast<unsigned long>(_doserrno)}; }

}  // namespace

const std::string_view kHelpAlias = "/?";
const std::u8string_view kFullerHelp = u8"Подробно: README.txt рядом с taper.exe.";

bool prepareProcess() {
  std::FILE* const streams[] = {stdin, stdout, stderr};
  const char* const modes[] = {"rb", "wb", "wb"};
  for (int i = 0; i < 3; ++i) {
    const int fd = _fileno(streams[i]);
    if (fd >= 0 && _get_osfhandle(fd) != -1) continue;
    if (std::freopen("NUL", modes[i], streams[i]) == nullptr) return false;
  }
  std::setlocale(LC_CTYPE, "");
  // Line ends are written explicitly; a text-mode stream would add a second CR.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  return true;
}

Sink sinkOf(std::FILE* stream) {
  DWORD mode = 0;
  return GetConsoleMode(handleOf(_fileno(stream)), &mode) ? Sink::kWindowsConsole
                                                          : Sink::kPipeOrFile;
}

std::string localeCharset() { return {}; }

// The console takes UTF-16 and needs no character set.
CharsetEncoder::CharsetEncoder(const std::string&) {}
CharsetEncoder::~CharsetEncoder() = default;
bool CharsetEncoder::encode(std::u8string_view, std::string&) { return false; }

bool writeToConsole(std::FILE* stream, std::u8string_view text) {
  const char* bytes = reinterpret_cast<const char*>(text.data());
  const int size = static_cast<int>(text.size());
  const int wideSize = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes, size, nullptr, 0);
  if (size > 0 && wideSize <= 0) return false;
  std::wstring wide(static_cast<std::size_t>(wideSize), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes, size, wide.data(), wideSize);
  std::fflush(stream);
  DWORD written = 0;
  return WriteConsoleW(handleOf(_fileno(stream)), wide.data(), static_cast<DWORD>(wide.size()),
                       &written, nullptr) != 0;
}

bool waitForInput(std::FILE*) { return false; }

std::string describe(const SystemError& error) {
  if (error.native != 0) {
    // The system's own text, in the user's language.
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(error.native), 0, reinterpret_cast<wchar_t*>(&text), 0,
        nullptr);
    if (length > 0 && text != nullptr) {
      std::string out = toUtf8(text, static_cast<int>(length));
      LocalFree(text);
      // The system's texts end with a full stop and a line end; a message goes on after it.
      while (!out.empty() &&
             (out.back() == '\n' || out.back() == '\r' || out.back() == ' ' || out.back() == '.')) {
        out.pop_back();
      }
      if (!out.empty()) return out;
    }
  }
  // The runtime's own text is ASCII.
  return std::strerror(error.number);
}

OpenedFile openHeld(const char* path) {
  // Binary: the line ends are written explicitly. The share mode keeps every other writer
  // out while the file is open, and the name from being renamed or deleted; readers may
  // look at the old plan.
  int fd = -1;
  _doserrno = 0;
  if (_sopen_s(&fd, path, _O_WRONLY | _O_CREAT | _O_BINARY | _O_NOINHERIT, _SH_DENYWR,
               _S_IREAD | _S_IWRITE) != 0) {
    if (_doserrno == ERROR_SHARING_VIOLATION || _doserrno == ERROR_LOCK_VIOLATION) {
      return {OpenStatus::kInUse, -1, {}};
    }
    return {OpenStatus::kFailed, -1, lastFailure()};
  }
  if (GetFileType(handleOf(fd)) == FILE_TYPE_PIPE) {
    _close(fd);
    return {OpenStatus::kNotRegular, -1, {}};
  }
  return {OpenStatus::kOpened, fd, {}};
}

bool isRegularFile(int fd) { return GetFileType(handleOf(fd)) == FILE_TYPE_DISK; }

bool namesFile(const char* path, int fd) {
  BY_HANDLE_FILE_INFORMATION held, named;
  if (!identify(handleOf(fd), held) || held.nNumberOfLinks == 0) return false;
  // No access asked for: only the file's identity is read, past any share mode.
  const HANDLE handle = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  const bool found = identify(handle, named);
  if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  return found && sameFile(held, named);
}

bool isSameRegularFile(int fd, int stream) {
  BY_HANDLE_FILE_INFORMATION a, b;
  return isRegularFile(fd) && identify(handleOf(fd), a) && identify(handleOf(stream), b) &&
         sameFile(a, b);
}

SystemError truncateToEmpty(int fd) {
  _doserrno = 0;
  const int number = _chsize_s(fd, 0);
  if (number == 0) return {};
  return {number, static_cast<unsigned long>(_doserrno)};
}

SystemError writeAll(int fd, const char* bytes, std::size_t size) {
  while (size > 0) {
    const unsigned chunk = size > (1u << 30) ? (1u << 30) : static_cast<unsigned>(size);
    _doserrno = 0;
    const int written = _write(fd, bytes, chunk);
    if (written < 0) return lastFailure();
    // A short write to a disk means the disk is full; the runtime says nothing more.
    if (written == 0) return {ENOSPC, ERROR_DISK_FULL};
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
  return {};
}

SystemError closeFile(int fd) {
  _doserrno = 0;
  if (_close(fd) == 0) return {};
  return lastFailure();
}

std::string fullPath(const char* name) {
  wchar_t wideName[MAX_PATH];
  if (MultiByteToWideChar(CP_ACP, 0, name, -1, wideName, MAX_PATH) <= 0) return name;
  const DWORD size = GetFullPathNameW(wideName, 0, nullptr, nullptr);
  if (size == 0) return name;
  std::wstring path(size, L'\0');
  const DWORD length = GetFullPathNameW(wideName, size, path.data(), nullptr);
  if (length == 0 || length >= size) return name;
  return toUtf8(path.data(), static_cast<int>(length));
}

unsigned consoleProcessCount() {
  DWORD processes[4];
  return GetConsoleProcessList(processes, 4);
}

bool inputIsConsole() {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
}

}  // namespace taper::platform
