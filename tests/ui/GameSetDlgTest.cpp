/*
 * Tests the settings dialog against the application's global settings in theApp.m_pSetInfo and
 * against set.xml in the fixture's program folder. Each test builds a fresh GameSetDlg from the
 * current global settings and drives it through ShowTab, OnCheck, the maxnum edit box and Save.
 * Save(nullptr, 1) acts as OK and ends with IDOK, while Save(nullptr, 2) acts as Apply and leaves
 * the dialog open. Results are read back from the in-memory settings, from the file through
 * Stored(), and from the autostart entry through SetAutostart and AutostartEntry. Two
 * parameterised suites cover maxnum values and the ways of closing without storing.
 */
#include <gtest/gtest.h>

#include <fstream>

#include <QLineEdit>
#include <QTimer>
#include <QValidator>

#include "ClientSkinFixture.h"
#include "DownloadManagerFixture.h"
#include "GuiTest.h"
#include "client/core/XmlData.h"
#include "client/ui/CTavrin_ClientApp.h"
#include "client/ui/GameSetDlg.h"
#include "client/ui/SetAutostart.h"
#include "markup/MarkupText.h"
#include "platform/AutostartEntry.h"
#include "platform/DialogResult.h"

namespace {

// Option numbers passed to OptionState, OptionText and OnCheck, counting from 1. The tests toggle
// AUTOSTART and EXIT on tab 1, AUTODOWN on tab 2, and SHORTCUT and AUTOGAME on tab 3.
enum Option { AUTOSTART = 1, EXIT, AUTODOWN, SHORTCUT, AUTOGAME };

class GameSetDlgTest : public ::testing::Test {
  protected:
    // The file the dialog writes on OK or Apply; its absence shows that nothing was stored.
    std::filesystem::path SetFile() const { return fixture.ProgramFolder().Path() / "set.xml"; }

    // Reads set.xml into a fresh SetInfo, so checks see what reached the disk and not only the
    // global settings that Save also changes.
    SetInfo Stored() const {
        SetInfo stored;
        XmlData(theApp.m_strProgramFolder).LoadSet(L"set.xml", stored);
        return stored;
    }

    // Supplies the program folder whose set.xml the tests read and check.
    DownloadManagerFixture fixture;
};

// The dialog opens at 400 x 200 on tab 1. The maxnum edit already holds the stored value but is
// visible only while tab 2 is shown.
TEST_F(GameSetDlgTest, OpensOnTheFirstTabWithTheSettingsShown) {
    theApp.m_pSetInfo->exit = false;
    theApp.m_pSetInfo->shortcut = true;
    theApp.m_pSetInfo->maxnum = 3;
    GameSetDlg dialog;
    EXPECT_EQ(dialog.size(), QSize(400, 200));
    EXPECT_EQ(dialog.ShownTab(), 1);
    EXPECT_FALSE(dialog.OptionState(EXIT));
    EXPECT_TRUE(dialog.OptionState(SHORTCUT));
    EXPECT_EQ(dialog.MaxnumEdit().text(), QStringLiteral("3"));
    EXPECT_TRUE(dialog.MaxnumEdit().isHidden());
    dialog.ShowTab(nullptr, 2);
    EXPECT_FALSE(dialog.MaxnumEdit().isHidden());
    dialog.ShowTab(nullptr, 2);  // the shown tab: nothing
    EXPECT_EQ(dialog.ShownTab(), 2);
    dialog.ShowTab(nullptr, 3);
    EXPECT_TRUE(dialog.MaxnumEdit().isHidden());
}

// What LoadValues read shows as ticked check boxes, and the shown tab as the chosen tab link.
TEST_F(GameSetDlgTest, LoadedValuesShowAsTickedBoxesAndTheShownTabAsChosen) {
    // Writes the autostart entry first. AUTOSTART shows the entry's state, not the settings value
    // (see AutostartOptionShowsWhetherTheEntryNamesThisProgram).
    ASSERT_TRUE(SetAutostart(AUTOSTART_SET));
    theApp.m_pSetInfo->exit = false;
    theApp.m_pSetInfo->autodown = true;
    theApp.m_pSetInfo->shortcut = true;
    theApp.m_pSetInfo->autogame = false;
    GameSetDlg dialog;
    // Expected chosen look of each option's text, given the values set above and the entry written
    // before.
    const struct {
        int option;
        bool ticked;
    } looks[] = {{AUTOSTART, true}, {EXIT, false}, {AUTODOWN, true}, {SHORTCUT, true}, {AUTOGAME, false}};
    for (const auto& look : looks)
        EXPECT_EQ(dialog.OptionText(look.option)->IsChosen(), look.ticked) << "option " << look.option;
    EXPECT_TRUE(dialog.TabLink(1)->IsChosen());
    EXPECT_FALSE(dialog.TabLink(2)->IsChosen());
    EXPECT_FALSE(dialog.TabLink(3)->IsChosen());
    dialog.ShowTab(nullptr, 3);
    EXPECT_FALSE(dialog.TabLink(1)->IsChosen());
    EXPECT_TRUE(dialog.TabLink(3)->IsChosen());
    // OnCheck flips an option even while another tab is shown: SHORTCUT started true, so one call
    // leaves its text not chosen.
    dialog.OnCheck(nullptr, SHORTCUT);
    EXPECT_FALSE(dialog.OptionText(SHORTCUT)->IsChosen());
}

// Ticks made on tab 1 before switching to tab 2 are not saved by OK. Only tab 2's AUTODOWN and
// maxnum reach the settings, and exit keeps its starting true.
TEST_F(GameSetDlgTest, OkStoresOnlyTheShownTab) {
    GameSetDlg dialog;
    dialog.OnCheck(nullptr, AUTOSTART);
    dialog.OnCheck(nullptr, EXIT);
    dialog.ShowTab(nullptr, 2);
    dialog.OnCheck(nullptr, AUTODOWN);
    dialog.MaxnumEdit().setText(QStringLiteral("7"));
    dialog.Save(nullptr, 1);
    EXPECT_EQ(dialog.result(), IDOK);
    EXPECT_EQ(theApp.m_pSetInfo->maxnum, 7);
    EXPECT_TRUE(theApp.m_pSetInfo->autodown);
    EXPECT_FALSE(theApp.m_pSetInfo->autostart);
    EXPECT_TRUE(theApp.m_pSetInfo->exit);  // the first tab's change is dropped
    // No autostart entry appears, because the AUTOSTART tick belonged to the tab that was not
    // shown.
    EXPECT_FALSE(SetAutostart(AUTOSTART_QUERY));
    EXPECT_EQ(Stored().maxnum, 7);
}

// Apply writes the entry and the file at once and keeps the dialog visible. A second toggle and
// Apply removes the entry file and stores false.
TEST_F(GameSetDlgTest, ApplyOnTheFirstTabWritesTheAutostartEntryAndStaysOpen) {
    GameSetDlg dialog;
    dialog.show();
    dialog.OnCheck(nullptr, AUTOSTART);
    dialog.Save(nullptr, 2);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(SetAutostart(AUTOSTART_QUERY));
    EXPECT_TRUE(theApp.m_pSetInfo->autostart);
    EXPECT_TRUE(Stored().autostart);

    dialog.OnCheck(nullptr, AUTOSTART);
    dialog.Save(nullptr, 2);
    EXPECT_FALSE(std::filesystem::exists(AutostartEntry::EntryPath("Orbelle")));
    EXPECT_FALSE(Stored().autostart);
}

// When the autostart entry cannot be written, the user is told, and the settings and the
// box keep what is true: no autostart.
TEST_F(GameSetDlgTest, AnAutostartEntryThatCannotBeWrittenIsReportedAndNotStored) {
    // Writes a plain file and then points XDG_CONFIG_HOME inside it, so no folder for the
    // autostart entry can be created.
    const std::filesystem::path blocked = fixture.ProgramFolder().Write("not-a-folder", "x");
    setenv("XDG_CONFIG_HOME", (blocked / "config").c_str(), 1);  // below a file: nothing can be made
    GameSetDlg dialog;
    dialog.show();
    dialog.OnCheck(nullptr, AUTOSTART);
    // AnswerMessageBox runs the save and returns the text of the box it raised. MaxnumTest expects
    // an empty string when no box appears.
    const std::wstring box = AnswerMessageBox([&] { dialog.Save(nullptr, 1); });
    EXPECT_NE(box.find(L"Orbelle:"), std::wstring::npos) << box;
    EXPECT_NE(box.find(L"开机自动启动"), std::wstring::npos) << box;
    EXPECT_EQ(dialog.result(), IDOK);  // the rest of the tab is stored as usual
    // After the failed write, the settings, the file, the option state and its look all report
    // autostart off.
    EXPECT_FALSE(theApp.m_pSetInfo->autostart);
    EXPECT_FALSE(Stored().autostart);
    EXPECT_FALSE(dialog.OptionState(AUTOSTART));
    EXPECT_FALSE(dialog.OptionText(AUTOSTART)->IsChosen());
}

// OK on tab 3 writes every key to the file, not only those of tab 3. maxnum 9, set before the
// dialog was built, comes through unchanged.
TEST_F(GameSetDlgTest, OkOnTheGamesTabWritesAllSixKeys) {
    theApp.m_pSetInfo->maxnum = 9;
    GameSetDlg dialog;
    dialog.ShowTab(nullptr, 3);
    dialog.OnCheck(nullptr, SHORTCUT);
    dialog.OnCheck(nullptr, AUTOGAME);
    dialog.Save(nullptr, 1);
    EXPECT_EQ(dialog.result(), IDOK);
    const std::string file = fixture.ProgramFolder().Read("set.xml");
    for (const char* key : {"autodown", "maxnum", "autostart", "exit", "shortcut", "autogame"})
        EXPECT_NE(file.find(std::string("<") + key), std::string::npos) << key << "\n" << file;
    const SetInfo stored = Stored();
    EXPECT_TRUE(stored.shortcut);
    EXPECT_TRUE(stored.autogame);
    EXPECT_EQ(stored.maxnum, 9);
}

// name becomes the test-name suffix, text is typed into the edit, accepted tells whether OK
// closes, and message is expected in the box on rejection.
struct MaxnumCase {
    const char* name;
    const char* text;
    bool accepted;
    const wchar_t* message;
};

// Lets gtest print a row by its name instead of dumping its bytes.
void PrintTo(const MaxnumCase& row, std::ostream* out) {
    *out << row.name;
}

// The bounds 1 and 10 pass, and "007" parses to 7. A 20-digit value gets the same range message as
// 11 and 0, and empty text gets a message of its own.
const MaxnumCase kMaxnums[] = {
    {"Ten", "10", true, L""},
    {"One", "1", true, L""},
    {"LeadingZeros", "007", true, L""},
    {"Eleven", "11", false, L"最大下载个数必须在1到10之间！"},
    {"Zero", "0", false, L"最大下载个数必须在1到10之间！"},
    {"ManyDigits", "99999999999999999999", false, L"最大下载个数必须在1到10之间！"},
    {"Empty", "", false, L"下载个数不能为空！"},
};

class MaxnumTest : public GameSetDlgTest, public ::testing::WithParamInterface<MaxnumCase> {};

// Accepted text closes with IDOK, shows no box and stores its integer value, so "007" stores 7.
// Rejected text shows the box, keeps the dialog open and writes nothing.
TEST_P(MaxnumTest, OkAcceptsOnlyOneToTen) {
    GameSetDlg dialog;
    dialog.show();
    dialog.ShowTab(nullptr, 2);
    dialog.MaxnumEdit().setText(QString::fromLatin1(GetParam().text));
    const std::wstring box = AnswerMessageBox([&] { dialog.Save(nullptr, 1); });
    if (GetParam().accepted) {
        EXPECT_EQ(box, L"");
        EXPECT_EQ(dialog.result(), IDOK);
        EXPECT_EQ(Stored().maxnum, QString::fromLatin1(GetParam().text).toInt());
    } else {
        EXPECT_NE(box.find(L"Orbelle:"), std::wstring::npos) << box;
        EXPECT_NE(box.find(GetParam().message), std::wstring::npos) << box;
        EXPECT_TRUE(dialog.isVisible());
        // The dialog never set maxnum, so the global value stays at the 5 it started with.
        EXPECT_EQ(theApp.m_pSetInfo->maxnum, 5);
        EXPECT_FALSE(std::filesystem::exists(SetFile()));
    }
}

// Names each instance after its row, for example LeadingZeros or ManyDigits.
INSTANTIATE_TEST_SUITE_P(GameSetDlg, MaxnumTest, ::testing::ValuesIn(kMaxnums),
                         [](const ::testing::TestParamInfo<MaxnumCase>& row) {
                             return std::string(row.param.name);
                         });

// The validator marks letters, signs, spaces and decimal points Invalid rather than Intermediate,
// so they cannot be typed at all. The 1–10 range is checked only at Save.
TEST_F(GameSetDlgTest, TheEditBoxTakesDigitsOnly) {
    GameSetDlg dialog;
    const QValidator* validator = dialog.MaxnumEdit().validator();
    ASSERT_NE(validator, nullptr);
    for (const char* text : {"1a", "-1", " 3", "2.5"}) {
        QString input = QString::fromLatin1(text);
        int position = 0;
        EXPECT_EQ(validator->validate(input, position), QValidator::Invalid) << text;
    }
}

// close runs inside exec's event loop; result is what exec must return.
struct CloseCase {
    const char* name;
    std::function<void(GameSetDlg&)> close;
    int result;
};

void PrintTo(const CloseCase& row, std::ostream* out) {
    *out << row.name;
}

// Quit is ShowTab with tab 0, and CloseLink clicks near the top right of the 400-wide dialog.
// QuitRequest calls done(IDOK) directly: exec returns IDOK, yet Save never runs.
const CloseCase kCloses[] = {
    {"Quit", [](GameSetDlg& d) { d.ShowTab(nullptr, 0); }, IDCANCEL},
    {"CloseLink",
     [](GameSetDlg& d) {
         GuiTest::Click(d, {365, 10});
     },
     IDCANCEL},
    {"Escape", [](GameSetDlg& d) { GuiTest::Key(d, Qt::Key_Escape); }, IDCANCEL},
    {"QuitRequest", [](GameSetDlg& d) { d.done(IDOK); }, IDOK},
};

class CloseTest : public GameSetDlgTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(CloseTest, ClosingWithoutOkOrApplyStoresNothing) {
    GameSetDlg dialog;
    dialog.OnCheck(nullptr, AUTOSTART);
    dialog.OnCheck(nullptr, EXIT);
    // A zero-delay timer fires only after exec has started its loop. Pumping and repainting first
    // lays out the dialog so the click lands on the drawn close link.
    QTimer::singleShot(0, &dialog, [&] {
        GuiTest::Pump();
        dialog.repaint();
        GetParam().close(dialog);
    });
    // Every way of closing leaves no set.xml and no entry, and exit keeps its starting true
    // despite the tick.
    EXPECT_EQ(dialog.exec(), GetParam().result);
    EXPECT_FALSE(std::filesystem::exists(SetFile()));
    EXPECT_FALSE(std::filesystem::exists(AutostartEntry::EntryPath("Orbelle")));
    EXPECT_TRUE(theApp.m_pSetInfo->exit);
}

INSTANTIATE_TEST_SUITE_P(GameSetDlg, CloseTest, ::testing::ValuesIn(kCloses),
                         [](const ::testing::TestParamInfo<CloseCase>& row) {
                             return std::string(row.param.name);
                         });

TEST_F(GameSetDlgTest, EnterStoresAndCloses) {
    GameSetDlg dialog;
    dialog.OnCheck(nullptr, EXIT);
    // Return acts as OK: exec returns IDOK and the toggled exit is stored as false.
    QTimer::singleShot(0, &dialog, [&] { GuiTest::Key(dialog, Qt::Key_Return); });
    EXPECT_EQ(dialog.exec(), IDOK);
    EXPECT_FALSE(Stored().exit);
}

// AUTOSTART is ticked only when the entry exists and names this program. An entry for another
// path, or a missing entry, shows unticked whatever the settings say.
TEST_F(GameSetDlgTest, AutostartOptionShowsWhetherTheEntryNamesThisProgram) {
    ASSERT_TRUE(SetAutostart(AUTOSTART_SET));
    EXPECT_TRUE(GameSetDlg().OptionState(AUTOSTART));
    AutostartEntry::Write("Orbelle", "/usr/bin/another-program");
    EXPECT_FALSE(GameSetDlg().OptionState(AUTOSTART));
    theApp.m_pSetInfo->autostart = true;  // the settings' own value is not what shows
    AutostartEntry::Remove("Orbelle");
    EXPECT_FALSE(GameSetDlg().OptionState(AUTOSTART));
}

TEST_F(GameSetDlgTest, ClickingAnOptionTicksIt) {
    GameSetDlg dialog;
    dialog.show();
    GuiTest::Pump();
    dialog.repaint();
    // Each click toggles the option, so the second click at the same point clears it again.
    GuiTest::Click(dialog, {147, 67});  // the check box of the first option at (140, 60)
    EXPECT_TRUE(dialog.OptionState(AUTOSTART));
    GuiTest::Click(dialog, {147, 67});
    EXPECT_FALSE(dialog.OptionState(AUTOSTART));
}

// Renders the three tabs with some options changed. SUCCEED marks the test as passing once all
// three renders return.
TEST_F(GameSetDlgTest, RendersEachTab) {
    theApp.m_pSetInfo->autodown = true;
    GameSetDlg dialog;
    dialog.show();
    dialog.OnCheck(nullptr, EXIT);
    GuiTest::Pump();
    ClientSkinFixture::Render(dialog, "settings-general");
    dialog.ShowTab(nullptr, 2);
    GuiTest::Pump();
    ClientSkinFixture::Render(dialog, "settings-downloads");
    dialog.ShowTab(nullptr, 3);
    dialog.OnCheck(nullptr, AUTOGAME);
    GuiTest::Pump();
    ClientSkinFixture::Render(dialog, "settings-games");
    SUCCEED();
}

}  // namespace
