#pragma once

#include <algorithm>
#include <cstdint>

#include "client/core/UnpackFailure.h"
#include "platform/Message.h"

// The download protocol between the main window, the download control thread and the
// download workers. Every message is posted; wParam carries (game id << 16) | code unless
// noted.

// --- Messages the main window receives ---

// From the workers (and the main window itself): a DownloadStatus in the low word; lParam a
// DownloadFailure with DL_INCOMPLETE, else 0.
constexpr UINT WM_DOWNLOAD_STATUS = WM_USER + 201;
// Per game: lParam (percent << 16) | kilobytes a second since the last report, or 0. The total entry
// has a high word of 0 and the number of tasks in the low word.
constexpr UINT WM_GAME_PROGRESS = WM_USER + 202;
// The control thread's answer to WM_DOWNLOAD_CONTROL: the operation in the low word and the
// request's lParam unchanged.
constexpr UINT WM_DOWNLOAD_RESULT = WM_USER + 203;
// wParam: the number of tasks << 16; lParam 0.
constexpr UINT WM_DOWNLOAD_COUNT = WM_USER + 204;

enum DownloadStatus : unsigned {
    DL_STARTED = 0,       // the worker's first step
    DL_NO_HEADERS = 1,    // the header request brought nothing
    DL_BAD_LENGTH = 2,    // no usable Content-Length
    DL_TRANSFERRING = 3,  // the ranged GET begins
    DL_INCOMPLETE = 4,    // the archive's size differs from the remote size afterwards
    DL_COMPLETE = 5,      // the archive is complete
    DL_PAUSE = 6,         // a task waits paused
    DL_RESUME = 7,        // the main window's own resume
};

// Why a download ended incomplete (the lParam of DL_INCOMPLETE).
enum DownloadFailure : unsigned {
    DF_FAILED = 0,             // the transfer failed, or the archive is broken or refused
    DF_CANCELLED = 1,          // the user's cancel, which the main window posts itself
    DF_NO_ROOM = 2,            // the game's files would not fit the disk
    DF_FOLDER_IN_THE_WAY = 3,  // a folder of the game stands where the archive has a file
};

// How an unpacking that could not go in is told.
constexpr DownloadFailure DownloadFailureOf(UnpackFailure failure) {
    switch (failure) {
        case UnpackFailure::NoRoom:
            return DF_NO_ROOM;
        case UnpackFailure::FolderInTheWay:
            return DF_FOLDER_IN_THE_WAY;
        default:
            return DF_FAILED;
    }
}

// --- Thread messages the download control thread receives ---

// The main window's request: a DownloadOperation in the low word; lParam 0, or OP_FAILED
// with OP_REMOVE.
constexpr UINT WM_DOWNLOAD_CONTROL = WM_USER + 100;
// Once a second: report progress to the main window. wParam and lParam 0.
constexpr UINT WM_REPORT_PROGRESS = WM_USER + 101;
// Report progress once to the window whose handle is wParam; lParam 0.
constexpr UINT WM_REPORT_PROGRESS_TO = WM_USER + 102;

enum DownloadOperation : unsigned {
    OP_REMOVE = 0,
    OP_PAUSE = 1,
    OP_RESUME = 2,
};

// lParam of an OP_REMOVE whose download failed or was cancelled.
constexpr LPARAM OP_FAILED = 0x10000;

// lParam of a game's WM_GAME_PROGRESS entry and of the total: (percent << 16) | kilobytes a second
// since the last report. The kilobytes stop at the largest figure their 16 bits hold (more than 64 MB a
// second, as on a gigabit link, would wrap to nonsense); a count that went back, as when a
// download started again from empty, is 0.
constexpr LPARAM ProgressParam(std::int64_t percent, std::int64_t kilobytes) {
    kilobytes = std::clamp<std::int64_t>(kilobytes, 0, 0xFFFF);
    return static_cast<LPARAM>(MakeParam(static_cast<unsigned>(percent), static_cast<unsigned>(kilobytes)));
}
