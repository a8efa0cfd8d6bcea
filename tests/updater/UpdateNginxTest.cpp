// The update check and the worker against the real content server (nginx).
#include <gtest/gtest.h>

#include <fstream>

#include "RecordingSink.h"
#include "TempFolder.h"
#include "TestContentServer.h"
#include "UpdateListFixture.h"
#include "platform/TextCodec.h"
#include "updater/core/CNovaliftApp.h"
#include "updater/core/UpdateMessages.h"
#include "updater/core/UpdateWorker.h"

namespace {

// Serves an update of its own from a folder of the content tree, removed afterwards.
class UpdateNginx : public ::testing::Test {
protected:
    // Each fixture serves from a folder of its own under the content root, named with RunTag(),
    // and the destructor removes it with everything in it.
    UpdateNginx() : served("update/test-" + TestContentServer::RunTag()) {
        std::filesystem::create_directories(TestContentServer::Root() / served);
    }
    ~UpdateNginx() override { std::filesystem::remove_all(TestContentServer::Root() / served); }

    // Writes the content into the served folder under name and lists it under save, with the
    // server's URL for it and its true digest and byte count.
    ListedFile Serve(const std::string& save, const std::string& name, const std::string& content) {
        std::ofstream(TestContentServer::Root() / served / name, std::ios::binary) << content;
        return {save, TestContentServer::Url(served + "/" + name), Md5Of(content), std::to_string(content.size())};
    }

    TempFolder folder;
    const std::string served;
};

TEST_F(UpdateNginx, ChecksAndUpdatesFromTheContentServer) {
    folder.Write("Tavrin_Client", "old client");
    folder.Write("skin/dll_skin.dll", "current skin");
    const std::string skin = "current skin";
    std::vector<ListedFile> files = {Serve("Tavrin_Client", "client.bin", "new client"),
                                     {"skin/dll_skin.dll", "http://127.0.0.1:1/never", Md5Of(skin), "12"},
                                     Serve("pic/readme.txt", "readme.txt", std::string(300000, 'r'))};
    std::ofstream(TestContentServer::Root() / served / "XMLUpdate.xml") << UpdateListXml(files);

    CNovaliftApp app(folder.WideFolder());
    app.m_strFileUrl = TextCodec::Utf8ToWide(TestContentServer::Url(served + "/XMLUpdate.xml"));
    // True here because the listed client's digest differs from the one on disk.
    ASSERT_TRUE(app.CheckForUpdates());

    RecordingSink window;
    UpdateWorker worker(TextCodec::Utf8ToWide(folder.Path().string()));
    ASSERT_TRUE(worker.LoadUpdateList(app.UpdateListPath()));
    // Only the files to fetch are counted: the 10 bytes of "new client" plus 300000; the current
    // skin's 12 are left out.
    EXPECT_EQ(worker.m_nTotalSize, 10 + 300000);
    worker.m_hNotifyWnd = window.Handle();
    // Runs the whole update on this thread, so the window's messages are all recorded once it
    // returns.
    worker.UpdateWorkerProc();
    ASSERT_EQ(window.MessagesOf(WM_UPDATE_FINISHED).size(), 1u);
    // A wParam of 1 reports success.
    EXPECT_EQ(window.MessagesOf(WM_UPDATE_FINISHED).front().wParam, 1u);
    EXPECT_EQ(folder.Read("Tavrin_Client"), "new client");
    EXPECT_EQ(folder.Read("pic/readme.txt"), std::string(300000, 'r'));
    EXPECT_EQ(folder.Read("skin/dll_skin.dll"), skin);

    // The next run finds everything current.
    EXPECT_FALSE(app.CheckForUpdates());
}

}  // namespace
