// Starts the updater in a program folder as Novalift does (its leftovers are removed, an
// update left part-way is finished or undone) and then, for "update", runs the update of its
// "XMLUpdate.xml". Tests end it at a chosen change to the folder, as a kill at that moment would.
//   updater_update_once FOLDER start|update KILL_AT
// Every call that changes something inside FOLDER counts as one change: making a file or a
// folder, renaming, linking or removing one, writing to a file there. The KILL_AT-th change
// (from 1) is not made, or for a write only its first half is, and the process ends with
// SIGKILL; 0 kills nothing. At the end it prints "changes N" and exits with 0 when every
// step succeeded.
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "RecordingSink.h"
#include "platform/Files.h"
#include "platform/TextCodec.h"
#include "updater/core/CNovaliftApp.h"
#include "updater/core/UpdateMessages.h"
#include "updater/core/UpdateWorker.h"

namespace {

std::string g_folder;  // with a trailing "/"
int g_killAt = 0;
std::atomic<int> g_changes{0};

template <typename Function>
Function Next(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

bool Inside(const char* path) {
    return path && !g_folder.empty() && std::string_view(path).starts_with(g_folder);
}

bool InsideFile(int fd) {
    char path[4096];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    ssize_t n = readlink(link.c_str(), path, sizeof path - 1);
    if (n <= 0) return false;
    path[n] = '\0';
    return Inside(path);
}

// Counts a change inside the folder; true when it is the one to die at.
bool DiesAt(bool inside) {
    return inside && ++g_changes == g_killAt;
}

[[noreturn]] void Die() {
    kill(getpid(), SIGKILL);
    for (;;) pause();
}

// The C library's function of that name, called once the change is counted.
template <typename Result, typename... Arguments>
Result Pass(const char* name, bool inside, Arguments... arguments) {
    if (DiesAt(inside)) Die();
    return Next<Result (*)(Arguments...)>(name)(arguments...);
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
    static auto next = Next<int (*)(const char*, int, ...)>("open");
    mode_t mode = 0;
    if (flags & O_CREAT) {
        va_list arguments;
        va_start(arguments, flags);
        mode = static_cast<mode_t>(va_arg(arguments, unsigned));
        va_end(arguments);
        if (DiesAt(Inside(path))) Die();
    }
    return next(path, flags, mode);
}

// The same call where large-file names are asked for.
int open64(const char* path, int flags, ...) __attribute__((alias("open")));

ssize_t write(int fd, const void* data, size_t size) {
    static auto next = Next<ssize_t (*)(int, const void*, size_t)>("write");
    if (DiesAt(InsideFile(fd))) {
        next(fd, data, size / 2);
        Die();
    }
    return next(fd, data, size);
}

int rename(const char* from, const char* to) {
    return Pass<int>("rename", Inside(from) || Inside(to), from, to);
}

int link(const char* from, const char* to) {
    return Pass<int>("link", Inside(to), from, to);
}

int unlink(const char* path) {
    return Pass<int>("unlink", Inside(path), path);
}

int mkdir(const char* path, mode_t mode) {
    return Pass<int>("mkdir", Inside(path), path, mode);
}

int rmdir(const char* path) {
    return Pass<int>("rmdir", Inside(path), path);
}

}  // extern "C"

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    g_folder = std::string(argv[1]) + "/";
    const std::string mode = argv[2];
    g_killAt = std::atoi(argv[3]);

    bool succeeded = CNovaliftApp(TextCodec::Utf8ToWide(g_folder)).RecoverFolder() ==
                     UpdateJournal::Recovery::Recovered;
    if (succeeded && mode == "update") {
        RecordingSink window;
        UpdateWorker worker(TextCodec::Utf8ToWide(argv[1]));
        worker.m_programFiles = {L"Tavrin_Client", L"Novalift", L"dll_skin.dll"};
        succeeded = worker.LoadUpdateList(g_folder + "XMLUpdate.xml");
        worker.m_hNotifyWnd = window.Handle();
        worker.UpdateWorkerProc();
        const std::vector<Message> finished = window.MessagesOf(WM_UPDATE_FINISHED);
        succeeded = succeeded && finished.size() == 1 && finished.front().wParam == 1;
    }
    std::printf("changes %d\n", g_changes.load());
    return succeeded ? 0 : 1;
}
