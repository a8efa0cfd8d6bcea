/*
 * Runs a DownControlThread against a MessageQueue registered as its window, then waits on that
 * queue for the single task's outcome, reading WM_DOWNLOAD_STATUS messages in the order they
 * arrive.
 */
#include "DownloadOneGame.h"

#include <memory>
#include <optional>

#include "client/core/ClientTables.h"
#include "client/core/DownControlThread.h"
#include "client/core/DownloadMessages.h"
#include "platform/MessageQueue.h"
#include "platform/TextCodec.h"

bool DownloadOneGame(const std::string& programFolder, int gameId, const std::string& url) {
    ClientTables tables;
    tables.m_pSetInfo = std::make_unique<SetInfo>();
    tables.m_strProgramFolder = TextCodec::Utf8ToWide(programFolder);
    MessageQueue window;
    HandleRegistration registration(window);
    DownControlThread control(registration.Handle(), tables);
    control.Start();
    control.AddDownload(gameId, programFolder + "download/" + std::to_string(gameId) + ".zip", url, "1k", 0);
    // Each wait lasts up to five minutes, and a quiet queue ends the loop as a failure. Statuses
    // other than the four named here are passed over.
    while (std::optional<Message> message = window.Take(std::chrono::minutes(5))) {
        if (message->message != WM_DOWNLOAD_STATUS) continue;
        const unsigned status = LowWord(message->wParam);
        if (status == DL_COMPLETE) return true;
        if (status == DL_NO_HEADERS || status == DL_BAD_LENGTH || status == DL_INCOMPLETE) return false;
    }
    return false;
}
