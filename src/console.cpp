#include "console.h"

#include <iconv.h>
#include <langinfo.h>
#include <unistd.h>

#include <cassert>
#include <cerrno>

#include "codepage.h"

namespace taper {
namespace {

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

// Every Russian letter: a character set that takes these shows the whole dialogue.
constexpr std::u8string_view kRussianAlphabet =
    u8"АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдеёжзийклмнопрстуфхцчшщъыьэюя";

bool isUtf8(std::string_view codeset) {
  std::string name;
  for (char c : codeset) {
    if (c != '-' && c != '_') name.push_back(static_cast<char>(c | 0x20));
  }
  return name == "utf8";
}

// Converts `text` with `cd`; false if a character has no counterpart.
bool convert(iconv_t cd, std::u8string_view text, std::string& out) {
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char* in = const_cast<char*>(reinterpret_cast<const char*>(text.data()));
  std::size_t inLeft = text.size();
  char buf[256];
  while (inLeft > 0) {
    char* next = buf;
    std::size_t outLeft = sizeof buf;
    const std::size_t done = iconv(cd, &in, &inLeft, &next, &outLeft);
    out.append(buf, static_cast<std::size_t>(next - buf));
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
  if (cd == kNoConverter) return false;
  std::string ignored;
  const bool ok = convert(cd, kRussianAlphabet, ignored);
  iconv_close(cd);
  return ok;
}

ConsoleFormat terminalFormat(std::string_view codeset) {
  using Encoding = ConsoleFormat::Encoding;
  if (isUtf8(codeset)) return {Encoding::kUtf8, {}, "\n"};
  std::string charset(codeset);
  if (!charset.empty() && holdsRussian(charset)) return {Encoding::kCharset, charset, "\n"};
  return {Encoding::kCp866, {}, "\n"};
}

}  // namespace

ConsoleFormat dialogueFormat(bool isTerminal, std::string_view codeset) {
  if (!isTerminal) return {ConsoleFormat::Encoding::kCp866, {}, "\r\n"};
  return terminalFormat(codeset);
}

ConsoleFormat errorFormat(bool isTerminal, std::string_view codeset) {
  if (!isTerminal) return {ConsoleFormat::Encoding::kUtf8, {}, "\n"};
  return terminalFormat(codeset);
}

ConsoleFormat formatFor(std::FILE* stream, bool forErrors) {
  const bool terminal = isatty(fileno(stream)) == 1;
  const char* codeset = nl_langinfo(CODESET);
  const std::string_view name = codeset != nullptr ? codeset : "";
  return forErrors ? errorFormat(terminal, name) : dialogueFormat(terminal, name);
}

Console::Console(std::FILE* out, ConsoleFormat format) : out_(out), format_(std::move(format)) {
  if (format_.encoding == ConsoleFormat::Encoding::kCharset) {
    const iconv_t cd = iconv_open(format_.charset.c_str(), "UTF-8");
    if (cd == kNoConverter) {
      format_.encoding = ConsoleFormat::Encoding::kCp866;
    } else {
      converter_ = cd;
    }
  }
}

Console::~Console() {
  if (converter_ != nullptr) iconv_close(static_cast<iconv_t>(converter_));
}

void Console::writeLine(std::u8string_view text) {
  std::string bytes;
  bool complete = true;
  switch (format_.encoding) {
    case ConsoleFormat::Encoding::kCp866:
      complete = appendEncoded(bytes, text, CodePage::kCp866);
      break;
    case ConsoleFormat::Encoding::kUtf8:
      bytes.assign(reinterpret_cast<const char*>(text.data()), text.size());
      break;
    case ConsoleFormat::Encoding::kCharset:
      complete = convert(static_cast<iconv_t>(converter_), text, bytes);
      break;
  }
  assert(complete);  // the dialogue's texts are Russian and ASCII only
  (void)complete;
  bytes += format_.lineEnd;
  std::fwrite(bytes.data(), 1, bytes.size(), out_);
  std::fflush(out_);
}

}  // namespace taper
