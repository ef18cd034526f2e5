/*
 * Turns the program's arguments into a single request, renders an argument printable and supplies
 * the help lines. The parser scans the arguments left to right, gathering flags, and settles on a
 * request only after the last one, unless an argument it does not know ends the scan. The printing
 * step walks bytes and relies on a check of two-byte UTF-8 sequences to let Russian letters
 * through whole.
 */
#include "command_line.h"

#include "platform.h"

namespace taper {
namespace {

bool isHelp(std::string_view arg) {
  // Where the platform has no alias, the emptiness test keeps an empty argument from matching it
  // and counting as a request for help.
  return arg == "--help" || arg == "-h" ||
         (!platform::kHelpAlias.empty() && arg == platform::kHelpAlias);
}

// The length of the UTF-8 sequence at the start of `s` if it is a Russian letter
// (А..я, Ё, ё), else 0.
std::size_t russianLetterLength(std::string_view s) {
  if (s.size() < 2) return 0;
  const auto b0 = static_cast<unsigned char>(s[0]);
  const auto b1 = static_cast<unsigned char>(s[1]);
  if (b0 == 0xD0 && (b1 == 0x81 || (b1 >= 0x90 && b1 <= 0xBF))) return 2;  // Ё, А..п
  if (b0 == 0xD1 && (b1 == 0x91 || (b1 >= 0x80 && b1 <= 0x8F))) return 2;  // ё, р..я
  return 0;
}

constexpr std::u8string_view kHelp[] = {
    u8"Использование: taper [--help | -h | --version]",
    u8"",
    u8"Составляет план постепенного снижения дозы лекарства, принимаемого",
    std::u8string_view(
        u8"половинками таблетки. Без параметров задаёт шесть вопросов: начальная доза"),
    u8"(таблеток в день, дробная часть через точку), день недели начала (1-7),",
    std::u8string_view(
        u8"часы и минуты начала, на какую часть таблетки доза уменьшается за неделю,"),
    u8"на сколько дней считать.",
    u8"",
    u8"План записывается в файл table.txt в текущем каталоге (CP1251, строки",
    u8"оканчиваются CR LF). Прежний table.txt остаётся как был, пока не дан",
    std::u8string_view(
        u8"последний ответ; пока идёт один запуск, второй в том же каталоге не начнётся."),
    u8"",
    u8"Строка со временем - одна половинка таблетки в это время; \"V доза\" -",
    u8"суточная доза в этот момент. Доза снижается равномерно, каждую минуту,",
    u8"поэтому промежутки растут и время приёма смещается по суткам, ночью тоже.",
    u8"Неделя без половинки показана с итогом 0.",
    u8"",
    u8"  -h, --help   показать эту справку и выйти",
    u8"  --version    показать версию и выйти",
};

}  // namespace

CommandLine parseCommandLine(std::span<const char* const> args) {
  CommandLine line;
  bool help = false;
  bool version = false;
  for (const char* raw : args) {
    const std::string_view arg = raw;
    if (isHelp(arg)) {
      help = true;
    } else if (arg == "--version") {
      version = true;
    } else {
      // The scan stops at the first stranger, so "--help foo bar" reports "foo" and the help flag
      // already set is dropped.
      line.request = Request::kUnknown;
      line.unknown = arg;
      return line;
    }
  }
  // Help is tested first: "--version -h" gives kHelp.
  line.request = help ? Request::kHelp : version ? Request::kVersion : Request::kRun;
  return line;
}

std::u8string printableArgument(std::string_view argument) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::u8string out;
  while (!argument.empty()) {
    const auto c = static_cast<unsigned char>(argument[0]);
    std::size_t taken = 1;
    if (c >= 0x20 && c < 0x7F) {
      out.push_back(static_cast<char8_t>(c));
    } else if (const std::size_t n = russianLetterLength(argument); n != 0) {
      // Both bytes go out together and both are consumed; taking one would leave the second to be
      // escaped on the next pass.
      out.append(argument.begin(), argument.begin() + static_cast<std::ptrdiff_t>(n));
      taken = n;
    } else {
      out += u8"\\x";
      // High four bits, then low four: byte 0x1B becomes \x1B.
      out.push_back(static_cast<char8_t>(kHex[c >> 4]));
      out.push_back(static_cast<char8_t>(kHex[c & 0xF]));
    }
    argument.remove_prefix(taken);
  }
  return out;
}

std::vector<std::u8string_view> helpText() {
  // The views point into static storage, so only the vector is built here.
  std::vector<std::u8string_view> text(std::begin(kHelp), std::end(kHelp));
  text.push_back(platform::kFullerHelp);
  return text;
}

}  // namespace taper
