#pragma once

#include <string>
#include <vector>

// The command line of the program on a Linux desktop: our own --help and --version, and the
// toolkit's options (-style, -platform, -display ...), which go on to the toolkit as they are.
// Anything else is refused, so a mistyped option is not silently ignored.
struct CommandLine {
    enum class Action { Run, ShowHelp, ShowVersion, Refuse };

    Action action = Action::Run;
    // With Refuse: what is wrong, in one line.
    std::string problem;
    // The toolkit's options in their order, each with its value, spelt as given; -platform aside.
    std::vector<std::string> toolkitArguments;
    // The values of the toolkit's -display and -platform, empty when not given; the program's entry
    // puts them into DISPLAY and QT_QPA_PLATFORM.
    std::string display;
    std::string platform;
};

// Reads the arguments after the program's name, left to right: --help or --version ends the
// reading, as does the first argument that is refused.
CommandLine ReadCommandLine(const std::vector<std::string>& arguments);

// What --help prints.
const char* UsageText();
