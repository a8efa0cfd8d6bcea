// The configuration and the update check against a served update list.
#include <gtest/gtest.h>

#include <map>

#include "ScriptedHttpServer.h"
#include "TempFolder.h"
#include "UpdateListFixture.h"
#include "platform/TextCodec.h"
#include "platform/XmlDocument.h"
#include "updater/core/CNovaliftApp.h"
#include "updater/core/UpdateWorker.h"

namespace {

// Fixture whose server answers only /update/XMLUpdate.xml, and with a 404 "missing" for any other
// path; it checks the update list in a fresh temporary folder.
class UpdateCheck : public ::testing::Test {
  protected:
    UpdateCheck()
        : server([this](const HttpRequest& request) {
              if (request.target != "/update/XMLUpdate.xml")
                  return HttpReply::Status(404, "Not Found", "missing");
              // The reply is copied from listReply for each request, so a test that changes the
              // status or headers affects the next fetch. The body is always the current list,
              // even when the status is a refusal.
              HttpReply reply = listReply;
              reply.body = list;
              return reply;
          }) {
        // Every test starts with a text/xml answer; tests that assign a new listReply must add
        // their own Content-Type.
        listReply.headers.emplace_back("Content-Type", "text/xml; charset=utf-8");
    }

    // Replaces the served list first and then points the app at it, so each call checks only the
    // files passed to it.
    bool Check(const std::vector<ListedFile>& files) {
        list = UpdateListXml(files);
        app.m_strFileUrl = TextCodec::Utf8ToWide(server.Url("update/XMLUpdate.xml"));
        return app.CheckForUpdates();
    }
    // The saves of the filtered list, in order.
    std::vector<std::string> FilteredSaves() {
        std::vector<std::string> saves;
        XmlDocument document;
        // A missing or unreadable filtered list gives no saves rather than a failure, so callers
        // compare against an empty vector.
        if (!document.Load(folder.Path() / "XMLUpdate.xml") || !document.FindElem(L"root")) return saves;
        while (document.FindChildElem(L"File")) {
            document.IntoElem();
            document.FindChildElem(L"save");
            saves.push_back(TextCodec::WideToUtf8(document.GetChildData()));
            document.OutOfElem();
        }
        return saves;
    }
    // Only existence is checked; the other tests rely on refused checks leaving no filtered list
    // at all.
    bool ListWritten() const { return std::filesystem::exists(folder.Path() / "XMLUpdate.xml"); }

    TempFolder folder;
    // folder is declared before app, so its path exists when app is built from it.
    CNovaliftApp app{folder.WideFolder()};
    std::string list;
    HttpReply listReply;
    // Declared last, the server is built after, and destroyed before, the list and reply its
    // script reads through this.
    ScriptedHttpServer server;
};

TEST_F(UpdateCheck, ConfigurationIsReadInItsOrder) {
    const struct {
        const char* update;
        bool loaded;
        const wchar_t* exeName;
        const wchar_t* windowName;
    } cases[] = {
        {"<fileurl>http://h/u.xml</fileurl><windowname>Orbelle</windowname><mwindowname/>"
         "<exename>Tavrin_Client</exename>",
         true, L"Tavrin_Client", L"Orbelle"},
        // Each search goes on after the element found before it.
        {"<exename>Tavrin_Client</exename><fileurl>http://h/u.xml</fileurl><windowname>Orbelle</windowname>",
         true, L"", L"Orbelle"},
        {"<windowname>Orbelle</windowname><exename>Tavrin_Client</exename>", false, L"Tavrin_Client",
         L"Orbelle"},
        {"<fileurl></fileurl>", false, L"", L""},
    };
    // Each case writes the file anew and reads it with a new app, so no field carries over from
    // the case before. In these cases loading succeeds exactly when a non-empty fileurl is found,
    // yet exeName and windowName are filled either way.
    for (const auto& c : cases) {
        folder.Write("XMLUpdateLocal.xml", std::string("<root><update>") + c.update + "</update></root>");
        CNovaliftApp config(folder.WideFolder());
        EXPECT_EQ(config.LoadLocalConfig(), c.loaded) << c.update;
        EXPECT_EQ(config.m_strExeName, c.exeName) << c.update;
        EXPECT_EQ(config.m_strWindowName, c.windowName) << c.update;
    }
    // A fileurl outside an <update> element is not found, and neither is anything when the file is
    // absent.
    folder.Write("XMLUpdateLocal.xml", "<root><other><fileurl>http://h/u.xml</fileurl></other></root>");
    EXPECT_FALSE(CNovaliftApp(folder.WideFolder()).LoadLocalConfig());
    std::filesystem::remove(folder.Path() / "XMLUpdateLocal.xml");
    EXPECT_FALSE(CNovaliftApp(folder.WideFolder()).LoadLocalConfig());
}

TEST_F(UpdateCheck, KeepsTheChangedFilesInListOrder) {
    folder.Write("a.txt", "old a");
    folder.Write("b.txt", "current b");
    ASSERT_TRUE(Check({{"a.txt", "http://h/a", Md5Of("new a"), "5"},
                       {"b.txt", "http://h/b", Md5Of("current b"), "9"},
                       {"sub\\c.txt", "http://h/c", Md5Of("new c"), "12abc"}}));
    // a.txt differs and sub\c.txt is missing, so both stay. b.txt matches its digest and is
    // dropped, and list order is kept.
    EXPECT_EQ(FilteredSaves(), (std::vector<std::string>{"a.txt", "sub\\c.txt"}));

    // WideFolder ends with a separator; the worker is given the folder without it.
    UpdateWorker worker(folder.WideFolder().substr(0, folder.WideFolder().size() - 1));
    // The worker reads the filtered list the app wrote, not the served one. Its total counts "5"
    // as 5 and "12abc" as 12, so 17.
    ASSERT_TRUE(worker.LoadUpdateList(app.UpdateListPath()));
    // A size text of digits and letters counts as its digits.
    EXPECT_EQ(worker.m_nTotalSize, 5 + 12);
}

TEST_F(UpdateCheck, NothingToDoWritesNothing) {
    folder.Write("a.txt", "current a");
    folder.Write("empty.txt", "");
    // Digests compare without regard to case, so an upper-case digest is current too.
    std::string upper = Md5Of("current a");
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // An empty file matches the digest of the empty text, so it is current too, and no entry is
    // left.
    EXPECT_FALSE(Check({{"a.txt", "http://h/a", upper, "9"}, {"empty.txt", "http://h/e", Md5Of(""), "0"}}));
    // Entries without save or md5 are dropped, even for a missing file.
    EXPECT_FALSE(Check({{"", "http://h/x", Md5Of("x"), "1"}, {"missing.txt", "http://h/m", "", "1"}}));
    // Neither check wrote a filtered list, since neither kept an entry.
    EXPECT_FALSE(ListWritten());
}

TEST_F(UpdateCheck, AListNamingAPathOutsideOrATargetTwiceIsRefusedWhole) {
    TempFolder outside;
    // The link lies inside the folder but leads out of it, so "away/x.txt" escapes without any
    // "..".
    std::filesystem::create_directory_symlink(outside.Path(), folder.Path() / "away");
    const std::vector<std::vector<ListedFile>> lists = {
        {{"a.txt", "http://h/a", Md5Of("a"), "1"}, {"../escape.txt", "http://h/e", Md5Of("e"), "1"}},
        {{"/etc/passwd", "http://h/p", Md5Of("p"), "1"}},
        {{"C:\\Windows\\x.dll", "http://h/x", Md5Of("x"), "1"}},
        {{"away/x.txt", "http://h/x", Md5Of("x"), "1"}},
        {{"a.txt", "http://h/a", Md5Of("a"), "1"}, {"./a.txt", "http://h/a2", Md5Of("a2"), "1"}},
        {{"a.txt", "http://h/a", Md5Of("a"), "1", "../name"}},
        // A reference to the zero character would cut the path short where it stands.
        {{"ok&#0;/../../outside/x.txt", "http://h/x", Md5Of("x"), "1"}},
        {{"ico/x.txt&#x00;.bak", "http://h/x", Md5Of("x"), "1"}},
        {{"a.txt", "http://h/a&#X0;", Md5Of("a"), "1"}},
        {{"a&#1;b.txt", "http://h/a", Md5Of("a"), "1"}},
    };
    for (const auto& files : lists) {
        // One bad entry refuses the whole list, even beside the good a.txt; nothing is filtered
        // out and kept.
        EXPECT_FALSE(Check(files)) << UpdateListXml(files);
        EXPECT_FALSE(ListWritten());
    }
}

TEST_F(UpdateCheck, AListNamingAWorkingFileIsRefusedWholeAndNothingIsDeleted) {
    // Each name is a working file of the updater, or a file inside a folder named like one, all
    // pre-filled to show that refusing never touches them.
    const std::map<std::string, std::string> files = {{"a.txt", "old a"},
                                                      {"a.txt.novalift-old", "the user's own"},
                                                      {"b.bin.magic", "the user's own too"},
                                                      {"kept.magic/x", "in a folder named like a download"},
                                                      {"Novalift.journal", "the user's own journal"}};
    for (const auto& [name, content] : files) folder.Write(name, content);
    const std::vector<std::vector<ListedFile>> lists = {
        {{"a.txt", "http://h/a", Md5Of("a"), "1"}, {"a.txt.novalift-old", "http://h/o", Md5Of("o"), "1"}},
        {{"b.bin.magic", "http://h/b", Md5Of("b"), "1"}},
        {{"B.BIN.MAGIC", "http://h/b", Md5Of("b"), "1"}},
        {{"kept.magic/x", "http://h/x", Md5Of("x"), "1"}},
        {{"sub\\c.txt.novalift-old", "http://h/c", Md5Of("c"), "1"}},
        {{"novalift.journal", "http://h/j", Md5Of("j"), "1"}},
    };
    UpdateWorker worker(folder.WideFolder().substr(0, folder.WideFolder().size() - 1));
    for (const auto& listed : lists) {
        EXPECT_FALSE(Check(listed)) << UpdateListXml(listed);
        EXPECT_FALSE(ListWritten());
        // The worker refuses such a list as well.
        folder.Write("list.xml", UpdateListXml(listed));
        EXPECT_FALSE(worker.LoadUpdateList(folder.Path() / "list.xml")) << UpdateListXml(listed);
    }
    // After every refusal by both the check and the worker, each pre-written file still has its
    // own content.
    for (const auto& [name, content] : files) EXPECT_EQ(folder.Read(name), content) << name;
}

TEST_F(UpdateCheck, ARefusedOrEmptyAnswerEndsTheUpdaterSilently) {
    const std::vector<ListedFile> changed = {{"a.txt", "http://h/a", Md5Of("a"), "1"}};
    // The body is still a valid list, so the 404 status alone makes the check fail.
    listReply = HttpReply::Status(404, "Not Found");
    listReply.headers.emplace_back("Content-Type", "text/html");
    EXPECT_FALSE(Check(changed));
    listReply = HttpReply();
    listReply.headers.emplace_back("Content-Type", "application/xml");
    // The default reply succeeds at the end with text/xml, so here the application/xml type alone
    // is refused.
    EXPECT_FALSE(Check(changed));
    listReply = HttpReply();
    listReply.headers.emplace_back("Content-Type", "text/xml");
    EXPECT_FALSE(Check({}));
    list.clear();
    // The URL is set by hand, because Check would refill the list that was just emptied.
    app.m_strFileUrl = TextCodec::Utf8ToWide(server.Url("update/XMLUpdate.xml"));
    EXPECT_FALSE(app.CheckForUpdates());
    // Only http and https are fetched.
    folder.Write("list.xml", UpdateListXml(changed));
    app.m_strFileUrl = L"file://" + folder.WideFolder() + L"list.xml";
    EXPECT_FALSE(app.CheckForUpdates());
    EXPECT_FALSE(ListWritten());
    // The same server with the default reply and a changed file succeeds. The failures above
    // therefore came from the answers, not from the setup.
    EXPECT_TRUE(Check(changed));
}

TEST_F(UpdateCheck, AFilteredListThatCannotBeWrittenIsAFailure) {
    // A non-empty folder holds the list's name, so the filtered list cannot be written even though
    // a.txt is missing and must be fetched.
    std::filesystem::create_directory(folder.Path() / "XMLUpdate.xml");
    folder.Write("XMLUpdate.xml/keep", "x");
    EXPECT_FALSE(Check({{"a.txt", "http://h/a", Md5Of("a"), "1"}}));
}

TEST_F(UpdateCheck, TheWorkerRefusesABrokenOrUnsafeFilteredList) {
    UpdateWorker worker(folder.WideFolder().substr(0, folder.WideFolder().size() - 1));
    // No XMLUpdate.xml exists yet, so the first load fails; a truncated document and an escaping
    // path fail too.
    EXPECT_FALSE(worker.LoadUpdateList(folder.Path() / "XMLUpdate.xml"));
    folder.Write("XMLUpdate.xml", "<root><File><save>a</save>");
    EXPECT_FALSE(worker.LoadUpdateList(folder.Path() / "XMLUpdate.xml"));
    folder.Write("XMLUpdate.xml", UpdateListXml({{"../a", "http://h/a", Md5Of("a"), "1"}}));
    EXPECT_FALSE(worker.LoadUpdateList(folder.Path() / "XMLUpdate.xml"));
    folder.Write("XMLUpdate.xml",
                 UpdateListXml({{"a", "http://h/a", Md5Of("a"), "3"}, {"b", "http://h/b", Md5Of("b"), ""}}));
    ASSERT_TRUE(worker.LoadUpdateList(folder.Path() / "XMLUpdate.xml"));
    // An empty size counts as 0, so the total is 3 plus 0.
    EXPECT_EQ(worker.m_nTotalSize, 3);
    // Read again (as the window does when the update starts): replaced, not added to.
    ASSERT_TRUE(worker.LoadUpdateList(folder.Path() / "XMLUpdate.xml"));
    EXPECT_EQ(worker.m_nTotalSize, 3);
}

}  // namespace
