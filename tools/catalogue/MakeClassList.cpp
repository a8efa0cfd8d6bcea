// Writes the class list that the client embeds: make_class_list resources/gamecls.xml
#include <cstdio>

#include "platform/Files.h"
#include "tools/catalogue/CatalogueRule.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.xml\n", argv[0]);
        return 2;
    }
    if (!Files::WriteFileAtomically(argv[1], CatalogueRule::ClassListXml())) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
