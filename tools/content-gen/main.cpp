// Writes the demo content tree and the starting catalogue, or a large catalogue for benchmarks.
#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include <QGuiApplication>

#include "ContentGenerator.h"
#include "tools/common/ToolCommandLine.h"

int main(int argc, char** argv) {
    const ToolCommandLine commandLine(
        argc, argv,
        {"--content DIR [--program DIR] [--large] [--threads N]",
         "--catalogue DIR --games N [--new M] [--threads N]"},
        "Writes the demo content tree into the --content folder and the starting catalogue into the\n"
        "--program folder (--large: a few archives of tens of MB, for benchmarks), or a large catalogue\n"
        "for benchmarks into the --catalogue folder: games 1 to N, and M new games in the day list.\n"
        "--threads: how many draw at once (default: one a core).");
    GeneratorOptions options;
    // hardware_concurrency may report 0 when the count is unknown, so at least one thread is used.
    options.threads = std::max(1u, std::thread::hardware_concurrency());
    const std::vector<std::string>& arguments = commandLine.Arguments();
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& option = arguments[i];
        // The index of the option's value.
        const auto value = [&] {
            // The lambda consumes the next argument by advancing i, so the loop skips over it. A
            // trailing option with nothing after it is reported.
            if (i + 1 == arguments.size()) commandLine.Wrong(option + " needs a value");
            return ++i;
        };
        if (option == "--large") {
            options.largeArchives = true;
        } else if (option == "--content") {
            options.content = arguments[value()];
        } else if (option == "--program") {
            options.program = arguments[value()];
        } else if (option == "--catalogue") {
            options.catalogue = arguments[value()];
        } else if (option == "--threads") {
            // --threads overrides the core-count default set above.
            options.threads = static_cast<unsigned>(commandLine.Number(value(), 1));
        } else if (option == "--games") {
            options.games = commandLine.Number(value(), 1);
        } else if (option == "--new") {
            options.newGames = commandLine.Number(value(), 0);
        } else {
            commandLine.Wrong("unknown argument " + option);
        }
    }
    // Exactly one of --content and --catalogue must be given: the two empty() results are equal
    // when both or neither are set. A catalogue run also needs --games of at least 1.
    if (options.content.empty() == options.catalogue.empty() ||
        (!options.catalogue.empty() && options.games < 1))
        commandLine.Wrong("either --content, or --catalogue with --games, is required");
    // Drawing needs fonts, not a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform variable is set before this constructor, which picks its platform plugin from
    // it. Fonts and painting on images need this application object to exist.
    QGuiApplication application(argc, argv);
    // Run receives the whole generation as a callback that returns the exit status.
    return commandLine.Run([&] {
        ContentGenerator(options).Run();
        return 0;
    });
}
