// What the arguments ask for. Every request but a plain run is answered without touching
// table.txt, so `taper --help` never costs a user the plan already there.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace taper {

enum class Request {
  kRun,      ///< no arguments: the dialogue and the plan
  kHelp,     ///< --help, -h (and /? on Windows)
  kVersion,  ///< --version
  kUnknown,  ///< an argument the program does not take
};

struct CommandLine {
  Request request = Request::kRun;
  std::string unknown;  ///< for kUnknown: the first argument not understood, as typed
};

/// Reads the arguments after the program's name. One argument not understood makes the
/// whole line kUnknown; otherwise --help wins over --version.
CommandLine parseCommandLine(std::span<const char* const> args);

/// `argument` made safe to show on a console: printable ASCII and Russian letters (given as
/// UTF-8) as they are, every other byte as \xHH, so no control character reaches a terminal.
std::u8string printableArgument(std::string_view argument);

/// The usage text, one line per element.
std::vector<std::u8string> helpText();

}  // namespace taper
