// Renders a test's answers, by question key, as the console reads them: for the golden cases,
// the shell tests, the benchmarks and the fuzzer's seeds.
//   taper_answers [--one-line] [--file F] [key=value ...] > input
// F (- for standard input) holds key=value lines; the arguments go over it, and both over
// the usual plan.
#include <cstdio>
#include <exception>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

#include "answers.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

int main(int argc, char** argv) {
#ifdef _WIN32
  _setmode(_fileno(stdout), _O_BINARY);  // LF as the golden cases hold it
#endif
  try {
    bool oneLine = false;
    std::string lines;
    for (int i = 1; i < argc; ++i) {
      const std::string_view arg = argv[i];
      if (arg == "--one-line") {
        oneLine = true;
      } else if (arg == "--file" && i + 1 < argc) {
        const std::string_view name = argv[++i];
        std::ostringstream text;
        if (name == "-") {
          text << std::cin.rdbuf();
        } else {
          std::ifstream in(std::string(name), std::ios::binary);
          if (!in) throw std::runtime_error("cannot read " + std::string(name));
          text << in.rdbuf();
        }
        lines = text.str() + '\n' + lines;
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
  } catch (const std::exception& fault) {
    std::fprintf(stderr, "taper_answers: %s\n", fault.what());
    return 2;
  }
}
