// The worker: downloads beside the targets, checks them, and commits all or nothing.
#include <gtest/gtest.h>

#include <cctype>
#include <map>

#include <sys/stat.h>

#include "RecordingSink.h"
#include "ScriptedHttpServer.h"
#include "TempFolder.h"
#include "UpdateListFixture.h"
#include "platform/TextCodec.h"
#include "updater/core/UpdateListEntry.h"
#include "updater/core/UpdateMessages.h"
#include "updater/core/UpdateWorker.h"

namespace {

// Serves contents from an in-memory map through a scripted HTTP server and gathers the worker's
// messages in a recording window, so each test can set up the folder, run one update and compare
// the files left.
class UpdateWorkerTest : public ::testing::Test {
  protected:
    UpdateWorkerTest()
        : server([this](const HttpRequest& request) {
              auto found = served.find(request.target);
              // A missing target gets a 404 whose body is an HTML page, not the listed content.
              if (found == served.end()) return HttpReply::Status(404, "Not Found", "<html>missing</html>");
              return HttpReply::ForFile(request, found->second);
          }) {}

    // Serves the new content and lists it with its true digest and size.
    ListedFile Serve(const std::string& save, const std::string& content) {
        // URLs are numbered by how many contents are already served, so every Serve call gets a
        // fresh URL even when several entries share a save name.
        std::string path = "/files/" + std::to_string(served.size());
        served[path] = content;
        return {save, server.Url(path.substr(1)), Md5Of(content), std::to_string(content.size())};
    }
    // Runs a whole update (a worker runs once) on this thread; the finished report's wParam.
    WPARAM Update(const std::vector<ListedFile>& files) {
        folder.Write("XMLUpdate.xml", UpdateListXml(files));
        UpdateWorker worker(TextCodec::Utf8ToWide(folder.Path().string()));
        worker.m_programFiles = programFiles;
        // EXPECT rather than ASSERT, so the run and its finished report are still checked when the
        // list fails to load.
        EXPECT_TRUE(worker.LoadUpdateList(folder.Path() / "XMLUpdate.xml"));
        worker.m_hNotifyWnd = window.Handle();
        worker.UpdateWorkerProc();
        std::vector<Message> finished = window.MessagesOf(WM_UPDATE_FINISHED);
        EXPECT_EQ(finished.size(), 1u);
        // 99 marks a missing report; it differs from the 0 and 1 the tests expect.
        return finished.empty() ? 99 : finished.front().wParam;
    }
    // Every file of the program folder but the list, with its content.
    std::map<std::string, std::string> Files() const {
        std::map<std::string, std::string> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.Path())) {
            std::string relative = std::filesystem::relative(entry.path(), folder.Path()).string();
            // Working files left behind are regular files and would show up here, so comparing
            // this map also catches leftovers; folders are skipped.
            if (entry.is_regular_file() && relative != "XMLUpdate.xml")
                files[relative] = folder.Read(relative);
        }
        return files;
    }

    mode_t ModeOf(const std::string& relative) const {
        struct stat info {};
        EXPECT_EQ(stat((folder.Path() / relative).c_str(), &info), 0) << relative;
        // 07777 keeps the permission, setuid, setgid and sticky bits and drops the file type.
        return info.st_mode & 07777;
    }

    TempFolder folder;
    std::map<std::string, std::string> served;
    ScriptedHttpServer server;
    RecordingSink window;
    // The first name differs in case from the served file, yet ProgramFilesAreExecutable expects
    // that file to become 0755, so these names are matched without regard to case; the same name
    // inside a subfolder stays 0644.
    std::vector<std::wstring> programFiles = {L"TAVRIN_client", L"Novalift", L"dll_skin.dll"};
};

TEST_F(UpdateWorkerTest, AllGoodReplacesEveryFile) {
    folder.Write("Tavrin_Client", "old client");
    chmod((folder.Path() / "Tavrin_Client").c_str(), 0755);
    folder.Write("a.txt", "old a");
    // One MiB, large enough to be reported in several progress steps.
    const std::string big(1 << 20, 'x');
    // A digest listed in upper case names the same file.
    ListedFile upperCase = Serve("data/new/b.txt", "a file in a new folder");
    // Upper-case hex digest; the update must still accept the file.
    for (char& c : upperCase.md5) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    WPARAM result = Update({Serve("Tavrin_Client", "new client"), Serve("a.txt", big), upperCase});
    EXPECT_EQ(result, 1u);
    EXPECT_EQ(Files(), (std::map<std::string, std::string>{{"Tavrin_Client", "new client"},
                                                           {"a.txt", big},
                                                           {"data/new/b.txt", "a file in a new folder"}}));
    // A replaced program stays runnable.
    struct stat info {};
    ASSERT_EQ(stat((folder.Path() / "Tavrin_Client").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0755u);

    // The progress reports add up to every byte received.
    std::uint64_t reported = 0;
    for (const Message& progress : window.MessagesOf(WM_UPDATE_PROGRESS)) reported += progress.wParam;
    // 1048576 bytes of x, plus 10 for "new client" and 22 for "a file in a new folder": 1048608 in
    // all.
    EXPECT_EQ(reported, big.size() + 10 + 22);
    // More reports than files shows that at least one file is reported in pieces.
    EXPECT_GT(window.MessagesOf(WM_UPDATE_PROGRESS).size(), 3u);
}

TEST_F(UpdateWorkerTest, AFailedDownloadLeavesEveryOldFile) {
    const std::map<std::string, std::string> old = {
        {"a.txt", "old a"}, {"b.txt", "old b"}, {"c.txt", "old c"}};
    for (const auto& [name, content] : old) folder.Write(name, content);

    // Four ways for the middle entry to fail: a 404, a digest that does not match, a URL that is
    // not HTTP and names a file in the folder, and a port that refuses the connection.
    ListedFile missing = Serve("b.txt", "new b");
    missing.url = server.Url("files/none");
    ListedFile wrongDigest = Serve("b.txt", "new b");
    wrongDigest.md5 = Md5Of("something else");
    ListedFile notHttp = Serve("b.txt", "new b");
    notHttp.url = "file://" + (folder.Path() / "c.txt").string();
    ListedFile unreachable = Serve("b.txt", "new b");
    unreachable.url = "http://127.0.0.1:1/b";

    // The failing entry stands between two good ones, so a good file comes before it and another
    // after it in the list.
    for (const ListedFile& second : {missing, wrongDigest, notHttp, unreachable}) {
        // Cleared so that MessagesOf finds only this run's finished report.
        window.Clear();
        EXPECT_EQ(Update({Serve("a.txt", "new a"), second, Serve("c.txt", "new c")}), 0u) << second.url;
        EXPECT_EQ(Files(), old) << second.url;
    }
}

TEST_F(UpdateWorkerTest, TheListedSizeIsOnlyAProgressFigure) {
    const std::string content = "new b, longer than some listed sizes";
    // 36 is the true length; 5 and 0 are too small, the empty and negative values are no size,
    // 9000000000000000000 fits in a signed 64-bit integer and the last does not.
    for (const char* size : {"5", "0", "", "-7", "36", "9000000000000000000", "99999999999999999999999"}) {
        // Written again each time, since the previous pass replaced it.
        folder.Write("b.txt", "old b");
        window.Clear();
        ListedFile listed = Serve("b.txt", content);
        listed.size = size;
        EXPECT_EQ(Update({listed}), 1u) << size;
        EXPECT_EQ(Files(), (std::map<std::string, std::string>{{"b.txt", content}})) << size;
    }
}

TEST_F(UpdateWorkerTest, SizesTooLargeToAddUpAreClampedAndTheUpdateGoesOn) {
    folder.Write("XMLUpdate.xml", UpdateListXml({{"a", "http://h/a", Md5Of("a"), "9000000000000000000"},
                                                 {"b", "http://h/b", Md5Of("b"), "9000000000000000000"},
                                                 {"c", "http://h/c", Md5Of("c"), "99999999999999999999999"},
                                                 {"d", "http://h/d", Md5Of("d"), "-5"},
                                                 {"e", "http://h/e", Md5Of("e"), "12"}}));
    // Only the list is loaded here, so the hosts named in the URLs are never contacted.
    UpdateWorker worker(TextCodec::Utf8ToWide(folder.Path().string()));
    ASSERT_TRUE(worker.LoadUpdateList(folder.Path() / "XMLUpdate.xml"));
    // The two values of 9000000000000000000 and the one that does not fit are each clamped to
    // kMaxSize, the -5 adds nothing, and e adds its 12.
    EXPECT_EQ(worker.m_nTotalSize, 3 * UpdateListEntry::kMaxSize + 12);

    // Two such sizes once overflowed the total; the files are fetched as any others.
    std::vector<ListedFile> files = {Serve("a.txt", "new a"), Serve("b.txt", "new b")};
    // Unclamped, the two sizes would add up to 18000000000000000000, beyond the largest signed
    // 64-bit value of about 9223372036854775807.
    for (ListedFile& file : files) file.size = "9000000000000000000";
    EXPECT_EQ(Update(files), 1u);
    EXPECT_EQ(Files(), (std::map<std::string, std::string>{{"a.txt", "new a"}, {"b.txt", "new b"}}));
}

// The user's files carry the same suffixes as working files, so the worker must neither take nor
// remove them, whether the update fails or succeeds.
TEST_F(UpdateWorkerTest, FilesOfTheFolderNamedLikeWorkingFilesAreLeftAlone) {
    const std::map<std::string, std::string> old = {{"a.txt", "old a"},
                                                    {"a.txt.novalift-old", "the user's own"},
                                                    {"b.bin", "old b"},
                                                    {"b.bin.magic", "the user's own too"}};
    for (const auto& [name, content] : old) folder.Write(name, content);
    ListedFile missing = Serve("b.bin", "new b");
    missing.url = server.Url("files/none");
    EXPECT_EQ(Update({Serve("a.txt", "new a"), missing}), 0u);
    EXPECT_EQ(Files(), old);

    window.Clear();
    EXPECT_EQ(Update({Serve("a.txt", "new a"), Serve("b.bin", "new b")}), 1u);
    std::map<std::string, std::string> updated = old;
    updated["a.txt"] = "new a";
    updated["b.bin"] = "new b";
    EXPECT_EQ(Files(), updated);
}

TEST_F(UpdateWorkerTest, ProgramFilesAreExecutableAndOtherFilesKeepTheirMode) {
    folder.Write("dll_skin.dll", "old skin");
    chmod((folder.Path() / "dll_skin.dll").c_str(), 0644);
    folder.Write("tool.sh", "old tool");
    chmod((folder.Path() / "tool.sh").c_str(), 0750);
    folder.Write("notes.txt", "old notes");
    chmod((folder.Path() / "notes.txt").c_str(), 0600);
    EXPECT_EQ(Update({Serve("Tavrin_Client", "an added client"), Serve("Novalift", "an added updater"),
                      Serve("dll_skin.dll", "new skin"), Serve("tool.sh", "new tool"),
                      Serve("notes.txt", "new notes"), Serve("readme.txt", "an added text"),
                      Serve("sub/Tavrin_Client", "not the program")}),
              1u);
    const std::map<std::string, mode_t> modes = {
        {"Tavrin_Client", 0755}, {"Novalift", 0755},   {"dll_skin.dll", 0755},     {"tool.sh", 0750},
        {"notes.txt", 0600},     {"readme.txt", 0644}, {"sub/Tavrin_Client", 0644}};
    // Listed program names become 0755 whatever they had, other replaced files keep their own
    // mode, and files new to the folder get 0644 in this run.
    for (const auto& [name, mode] : modes) EXPECT_EQ(ModeOf(name), mode) << name;
}

TEST_F(UpdateWorkerTest, FoldersAreMadeOnlyInsideTheProgramFolderAndGoWithAFailedUpdate) {
    TempFolder outside;
    // A link inside the folder leads outside; listing a file under it must fail the whole update
    // before anything is made out there.
    std::filesystem::create_directory_symlink(outside.Path(), folder.Path() / "away");
    folder.Write("a.txt", "old a");
    EXPECT_EQ(Update({Serve("a.txt", "new a"), Serve("away/sub/x.txt", "x")}), 0u);
    EXPECT_TRUE(std::filesystem::is_empty(outside.Path()));
    EXPECT_EQ(folder.Read("a.txt"), "old a");

    window.Clear();
    // The download would need new and new/deeper; both must be gone once the update fails.
    ListedFile missing = Serve("new/deeper/c.txt", "c");
    missing.url = server.Url("files/none");
    EXPECT_EQ(Update({Serve("a.txt", "new a"), missing}), 0u);
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "new"));
    EXPECT_EQ(folder.Read("a.txt"), "old a");
}

TEST_F(UpdateWorkerTest, ACommitThatFailsHalfWayPutsEveryFileBack) {
    folder.Write("a.txt", "old a");
    // A folder where the second file should go: its replacement fails after the first.
    folder.Write("b.txt/inside", "in the way");
    folder.Write("c.txt", "old c");
    EXPECT_EQ(Update({Serve("a.txt", "new a"), Serve("new.txt", "a file that was not there"),
                      Serve("b.txt", "new b"), Serve("c.txt", "new c")}),
              0u);
    // new.txt is gone too, so files the update added are removed as well as replaced ones put
    // back.
    EXPECT_EQ(Files(), (std::map<std::string, std::string>{
                           {"a.txt", "old a"}, {"b.txt/inside", "in the way"}, {"c.txt", "old c"}}));
}

TEST_F(UpdateWorkerTest, AnEmptyOrUnreadableListIsNoSuccess) {
    // A list with no files reports failure rather than a successful update that did nothing.
    EXPECT_EQ(Update({}), 0u);
    window.Clear();
    // A list cut off part-way: loading fails, yet a run still sends exactly one finished report,
    // with 0.
    folder.Write("XMLUpdate.xml", "<root><File>");
    UpdateWorker worker(TextCodec::Utf8ToWide(folder.Path().string()));
    EXPECT_FALSE(worker.LoadUpdateList(folder.Path() / "XMLUpdate.xml"));
    worker.m_hNotifyWnd = window.Handle();
    worker.UpdateWorkerProc();
    ASSERT_EQ(window.MessagesOf(WM_UPDATE_FINISHED).size(), 1u);
    EXPECT_EQ(window.MessagesOf(WM_UPDATE_FINISHED).front().wParam, 0u);
}

TEST_F(UpdateWorkerTest, OnceTheCommitBeganACancelIsRefused) {
    folder.Write("XMLUpdate.xml", UpdateListXml({Serve("a.txt", "new a")}));
    UpdateWorker worker(TextCodec::Utf8ToWide(folder.Path().string()));
    ASSERT_TRUE(worker.LoadUpdateList(folder.Path() / "XMLUpdate.xml"));
    worker.m_hNotifyWnd = window.Handle();
    worker.UpdateWorkerProc();
    // After a run that reached the commit, IsCommitting stays true and Cancel is refused, while
    // the new file stays in place.
    EXPECT_TRUE(worker.IsCommitting());
    EXPECT_FALSE(worker.Cancel());
    EXPECT_EQ(folder.Read("a.txt"), "new a");
}

TEST_F(UpdateWorkerTest, ACancelBeforeTheCommitReplacesNothing) {
    folder.Write("a.txt", "old a");
    folder.Write("XMLUpdate.xml", UpdateListXml({Serve("a.txt", "new a")}));
    UpdateWorker worker(TextCodec::Utf8ToWide(folder.Path().string()));
    ASSERT_TRUE(worker.LoadUpdateList(folder.Path() / "XMLUpdate.xml"));
    worker.m_hNotifyWnd = window.Handle();
    // A cancel asked for before the run is accepted; the run then reports failure, replaces
    // nothing and never starts a commit.
    EXPECT_TRUE(worker.Cancel());
    worker.UpdateWorkerProc();
    EXPECT_EQ(window.MessagesOf(WM_UPDATE_FINISHED).front().wParam, 0u);
    EXPECT_EQ(Files(), (std::map<std::string, std::string>{{"a.txt", "old a"}}));
    EXPECT_FALSE(worker.IsCommitting());
}

}  // namespace
