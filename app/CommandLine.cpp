/*
 * Sorts the command line into run, print or refuse. A first pass looks through the words for help
 * or version; a second checks that what is there are Qt options, with a value after those that
 * need one. The first word that fails ends the second pass with a message, and a line that gets
 * through both means run. Nothing is printed here: the caller gets the action and the text.
 */
#include "app/CommandLine.h"

#include <array>
#include <string_view>

namespace dravik {

namespace {

struct QtOption {
    std::string_view name; // without its leading dashes
    bool takesValue;
};

// The options QGuiApplication and QApplication take for themselves (Qt 6, xcb included);
// each may be written with one dash or two.
constexpr std::array<QtOption, 20> qtOptions{{
    {"platform", true},
    {"platformpluginpath", true},
    {"platformtheme", true},
    {"plugin", true},
    {"qwindowgeometry", true},
    {"qwindowicon", true},
    {"qwindowtitle", true},
    {"reverse", false},
    {"session", true},
    {"display", true},
    {"geometry", true},
    {"title", true},
    {"name", true},
    {"visual", true},
    {"style", true},
    {"stylesheet", true},
    {"widgetcount", false},
    {"nograb", false},
    {"dograb", false},
    {"sync", false},
}};

const QtOption *qtOption(std::string_view word) {
    // The word must start with a dash and have at least two characters. --platform loses two
    // characters and -platform one, so both match platform, while -platform=xcb matches nothing.
    const std::string_view name = word.substr(word.starts_with("--") ? 2 : 1);
    for (const QtOption &o : qtOptions)
        if (o.name == name)
            return &o;
    return nullptr;
}

std::string helpText(std::string_view program) {
    std::string t = "Usage: ";
    t += program;
    t += " [--help] [--version] [Qt options]\n"
         "\n"
         "Shows the free, used and total space of every drive in a see-through strip at the\n"
         "top-right corner of the screen. Only one copy runs at a time.\n"
         "\n"
         "Options:\n"
         "  -h, --help     show this help and exit\n"
         "  -v, --version  show the version and exit\n"
         "\n"
         "Qt's own options, such as -platform NAME and -display DISPLAY, are taken as well.\n"
         "\n"
         "Environment:\n"
         "  DRAVIK_REGISTRY  the settings file (default: $XDG_CONFIG_HOME/dravik/registry.reg,\n"
         "                   else ~/.config/dravik/registry.reg)\n";
    return t;
}

} // namespace

CommandLine readCommandLine(int argc, const char *const *argv) {
    const std::string_view program = "dravik";
    // This pass runs to the end before anything is refused, so --bogus --help gives the help. A
    // help word standing as an option's value counts too.
    for (int i = 1; i < argc; ++i) {
        const std::string_view word = argv[i];
        if (word == "-h" || word == "--help")
            return {CommandLine::Action::Help, helpText(program)};
        if (word == "-v" || word == "--version")
            return {CommandLine::Action::Version, std::string(program) + " " DRAVIK_VERSION "\n"};
    }
    for (int i = 1; i < argc; ++i) {
        const std::string_view word = argv[i];
        // A lone - is too short to be an option and is refused as an unexpected argument.
        const QtOption *qt = word.size() > 1 && word[0] == '-' ? qtOption(word) : nullptr;
        if (!qt) {
            const bool option = word.size() > 1 && word[0] == '-';
            return {CommandLine::Action::Refuse,
                    std::string(program) + ": " +
                        (option ? "unknown option '" : "unexpected argument '") +
                        std::string(word) + "'\nTry '" + std::string(program) +
                        " --help' for more information.\n"};
        }
        if (qt->takesValue) {
            if (i + 1 >= argc)
                return {CommandLine::Action::Refuse,
                        std::string(program) + ": option '" + std::string(word) +
                            "' needs a value\nTry '" + std::string(program) +
                            " --help' for more information.\n"};
            // Steps over the value, so in -title -x the -x is not judged as an option.
            ++i;
        }
    }
    return {};
}

} // namespace dravik
