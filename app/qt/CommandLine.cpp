/*
 * Sorts the program's arguments into its own help and version requests, options for the Qt
 * toolkit, and errors. ReadCommandLine checks each argument against kToolkitOptions, whose Value
 * tells where the option's value stands. Accepted options gather in one CommandLine, whose action
 * stays Run unless help, version or a refusal ends the loop early.
 */
#include "CommandLine.h"

#include <string_view>

namespace {

// Where an option's value stands: Separate takes the next argument, Attached only the text after
// '=', and SeparateOrAttached either, so "-style fusion" and "-style=fusion" both pass.
enum class Value { None, Separate, SeparateOrAttached, Attached };

struct ToolkitOption {
    std::string_view name;  // without its dash
    Value value;
};

// The options Qt 6's QApplication takes out of the command line (its own, the GUI layer's, and the
// X11 platform's); the X11 ones are ignored on Wayland. Qt takes them with one dash or two.
constexpr ToolkitOption kToolkitOptions[] = {
    {"platform", Value::Separate},
    {"platformpluginpath", Value::Separate},
    {"platformtheme", Value::Separate},
    {"plugin", Value::Separate},
    {"qwindowgeometry", Value::Separate},
    {"qwindowicon", Value::Separate},
    {"qwindowtitle", Value::Separate},
    {"reverse", Value::None},
    {"session", Value::Separate},
    {"style", Value::SeparateOrAttached},
    {"stylesheet", Value::SeparateOrAttached},
    {"widgetcount", Value::None},
    {"testability", Value::None},
    {"qmljsdebugger", Value::Attached},
    {"display", Value::Separate},
    {"geometry", Value::Separate},
    {"title", Value::Separate},
    {"icon", Value::Separate},
    {"name", Value::Separate},
    {"visual", Value::Separate},
    {"nograb", Value::None},
    {"dograb", Value::None},
};

// Starts from a fresh CommandLine, so a refusal carries none of the options read before it.
CommandLine Refused(std::string problem) {
    CommandLine line;
    line.action = CommandLine::Action::Refuse;
    line.problem = std::move(problem);
    return line;
}

}  // namespace

CommandLine ReadCommandLine(const std::vector<std::string>& arguments) {
    CommandLine line;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // Order matters: "--help --bogus" shows the help, while "--bogus --help" is refused before
        // the help is reached.
        if (argument == "--help" || argument == "-h" || argument == "-?") {
            line.action = CommandLine::Action::ShowHelp;
            return line;
        }
        if (argument == "--version") {
            line.action = CommandLine::Action::ShowVersion;
            return line;
        }
        // Catches an empty argument and a lone "-". A bare "--" gets past this and is refused
        // below, since its empty name matches no table entry.
        if (argument.size() < 2 || argument[0] != '-') return Refused("unexpected argument '" + argument + "'");

        std::string_view name(argument);
        name.remove_prefix(name.starts_with("--") ? 2 : 1);
        const std::size_t equals = name.find('=');
        const bool attached = equals != std::string_view::npos;
        // For "--style=fusion" the name is "style=fusion", equals is 5 and bare is "style".
        const std::string_view bare = attached ? name.substr(0, equals) : name;
        const ToolkitOption* option = nullptr;
        for (const ToolkitOption& candidate : kToolkitOptions)
            if (candidate.name == bare) option = &candidate;
        const bool takesAttached = option != nullptr &&
                                   (option->value == Value::Attached || option->value == Value::SeparateOrAttached);
        // An '=' after an option that doesn't take an attached value is refused too, as in
        // "-platform=xcb".
        if (option == nullptr || (attached && !takesAttached)) return Refused("unknown option '" + argument + "'");

        std::vector<std::string> words{argument};
        std::string value;
        if (attached) {
            // Only the first '=' splits, so later ones stay in the value; "-style=" passes with an
            // empty value.
            value = std::string(name.substr(equals + 1));
        } else if (option->value == Value::Attached) {
            return Refused("option '" + argument + "' needs a value after '='");
        } else if (option->value != Value::None) {
            if (i + 1 == arguments.size()) return Refused("option '" + argument + "' needs a value");
            // The next argument is taken whatever it looks like: "-title --help" sets a title.
            // Advancing i keeps the loop from reading it again as an option.
            value = arguments[++i];
            words.push_back(value);
        }
        // A repeated -display overwrites the earlier value here, though each occurrence still goes
        // into toolkitArguments.
        if (bare == "display") line.display = value;
        // The platform reaches the toolkit through the environment, after the backend has chosen
        // among the platforms it names the first whose display answers.
        if (bare == "platform")
            line.platform = value;
        else
            line.toolkitArguments.insert(line.toolkitArguments.end(), words.begin(), words.end());
    }
    return line;
}

const char* UsageText() {
    return "Usage: pixelmoth [OPTION]...\n"
           "Pick colours off the screen. Press the left mouse button on the preview and drag: the box\n"
           "at the top shows the screen pixel under the pointer as #RRGGBB.\n"
           "\n"
           "  -h, --help     show this help and exit\n"
           "      --version  show the version and exit\n"
           "\n"
           "The toolkit's own options are taken too, among them -platform NAME, -display DISPLAY\n"
           "and -style STYLE; the manual page pixelmoth(1) lists them.\n";
}
