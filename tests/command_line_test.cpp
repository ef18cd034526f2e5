#include "command_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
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

// The help ends by pointing to the fuller text that comes with the program on this system.
TEST(CommandLine, HelpPointsToThisSystemsText) {
  const std::u8string_view last = helpText().back();
  const std::string text(last.begin(), last.end());
#ifdef _WIN32
  EXPECT_NE(text.find("README.txt"), std::string::npos) << text;
#else
  EXPECT_NE(text.find("man taper"), std::string::npos) << text;
#endif
  for (std::u8string_view line : helpText()) {
    const std::string bytes(line.begin(), line.end());
    const auto letters = std::count_if(bytes.begin(), bytes.end(), [](char c) {
      return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    });
    EXPECT_LE(letters, 79) << bytes;  // fits a terminal of 80 columns
  }
}

}  // namespace
}  // namespace taper
