/*
 * Checks which encoding and line end are chosen for a kind of output and a codeset name, then the
 * bytes a Console writes with that choice. dialogueFormat and readerFormat take the kind and the
 * name as arguments, so a terminal can be tried without having one. The helper written passes the
 * chosen format to a Console over a file and reads the bytes back. Whatever needs a converter of
 * the C library asks canConvertTo first and is passed over where there is none.
 */
#include "console/console.h"

#include <gtest/gtest.h>

#include "platform/platform.h"
#include "test_util.h"

namespace taper {
namespace {

// Whether the C library can convert to `charset`: a C library for another processor, run
// under emulation, may come without its converters, and Windows has none.
bool canConvertTo(const char* charset) { return platform::CharsetEncoder(charset).isOpen(); }

using Encoding = ConsoleFormat::Encoding;

struct FormatCase {
  platform::OutputKind sink;
  const char* codeset;
  Encoding dialogue;
  const char* lineEnd;
};

TEST(ConsoleFormat, Choice) {
  const FormatCase cases[] = {
      {platform::OutputKind::kPipeOrFile, "UTF-8", Encoding::kCp866,
       "\r\n"},  // a pipe or a file: always the same bytes
      {platform::OutputKind::kPipeOrFile, "ANSI_X3.4-1968", Encoding::kCp866, "\r\n"},
      {platform::OutputKind::kTextConsole, "", Encoding::kText, "\r\n"},
      {platform::OutputKind::kTerminal, "UTF-8", Encoding::kUtf8, "\n"},
      {platform::OutputKind::kTerminal, "utf8", Encoding::kUtf8, "\n"},
      {platform::OutputKind::kTerminal, "KOI8-R", Encoding::kCharset, "\n"},
      {platform::OutputKind::kTerminal, "CP1251", Encoding::kCharset, "\n"},
      {platform::OutputKind::kTerminal, "IBM866", Encoding::kCharset, "\n"},
      {platform::OutputKind::kTerminal, "ISO-8859-5", Encoding::kCharset, "\n"},
      {platform::OutputKind::kTerminal, "ANSI_X3.4-1968", Encoding::kUtf8,
       "\n"},  // the C locale cannot show Russian
      {platform::OutputKind::kTerminal, "ISO-8859-1", Encoding::kUtf8, "\n"},
      {platform::OutputKind::kTerminal, "", Encoding::kUtf8, "\n"},
      {platform::OutputKind::kTerminal, "no-such-charset", Encoding::kUtf8, "\n"},
  };
  for (const auto& c : cases) {
    // Only the rows expecting kCharset need a converter. An unknown name or ISO-8859-1 has to fall
    // back to UTF-8 on every system, so those rows run everywhere.
    if (c.dialogue == Encoding::kCharset && !canConvertTo(c.codeset)) continue;
    const ConsoleFormat f = dialogueFormat(c.sink, c.codeset);
    EXPECT_EQ(f.encoding, c.dialogue) << static_cast<int>(c.sink) << ' ' << c.codeset;
    EXPECT_EQ(f.lineEnd, c.lineEnd) << static_cast<int>(c.sink) << ' ' << c.codeset;
    if (c.dialogue == Encoding::kCharset) {
      EXPECT_EQ(f.charset, c.codeset);
    }
  }
}

// A pipe gets code page 866 and CR LF from dialogueFormat, but UTF-8 and a bare LF from
// readerFormat, even with KOI8-R named as the codeset. On a terminal the name counts again.
TEST(ConsoleFormat, ReaderTextIsUtf8UnlessOnATerminal) {
  const ConsoleFormat piped = readerFormat(platform::OutputKind::kPipeOrFile, "KOI8-R");
  EXPECT_EQ(piped.encoding, Encoding::kUtf8);
  EXPECT_EQ(piped.lineEnd, "\n");
  EXPECT_EQ(readerFormat(platform::OutputKind::kTextConsole).encoding, Encoding::kText);
  EXPECT_EQ(readerFormat(platform::OutputKind::kTerminal, "ANSI_X3.4-1968").encoding,
            Encoding::kUtf8);
  if (canConvertTo("KOI8-R")) {
    EXPECT_EQ(readerFormat(platform::OutputKind::kTerminal, "KOI8-R").encoding, Encoding::kCharset);
  }
}

std::string written(const ConsoleFormat& format, std::u8string_view text) {
  auto out = testing::fileWith("");
  {
    // The inner block destroys the Console before the file is read back, so text it might hold
    // until then is counted too. The file is declared outside and outlives it.
    Console console(out.get(), format);
    console.writeLine(text);
  }
  return testing::readAll(out.get());
}

// One text, two sizes: four letters and a colon take 5 bytes in code page 866, 7 with CR LF, and 9
// bytes in UTF-8, 10 with LF.
TEST(Console, PipedBytes) {
  EXPECT_EQ(written(dialogueFormat(platform::OutputKind::kPipeOrFile), u8"часы:"),
            "\xE7\xA0\xE1\xEB:\r\n");
  EXPECT_EQ(written(readerFormat(platform::OutputKind::kPipeOrFile), u8"часы:"),
            "\xD1\x87\xD0\xB0\xD1\x81\xD1\x8B:\n");
}

TEST(Console, BytesInEachCharacterSet) {
  // One set without a converter skips the whole test, as GTEST_SKIP returns from it.
  for (const char* charset : {"KOI8-R", "CP1251", "IBM866", "ISO-8859-5"}) {
    if (!canConvertTo(charset)) GTEST_SKIP() << "the C library cannot convert to " << charset;
  }
  // "часы:" by hand in each set.
  EXPECT_EQ(written(dialogueFormat(platform::OutputKind::kTerminal, "UTF-8"), u8"часы:"),
            "\xD1\x87\xD0\xB0\xD1\x81\xD1\x8B:\n");
  EXPECT_EQ(written(dialogueFormat(platform::OutputKind::kTerminal, "KOI8-R"), u8"часы:"),
            "\xDE\xC1\xD3\xD9:\n");
  EXPECT_EQ(written(dialogueFormat(platform::OutputKind::kTerminal, "CP1251"), u8"часы:"),
            "\xF7\xE0\xF1\xFB:\n");
  EXPECT_EQ(written(dialogueFormat(platform::OutputKind::kTerminal, "IBM866"), u8"часы:"),
            "\xE7\xA0\xE1\xEB:\n");
  EXPECT_EQ(written(dialogueFormat(platform::OutputKind::kTerminal, "ISO-8859-5"), u8"часы:"),
            "\xE7\xD0\xE1\xEB:\n");
  EXPECT_EQ(written(dialogueFormat(platform::OutputKind::kTerminal, "ANSI_X3.4-1968"), u8"часы:"),
            "\xD1\x87\xD0\xB0\xD1\x81\xD1\x8B:\n");
}

// In KOI8-R the letters Ё and ё stand at B3 and A3, apart from the block of the other letters that
// starts at C0, so they need a check of their own.
TEST(Console, YoAndCapitalsSurviveConversion) {
  if (!canConvertTo("KOI8-R")) GTEST_SKIP() << "the C library cannot convert to KOI8-R";
  EXPECT_EQ(written(dialogueFormat(platform::OutputKind::kTerminal, "KOI8-R"), u8"Ёё Я"),
            "\xB3\xA3 \xF1\n");
}

// Dashes and quotes where the set has them, plain ones where it has not: never a line cut
// short or a character dropped.
TEST(Console, TypographyWhereTheSetHasIt) {
  const std::u8string_view text = u8"а — «б»";
  // Code page 866 has neither the long dash nor « », so a hyphen and straight quotes stand in, one
  // byte for each character.
  EXPECT_EQ(written(dialogueFormat(platform::OutputKind::kPipeOrFile), text),
            "\xA0 - \"\xA1\"\r\n");
  const struct {
    const char* codeset;
    std::string_view bytes;
  } terminals[] = {
      {"UTF-8", "\xD0\xB0 \xE2\x80\x94 \xC2\xAB\xD0\xB1\xC2\xBB\n"},
      {"KOI8-R", "\xC1 - \"\xC2\"\n"},
      {"CP1251", "\xE0 \x97 \xAB\xE1\xBB\n"},
  };
  for (const auto& t : terminals) {
    // The UTF-8 row needs no converter, so at least that one is compared on every system.
    if (std::string_view(t.codeset) != "UTF-8" && !canConvertTo(t.codeset)) continue;
    EXPECT_EQ(written(dialogueFormat(platform::OutputKind::kTerminal, t.codeset), text), t.bytes)
        << t.codeset;
  }
}

}  // namespace
}  // namespace taper
