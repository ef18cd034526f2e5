// The platform of Windows: the console and its code pages, the unfinished plan held by its
// share mode and its own access list, Ctrl+C that removes it, the window that waits for Enter.
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"
#include "platform/platform_files.h"
#include "platform/windows_access.h"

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

// True while `path` names the file open as `file` and that file is still linked.
bool namesHeld(const char* path, HANDLE file) {
  BY_HANDLE_FILE_INFORMATION held, named;
  if (!identify(file, held) || held.nNumberOfLinks == 0) return false;
  // No access asked for: only the file's identity is read, past any share mode.
  const HANDLE handle = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  const bool found = identify(handle, named);
  if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  return found && sameFile(held, named);
}

// The files an interrupt removes, with their names, and the thread that could be changing
// them meanwhile.
struct Removed {
  HANDLE volatile file = INVALID_HANDLE_VALUE;
  const char* volatile path = nullptr;
  int fd = -1;  // let go by its number: once closed it has no handle to be known by
};
Removed removed[2];
HANDLE mainThread = nullptr;

bool markForRemoval(HANDLE file) {
  FILE_DISPOSITION_INFO remove{TRUE};
  return SetFileInformationByHandle(file, FileDispositionInfo, &remove, sizeof remove) != 0;
}

// Ctrl+C, Ctrl+Break or a closed window, on a thread of the console's own: the main thread
// is stopped first, so that it cannot put a plan in place meanwhile, and the process ends
// as the console would have ended it, its files going with their handles.
BOOL WINAPI removeAndEnd(DWORD) {
  SuspendThread(mainThread);
  for (const Removed& held : removed) {
    // Only while it is still the unfinished plan: once renamed, it is the plan.
    if (held.file != INVALID_HANDLE_VALUE && namesHeld(held.path, held.file)) {
      markForRemoval(held.file);
    }
  }
  ExitProcess(STATUS_CONTROL_C_EXIT);
}

bool isRegularFile(int fd) { return GetFileType(handleOf(fd)) == FILE_TYPE_DISK; }

using windows::failureOf;

// The failure of the C runtime call just made: its errno, and the system's code behind it.
SystemError lastFailure() { return {errno, static_cast<unsigned long>(_doserrno)}; }

}  // namespace

const std::string_view kHelpAlias = "/?";
const bool kFolders = true;

FullerText fullerText() { return FullerText::kReadMeBeside; }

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

OutputKind outputKindOf(std::FILE* stream) {
  DWORD mode = 0;
  return GetConsoleMode(handleOf(_fileno(stream)), &mode) ? OutputKind::kTextConsole
                                                          : OutputKind::kPipeOrFile;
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

std::string unfinishedName(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  const std::size_t name = slash == std::string::npos ? 0 : slash + 1;
  return path.substr(0, name) + "." + path.substr(name) + ".taper-unfinished";
}

PlanTarget findTarget(const char* name) {
  // Asked for as a writer would, and let go at once: refused where the file is read-only or
  // a folder, or another program has it open to write (the share mode that keeps others out
  // while one writes).
  // DELETE too: a program that holds it open without sharing its removal keeps it from being
  // replaced, which the final rename would find out.
  const HANDLE file = CreateFileA(name, GENERIC_WRITE | DELETE, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    if (code == ERROR_FILE_NOT_FOUND) return {OpenStatus::kOpened, name, false, {}, {}, {}};
    if (code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION) {
      return {OpenStatus::kInUse, {}, false, {}, {}, {}};
    }
    return {OpenStatus::kFailed, {}, false, failureOf(code), {}, {}};
  }
  const DWORD type = GetFileType(file);
  CloseHandle(file);
  if (type == FILE_TYPE_PIPE) return {OpenStatus::kNotRegular, {}, false, {}, {}, {}};
  return {OpenStatus::kOpened, name, type == FILE_TYPE_CHAR, {}, {}, {}};
}

// A lock a Linux run sees too: Wine keeps a Windows lock as a record lock on the file. One
// byte far past any plan's end, so that no read or write of the plan ever meets it.
bool lockAgainstOthers(HANDLE file) {
  OVERLAPPED at{};
  at.OffsetHigh = 0x40000000;  // 2^62
  return LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at) != 0;
}

HeldFile createHeld(const char* path) {
  // Nobody else's while it is written, nor once a killed run leaves it: it is put in place
  // with the list of the file it replaces.
  windows::OwnerOnly security;
  if (const SystemError made = security.make()) return {OpenStatus::kFailed, -1, made};
  // A run that starts alongside may take the file for one left behind: tried again then.
  for (int attempt = 0; attempt < 8; ++attempt) {
    // Readers may share it; nobody else may write, rename or remove it while it is held.
    // DELETE lets this run put it in place, or remove it, through its own handle; the
    // access list is read and given through it too.
    const HANDLE file =
        CreateFileA(path, GENERIC_WRITE | DELETE | READ_CONTROL | WRITE_DAC, FILE_SHARE_READ,
                    security.attributes(), CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      lockAgainstOthers(file);  // where the file system keeps no locks, the share mode alone
      // A Linux run under Wine may have taken it for a leftover before the lock: made again.
      if (!namesHeld(path, file)) {
        CloseHandle(file);
        continue;
      }
      const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), 0);
      if (fd >= 0) return {OpenStatus::kOpened, fd, {}};
      markForRemoval(file);
      CloseHandle(file);
      return {OpenStatus::kFailed, -1, {EMFILE, 0}};
    }
    const DWORD code = GetLastError();
    if (code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS) {
      return {OpenStatus::kFailed, -1, failureOf(code)};
    }
    // Held by a run at work, whose handle shares no removal, or left by one that was killed.
    // Readable where it can be, to be asked for its lock: a Linux run's under Wine.
    const DWORD shareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    HANDLE other = CreateFileA(path, DELETE | GENERIC_READ, shareAll, nullptr, OPEN_EXISTING,
                               FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (other == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED) {
      other = CreateFileA(path, DELETE, shareAll, nullptr, OPEN_EXISTING,
                          FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    }
    if (other == INVALID_HANDLE_VALUE) {
      const DWORD otherCode = GetLastError();
      if (otherCode == ERROR_SHARING_VIOLATION) return {OpenStatus::kFolderInUse, -1, {}};
      if (otherCode == ERROR_FILE_NOT_FOUND) continue;
      return {OpenStatus::kFailed, -1, failureOf(otherCode)};
    }
    if (!lockAgainstOthers(other) && GetLastError() == ERROR_LOCK_VIOLATION) {
      CloseHandle(other);
      return {OpenStatus::kFolderInUse, -1, {}};
    }
    const bool marked = markForRemoval(other);
    const DWORD markCode = GetLastError();
    CloseHandle(other);
    if (!marked) return {OpenStatus::kFailed, -1, failureOf(markCode)};
  }
  return {OpenStatus::kFolderInUse, -1, {}};
}

// The held file's share mode keeps it from being removed: that holds the folder.
HeldFile holdFolder(const char*) { return {OpenStatus::kOpened, -1, {}}; }

HeldFile openDevice(const char* path) {
  int fd = -1;
  _doserrno = 0;
  if (_sopen_s(&fd, path, _O_WRONLY | _O_BINARY | _O_NOINHERIT, _SH_DENYNO, 0) != 0) {
    return {OpenStatus::kFailed, -1, lastFailure()};
  }
  return {OpenStatus::kOpened, fd, {}};
}

bool namesFile(const char* path, int fd) { return namesHeld(path, handleOf(fd)); }

bool namesRegularFile(const char* path, int fd) { return isRegularFile(fd) && namesFile(path, fd); }

SystemError writeAll(int fd, const char* bytes, std::size_t size) {
  // Through the handle, not the runtime's _write: that says a short write as "Invalid
  // argument", or as whatever last error an earlier call left.
  const HANDLE file = handleOf(fd);
  while (size > 0) {
    const DWORD chunk = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
    DWORD written = 0;
    SetLastError(ERROR_SUCCESS);
    if (WriteFile(file, bytes, chunk, &written, nullptr) == 0) {
      const DWORD code = GetLastError();
      if (code == ERROR_DISK_FULL || code == ERROR_HANDLE_DISK_FULL) return {ENOSPC, code};
      return failureOf(code);
    }
    // A short write to a disk means the disk is full; the system says nothing more.
    if (written < chunk) return {ENOSPC, ERROR_DISK_FULL};
    bytes += written;
    size -= written;
  }
  return {};
}

// The old file's attributes (hidden, say) and access list; a read-only table.txt is refused
// before the first question. With no old file, the list any new file there gets. The trial
// gives the old list and takes it back, the file its writer's alone again.
NotCarried keepAttributes(int fd, const char* target, bool trial) {
  const HANDLE file = handleOf(fd);
  const DWORD attributes = GetFileAttributesA(target);
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD code = GetLastError();
    if (code != ERROR_FILE_NOT_FOUND) return {"атрибуты файла", failureOf(code)};
  }
  const char* const list = attributes != INVALID_FILE_ATTRIBUTES ? "список доступа (ACL)" : "";
  const bool lists = windows::keepsAccessLists(file);
  if (trial) {
    // A new file's list is the folder's: nothing of an old one to try.
    if (!lists || attributes == INVALID_FILE_ATTRIBUTES) return {};
    SystemError failed = windows::giveAccessListOf(file, target);
    const SystemError notTaken = windows::takeAccessListBack(file);
    if (!failed) failed = notTaken;
    return failed ? NotCarried{list, failed} : NotCarried{};
  }
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    constexpr DWORD kKept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                            FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    FILE_BASIC_INFO basic{};  // times of zero: left as they are
    basic.FileAttributes = (attributes & kKept) != 0 ? attributes & kKept : FILE_ATTRIBUTE_NORMAL;
    if (SetFileInformationByHandle(file, FileBasicInfo, &basic, sizeof basic) == 0) {
      return {"атрибуты файла", failureOf(GetLastError())};
    }
  }
  if (const SystemError notGiven =
          lists ? windows::giveAccessListOf(file, target) : SystemError{}) {
    return {list, notGiven};
  }
  return {};
}

// The new name made as durable as the bytes, through the handle that renamed the file.
SystemError flushFolder(int fd, int, const char*) {
  if (FlushFileBuffers(handleOf(fd)) != 0) return {};
  return failureOf(GetLastError());
}

SystemError flushToDisk(int fd) {
  if (FlushFileBuffers(handleOf(fd)) != 0) return {};
  return failureOf(GetLastError());
}

SystemError replace(int fd, const char*, const char* target) {
  // Renamed through the handle the run holds, so that no other run can take the file between
  // its close and a rename by name. The system wants the full path, as its own.
  wchar_t wideTarget[MAX_PATH];
  if (MultiByteToWideChar(CP_ACP, 0, target, -1, wideTarget, MAX_PATH) <= 0) {
    return failureOf(GetLastError());
  }
  const DWORD size = GetFullPathNameW(wideTarget, 0, nullptr, nullptr);
  std::wstring full(L"\\??\\");
  full.resize(full.size() + size);
  const DWORD length = GetFullPathNameW(wideTarget, size, full.data() + 4, nullptr);
  if (size == 0 || length == 0 || length >= size) return failureOf(GetLastError());
  full.resize(4 + length);
  const std::size_t nameBytes = full.size() * sizeof(wchar_t);
  std::string buffer(sizeof(FILE_RENAME_INFO) + nameBytes, '\0');
  auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  rename->ReplaceIfExists = TRUE;
  rename->RootDirectory = nullptr;
  rename->FileNameLength = static_cast<DWORD>(nameBytes);
  std::memcpy(rename->FileName, full.data(), nameBytes);
  const HANDLE file = handleOf(fd);
  if (SetFileInformationByHandle(file, FileRenameInfo, rename, static_cast<DWORD>(buffer.size())) ==
      0) {
    return failureOf(GetLastError());
  }
  return {};
}

void closeFile(int fd) { _close(fd); }

SystemError closeAndRemove(int fd, const char* path) {
  // Through the run's own handle: nobody else may remove the file while it is held.
  SystemError left;
  if (isRegularFile(fd) && namesFile(path, fd) && !markForRemoval(handleOf(fd))) {
    left = failureOf(GetLastError());
  }
  _close(fd);
  return left;
}

void removeOnInterrupt(int fd, const char* path) {
  if (mainThread == nullptr &&
      DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &mainThread,
                      THREAD_SUSPEND_RESUME, FALSE, 0) == 0) {
    return;
  }
  for (Removed& held : removed) {
    if (held.file != INVALID_HANDLE_VALUE) continue;
    held.path = path;
    held.fd = fd;
    held.file = handleOf(fd);
    break;
  }
  SetConsoleCtrlHandler(removeAndEnd, TRUE);
}

void keepOnInterrupt(int fd) {
  bool any = false;
  for (Removed& held : removed) {
    if (held.fd == fd) {
      held.file = INVALID_HANDLE_VALUE;
      held.fd = -1;
    }
    any = any || held.file != INVALID_HANDLE_VALUE;
  }
  if (!any) SetConsoleCtrlHandler(removeAndEnd, FALSE);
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
