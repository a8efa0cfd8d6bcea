// Writes the demo content tree and the starting catalogue.
//   orbelle_content_gen --content DIR [--program DIR] [--large] [--threads N]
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
        } else if (arg == "--large") {
            options.largeArchives = true;
        } else {
            std::fprintf(stderr, "usage: %s --content DIR [--program DIR] [--large] [--threads N]\n",
                         argv[0]);
            return 2;
        }
    }
    if (options.content.empty()) {
        std::fprintf(stderr, "%s: --content is required\n", argv[0]);
        return 2;
    }
    // Drawing needs fonts, not a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    return ContentGenerator(options).Run() ? 0 : 1;
}
