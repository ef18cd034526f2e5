// The options: what the arguments ask for, and the help text.
#include "console/command_line.h"

#include "engine/questions.h"
#include "platform/platform.h"
#include "text/utf8.h"

namespace taper {
namespace {

// The help's last line.
std::u8string_view fullerHelp(platform::FullerText where) {
  switch (where) {
    case platform::FullerText::kManualInstalled:
      return u8"Подробнее: man taper.";
    case platform::FullerText::kManualInSources:
      // Built, not installed: the manual page in the sources, in Russian like the program.
      return u8"Подробнее: в каталоге исходного кода taper выполните man -l doc/taper.1";
    case platform::FullerText::kReadMeBeside:
      return u8"Подробнее: README.txt рядом с taper.exe.";
  }
  // Reached only by a value outside the cases above; the help then ends with an empty line. With
  // no default label, a compiler can warn when a new enumerator is left unhandled.
  return {};
}

bool isHelp(std::string_view arg) {
  // The alias counts only if the platform defines one. Without the emptiness test, an empty
  // argument would equal an empty alias and bring up the help.
  return arg == "--help" || arg == "-h" ||
         (!platform::kHelpAlias.empty() && arg == platform::kHelpAlias);
}

// The length of the UTF-8 sequence at the start of `s` if it is a Russian letter
// (А..я, Ё, ё), else 0.
std::size_t russianLetterLength(std::string_view s) {
  // A lone lead byte at the end of an argument is not a letter, and reading s[1] needs two bytes.
  if (s.size() < 2) return 0;
  const auto b0 = static_cast<unsigned char>(s[0]);
  const auto b1 = static_cast<unsigned char>(s[1]);
  // The alphabet straddles two lead bytes: "Ж" is D0 96 and matches here, "я" is D1 8F and matches
  // on the next line. Other Cyrillic letters, such as D0 84, fall outside the ranges and give 0.
  if (b0 == 0xD0 && (b1 == 0x81 || (b1 >= 0x90 && b1 <= 0xBF))) return 2;  // Ё, А..п
  if (b0 == 0xD1 && (b1 == 0x91 || (b1 >= 0x80 && b1 <= 0x8F))) return 2;  // ё, р..я
  return 0;
}

// The help names the questions and their count in words, as the README and the manual page do.
static_assert(kQuestionCount == 6,
              "a question added: name it in the help below, the README and doc/taper.1");

// Between the usage line and the options, around the system's own line on where the plan
// goes; each line within 80 columns.
constexpr std::u8string_view kWhatItDoes[] = {
    u8"Составляет план постепенного снижения дозы лекарства, принимаемого половинками",
    u8"таблетки. Без параметров задаёт шесть вопросов: начальная доза (таблеток",
    u8"в день; дробная часть через точку или запятую: 1.5 или 1,5), день недели",
    u8"начала (от 1 до 7), часы и минуты начала, на какую часть таблетки суточная",
    u8"доза уменьшается за неделю (например, 0.25), на сколько дней считать. В строке",
    u8"ответа — только числа, без слов и других знаков.",
    u8"",
};
// The empty strings at both ends set this block off from the lines helpText puts before and after
// it.
constexpr std::u8string_view kAboutThePlan[] = {
    u8"",
    u8"Строка со временем — одна половинка таблетки в это время; «V доза» — суточная",
    u8"доза в этот момент. Доза снижается равномерно, каждую минуту, поэтому",
    u8"промежутки растут и время приёма смещается по суткам, в том числе на ночь.",
    u8"Неделя без половинки показана с итогом 0.",
    u8"",
    u8"Программа только рассчитывает время приёма по вашим ответам и не заменяет",
    u8"совета врача: темп снижения согласуйте с врачом и сообщите ему, если",
    u8"почувствуете себя хуже.",
    u8"",
};

}  // namespace

CommandLine parseCommandLine(std::span<const char* const> args) {
  CommandLine line;
  bool help = false;
  bool version = false;
  // The flags only record what was seen, so a repeated option changes nothing and the choice waits
  // until every argument is known.
  for (const char* raw : args) {
    const std::string_view arg = raw;
    if (isHelp(arg)) {
      help = true;
    } else if (arg == "--version") {
      version = true;
    } else {
      // Returning at once keeps the first argument not understood: "--version foo bar" yields
      // "foo", whatever came before it.
      line.request = Request::kUnknown;
      line.unknown = arg;
      return line;
    }
  }
  // Help is tested first, so "--version --help" gives kHelp; no arguments at all leave both flags
  // false and give kRun.
  line.request = help ? Request::kHelp : version ? Request::kVersion : Request::kRun;
  return line;
}

std::u8string printableArgument(std::string_view argument) {
  std::u8string out;
  // Each pass consumes one byte, or two for a Russian letter, so the loop ends on malformed UTF-8
  // too.
  while (!argument.empty()) {
    const auto c = static_cast<unsigned char>(argument[0]);
    std::size_t taken = 1;
    // The upper bound leaves out 0x7F, the DEL control character.
    if (c >= 0x20 && c < 0x7F) {
      out.push_back(static_cast<char8_t>(c));
    } else if (const std::size_t n = russianLetterLength(argument); n != 0) {
      out.append(argument.begin(), argument.begin() + static_cast<std::ptrdiff_t>(n));
      taken = n;
    } else {
      // One byte per pass: a two-byte character that is not a Russian letter comes out as two
      // escapes.
      utf8::appendEscaped(out, c);
    }
    argument.remove_prefix(taken);
  }
  return out;
}

std::vector<std::u8string> helpText() {
  const bool alias = !platform::kHelpAlias.empty();
  // Copied element by element, because the alias is held as char and the help text as char8_t.
  const std::u8string aliasText(platform::kHelpAlias.begin(), platform::kHelpAlias.end());
  std::vector<std::u8string> text;
  // With an alias of "/?" this reads "[--help | -h | /? | --version]"; with none, the separator
  // goes too. Lines assembled like this one are why the function returns owned strings and not
  // views.
  text.push_back(u8"Использование: taper [--help | -h" + (alias ? u8" | " + aliasText : u8"") +
                 u8" | --version]");
  text.emplace_back();
  text.insert(text.end(), std::begin(kWhatItDoes), std::end(kWhatItDoes));
  // Where the plan goes, in the system's own words.
  if (platform::kFolders) {
    text.emplace_back(u8"План записывается в файл table.txt в текущей папке.");
  } else {
    text.emplace_back(u8"План записывается в файл table.txt в текущем каталоге, в CP1251 с CR LF.");
  }
  text.emplace_back(u8"Прежний table.txt остаётся как был, пока новый план не записан целиком.");
  // The wording follows the same kFolders switch as the line on where the plan goes, so the help
  // uses one word for a directory throughout.
  text.emplace_back(platform::kFolders
                        ? u8"В одной папке одновременно работает только одна копия taper."
                        : u8"В одном каталоге одновременно работает только одна копия taper.");
  text.insert(text.end(), std::begin(kAboutThePlan), std::end(kAboutThePlan));
  // The alias must appear here as well as in the usage line, since both are built from the same
  // value.
  text.push_back(u8"  -h, --help" + (alias ? u8", " + aliasText : u8"") +
                 u8"   показать эту справку и выйти");
  text.emplace_back(u8"  --version    показать версию и выйти");
  // Asked of the platform at run time, as the place of the fuller text can depend on whether the
  // manual is installed.
  text.emplace_back(fullerHelp(platform::fullerText()));
  return text;
}

}  // namespace taper
