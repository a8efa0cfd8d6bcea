// The Novalift program itself, copied into program folders of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include <QProcess>

#include "Eventually.h"
#include "ScriptedHttpServer.h"
#include "TempFolder.h"
#include "UpdateListFixture.h"
#include "platform/Processes.h"

namespace {

constexpr int kHangGuardMs = 60000;

class NovaliftProgram : public ::testing::Test {
  protected:
    NovaliftProgram()
        : server([](const HttpRequest& request) {
              if (!request.target.ends_with("/XMLUpdate.xml")) return HttpReply::Status(404, "Not Found");
              HttpReply reply = HttpReply::Status(
                  200, "OK",
                  UpdateListXml({{"data.txt", "http://127.0.0.1:1/data", Md5Of("new data"), "8"}}));
              reply.headers.emplace_back("Content-Type", "text/xml");
              return reply;
          }) {}

    ~NovaliftProgram() override {
        for (QProcess* process : {&first, &second}) {
            process->kill();
            process->waitForFinished();
        }
    }

    // A program folder with the updater, its configuration naming its own list, and a file to update.
    void Install(const TempFolder& folder, const std::string& name) {
        std::filesystem::copy_file(NOVALIFT_PATH, folder.Path() / "Novalift");
        folder.Write("XMLUpdateLocal.xml", "<root><update><fileurl>" + server.Url(name + "/XMLUpdate.xml") +
                                               "</fileurl><windowname>Orbelle-" + name +
                                               "</windowname><mwindowname></mwindowname>"
                                               "<exename>Tavrin_Client</exename></update></root>");
        folder.Write("data.txt", "old data");
    }

    static void Start(QProcess& process, const TempFolder& folder) {
        process.setWorkingDirectory(QString::fromStdString(folder.Path().string()));
        process.start(QString::fromStdString((folder.Path() / "Novalift").string()), {});
        EXPECT_TRUE(process.waitForStarted(kHangGuardMs));
    }

    // How often the list of that folder was asked for.
    size_t ListRequests(const std::string& name) const {
        const std::vector<HttpRequest> requests = server.Requests();
        return std::count_if(requests.begin(), requests.end(), [&](const HttpRequest& request) {
            return request.target == "/" + name + "/XMLUpdate.xml";
        });
    }

    // The server's requests are not announced, so they are looked at until the condition holds.
    bool WaitUntil(const std::function<bool()>& condition) const {
        return Eventually::Holds(condition, std::chrono::milliseconds(kHangGuardMs));
    }

    ScriptedHttpServer server;
    QProcess first;
    QProcess second;
};

TEST_F(NovaliftProgram, UpdatersOfTwoProgramFoldersRunAtOnceAndOfOneFolderOneAtATime) {
    TempFolder a;
    TempFolder b;
    Install(a, "a");
    Install(b, "b");
    Start(first, a);
    Start(second, b);
    // Each got past its folder's lock and found its update; both now wait for the user's answer.
    ASSERT_TRUE(WaitUntil([&] { return ListRequests("a") == 1 && ListRequests("b") == 1; }));
    EXPECT_TRUE(Processes::IsRunning(static_cast<pid_t>(first.processId())));
    EXPECT_TRUE(Processes::IsRunning(static_cast<pid_t>(second.processId())));

    // Another updater of the first folder leaves at once, without looking for updates.
    QProcess again;
    Start(again, a);
    ASSERT_TRUE(again.waitForFinished(kHangGuardMs));
    EXPECT_EQ(again.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(again.exitCode(), 0);
    EXPECT_EQ(ListRequests("a"), 1u);
}

TEST_F(NovaliftProgram, AJournalItDidNotWriteAndItsLeftoversAreClearedAndTheUpdateGoesOn) {
    TempFolder a;
    Install(a, "a");
    const std::string journal = "file\tdata.txt\tdata.txt.magic\nsomething else\ncommit\n";
    a.Write("Novalift.journal", journal);
    a.Write("data.txt.magic", "the user's own");
    // What a kill while the filtered list was written leaves, and a name that only looks alike.
    a.Write("XMLUpdate.xml.tmp-Ab12Cd", "<root><Fi");
    a.Write("XMLUpdate.xml.tmp-Ab12C", "kept");
    Start(first, a);
    // Past the journal and the leftovers, it looks for its update as on any start.
    ASSERT_TRUE(WaitUntil([&] { return ListRequests("a") == 1; }));
    EXPECT_FALSE(std::filesystem::exists(a.Path() / "Novalift.journal"));
    EXPECT_EQ(a.Read("Novalift.journal.bad"), journal);
    EXPECT_EQ(a.Read("data.txt"), "old data");
    EXPECT_EQ(a.Read("data.txt.magic"), "the user's own");
    EXPECT_FALSE(std::filesystem::exists(a.Path() / "XMLUpdate.xml.tmp-Ab12Cd"));
    EXPECT_EQ(a.Read("XMLUpdate.xml.tmp-Ab12C"), "kept");
}

}  // namespace
