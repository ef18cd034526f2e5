/*
 * Chooses how text is encoded for an output stream and writes lines in that form. A stream is
 * first classified as a console, a terminal or a pipe or file; that and the locale's character set
 * pick the encoding and line end, and the Console then encodes and flushes each line accordingly.
 * On systems with iconv, the Console holds one converter from construction to destruction. Missing
 * standard streams can be replaced with the null device beforehand.
 */
#include "console.h"

#include <cassert>
#include <cerrno>

#include "codepage.h"

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <iconv.h>
#include <langinfo.h>
#include <unistd.h>

#include <csignal>
#endif

namespace taper {
namespace {

using Encoding = ConsoleFormat::Encoding;

bool isUtf8(std::string_view codeset) {
  std::string name;
  for (char c : codeset) {
    // Setting bit 0x20 lowercases ASCII letters and leaves digits alone, so "UTF-8", "utf8" and
    // "UTF_8" all reduce to "utf8".
    if (c != '-' && c != '_') name.push_back(static_cast<char>(c | 0x20));
  }
  return name == "utf8";
}

#ifdef _WIN32

bool holdsRussian(const std::string&) { return false; }

// Writes `text` to the console as UTF-16, which shows it whatever the console's code page.
bool writeWide(std::FILE* out, std::u8string_view text) {
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(out)));
  const char* bytes = reinterpret_cast<const char*>(text.data());
  const int size = static_cast<int>(text.size());
  // A first call with no buffer only measures the UTF-16 length; the second fills a string of that
  // size. MB_ERR_INVALID_CHARS makes malformed UTF-8 fail here, giving 0, instead of being
  // replaced.
  const int wideSize = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes, size, nullptr, 0);
  if (size > 0 && wideSize <= 0) return false;
  std::wstring wide(static_cast<std::size_t>(wideSize), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes, size, wide.data(), wideSize);
  DWORD written = 0;
  return WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr) !=
         0;
}

#else

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

// Every Russian letter: a character set that takes these shows the whole dialogue.
constexpr std::u8string_view kRussianAlphabet =
    u8"АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдеёжзийклмнопрстуфхцчшщъыьэюя";

// Converts `text` with `cd`; false if a character has no counterpart.
bool convert(iconv_t cd, std::u8string_view text, std::string& out) {
  // Returns the converter to its initial state, since the same one serves line after line and an
  // earlier failure may have left it mid-shift.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char* in = const_cast<char*>(reinterpret_cast<const char*>(text.data()));
  std::size_t inLeft = text.size();
  char buf[256];
  while (inLeft > 0) {
    char* next = buf;
    std::size_t outLeft = sizeof buf;
    const std::size_t done = iconv(cd, &in, &inLeft, &next, &outLeft);
    out.append(buf, static_cast<std::size_t>(next - buf));
    // E2BIG only means the buffer is full: its bytes are already appended, so the loop goes on
    // with the rest. In a single-byte set, 600 letters take three passes: 256, 256 and 88. Any
    // other error ends the conversion, with the bytes so far left in `out`.
    if (done == static_cast<std::size_t>(-1) && errno != E2BIG) return false;
  }
  char* next = buf;
  std::size_t outLeft = sizeof buf;
  iconv(cd, nullptr, nullptr, &next, &outLeft);  // a stateful set's closing shift
  out.append(buf, static_cast<std::size_t>(next - buf));
  return true;
}

bool holdsRussian(const std::string& charset) {
  const iconv_t cd = iconv_open(charset.c_str(), "UTF-8");
  // A set name iconv does not know counts as one without Russian, which sends the terminal to
  // UTF-8.
  if (cd == kNoConverter) return false;
  std::string ignored;
  const bool ok = convert(cd, kRussianAlphabet, ignored);
  iconv_close(cd);
  return ok;
}

#endif

ConsoleFormat terminalFormat(Sink sink, std::string_view codeset) {
  if (sink == Sink::kWindowsConsole) return {Encoding::kWideConsole, {}, "\r\n"};
  if (isUtf8(codeset)) return {Encoding::kUtf8, {}, "\n"};
  std::string charset(codeset);
  if (!charset.empty() && holdsRussian(charset)) return {Encoding::kCharset, charset, "\n"};
  // No locale (LANG unset, the C locale): today's terminals are UTF-8 almost without exception.
  return {Encoding::kUtf8, {}, "\n"};
}

}  // namespace

ConsoleFormat dialogueFormat(Sink sink, std::string_view codeset) {
  // Redirected output ignores the locale, so the bytes in a file do not depend on the user's
  // settings.
  if (sink == Sink::kPipeOrFile) return {Encoding::kCp866, {}, "\r\n"};
  return terminalFormat(sink, codeset);
}

ConsoleFormat errorFormat(Sink sink, std::string_view codeset) {
  if (sink == Sink::kPipeOrFile) return {Encoding::kUtf8, {}, "\n"};
  return terminalFormat(sink, codeset);
}

Sink sinkOf(std::FILE* stream) {
#ifdef _WIN32
  DWORD mode = 0;
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
  // GetConsoleMode succeeds only on a console handle, so a file, a pipe or NUL falls to
  // kPipeOrFile.
  return GetConsoleMode(handle, &mode) ? Sink::kWindowsConsole : Sink::kPipeOrFile;
#else
  return isatty(fileno(stream)) == 1 ? Sink::kTerminal : Sink::kPipeOrFile;
#endif
}

ConsoleFormat formatFor(std::FILE* stream, bool forErrors) {
  const Sink sink = sinkOf(stream);
#ifdef _WIN32
  // Left empty because neither kind of sink found on Windows leads to a look at the character set.
  const std::string_view name;
#else
  // Reflects the LC_CTYPE locale in force now, so setlocale must have run before this for the
  // user's own set to be seen.
  const char* codeset = nl_langinfo(CODESET);
  const std::string_view name = codeset != nullptr ? codeset : "";
#endif
  return forErrors ? errorFormat(sink, name) : dialogueFormat(sink, name);
}

bool waitsBeforeTheWindowCloses(unsigned consoleProcesses, bool inputIsConsole) {
  return consoleProcesses == 1 && inputIsConsole;
}

bool prepareStandardStreams() {
#ifdef _WIN32
  std::FILE* const streams[] = {stdin, stdout, stderr};
  const char* const modes[] = {"rb", "wb", "wb"};
  for (int i = 0; i < 3; ++i) {
    const int fd = _fileno(streams[i]);
    // A stream with a descriptor and a valid handle is left as it is; only the others are reopened
    // on NUL.
    if (fd >= 0 && _get_osfhandle(fd) != -1) continue;
    if (std::freopen("NUL", modes[i], streams[i]) == nullptr) return false;
  }
  return true;
#else
  // Ascending order matters: with 0 and 2 closed, 0 is filled first, so the next open can land on
  // 2.
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free descriptor: the closed one itself.
    const int null = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    // Covers a failed open (-1) as well as a descriptor that landed elsewhere, which is closed
    // again.
    if (null != fd) {
      if (null >= 0) close(null);
      return false;
    }
  }
  // Writing to a pipe whose reader has gone then fails with EPIPE instead of ending the process.
  std::signal(SIGPIPE, SIG_IGN);
  return true;
#endif
}

Console::Console(std::FILE* out, ConsoleFormat format) : out_(out), format_(std::move(format)) {
#ifndef _WIN32
  if (format_.encoding == Encoding::kCharset) {
    const iconv_t cd = iconv_open(format_.charset.c_str(), "UTF-8");
    if (cd != kNoConverter) converter_ = cd;
  }
#endif
  // Keeps the rule writeLine relies on: kCharset implies an open converter. On Windows none is
  // opened here, so kCharset turns into code page 866.
  if (format_.encoding == Encoding::kCharset && converter_ == nullptr) {
    format_.encoding = Encoding::kCp866;
  }
}

Console::~Console() {
#ifndef _WIN32
  if (converter_ != nullptr) iconv_close(static_cast<iconv_t>(converter_));
#endif
}

void Console::writeLine(std::u8string_view text) {
  std::string bytes;
  bool complete = true;
  switch (format_.encoding) {
    case Encoding::kCp866:
      complete = appendEncoded(bytes, text, CodePage::kCp866);
      break;
    case Encoding::kUtf8:
      bytes.assign(reinterpret_cast<const char*>(text.data()), text.size());
      break;
    case Encoding::kCharset:
#ifndef _WIN32
      complete = convert(static_cast<iconv_t>(converter_), text, bytes);
#endif
      break;
    case Encoding::kWideConsole:
#ifdef _WIN32
      // WriteConsoleW bypasses stdio's buffer, so text still waiting there must go out first to
      // keep the lines in order.
      std::fflush(out_);
      std::u8string line(text);
      line.append(format_.lineEnd.begin(), format_.lineEnd.end());
      complete = writeWide(out_, line);
      assert(complete);
      return;
#endif
      break;
  }
  assert(complete);  // the dialogue's texts are Russian and ASCII only
  (void)complete;
  bytes += format_.lineEnd;
  std::fwrite(bytes.data(), 1, bytes.size(), out_);
  // Pushes a prompt out before the program waits for its answer, even if the stream is fully
  // buffered.
  std::fflush(out_);
}

}  // namespace taper
