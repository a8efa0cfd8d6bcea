// Downloads one game archive the way the client does, then exits: 0 when the archive is
// complete, 1 otherwise. Tests end it at random moments.
//   orbelle_download_once PROGRAM_FOLDER GAME_ID URL
#include <cstdlib>
#include <string>

#include "client/core/ClientTables.h"
#include "client/core/DownControlThread.h"
#include "client/core/DownloadMessages.h"
#include "platform/MessageQueue.h"
#include "platform/TextCodec.h"
#include "platform/WindowHandle.h"

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    const std::string folder = argv[1];
    const int id = std::atoi(argv[2]);
    ClientTables tables;
    tables.m_pSetInfo = std::make_unique<SetInfo>();
    tables.m_strProgramFolder = TextCodec::Utf8ToWide(folder);
    MessageQueue window;
    HandleRegistration registration(window);
    DownControlThread control(registration.Handle(), tables);
    control.Start();
    control.AddDownload(id, folder + "download/" + std::to_string(id) + ".zip", argv[3], "1k", 0);
    while (std::optional<Message> message = window.Take(std::chrono::minutes(1))) {
        if (message->message != WM_DOWNLOAD_STATUS) continue;
        const unsigned status = LowWord(message->wParam);
        if (status == DL_COMPLETE) return 0;
        if (status == DL_NO_HEADERS || status == DL_BAD_LENGTH || status == DL_INCOMPLETE) return 1;
    }
    return 1;
}
