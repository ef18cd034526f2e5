#include "console.h"

#include <gtest/gtest.h>

#include "test_util.h"

namespace taper {
namespace {

using Encoding = ConsoleFormat::Encoding;

struct FormatCase {
  bool terminal;
  const char* codeset;
  Encoding dialogue;
  const char* lineEnd;
};

TEST(ConsoleFormat, Choice) {
  const FormatCase cases[] = {
      {false, "UTF-8", Encoding::kCp866, "\r\n"},  // a pipe or a file: always the same bytes
      {false, "ANSI_X3.4-1968", Encoding::kCp866, "\r\n"},
      {true, "UTF-8", Encoding::kUtf8, "\n"},
      {true, "utf8", Encoding::kUtf8, "\n"},
      {true, "KOI8-R", Encoding::kCharset, "\n"},
      {true, "CP1251", Encoding::kCharset, "\n"},
      {true, "IBM866", Encoding::kCharset, "\n"},
      {true, "ISO-8859-5", Encoding::kCharset, "\n"},
      {true, "ANSI_X3.4-1968", Encoding::kCp866, "\n"},  // the C locale cannot show Russian
      {true, "ISO-8859-1", Encoding::kCp866, "\n"},
      {true, "", Encoding::kCp866, "\n"},
      {true, "no-such-charset", Encoding::kCp866, "\n"},
  };
  for (const auto& c : cases) {
    const ConsoleFormat f = dialogueFormat(c.terminal, c.codeset);
    EXPECT_EQ(f.encoding, c.dialogue) << c.terminal << ' ' << c.codeset;
    EXPECT_EQ(f.lineEnd, c.lineEnd) << c.terminal << ' ' << c.codeset;
    if (c.dialogue == Encoding::kCharset) {
      EXPECT_EQ(f.charset, c.codeset);
    }
  }
}

TEST(ConsoleFormat, ErrorsAreUtf8UnlessOnATerminal) {
  const ConsoleFormat piped = errorFormat(false, "KOI8-R");
  EXPECT_EQ(piped.encoding, Encoding::kUtf8);
  EXPECT_EQ(piped.lineEnd, "\n");
  EXPECT_EQ(errorFormat(true, "KOI8-R").encoding, Encoding::kCharset);
  EXPECT_EQ(errorFormat(true, "ANSI_X3.4-1968").encoding, Encoding::kCp866);
}

std::string written(const ConsoleFormat& format, std::u8string_view text) {
  auto out = testing::fileWith("");
  {
    Console console(out.get(), format);
    console.writeLine(text);
  }
  return testing::readAll(out.get());
}

TEST(Console, BytesInEachCharacterSet) {
  // "часы:" by hand in each set.
  EXPECT_EQ(written(dialogueFormat(false, "UTF-8"), u8"часы:"), "\xE7\xA0\xE1\xEB:\r\n");
  EXPECT_EQ(written(dialogueFormat(true, "UTF-8"), u8"часы:"),
            "\xD1\x87\xD0\xB0\xD1\x81\xD1\x8B:\n");
  EXPECT_EQ(written(dialogueFormat(true, "KOI8-R"), u8"часы:"), "\xDE\xC1\xD3\xD9:\n");
  EXPECT_EQ(written(dialogueFormat(true, "CP1251"), u8"часы:"), "\xF7\xE0\xF1\xFB:\n");
  EXPECT_EQ(written(dialogueFormat(true, "IBM866"), u8"часы:"), "\xE7\xA0\xE1\xEB:\n");
  EXPECT_EQ(written(dialogueFormat(true, "ISO-8859-5"), u8"часы:"), "\xE7\xD0\xE1\xEB:\n");
  EXPECT_EQ(written(dialogueFormat(true, "ANSI_X3.4-1968"), u8"часы:"), "\xE7\xA0\xE1\xEB:\n");
}

TEST(Console, YoAndCapitalsSurviveConversion) {
  EXPECT_EQ(written(dialogueFormat(true, "KOI8-R"), u8"Ёё Я"), "\xB3\xA3 \xF1\n");
}

}  // namespace
}  // namespace taper
