// Renders a test's answers, by question key, as the console reads them: for the golden cases,
// the shell tests, the benchmarks and the fuzzer's seeds.
//   taper_answers [--one-line] [--file F] [key=value ...] > input
// F (- for standard input) holds key=value lines; the arguments go over it, and both over
// the usual plan.
#include <cstdio>
#include <string>
#include <string_view>

#include "answers.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace {

// All of `in`'s bytes.
std::string slurped(std::FILE* in) {
  std::string text;
  char block[4096];
  for (std::size_t got; (got = std::fread(block, 1, sizeof block, in)) > 0;) {
    text.append(block, got);
  }
  return text;
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
  _setmode(_fileno(stdout), _O_BINARY);  // LF as the golden cases hold it
#endif
  bool oneLine = false;
  std::string lines;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--one-line") {
      oneLine = true;
    } else if (arg == "--file" && i + 1 < argc) {
      const std::string_view name = argv[++i];
      std::FILE* in = name == "-" ? stdin : std::fopen(argv[i], "rb");
      if (in == nullptr) {
        std::fprintf(stderr, "taper_answers: cannot read %s\n", argv[i]);
        return 2;
      }
      lines = slurped(in) + '\n' + lines;
      if (in != stdin) std::fclose(in);
    } else {
      lines += std::string(arg) + '\n';
    }
  }
  const taper::testing::Answers given = taper::testing::answersFromLines(lines);
  const std::string out =
      oneLine ? taper::testing::consoleLine(given) : taper::testing::consoleLines(given);
  return std::fwrite(out.data(), 1, out.size(), stdout) == out.size() && std::fflush(stdout) == 0
             ? 0
             : 1;
}
