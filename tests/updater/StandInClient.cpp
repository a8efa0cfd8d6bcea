// Stands in for the client in the hand-over tests: listens on the quit channel under the
// client's title and logs what happens to it in "standin.log" beside itself. The file
// "standin-mode" there says whether it obeys a quit request ("obey") or stays ("stay"), and
// "standin-title" gives its window title.
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

#include <QCoreApplication>

#include "platform/Files.h"
#include "platform/MessageWindow.h"
#include "platform/QuitChannelListener.h"
#include "platform/TextCodec.h"

namespace {

constexpr UINT kClientQuit = WM_USER + 350;

std::string ReadBeside(const std::string& folder, const char* name) {
    std::ifstream in(folder + name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void Log(const std::string& folder, const std::string& line) {
    std::ofstream(folder + "standin.log", std::ios::app) << line << "\n";
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const std::string folder = TextCodec::WideToUtf8(Files::ExecutableFolder());
    const bool obey = ReadBeside(folder, "standin-mode").starts_with("obey");
    Log(folder, "started " + std::to_string(getpid()) + " data=" + ReadBeside(folder, "data.txt"));

    MessageWindow window;
    window.On(kClientQuit, [&](WPARAM, LPARAM) {
        Log(folder, obey ? "quit" : "ignored");
        if (obey) app.quit();
    });
    QuitChannelListener listener(TextCodec::Utf8ToWide(ReadBeside(folder, "standin-title")), window.Handle(), kClientQuit);
    Log(folder, listener.Listen() ? "listening" : "not listening");
    return app.exec();
}
