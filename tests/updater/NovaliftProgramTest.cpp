// The Novalift program itself, copied into program folders of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <string>

#include <QProcess>

#include "Eventually.h"
#include "FolderContents.h"
#include "ScriptedHttpServer.h"
#include "StandInLog.h"
#include "TempFolder.h"
#include "UpdateListFixture.h"
#include "platform/Processes.h"

namespace {

constexpr int kHangGuardMs = 60000;
// The updater's own bounds are a minute long: a run that waits one out gets this long.
constexpr int kBoundGuardMs = 240000;

// A server that sends one byte every 50 s: never silent for the minute a transfer may be.
void Trickle(HttpReply& reply) {
    reply.SpaceOut(1, reply.body.size() - 1, std::chrono::seconds(50));
}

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
        for (pid_t pid : Processes::FindByImage(program.Path() / "Tavrin_Client")) Processes::Kill(pid);
    }

    // A program folder with the updater, its configuration naming its own list, and a file to update.
    void Install(const TempFolder& folder, const std::string& name, const char* updater = NOVALIFT_PATH) {
        std::filesystem::copy_file(updater, folder.Path() / "Novalift");
        folder.Write("XMLUpdateLocal.xml", "<root><update><fileurl>" + server.Url(name + "/XMLUpdate.xml") +
                                               "</fileurl><windowname>Orbelle-" + name +
                                               "</windowname><mwindowname></mwindowname>"
                                               "<exename>Tavrin_Client</exename></update></root>");
        folder.Write("data.txt", "old data");
    }

    // The updater that answers its boxes as a user who wants the update, with a stand-in client
    // that obeys its quit request, both in `program`; the update list names data.txt.
    void InstallWithClient(const std::string& name) {
        Install(program, name, NOVALIFT_UNDER_TEST_PATH);
        std::filesystem::copy_file(STANDIN_CLIENT_PATH, program.Path() / "Tavrin_Client");
        program.Write("standin-mode", "obey");
        program.Write("standin-title", "Orbelle-" + name);
        EXPECT_TRUE(Processes::StartDetached(program.Path() / "Tavrin_Client", {}, program.Path()));
        EXPECT_TRUE(WaitUntil([&] { return Occurrences(ClientLog(), "listening") == 1; })) << ClientLog();
    }
    std::string ClientLog() const { return StandInLog(program.Path()); }
    // The program folder's files but the stand-in's log, the two programs by name only.
    std::map<std::string, std::string> Contents() const {
        std::map<std::string, std::string> contents = FolderContents(program.Path());
        contents.erase("standin.log");
        for (const char* name : {"Novalift", "Tavrin_Client"})
            if (contents.contains(name)) contents[name] = "(program)";
        return contents;
    }
    static HttpReply ListReply(const std::string& list) {
        HttpReply reply = HttpReply::Status(200, "OK", list);
        reply.headers.emplace_back("Content-Type", "text/xml");
        return reply;
    }
    // Waits for the run to end by itself; its exit code, -1 when it did not end or crashed.
    static int Finish(QProcess& process, int guardMs) {
        if (!process.waitForFinished(guardMs) || process.exitStatus() != QProcess::NormalExit) return -1;
        return process.exitCode();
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
    TempFolder program;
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

// The updater holds its folder's lock while it looks for an update: a list that never ends would
// keep every later updater out. It is given up at its bound as an unreachable list server is.
TEST_F(NovaliftProgram, AListThatTricklesIsGivenUpAtItsBoundAndTheClientRunsOn) {
    InstallWithClient("trickling-list");
    const std::string list = UpdateListXml({{"data.txt", server.Url("data"), Md5Of("new data"), "8"}});
    server.SetScript([&](const HttpRequest&) {
        HttpReply reply = ListReply(list);
        // No length, so that nothing but the bound can tell that it will not come in time.
        reply.sendContentLength = false;
        Trickle(reply);
        return reply;
    });
    Start(first, program);
    EXPECT_EQ(Finish(first, kBoundGuardMs), 0);
    EXPECT_EQ(first.readAllStandardOutput().toStdString(), "") << "no question";
    EXPECT_EQ(Occurrences(ClientLog(), "quit"), 0u) << ClientLog();
    EXPECT_EQ(Processes::FindByImage(program.Path() / "Tavrin_Client").size(), 1u);
    EXPECT_EQ(program.Read("data.txt"), "old data");

    // The folder's lock went with it: the next updater looks for its update.
    server.SetScript([](const HttpRequest&) { return HttpReply::Status(404, "Not Found"); });
    Start(second, program);
    EXPECT_EQ(Finish(second, kHangGuardMs), 0);
    EXPECT_EQ(ListRequests("trickling-list"), 2u);
}

// A file that brings less than a kilobyte in a minute is given up once the client has quit: the
// update fails as when a file cannot be fetched, and the client is started again.
TEST_F(NovaliftProgram, AnUpdateFileThatTricklesFailsTheUpdateAndTheClientIsStartedAgain) {
    InstallWithClient("trickling-file");
    const std::string large(4096, 'n');
    program.Write("large.bin", "old large");
    const std::string list =
        UpdateListXml({{"data.txt", server.Url("files/data.txt"), Md5Of("new data"), "8"},
                       {"large.bin", server.Url("files/large.bin"), Md5Of(large), "4096"}});
    server.SetScript([&](const HttpRequest& request) {
        if (request.target == "/files/data.txt") return HttpReply::ForFile(request, "new data");
        if (request.target != "/files/large.bin") return ListReply(list);
        HttpReply reply = HttpReply::ForFile(request, large);
        Trickle(reply);
        return reply;
    });
    const std::map<std::string, std::string> before = Contents();
    Start(first, program);
    EXPECT_EQ(Finish(first, kBoundGuardMs), 0);
    EXPECT_EQ(first.readAllStandardOutput().toStdString(),
              "box 升级提示: 发现 Orbelle-trickling-file 有新版本，是否升级？\n")
        << "no word of success";
    EXPECT_TRUE(WaitUntil([&] { return Occurrences(ClientLog(), "listening") == 2; })) << ClientLog();
    EXPECT_NE(ClientLog().find("quit\nstarted"), std::string::npos) << ClientLog();
    // Every old file stays, and nothing of the update's own is left but its filtered list.
    std::map<std::string, std::string> after = Contents();
    EXPECT_EQ(after.erase("XMLUpdate.xml"), 1u);
    EXPECT_EQ(after, before);
}

}  // namespace
