// An update ended at each change it makes to the program folder, then started once more: the
// folder holds exactly the old files or the new ones, and none of the updater's own.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

#include <QProcess>

#include "ScriptedHttpServer.h"
#include "TempFolder.h"
#include "UpdateListFixture.h"

namespace {

// Every file and folder under the folder (folders with a trailing "/"), with the files' bytes.
using Tree = std::map<std::string, std::string>;

Tree TreeOf(const TempFolder& folder) {
    Tree tree;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.Path())) {
        const std::string relative = std::filesystem::relative(entry.path(), folder.Path()).string();
        if (entry.is_directory())
            tree[relative + "/"] = "";
        else
            tree[relative] = folder.Read(relative);
    }
    return tree;
}

std::string Describe(const Tree& tree) {
    std::string text;
    for (const auto& [name, bytes] : tree)
        text += "  " + name + " (" + std::to_string(bytes.size()) + " bytes)\n";
    return text;
}

struct HelperRun {
    bool killed = false;
    int exitCode = -1;
    int changes = -1;
};

// One run of the helper; a deadline only guards against a hang.
HelperRun RunOnce(const TempFolder& folder, const char* mode, int killAt) {
    QProcess process;
    process.start(UPDATE_ONCE_PATH,
                  {QString::fromStdString(folder.Path().string()), mode, QString::number(killAt)});
    HelperRun run;
    if (!process.waitForFinished(120000)) {
        ADD_FAILURE() << "the helper did not end";
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.killed = process.exitStatus() == QProcess::CrashExit;
    run.exitCode = process.exitCode();
    std::sscanf(process.readAllStandardOutput().constData(), "changes %d", &run.changes);
    return run;
}

class UpdateKill : public ::testing::Test {
  protected:
    UpdateKill()
        : server([this](const HttpRequest& request) {
              auto found = served.find(request.target);
              if (found == served.end()) return HttpReply::Status(404, "Not Found");
              return HttpReply::ForFile(request, found->second);
          }) {
        // Files of the user's own that are named like working files, and one the list leaves alone.
        oldSet = {{"Tavrin_Client", "old client"},
                  {"a.txt", "old a"},
                  {"a.txt.magic", "the user's own"},
                  {"Tavrin_Client.novalift-old", "the user's own too"},
                  {"keep.txt", "not in the list"}};
        const std::vector<ListedFile> files = {Serve("Tavrin_Client", "new client"), Serve("a.txt", "new a"),
                                               Serve("data/new/b.txt", "new b")};
        oldSet["XMLUpdate.xml"] = UpdateListXml(files);
        newSet = oldSet;
        newSet["Tavrin_Client"] = "new client";
        newSet["a.txt"] = "new a";
        newSet["data/"] = newSet["data/new/"] = "";
        newSet["data/new/b.txt"] = "new b";
    }

    ListedFile Serve(const std::string& save, const std::string& content) {
        const std::string path = "/files/" + std::to_string(served.size());
        served[path] = content;
        return {save, server.Url(path.substr(1)), Md5Of(content), std::to_string(content.size())};
    }

    void WriteOldSet(const TempFolder& folder) const {
        for (const auto& [name, bytes] : oldSet) folder.Write(name, bytes);
    }

    std::map<std::string, std::string> served;
    ScriptedHttpServer server;
    Tree oldSet;
    Tree newSet;
};

TEST_F(UpdateKill, AKillAtAnyChangeThenOneMoreStartLeavesTheOldOrTheNewSet) {
    // A run that is not ended counts the changes of a whole update.
    TempFolder whole;
    WriteOldSet(whole);
    const HelperRun complete = RunOnce(whole, "update", 0);
    ASSERT_FALSE(complete.killed);
    ASSERT_EQ(complete.exitCode, 0);
    EXPECT_EQ(TreeOf(whole), newSet) << Describe(TreeOf(whole));
    ASSERT_GT(complete.changes, 0);

    std::string outcomes;  // per change: "o" old set, "n" new set, "?" anything else
    for (int change = 1; change <= complete.changes; ++change) {
        SCOPED_TRACE("ended at change " + std::to_string(change) + " of " + std::to_string(complete.changes));
        TempFolder folder;
        WriteOldSet(folder);
        ASSERT_TRUE(RunOnce(folder, "update", change).killed);
        // The start after it is ended too, at its first change, then at its second, and so
        // on, until one start gets through.
        HelperRun start;
        for (int startChange = 1; (start = RunOnce(folder, "start", startChange)).killed; ++startChange)
            ASSERT_LT(startChange, 100) << "each start makes more changes than the one before";
        EXPECT_EQ(start.exitCode, 0);
        const Tree after = TreeOf(folder);
        outcomes += after == oldSet ? 'o' : after == newSet ? 'n' : '?';
        EXPECT_NE(outcomes.back(), '?') << Describe(after);
    }
    // One moment divides the update: every kill before it leaves the old set, every kill after it the new.
    std::printf("outcome of a kill at each of %d changes: %s\n", complete.changes, outcomes.c_str());
    const size_t firstNew = outcomes.find('n');
    ASSERT_NE(firstNew, std::string::npos) << outcomes;
    EXPECT_GT(firstNew, 0u) << outcomes;
    EXPECT_EQ(outcomes, std::string(firstNew, 'o') + std::string(outcomes.size() - firstNew, 'n'));
}

}  // namespace
