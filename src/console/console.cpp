// The console's bytes: each line in the character set and with the line end its sink
// wants, whatever the program's own texts are written in.
#include "console/console.h"

#include <utility>

#include "text/codepage.h"
#include "text/utf8.h"

namespace taper {
namespace {

using Encoding = ConsoleFormat::Encoding;

// Every Russian letter: a character set that takes these shows the whole dialogue.
constexpr std::u8string_view kRussianAlphabet =
    u8"АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдеёжзийклмнопрстуфхцчшщъыьэюя";

bool holdsRussian(const std::string& charset) {
  platform::CharsetEncoder encoder(charset);
  std::string ignored;
  return encoder.isOpen() && encoder.encode(kRussianAlphabet, ignored);
}

ConsoleFormat terminalFormat(platform::OutputKind sink, std::string_view codeset) {
  if (sink == platform::OutputKind::kTextConsole) return {Encoding::kText, {}, "\r\n"};
  if (utf8::isCharset(codeset)) return {Encoding::kUtf8, {}, "\n"};
  std::string charset(codeset);
  if (!charset.empty() && holdsRussian(charset)) return {Encoding::kCharset, charset, "\n"};
  // No locale (LANG unset, the C locale): today's terminals are UTF-8 almost without exception.
  return {Encoding::kUtf8, {}, "\n"};
}

// Typographic dashes and quotes as plain ones, for a character set that lacks them (code
// page 866, KOI8-R).
std::u8string plainPunctuation(std::u8string_view text) {
  constexpr std::pair<std::u8string_view, std::u8string_view> kPlain[] = {
      {u8"—", u8"-"}, {u8"–", u8"-"}, {u8"«", u8"\""}, {u8"»", u8"\""}};
  std::u8string out;
  while (!text.empty()) {
    bool replaced = false;
    for (const auto& [fancy, plain] : kPlain) {
      if (text.starts_with(fancy)) {
        out += plain;
        text.remove_prefix(fancy.size());
        replaced = true;
        break;
      }
    }
    if (!replaced) {
      out += text.front();
      text.remove_prefix(1);
    }
  }
  return out;
}

}  // namespace

ConsoleFormat dialogueFormat(platform::OutputKind sink, std::string_view codeset) {
  if (sink == platform::OutputKind::kPipeOrFile) return {Encoding::kCp866, {}, "\r\n"};
  return terminalFormat(sink, codeset);
}

ConsoleFormat readerFormat(platform::OutputKind sink, std::string_view codeset) {
  if (sink == platform::OutputKind::kPipeOrFile) return {Encoding::kUtf8, {}, "\n"};
  return terminalFormat(sink, codeset);
}

ConsoleFormat formatFor(std::FILE* stream, TextRole role) {
  const platform::OutputKind sink = platform::outputKindOf(stream);
  const std::string charset = platform::localeCharset();
  return role == TextRole::kReader ? readerFormat(sink, charset) : dialogueFormat(sink, charset);
}

Console::Console(std::FILE* out, ConsoleFormat format) : out_(out), format_(std::move(format)) {
  if (format_.encoding == Encoding::kCharset) {
    encoder_ = std::make_unique<platform::CharsetEncoder>(format_.charset);
    if (!encoder_->isOpen()) format_.encoding = Encoding::kCp866;
  }
}

bool Console::encode(std::u8string_view text, std::string& bytes) {
  bytes.clear();
  if (format_.encoding == Encoding::kCp866) return appendEncoded(bytes, text, CodePage::kCp866);
  return encoder_->encode(text, bytes);
}

void Console::encodeReplacing(std::u8string_view text, std::string& bytes) {
  std::string all, one;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t start = i;
    if (utf8::nextCodePoint(text, i) < 0) i = start + 1;
    all += encode(text.substr(start, i - start), one) ? one : "?";
  }
  bytes = std::move(all);
}

void Console::writeLine(std::u8string_view text) {
  std::string bytes;
  switch (format_.encoding) {
    case Encoding::kCp866:
    case Encoding::kCharset:
      // A name from outside (a folder's) may hold letters the set lacks: each shown as '?'.
      if (!encode(text, bytes) && !encode(plainPunctuation(text), bytes)) {
        encodeReplacing(plainPunctuation(text), bytes);
      }
      break;
    case Encoding::kUtf8:
      bytes.assign(reinterpret_cast<const char*>(text.data()), text.size());
      break;
    case Encoding::kText: {
      std::u8string line(text);
      line.append(format_.lineEnd.begin(), format_.lineEnd.end());
      platform::writeText(out_, line);  // a line that cannot be shown is lost
      return;
    }
  }
  bytes += format_.lineEnd;
  std::fwrite(bytes.data(), 1, bytes.size(), out_);
  std::fflush(out_);
}

}  // namespace taper
