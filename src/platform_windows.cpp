// The platform of Windows: the console and its code pages, share modes that hold
// table.txt, Ctrl+C during a write, the window that waits for Enter.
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

// The console takes UTF-16, whatever its code page.
bool writeToConsole(HANDLE console, std::u8string_view text) {
  const char* bytes = reinterpret_cast<const char*>(text.data());
  const int size = static_cast<int>(text.size());
  const int wideSize = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes, size, nullptr, 0);
  if (size > 0 && wideSize <= 0) return false;
  std::wstring wide(static_cast<std::size_t>(wideSize), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes, size, wide.data(), wideSize);
  DWORD written = 0;
  return WriteConsoleW(console, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr) !=
         0;
}

bool identify(HANDLE handle, BY_HANDLE_FILE_INFORMATION& info) {
  return handle != INVALID_HANDLE_VALUE && GetFileInformationByHandle(handle, &info) != 0;
}

bool sameFile(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b) {
  return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
         a.nFileIndexLow == b.nFileIndexLow;
}

// While a plan is written: its file, and the thread that writes it.
HANDLE volatile fileBeingWritten = INVALID_HANDLE_VALUE;
HANDLE volatile writingThread = nullptr;

// Ctrl+C, Ctrl+Break or a closed window, on a thread of the console's own: the writer is
// stopped first, so that nothing lands after the file is emptied, and the process ends as
// the console would have ended it.
BOOL WINAPI emptyAndEnd(DWORD) {
  const HANDLE file = fileBeingWritten;
  if (file == INVALID_HANDLE_VALUE) return FALSE;
  SuspendThread(writingThread);
  FILE_END_OF_FILE_INFO empty{};
  SetFileInformationByHandle(file, FileEndOfFileInfo, &empty, sizeof empty);
  ExitProcess(STATUS_CONTROL_C_EXIT);
}

// The failure of the C runtime call just made: its errno, and the system's code behind it.
SystemError lastFailure() { return {errno, static_cast<unsigned long>(_doserrno)}; }

}  // namespace

const std::string_view kHelpAlias = "/?";
const std::u8string_view kPlanFileHelp = u8"План записывается в файл table.txt в текущей папке.";

std::u8string_view fullerHelp() { return u8"Подробнее: README.txt рядом с taper.exe."; }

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
  return GetConsoleMode(handleOf(_fileno(stream)), &mode) ? Sink::kTextConsole : Sink::kPipeOrFile;
}

std::string localeCharset() { return {}; }

// The console takes UTF-16 and needs no character set.
CharsetEncoder::CharsetEncoder(const std::string&) {}
CharsetEncoder::~CharsetEncoder() = default;
bool CharsetEncoder::encode(std::u8string_view, std::string&) { return false; }

bool writeText(std::FILE* stream, std::u8string_view text) {
  std::fflush(stream);
  return writeToConsole(handleOf(_fileno(stream)), text);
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

// The held file's name cannot change while it is open (see openHeld): the file is the place.
bool holdCurrentDirectory() { return true; }

OpenedFile openHeld(const char* path) {
  // Binary: the line ends are written explicitly. The share mode keeps every other writer
  // out while the file is open, and the name from being renamed or deleted; readers may
  // look at the old plan.
  constexpr int kFlags = _O_WRONLY | _O_CREAT | _O_BINARY | _O_NOINHERIT;
  const auto open = [path](int flags, int& fd) {
    _doserrno = 0;
    return _sopen_s(&fd, path, flags, _SH_DENYWR, _S_IREAD | _S_IWRITE) == 0;
  };
  int fd = -1;
  // Created here, or there already: a run that ends without a plan removes only the former.
  bool created = open(kFlags | _O_EXCL, fd);
  if (!created && errno == EEXIST && !open(kFlags, fd)) fd = -1;
  if (fd < 0) {
    if (_doserrno == ERROR_SHARING_VIOLATION || _doserrno == ERROR_LOCK_VIOLATION) {
      return {OpenStatus::kInUse, -1, false, {}};
    }
    return {OpenStatus::kFailed, -1, false, lastFailure()};
  }
  if (GetFileType(handleOf(fd)) == FILE_TYPE_PIPE) {
    _close(fd);
    return {OpenStatus::kNotRegular, -1, false, {}};
  }
  return {OpenStatus::kOpened, fd, created, {}};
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

bool namesRegularFile(const char* path, int fd) { return isRegularFile(fd) && namesFile(path, fd); }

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

int duplicate(int fd) { return _dup(fd); }

SystemError closeFile(int fd) {
  _doserrno = 0;
  if (_close(fd) == 0) return {};
  return lastFailure();
}

void closeAndRemoveIfEmpty(int fd, const char* path) {
  BY_HANDLE_FILE_INFORMATION held, named;
  const bool known = isRegularFile(fd) && identify(handleOf(fd), held);
  // The held file shares no deletion: it is let go first, then found again by its name.
  _close(fd);
  if (!known) return;
  const HANDLE handle = CreateFileA(path, DELETE | FILE_READ_ATTRIBUTES, 0, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return;
  if (identify(handle, named) && sameFile(held, named) && named.nFileSizeHigh == 0 &&
      named.nFileSizeLow == 0) {
    FILE_DISPOSITION_INFO remove{TRUE};
    SetFileInformationByHandle(handle, FileDispositionInfo, &remove, sizeof remove);
  }
  CloseHandle(handle);
}

void emptyOnInterrupt(int fd) {
  if (!isRegularFile(fd)) return;  // a device has nothing to empty
  HANDLE writer = nullptr;
  if (DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &writer,
                      THREAD_SUSPEND_RESUME, FALSE, 0) == 0) {
    return;
  }
  fileBeingWritten = handleOf(fd);
  writingThread = writer;
  SetConsoleCtrlHandler(emptyAndEnd, TRUE);
}

void keepOnInterrupt() {
  if (writingThread == nullptr) return;
  SetConsoleCtrlHandler(emptyAndEnd, FALSE);
  fileBeingWritten = INVALID_HANDLE_VALUE;
  CloseHandle(writingThread);
  writingThread = nullptr;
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

void keepWindowUntilEnter(std::u8string_view request) {
  // The program alone in its window (a shell would share it), reading from it.
  DWORD processes[4];
  DWORD mode = 0;
  const bool inputFromTheWindow = GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
  if (!windowClosesWithTheProgram(GetConsoleProcessList(processes, 4), inputFromTheWindow)) {
    return;
  }
  std::fflush(stdout);
  std::fflush(stderr);
  const HANDLE screen =
      CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  if (screen != INVALID_HANDLE_VALUE) {
    writeToConsole(screen, std::u8string(request) + u8"\r\n");
    CloseHandle(screen);
  }
  // The console itself, not standard input: that may have ended (Ctrl+Z) and would not wait.
  const HANDLE console =
      CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  if (console == INVALID_HANDLE_VALUE) return;
  SetConsoleMode(console, ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_PROCESSED_INPUT);
  wchar_t line[64];
  DWORD read = 0;
  // A line longer than the buffer comes in pieces; the last one ends with the line feed.
  while (ReadConsoleW(console, line, 64, &read, nullptr) != 0 && read > 0 &&
         line[read - 1] != L'\n') {
  }
  CloseHandle(console);
}

}  // namespace taper::platform
