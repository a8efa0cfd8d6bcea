/*
 * Checks the game detail panel inside a host widget that paints a background, the skin's bar image
 * and then the panel. Tests show games from a GameCatalogueFixture, click tabs, page buttons and
 * the action and stop buttons through the panel's handlers, and read back texts, the picture
 * view's content and mode, and the messages posted to a RecordingSink standing for the main
 * window. Some tests compare grabbed pixels; one writes rendered images.
 */
#include <gtest/gtest.h>

#include <functional>

#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

#include "ClientSkinFixture.h"
#include "DrawnText.h"
#include "GameCatalogueFixture.h"
#include "GuiTest.h"
#include "RecordingSink.h"
#include "client/core/UnzipMessages.h"
#include "client/ui/CTavrin_ClientApp.h"
#include "client/ui/GameDetailPanel.h"
#include "client/ui/InfoScreen.h"
#include "client/ui/MainWindowMessages.h"
#include "markup/MarkupText.h"
#include "platform/OffscreenBitmap.h"
#include "platform/TextEncoding.h"

namespace {

using ClientSkinFixture::ShownText;


// Stands in for the main window's left area: the picture view above the bar and the panel
// drawn below it, as the main window lays them out at 970 x 630.
class PanelHost : public QWidget {
public:
    // The background is built once, a fill of the whole host with the bar image just under the
    // view, so each paint only blits it.
    PanelHost() {
        resize(970, 630);
        view.setGeometry(145, 81, 509, 382);
        const SkinInfo& skin = *theApp.m_pSkin;
        background.Reset(size());
        background.FillColor(rect(), 0xff0c1a2b);
        background.DrawImage(skin.barImage, QRect(145, 464, 509, 32));
    }
    std::function<void(QPainter&)> paint;
    InfoScreen view{this};
    OffscreenBitmap background;

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        background.Blit(painter, event->rect());
        // The panel draws over the background, and only once the test has set paint.
        if (paint) paint(painter);
    }
};

class GameDetailPanelTest : public ::testing::Test {
protected:
    GameDetailPanelTest() {
        host.show();
        host.paint = [this](QPainter& painter) { panel.Paint(painter, &host); };
    }

    GameCatalogueFixture catalogue;
    RecordingSink mainWindow;
    PanelHost host;
    // Declared last, so the catalogue has set theApp's program folder and the host's view exists
    // before the panel is made from them.
    GameDetailPanel panel{theApp.m_pSkin.get(), theApp.m_pUiText.get(), &host, mainWindow.Handle(), &host.view,
                          theApp.m_strProgramFolder};
};

// With no game both texts read "暂无", the view holds the 320 x 240 default picture, and at this
// host size the panel covers 511 x 95 from (144, 495).
TEST_F(GameDetailPanelTest, StartsWithTheEmptyViewAndTheDefaultPicture) {
    EXPECT_EQ(ShownText(panel.TitleText()), L"暂无");
    EXPECT_EQ(ShownText(panel.InfoLineText()), L"暂无");
    EXPECT_FALSE(panel.ActionButton().IsVisible());
    EXPECT_EQ(host.view.Picture().size(), QSize(320, 240));
    panel.OnInfoTabClick(nullptr, GameDetailPanel::kTipsTab);
    EXPECT_EQ(ShownText(host.view.Text()), L"暂无攻略");
    EXPECT_EQ(panel.Area(), QRect(144, 495, 511, 95));
}

// The source name loses its brackets, the size is upper-cased from 12.5m to 12.5M, and the views
// are 7 × 37 = 259.
TEST_F(GameDetailPanelTest, ShowsTitleSourceNameAndTheUpperCasedInfoLine) {
    catalogue.AddGame(7, L"A/B 大战", L"(abc)/x");
    panel.ShowGame(theApp.m_gameMap.at("7"));
    EXPECT_EQ(ShownText(panel.TitleText()), L"A/B 大战");
    EXPECT_EQ(ShownText(panel.SourceNameText()), L"abc/x");
    EXPECT_EQ(ShownText(panel.InfoLineText()), L"语言：中文 大小：12.5M 浏览量：259");
    panel.OnInfoTabClick(nullptr, GameDetailPanel::kIntroTab);
    EXPECT_EQ(host.view.Mode(), InfoScreen::kTextMode);
    EXPECT_EQ(host.view.Content(), LocalToWide(theApp.m_gameMap.at("7").detailintro));
}

// Parameter 2 downloads and 1 runs: downloaded and trashed games get the open label, all others
// the download label; running leaves the button reading Loading and unclickable until
// SetButtonText names the game again.
TEST_F(GameDetailPanelTest, ActionButtonFollowsTheGameState) {
    const struct {
        int state;
        const wchar_t* label;
        int parameter;
    } cases[] = {{GS_NONE, L"开始下载", 2},   {GS_DOWNLOADING, L"开始下载", 2},
                 {GS_PAUSED, L"开始下载", 2}, {GS_DOWNLOADED, L"打开游戏", 1},
                 {GS_TRASH, L"打开游戏", 1},  {GS_CONNECTING, L"开始下载", 2}};
    int id = 10;
    for (const auto& row : cases) {
        panel.ShowGame(catalogue.AddGame(++id, L"游戏", L"", 0, row.state));
        EXPECT_EQ(ButtonLabels(panel.ActionButton()), row.label) << "state " << row.state;
        mainWindow.Clear();
        panel.OnButtonClick(nullptr, row.parameter);
        ASSERT_EQ(mainWindow.Messages().size(), 1u);
        const Message posted = mainWindow.Messages()[0];
        if (row.parameter == 2) {
            EXPECT_EQ(posted.message, WM_GAME_ACTION);
            EXPECT_EQ(posted.wParam, MakeParam(id, GA_DOWNLOAD));
        } else {
            EXPECT_EQ(posted.message, WM_LOCAL_GAME_ACTION);
            EXPECT_EQ(posted.wParam, MakeParam(id, LA_RUN));
            EXPECT_EQ(ButtonLabels(panel.ActionButton()), L"Loading");
            EXPECT_FALSE(panel.ActionButton().IsClickable());
            panel.SetButtonText(id, theApp.m_pUiText->Text(30), GameDetailPanel::kOpen);
            EXPECT_TRUE(panel.ActionButton().IsClickable());
        }
    }
}

// The game already shown is not read again, so the changed state and name leave title, label and
// page 2 untouched.
TEST_F(GameDetailPanelTest, SameGameAgainChangesNothingEvenWithANewState) {
    GameInfo& game = catalogue.AddGame(3, L"连连看", L"", 2);
    panel.ShowGame(game);
    panel.ShowPicture(nullptr, 2);
    game.state = GS_DOWNLOADED;
    game.name = "changed";
    panel.ShowGame(game);
    EXPECT_EQ(ShownText(panel.TitleText()), L"连连看");
    EXPECT_EQ(ButtonLabels(panel.ActionButton()), L"开始下载");
    EXPECT_EQ(panel.CurrentPage(), 2);
}

TEST_F(GameDetailPanelTest, OnlyCachedPicturesGetPagesNumberedWithoutGaps) {
    GameInfo& game = catalogue.AddGame(4, L"祖玛", L"", 3);
    // The list becomes 4_1, missing, 4_2, 4_3, ../outside.png; only the three drawn files under
    // pic get pages, numbered 1 to 3 with no gap, although outside.png exists in the program
    // folder.
    game.piclist.insert(game.piclist.begin() + 1, "pic/missing.png");
    game.piclist.push_back("../outside.png");
    catalogue.DrawPicture("outside.png", {50, 50}, Qt::red, L"");
    panel.ShowGame(game);
    ASSERT_EQ(panel.PageButtons().size(), 3u);
    EXPECT_EQ(panel.PageButtons().at(1).name, "pic/4_1.png");
    EXPECT_EQ(panel.PageButtons().at(2).name, "pic/4_2.png");
    EXPECT_EQ(panel.PageButtons().at(3).name, "pic/4_3.png");
    EXPECT_EQ(panel.CurrentPage(), 1);
    EXPECT_EQ(host.view.Content(), L"pic/4_1.png");
    EXPECT_TRUE(panel.PageButtons().at(1).text->IsChosen());
    panel.ShowPicture(nullptr, 3);
    EXPECT_EQ(host.view.Content(), L"pic/4_3.png");
    EXPECT_FALSE(panel.PageButtons().at(1).text->IsChosen());
    panel.ShowPicture(nullptr, 9);  // no such page: the current one stays
    EXPECT_EQ(panel.CurrentPage(), 3);

    GameInfo& bare = catalogue.AddGame(5, L"扫雷", L"", 0);
    // With no listed file present there are no page buttons and the view falls back to the default
    // picture.
    bare.piclist = {"pic/gone1.png", "pic/gone2.png"};
    panel.ShowGame(bare);
    EXPECT_TRUE(panel.PageButtons().empty());
    EXPECT_EQ(host.view.Content(), L"");
    EXPECT_EQ(host.view.Picture().size(), QSize(320, 240));
}

// Status 1 for another id returns false and changes nothing; for the shown game it swaps the
// action button for progress and a stop button. An unknown status returns true but keeps 42, and
// stop posts GA_CANCEL and brings the button back, as status 0 does.
TEST_F(GameDetailPanelTest, ProgressReplacesTheButtonOnlyForTheShownGame) {
    panel.ShowGame(catalogue.AddGame(8, L"坦克大战"));
    EXPECT_FALSE(panel.SetDownloadState(9, 1, 50));
    EXPECT_FALSE(panel.ProgressShown());
    EXPECT_TRUE(panel.SetDownloadState(8, 1, 42));
    EXPECT_TRUE(panel.ProgressShown());
    EXPECT_FALSE(panel.ActionButton().IsVisible());
    EXPECT_TRUE(panel.StopButton().IsVisible());
    EXPECT_TRUE(panel.SetDownloadState(8, 7, 10));  // unknown status: nothing changes
    EXPECT_EQ(panel.Percent(), 42);

    mainWindow.Clear();
    panel.OnButtonClick(nullptr, GameDetailPanel::kStop);
    EXPECT_FALSE(panel.ProgressShown());
    EXPECT_TRUE(panel.ActionButton().IsVisible());
    ASSERT_EQ(mainWindow.Messages().size(), 1u);
    EXPECT_EQ(mainWindow.Messages()[0].wParam, MakeParam(8, GA_CANCEL));

    panel.SetDownloadState(8, 1, 0);
    EXPECT_TRUE(panel.SetDownloadState(8, 0, 0));
    EXPECT_FALSE(panel.ProgressShown());
    EXPECT_EQ(ButtonLabels(panel.ActionButton()), L"开始下载");
}

TEST_F(GameDetailPanelTest, ProgressBarFillsNinetyFourPixelsAtFullPercent) {
    panel.ShowGame(catalogue.AddGame(8, L"坦克大战"));
    const QImage& bar = theApp.m_pSkin->progressImage;
    const QColor fill = bar.pixelColor(3, 5);
    const QColor track = bar.pixelColor(5, 5);
    ASSERT_NE(fill, track);
    // The bar lies at (R - 115, B - 44): R = 655, B = 590.
    const int x = 540 + 3;
    const int y = 546 + 5;
    const struct {
        int percent;
        int filledTo;  // pixels from x that show the fill
    } cases[] = {{100, 94}, {50, 47}, {0, 0}, {130, 94}};
    for (const auto& row : cases) {
        panel.SetDownloadState(8, 1, row.percent);
        const QImage shown = host.grab().toImage();
        // At 0 nothing may be filled, so only the first pixel past the fill is checked.
        if (row.filledTo > 0) {
            EXPECT_EQ(shown.pixelColor(x + row.filledTo - 1, y), fill) << row.percent;
        }
        EXPECT_NE(shown.pixelColor(x + row.filledTo, y), fill) << row.percent;
    }
}

// Writes rendered images of the panel on picture page 2, with 63% progress, and after an empty
// GameInfo.
TEST_F(GameDetailPanelTest, RendersAGameWithPicturesAndProgress) {
    GameInfo& game = catalogue.AddGame(12, L"泡泡龙", L"(Bubble/Dragon)", 4);
    game.sizetext = "8.3m";
    panel.ShowGame(game);
    panel.ShowPicture(nullptr, 2);
    GuiTest::Pump();
    ClientSkinFixture::Render(host, "detail_panel");
    panel.SetDownloadState(12, 1, 63);
    GuiTest::Pump();
    ClientSkinFixture::Render(host, "detail_panel_progress");
    panel.ShowGame(GameInfo());
    GuiTest::Pump();
    ClientSkinFixture::Render(host, "detail_panel_empty");
}

// The text a markup text shows as laid out, its parts joined.
QString LaidOut(const MarkupText& text) {
    QString shown;
    for (const MarkupLayoutItem& item : text.Layout().Items()) shown += item.text;
    return shown;
}

// Names of 70 characters keep to the panel, cut with "…": the title ends 10 before the panel's
// right edge, the source name 5 before the button beside it. The panel as drawn with them
// differs from the panel with short names only there; in a wider window more of them shows.
TEST_F(GameDetailPanelTest, LongNamesEndWithinThePanelCutWithAnEllipsis) {
    const std::wstring longName =
        L"超级无敌宇宙星际大冒险之银河守护者传奇：暗影帝国的崛起 Galaxy Guardians Rise of the Empire";
    const std::wstring longSource =
        L"Super Galaxy Guardians and the Rise of the Shadow Empire, Deluxe Edition";
    panel.ShowGame(catalogue.AddGame(20, L"星际矿工", L"Miner"));
    host.repaint();
    const QImage withShortNames = host.grab().toImage();
    panel.ShowGame(catalogue.AddGame(21, longName, longSource));
    host.repaint();
    const QImage withLongNames = host.grab().toImage();

    // At 970 x 630 the panel spans x 144 to 655; the title stands at y 516, the source name at
    // y 541 beside the button at x 540.
    const QRect titleChange = DrawnText::ChangedArea(withShortNames, withLongNames, QRect(0, 516, 970, 25));
    const QRect sourceChange = DrawnText::ChangedArea(withShortNames, withLongNames, QRect(0, 541, 970, 25));
    ASSERT_FALSE(titleChange.isEmpty() || sourceChange.isEmpty());
    EXPECT_GE(titleChange.left(), 154);
    EXPECT_LT(titleChange.right(), 655 - 10) << "the title reaches x " << titleChange.right();
    EXPECT_GE(sourceChange.left(), 154);
    EXPECT_LT(sourceChange.right(), 540 - 5) << "the source name reaches x " << sourceChange.right();
    const QString title = LaidOut(panel.TitleText());
    EXPECT_TRUE(title.endsWith(QChar(0x2026)));
    EXPECT_TRUE(LaidOut(panel.SourceNameText()).endsWith(QChar(0x2026)));

    // At 1270 wide the panel lays out again and the cut title keeps more characters, yet still
    // ends 20 short of the area's width.
    panel.Resize(1270, 630);
    panel.RefreshView();
    EXPECT_GT(LaidOut(panel.TitleText()).size(), title.size());
    EXPECT_LE(panel.TitleText().Bounds().right(), panel.Area().width() - 20);
}

}  // namespace
