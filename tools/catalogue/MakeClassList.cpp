/*
 * Writes the class-list document from CatalogueRule::ClassListXml to the one path given,
 * atomically; a failed write reports the path on standard error and exits 1, while wrong arguments
 * exit 2.
 */
#include <cstdio>

#include "platform/Files.h"
#include "tools/catalogue/CatalogueRule.h"
#include "tools/common/ToolCommandLine.h"

int main(int argc, char** argv) {
    const ToolCommandLine commandLine(
        argc, argv, {"OUTPUT.xml"},
        "Writes the class list that the client embeds, resources/gamecls.xml, from the\n"
        "catalogue's rule.");
    commandLine.ExpectPlain(1, 1);
    if (!Files::WriteFileAtomically(commandLine[0], CatalogueRule::ClassListXml())) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], commandLine[0].c_str());
        return 1;
    }
    return 0;
}
