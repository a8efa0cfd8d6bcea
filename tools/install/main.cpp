// The day lists count from the first install, so an install date already recorded stays.
#include <cstdio>
#include <ctime>

#include "client/core/InstallDate.h"
#include "platform/InstallRecord.h"
#include "platform/TextCodec.h"
#include "tools/common/ToolCommandLine.h"

int main(int argc, char** argv) {
    ToolCommandLine(
        argc, argv, {""},
        "The install step's record: writes \"Installdate\" (now, local time) into the install\n"
        "record ($XDG_CONFIG_HOME/Orbelle/install.conf) unless an earlier install wrote one, and\n"
        "prints it.")
        .ExpectPlain(0, 0);
    std::time_t installed = 0;
    // An install date already in the record is printed and left as it is, and the tool exits 0
    // without writing.
    if (ReadInstallDate(installed)) {
        std::printf("installed on %s\n", FormatInstallDate(installed).c_str());
        return 0;
    }
    const std::string now = FormatInstallDate(std::time(nullptr));
    // The record takes wide text, so the formatted UTF-8 date is converted before writing.
    if (!InstallRecord::WriteValue(L"Installdate", TextCodec::Utf8ToWide(now))) {
        // On failure the tool names the record file and exits with status 1.
        std::fprintf(stderr, "cannot write %s\n", InstallRecord::FilePath().c_str());
        return 1;
    }
    std::printf("installed on %s\n", now.c_str());
    return 0;
}
