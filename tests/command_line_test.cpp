#include "console/command_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

namespace taper {
namespace {

CommandLine parse(std::initializer_list<const char*> args) {
  const std::vector<const char*> v(args);
  return parseCommandLine(v);
}

TEST(CommandLine, Requests) {
  struct Case {
    std::initializer_list<const char*> args;
    Request request;
    const char* unknown;
  };
  const Case cases[] = {
      {{}, Request::kRun, ""},
      {{"--help"}, Request::kHelp, ""},
      {{"-h"}, Request::kHelp, ""},
      {{"--version"}, Request::kVersion, ""},
      {{"--version", "--help"}, Request::kHelp, ""},
      {{"--help", "--version"}, Request::kHelp, ""},
      {{"--helpx"}, Request::kUnknown, "--helpx"},
      {{"-help"}, Request::kUnknown, "-help"},
      {{"--HELP"}, Request::kUnknown, "--HELP"},
      {{""}, Request::kUnknown, ""},
      {{"2"}, Request::kUnknown, "2"},  // answers are typed, not given as arguments
      {{"--help", "extra"}, Request::kUnknown, "extra"},
      {{"-x", "-y"}, Request::kUnknown, "-x"},
#ifdef _WIN32
      {{"/?"}, Request::kHelp, ""},
#else
      {{"/?"}, Request::kUnknown, "/?"},
#endif
  };
  for (const Case& c : cases) {
    const CommandLine line = parse(c.args);
    const std::string shown = c.args.size() > 0 ? *c.args.begin() : "(none)";
    EXPECT_EQ(line.request, c.request) << shown;
    EXPECT_EQ(line.unknown, c.unknown) << shown;
  }
}

// As plain bytes: the GoogleTest build has no printer for std::u8string.
std::string shown(std::string_view argument) {
  const std::u8string s = printableArgument(argument);
  return {s.begin(), s.end()};
}

TEST(CommandLine, PrintableArgument) {
  EXPECT_EQ(shown("--foo=1 2"), "--foo=1 2");
  EXPECT_EQ(shown("--помощь"), "--помощь");
  EXPECT_EQ(shown("ЁёАяРп"), "ЁёАяРп");
  // A terminal escape or a line break would act on the screen; shown as bytes instead.
  EXPECT_EQ(shown("\x1B[2J\n\t"), "\\x1B[2J\\x0A\\x09");
  EXPECT_EQ(shown("\x7F"), "\\x7F");
  // Not Russian, or not UTF-8 at all: every byte shown.
  EXPECT_EQ(shown("é"), "\\xC3\\xA9");
  EXPECT_EQ(shown("\xD0"), "\\xD0");
  EXPECT_EQ(shown("\xD0\x41"), "\\xD0A");
  EXPECT_EQ(shown("\xE0\xEA"), "\\xE0\\xEA");  // "ак" in code page 1251
}

std::string bytesOf(std::u8string_view text) { return {text.begin(), text.end()}; }

// The help ends by pointing to the fuller text that comes with the program on this system:
// the manual page only where it is installed beside the program, which a test is not.
TEST(CommandLine, HelpPointsToThisSystemsText) {
  const std::string last = bytesOf(helpText().back());
#ifdef _WIN32
  EXPECT_EQ(last, "Подробнее: README.txt рядом с taper.exe.");
#else
  EXPECT_EQ(last, "Подробнее: в каталоге исходного кода taper выполните man -l doc/taper.1");
#endif
}

// What a user of each system types and reads: its own help argument in the usage line, and
// no encoding jargon to a Windows user, whose Notepad shows the plan as it is.
TEST(CommandLine, HelpSpeaksToThisSystemsUser) {
  const std::vector<std::u8string> help = helpText();
  std::string text;
  for (const std::u8string& line : help) text += bytesOf(line) + "\n";
#ifdef _WIN32
  EXPECT_EQ(bytesOf(help.front()), "Использование: taper [--help | -h | /? | --version]");
  EXPECT_EQ(text.find("CP1251"), std::string::npos) << text;
  EXPECT_NE(text.find("  -h, --help, /?"), std::string::npos) << text;
  // Windows calls them folders, the help too.
  EXPECT_NE(text.find("В одной папке одновременно работает только одна копия taper."),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("каталог"), std::string::npos) << text;
#else
  EXPECT_EQ(bytesOf(help.front()), "Использование: taper [--help | -h | --version]");
  EXPECT_NE(text.find("table.txt в текущем каталоге, в CP1251 с CR LF"), std::string::npos);
#endif
  // What the plan is not, as every planner of the field says.
  EXPECT_NE(text.find("не заменяет\nсовета врача"), std::string::npos) << text;
}

// Lines for a terminal of 80 columns, short of the last one (where some terminals wrap),
// with one kind of dash and of quotes.
TEST(CommandLine, HelpLinesFitAndPunctuationIsOneKind) {
  for (const std::u8string& line : helpText()) {
    const std::string bytes = bytesOf(line);
    const auto letters = std::count_if(bytes.begin(), bytes.end(), [](char c) {
      return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    });
    EXPECT_LE(letters, 79) << bytes;
    EXPECT_EQ(bytes.find(" - "), std::string::npos) << bytes;
    EXPECT_EQ(bytes.find('"'), std::string::npos) << bytes;  // quotes are « »
  }
}

}  // namespace
}  // namespace taper
