// Writes the demo content tree and the starting catalogue.
//   orbelle_content_gen --content DIR [--program DIR] [--large] [--threads N]
// or a large catalogue for benchmarks (games 1..N, and M new games in the day list):
//   orbelle_content_gen --catalogue DIR --games N [--new M] [--threads N]
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include <QGuiApplication>

#include "ContentGenerator.h"

int main(int argc, char** argv) {
    GeneratorOptions options;
    options.threads = std::max(1u, std::thread::hardware_concurrency());
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--content" && hasValue) {
            options.content = argv[++i];
        } else if (arg == "--program" && hasValue) {
            options.program = argv[++i];
        } else if (arg == "--threads" && hasValue) {
            options.threads = static_cast<unsigned>(std::stoul(argv[++i]));
        } else if (arg == "--catalogue" && hasValue) {
            options.catalogue = argv[++i];
        } else if (arg == "--games" && hasValue) {
            options.games = std::stoi(argv[++i]);
        } else if (arg == "--new" && hasValue) {
            options.newGames = std::stoi(argv[++i]);
        } else if (arg == "--large") {
            options.largeArchives = true;
        } else {
            std::fprintf(stderr,
                         "usage: %s --content DIR [--program DIR] [--large] [--threads N]\n"
                         "       %s --catalogue DIR --games N [--new M] [--threads N]\n",
                         argv[0], argv[0]);
            return 2;
        }
    }
    if (options.content.empty() == options.catalogue.empty() ||
        (!options.catalogue.empty() && options.games < 1)) {
        std::fprintf(stderr, "%s: either --content, or --catalogue with --games, is required\n", argv[0]);
        return 2;
    }
    // Drawing needs fonts, not a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    return ContentGenerator(options).Run() ? 0 : 1;
}
