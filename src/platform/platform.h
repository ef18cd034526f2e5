// What differs between the systems the program runs on. platform_posix.cpp (Linux and the
// other POSIX systems), platform_wasi.cpp (WebAssembly) and platform_windows.cpp implement
// it, the first two with platform_posix_files.cpp; the build compiles one.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace taper::platform {

/// Readies the process before any file is opened: a closed standard stream is put on the
/// null device (so that no file the program opens takes its place), the character set and
/// the system's messages follow the environment while numbers stay in the classic locale,
/// a write to a pipe nobody reads or past a file-size limit fails instead of ending the
/// process, and standard output and error take bytes as they are. False if the null
/// device cannot be opened.
bool prepareProcess();

/// The standard streams, as descriptors.
enum StandardStream : int { kStandardInput = 0, kStandardOutput = 1, kStandardError = 2 };

/// What an output stream is attached to.
enum class OutputKind {
  kPipeOrFile,
  kTerminal,     ///< a terminal that takes bytes in its locale's character set
  kTextConsole,  ///< a console that is written text, not bytes, whatever its code page
};
OutputKind outputKindOf(std::FILE* stream);
/// The character set of the current LC_CTYPE locale, as the C library names it; empty
/// where terminals do not take one (Windows).
std::string localeCharset();

/// Converts UTF-8 text to a character set through the C library; where it has no such
/// conversion (or none at all, as on Windows), the encoder does not open.
class CharsetEncoder {
 public:
  explicit CharsetEncoder(const std::string& charset);
  ~CharsetEncoder();
  CharsetEncoder(const CharsetEncoder&) = delete;
  CharsetEncoder& operator=(const CharsetEncoder&) = delete;

  bool isOpen() const { return state_ != nullptr; }
  /// Appends `text` in the set to `out`; false if a character has no counterpart there.
  /// Expects an open encoder.
  bool encode(std::u8string_view text, std::string& out);

 private:
  void* state_ = nullptr;
};

/// Writes `text` to `stream` as text, for a console that takes it so (kTextConsole); false
/// if it could not.
bool writeText(std::FILE* stream, std::u8string_view text);

/// After a read from `in` failed: where the input was left non-blocking and is merely
/// empty, waits until it has more and returns true (read again); false for a true end or
/// error.
bool waitForInput(std::FILE* in);

/// The argument that asks for help besides --help and -h on this system ("/?" on Windows),
/// or empty.
extern const std::string_view kHelpAlias;
/// Where the fuller text that comes with the program is.
enum class FullerText {
  kManualInstalled,  ///< the manual page, installed beside the program
  kManualInSources,  ///< the manual page in the source tree: the program was built, not installed
  kReadMeBeside,     ///< README.txt beside the program (Windows' .zip)
};
FullerText fullerText();
/// Whether the system calls its directories folders and its text files need no code page
/// said (Windows), rather than a directory and CP1251 with CR LF.
extern const bool kFolders;

/// A failure as the system reported it.
struct SystemError {
  int number = 0;            ///< errno; 0 when nothing failed
  unsigned long native = 0;  ///< the system's own code where it keeps one (Windows), else 0
  explicit operator bool() const { return number != 0 || native != 0; }
};

/// The system's text for `error`, in the user's language where the system has one, as
/// UTF-8.
std::string describe(const SystemError& error);

/// The full path of `name` in the current directory, as UTF-8; `name` alone where the
/// current directory cannot be told.
std::string fullPath(const char* name);

/// Where the program's console window would close with it, before its last lines can be
/// read: writes `request` (a line asking for Enter) there and waits until Enter is pressed,
/// whatever became of standard input. That is where the window was opened for this run
/// alone (as by a double click) and the answers were typed into it; a window a shell shares
/// stays, and with the input redirected nobody may be there to press Enter.
void keepWindowUntilEnter(std::u8string_view request);
/// keepWindowUntilEnter's choice: true where the window's `processes` are this program
/// alone and the answers come from it.
inline bool windowClosesWithTheProgram(unsigned processes, bool inputFromTheWindow) {
  return processes == 1 && inputFromTheWindow;
}

}  // namespace taper::platform
