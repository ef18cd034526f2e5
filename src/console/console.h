// Where the dialogue's text goes, in bytes the reader can see: code page 866 with CR LF
// when the output is a pipe or a file; on a terminal, the terminal's own character set, or
// UTF-8 where that set has no Russian letters.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace taper {

/// How text becomes bytes on one output stream.
struct ConsoleFormat {
  enum class Encoding {
    kCp866,    ///< the program's own table
    kUtf8,     ///< the text as it is
    kCharset,  ///< converted to `charset` by the C library (where it has character sets)
    kText,     ///< handed to a console that takes text (kTextConsole)
  };
  Encoding encoding = Encoding::kCp866;
  std::string charset;  ///< for kCharset
  std::string_view lineEnd = "\r\n";
};

/// The dialogue's format: code page 866 with CR LF on a pipe or a file. On a terminal, the
/// character set `codeset` (as nl_langinfo(CODESET) names it) with a line feed, or UTF-8
/// with a line feed if that set cannot hold Russian letters.
ConsoleFormat dialogueFormat(platform::OutputKind sink, std::string_view codeset = {});
/// The format of what a person reads, messages and help: UTF-8 with a line feed on a pipe
/// or a file, otherwise as the dialogue's.
ConsoleFormat readerFormat(platform::OutputKind sink, std::string_view codeset = {});

/// Whose bytes a stream carries on a pipe or a file: the dialogue's own (code page 866),
/// or text for a person to read (UTF-8).
enum class TextRole { kDialogue, kReader };
/// The format for `stream` as it is now attached, in the current LC_CTYPE locale.
ConsoleFormat formatFor(std::FILE* stream, TextRole role);

class Console {
 public:
  /// Writes to `out`, which must stay open while the console is used.
  Console(std::FILE* out, ConsoleFormat format);

  /// Writes one line and makes sure it is out before the program waits for input. A line
  /// that cannot be written (a closed pipe, a full device) is lost without complaint: what
  /// the program does never depends on whether anyone saw it.
  void writeLine(std::u8string_view text);

 private:
  /// `text` in a single-byte encoding, into `bytes`; false if a character has no byte.
  bool encode(std::u8string_view text, std::string& bytes);
  /// As `encode`, with '?' for each character that has no byte.
  void encodeReplacing(std::u8string_view text, std::string& bytes);

  std::FILE* out_;
  ConsoleFormat format_;
  std::unique_ptr<platform::CharsetEncoder> encoder_;  // for kCharset
};

}  // namespace taper
