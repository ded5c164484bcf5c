#pragma once
// What the command line asks for. Dravik itself takes only --help and --version; everything
// else on it must be one of Qt's own options, which Qt then takes. Read before anything else
// runs, so that --help answers without a display and before the single-instance guard.
#include <string>

namespace dravik {

struct CommandLine {
    enum class Action { Run, Help, Version, Refuse };
    Action action = Action::Run;
    std::string text; // what to print: the help, the version, or why the line was refused
};

CommandLine readCommandLine(int argc, const char *const *argv);

} // namespace dravik
