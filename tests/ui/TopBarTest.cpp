/*
 * Tests the main window's top bar and sub-class bar against a RecordingSink, whose handle receives
 * the messages the bars post. The tests check which clicks post what and how button states change.
 * Each bar is built on a plain 970 x 630 widget with theApp's skin and UI texts, and the top bar
 * also gets a fresh SetInfo.
 */
#include <gtest/gtest.h>

#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include "ClientSkinFixture.h"
#include "GuiTest.h"
#include "RecordingSink.h"
#include "client/core/SetInfo.h"
#include "client/ui/CTavrin_ClientApp.h"
#include "client/ui/MainWindowMessages.h"
#include "client/ui/SubClassBar.h"
#include "client/ui/TopBar.h"
#include "markup/MarkupText.h"

namespace {

using ClientSkinFixture::ShownText;

// Returns the label of the first span that has one, or an empty string when no span has a button
// label.
std::wstring ButtonText(const MarkupText& text) {
    for (const MarkupSpan& span : text.Document().spans)
        if (span.buttonText) return *span.buttonText;
    return {};
}

class BarTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ClientSkinFixture::EnsureSkin(); }
    // Matches the size of the skin's frame picture, so the bars lay out as in the real window.
    void SetUp() override { m_window.resize(970, 630); }

    // Draws the bars once, as the main window's paint does, so their texts have a place.
    void Paint(const std::function<void(QPainter&)>& paint) {
        // The pixmap is thrown away; only what painting does to the bars' layout is kept.
        QPixmap pixmap(m_window.size());
        QPainter painter(&pixmap);
        paint(painter);
    }

    QWidget m_window;
    RecordingSink m_main;
    SetInfo m_settings;
};

// The ids 99, 14 and 7 sort differently as strings ("14", "7", "99") than as numbers (7, 14, 99),
// which the next test relies on.
ClassMap ThreeClasses() {
    ClassMap classes;
    for (const char* id : {"99", "14", "7"}) classes[id] = ClassInfo{std::string("class") + id, id, {}};
    return classes;
}

TEST_F(BarTest, SelectingAClassMarksItOnceAndReleasesTheOldOne) {
    TopBar bar(&m_window, m_main.Handle(), theApp.m_pSkin.get(), theApp.m_pUiText.get(), &m_settings);
    bar.ShowClasses(ThreeClasses());
    ASSERT_EQ(bar.ClassButtons().size(), 3u);
    EXPECT_EQ(bar.ClassButtons().begin()->first, 7);  // numeric keys, ascending

    bar.SelectClass(nullptr, 99);
    // Selecting the chosen class again posts nothing, so three calls give two posts.
    bar.SelectClass(nullptr, 99);  // the chosen one again: nothing
    bar.SelectClass(nullptr, 14);
    // Posted messages reach the sink only when events are processed, so they are pumped before
    // reading.
    GuiTest::Pump();

    const auto posts = m_main.MessagesOf(WM_SELECT_CLASS);
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_EQ(posts[0].wParam, MakeParam(99, 0));
    EXPECT_EQ(posts[1].wParam, MakeParam(14, 0));
    const MarkupText& old = *bar.ClassButtons().at(99).text;
    const MarkupText& chosen = *bar.ClassButtons().at(14).text;
    // The old button becomes clickable again, while the newly chosen one cannot be clicked.
    EXPECT_FALSE(old.IsChosen());
    EXPECT_TRUE(old.IsClickable());
    EXPECT_TRUE(chosen.IsChosen());
    EXPECT_FALSE(chosen.IsClickable());

    bar.SelectClass(nullptr, 5);  // no such button: it becomes current, nothing is posted
    EXPECT_EQ(bar.CurrentClass(), 5);
    EXPECT_EQ(m_main.MessagesOf(WM_SELECT_CLASS).size(), 2u);
}

// Each caption button posts its message. Maximize hides itself and shows restore, and restore does
// the reverse.
TEST_F(BarTest, CaptionButtonsPostFirstAndSwapMaximizeAndRestore) {
    TopBar bar(&m_window, m_main.Handle(), theApp.m_pSkin.get(), theApp.m_pUiText.get(), &m_settings);
    EXPECT_FALSE(bar.Text(TopBar::kRestore).IsVisible());
    bar.OnCaptionClick(nullptr, CB_MAXIMIZE);
    EXPECT_TRUE(bar.Text(TopBar::kRestore).IsVisible());
    EXPECT_FALSE(bar.Text(TopBar::kMaximize).IsVisible());
    bar.OnCaptionClick(nullptr, CB_RESTORE);
    EXPECT_FALSE(bar.Text(TopBar::kRestore).IsVisible());
    EXPECT_TRUE(bar.Text(TopBar::kMaximize).IsVisible());
    // Id 4 matches no caption button and posts nothing, so four clicks give three posts.
    bar.OnCaptionClick(nullptr, 4);  // no such button
    bar.OnCaptionClick(nullptr, CB_CLOSE);

    const auto posts = m_main.MessagesOf(WM_CAPTION_BUTTON);
    ASSERT_EQ(posts.size(), 3u);
    EXPECT_EQ(posts[0].wParam, MakeParam(CB_MAXIMIZE, 0));
    EXPECT_EQ(posts[1].wParam, MakeParam(CB_RESTORE, 0));
    EXPECT_EQ(posts[2].wParam, MakeParam(CB_CLOSE, 0));
}

TEST_F(BarTest, StatusTextsAndListTabs) {
    TopBar bar(&m_window, m_main.Handle(), theApp.m_pSkin.get(), theApp.m_pUiText.get(), &m_settings);
    EXPECT_EQ(ShownText(bar.Text(TopBar::kVersion)), L"当前版本：2.0正式版");
    EXPECT_EQ(ShownText(bar.Text(TopBar::kCount)), L"0个游戏正在下载");
    EXPECT_EQ(ShownText(bar.Text(TopBar::kSpeedText)), L"速度：0Kb/s");

    // SetSpeed takes the value as text along with the slot it belongs in.
    bar.SetSpeed("2", TopBar::kDownloadCount);
    bar.SetSpeed("125", TopBar::kSpeed);
    bar.SetSpeed("9", 5);  // changes nothing
    EXPECT_EQ(ShownText(bar.Text(TopBar::kCount)), L"2个游戏正在下载");
    EXPECT_EQ(ShownText(bar.Text(TopBar::kSpeedText)), L"速度：125Kb/s");

    bar.SetCurrentListTab(TopBar::kOnlineTab);
    // Each label shows the second count (3 and 12 here); the first count appears in neither label.
    bar.SetTabCounts(TopBar::kOnlineTab, 1, 3);
    bar.SetTabCounts(TopBar::kLocalTab, 0, 12);
    EXPECT_EQ(ButtonText(bar.Tab(TopBar::kOnlineTab)), L"在线游戏搜索(3)");
    EXPECT_EQ(ButtonText(bar.Tab(TopBar::kLocalTab)), L"本地游戏(12)");
    EXPECT_FALSE(bar.Tab(TopBar::kOnlineTab).IsClickable());  // the current tab
    EXPECT_TRUE(bar.Tab(TopBar::kLocalTab).IsClickable());
    // Clicking the local tab posts one WM_SHOW_LIST and makes that tab current; tab 7 does not
    // exist and posts nothing.
    bar.OnListTabClick(nullptr, TopBar::kLocalTab);
    bar.OnListTabClick(nullptr, 7);
    const auto posts = m_main.MessagesOf(WM_SHOW_LIST);
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].wParam, MakeParam(LK_LOCAL, 0));
    EXPECT_EQ(bar.CurrentListTab(), TopBar::kLocalTab);
}

TEST_F(BarTest, ShowingABarSelectsItsFirstSubClassAndDrawsAtMostTwelve) {
    std::map<std::string, SubClassInfo> subClasses;
    // Fifteen sub-classes with ids 20 to 34, more than the bar draws.
    for (int id = 20; id < 35; ++id) subClasses[std::to_string(id)] = SubClassInfo{"sub/" + std::to_string(id), std::to_string(id), {}};
    SubClassBar bar(&m_window, m_main.Handle(), theApp.m_pSkin.get(), theApp.m_pUiText.get());
    bar.SetSubClasses(14, subClasses);
    // Setting the sub-classes alone posts nothing, and every button stays hidden until the bar is
    // shown.
    EXPECT_TRUE(m_main.MessagesOf(WM_SELECT_SUBCLASS).empty());
    for (const auto& [id, button] : bar.Buttons()) EXPECT_FALSE(button.text->IsVisible());

    bar.Show(true);
    // Showing selects the first sub-class, painting places the buttons, and pumping delivers the
    // post.
    Paint([&](QPainter& painter) { bar.Paint(painter); });
    GuiTest::Pump();
    auto posts = m_main.MessagesOf(WM_SELECT_SUBCLASS);
    ASSERT_EQ(posts.size(), 1u);
    // The post carries both the class 14 given to SetSubClasses and the sub-class 20.
    EXPECT_EQ(posts[0].wParam, MakeParam(14, 20));
    EXPECT_EQ(ButtonText(*bar.Buttons().at(20).text), L"sub/20");  // a slash in a name stays text

    int drawn = 0;
    // A button counts as drawn when painting gave it a window placement; only kMaxShown of the
    // fifteen get one.
    for (const auto& [id, button] : bar.Buttons()) drawn += button.text->CurrentPlacement().window ? 1 : 0;
    EXPECT_EQ(drawn, SubClassBar::kMaxShown);

    // Selecting 31 posts once, hiding posts nothing, and showing again posts 31 once more, for
    // three posts in all.
    bar.SelectSubClass(nullptr, 31);
    bar.Show(false);
    bar.Show(true);  // showing again selects the current one again
    posts = m_main.MessagesOf(WM_SELECT_SUBCLASS);
    ASSERT_EQ(posts.size(), 3u);
    EXPECT_EQ(posts[2].wParam, MakeParam(14, 31));

    SubClassBar empty(&m_window, m_main.Handle(), theApp.m_pSkin.get(), theApp.m_pUiText.get());
    // A bar with no sub-classes has nothing to select, so showing it posts nothing.
    empty.SetSubClasses(7, {});
    empty.Show(true);
    EXPECT_EQ(m_main.MessagesOf(WM_SELECT_SUBCLASS).size(), 3u);
}

}  // namespace
