#include <gtest/gtest.h>

#include <climits>
#include <cwctype>
#include <functional>

#include <QFontMetrics>
#include <QTimer>

#include "ClientSkinFixture.h"
#include "DrawnText.h"
#include "GuiTest.h"
#include "client/ui/MsgBox.h"
#include "markup/MarkupFonts.h"
#include "markup/MarkupText.h"
#include "platform/DialogResult.h"

namespace {

struct ResultCase {
    const char* name;
    bool twoButtons;
    std::function<void(MsgBox&)> act;
    int result;
};

void PrintTo(const ResultCase& row, std::ostream* out) { *out << row.name; }

// Button faces: the first of a one-button box at (50, 70), of a two-button box at (16, 70),
// the second at (83, 70), each 50 x 23; the close link at (110, 0).
const ResultCase kCases[] = {
    {"OneButtonOk", false, [](MsgBox& box) { GuiTest::Click(box, {75, 81}); }, IDOK},
    {"TwoButtonsFirst", true, [](MsgBox& box) { GuiTest::Click(box, {41, 81}); }, IDOK},
    {"TwoButtonsSecond", true, [](MsgBox& box) { GuiTest::Click(box, {108, 81}); }, IDCANCEL},
    {"CloseLinkOfTwoButtonBox", true, [](MsgBox& box) { GuiTest::Click(box, {128, 9}); }, IDCANCEL},
    {"Enter", true, [](MsgBox& box) { GuiTest::Key(box, Qt::Key_Return); }, IDOK},
    {"KeypadEnter", false, [](MsgBox& box) { GuiTest::Key(box, Qt::Key_Enter); }, IDOK},
    {"Escape", true, [](MsgBox& box) { GuiTest::Key(box, Qt::Key_Escape); }, IDCANCEL},
    {"CloseCommand", true, [](MsgBox& box) { box.close(); }, IDCANCEL},
    // A box with one button has one answer.
    {"CloseLinkOfOneButtonBox", false, [](MsgBox& box) { GuiTest::Click(box, {128, 9}); }, IDOK},
    {"EscapeOfOneButtonBox", false, [](MsgBox& box) { GuiTest::Key(box, Qt::Key_Escape); }, IDOK},
    {"CloseCommandOfOneButtonBox", false, [](MsgBox& box) { box.close(); }, IDOK},
};

class MsgBoxResultTest : public ::testing::TestWithParam<ResultCase> {
protected:
    static void SetUpTestSuite() { ClientSkinFixture::EnsureSkin(); }
};

TEST_P(MsgBoxResultTest, ModalRunReturnsTheChosenResult) {
    MsgBox box(L"Orbelle", L"下载的文件已损坏，是否重新下载？", GetParam().twoButtons);
    QTimer::singleShot(0, &box, [&box] {
        GuiTest::Pump();
        GetParam().act(box);
    });
    EXPECT_EQ(box.exec(), GetParam().result);
}

INSTANTIATE_TEST_SUITE_P(MsgBox, MsgBoxResultTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ResultCase>& row) { return std::string(row.param.name); });

class MsgBoxTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ClientSkinFixture::EnsureSkin(); }
};

TEST_F(MsgBoxTest, OneButtonBoxHasNoSecondButton) {
    MsgBox box(L"Warning", L"请关闭设置窗体！", false);
    box.show();
    GuiTest::Pump();
    EXPECT_EQ(box.size(), QSize(150, 100));
    GuiTest::Click(box, {108, 81});  // where a second button would be
    EXPECT_TRUE(box.isVisible());
    EXPECT_EQ(box.result(), 0);
}

// The title and the close button's cross stand on one middle: that of the lit strip at the top.
// A title's letters are judged down to the row of the line they stand on, without what hangs
// further below it. Letters that reach the ascenders' height are level with the cross, as the
// framed dialogs' titles are; a title whose tallest letters are capitals starts a row lower.
TEST_F(MsgBoxTest, TitleAndCloseCrossShareTheMiddleOfTheTopStrip) {
    struct Title {
        const wchar_t* text;
        double levelWithin;
    };
    for (const Title title : {Title{L"Orbelle", 0.5}, Title{L"联系我们", 0.5}, Title{L"Warning", 1.0}}) {
        MsgBox box(title.text, L"内容", false);
        box.show();
        GuiTest::Pump();
        const QImage shown = box.grab().toImage();
        const MarkupText& titleText = box.TitleText();
        const MarkupLayoutItem& first = titleText.Layout().Items().front();
        const int baseline = titleText.CurrentPlacement().origin.y() + first.rect.top() +
                             QFontMetrics(MarkupFonts::FontFor(first.style)).ascent();
        // The strip: the top band and the row where the body's gradient starts from its light end.
        constexpr int kStripRows = 21;
        const auto letters = DrawnText::InkRows(shown, QRect(3, 2, 100, baseline - 1));
        const auto cross = DrawnText::InkRows(shown, QRect(112, 2, 30, kStripRows - 2));
        ASSERT_TRUE(letters && cross);
        const double middle = (kStripRows - 1) / 2.0;
        const std::string name = QString::fromWCharArray(title.text).toStdString();
        EXPECT_LE(std::abs(letters->Centre() - middle), 1.0)
            << name << ": title rows " << letters->first << "-" << letters->last;
        EXPECT_LE(std::abs(cross->Centre() - middle), 1.0)
            << name << ": cross rows " << cross->first << "-" << cross->last;
        EXPECT_LE(std::abs(letters->Centre() - cross->Centre()), title.levelWithin)
            << name << ": title rows " << letters->first << "-" << letters->last << ", cross rows "
            << cross->first << "-" << cross->last;
    }
}

// Under the mouse the close button's face lights the top strip (rows 0 to 20) below the frame's
// edge, and no row of the body.
TEST_F(MsgBoxTest, CloseFaceUnderTheMouseStaysInTheTopStrip) {
    MsgBox box(L"Orbelle", L"内容", true);
    box.show();
    GuiTest::Pump();
    const QImage resting = box.grab().toImage();
    GuiTest::Move(box, {128, 9});
    GuiTest::Pump();
    const QImage hovered = box.grab().toImage();
    const QRect face = DrawnText::ChangedArea(resting, hovered, hovered.rect());
    ClientSkinFixture::Render(box, "msgbox_close_hover");
    ASSERT_FALSE(face.isEmpty());
    EXPECT_GE(face.top(), 1);
    EXPECT_LE(face.bottom(), 20) << "the face reaches row " << face.bottom();
}

TEST_F(MsgBoxTest, TheBodyDragsTheBoxAndTheButtonsDoNot) {
    MsgBox box(L"Orbelle", L"内容", true);
    box.show();
    GuiTest::Pump();
    const QPoint start = box.pos();
    GuiTest::Press(box, {60, 50});
    GuiTest::Move(box, {90, 65}, true);
    GuiTest::Release(box, {90, 65});
    EXPECT_EQ(box.pos(), start + QPoint(30, 15));

    const QPoint before = box.pos();
    GuiTest::Press(box, {41, 81});
    GuiTest::Move(box, {60, 90}, true);
    EXPECT_EQ(box.pos(), before);
}

TEST_F(MsgBoxTest, RendersLegiblyInBothForms) {
    MsgBox one(L"Warning", L"请先关闭下载管理和设置窗口。", false);
    one.show();
    GuiTest::Move(one, {75, 81});  // the button under the mouse
    GuiTest::Pump();
    const auto onePath = ClientSkinFixture::Render(one, "msgbox_one_button");
    MsgBox two(L"Orbelle", L"游戏文件已损坏，是否重新下载？", true);
    two.show();
    GuiTest::Pump();
    const auto twoPath = ClientSkinFixture::Render(two, "msgbox_two_buttons");
    EXPECT_TRUE(std::filesystem::exists(onePath));
    EXPECT_TRUE(std::filesystem::exists(twoPath));
    // The slash of plain text shows as one slash: the message is escaped for the markup.
    MsgBox slash(L"A/B", L"1/2", false);
    EXPECT_EQ(slash.windowTitle(), QStringLiteral("A/B"));
}

// Every text the client shows in a box, with the longest names and paths it tells, laid out in it:
// one line, or more broken between words, never a point or closing mark alone at a line's
// start, never over the button or the frame. A message of more than two lines makes the box
// taller, its button below the last line.
struct MessageCase {
    const wchar_t* text;
    int lines;
    // Where a path's slashes and quotes reach the line below, lines touch: how many bands their
    // ink makes then (0: one a line).
    int inkBands = 0;
};

const MessageCase kMessages[] = {
    {L"路径不存在！", 1},
    {L"下载个数不能为空！", 1},
    {L"最大下载个数必须在1到10之间！", 2},
    {L"无法添加开机自动启动！", 1},
    {L"无法取消开机自动启动！", 1},
    {L"请输入搜索关键词！", 1},
    {L"请关闭查看详情窗体！", 1},
    {L"请关闭设置窗体！", 1},
    {L"下载个数达到最大！", 1},
    {L"磁盘空间不足，请清理磁盘！", 2},
    {L"support@orbelle.example", 1},
    {L"删除游戏文件失败！", 1},
    {L"打开压缩包失败,是否重新下载？", 2},
    {L"解压失败！", 1},
    {L"配置文件不存在！", 1},
    {L"可执行文件不存在！", 1},
    {L"无法保存游戏状态，请检查磁盘空间和权限！", 2},
    {L"游戏列表损坏，另存为 gamelist.xml.bad", 2},
    {L"游戏列表损坏，另存为 gamelist.xml.bad-2", 3},
    {L"游戏列表损坏，另存为 gamelist.xml.bad-99", 3},
    {L"游戏列表损坏，且无法另存，请检查程序目录的权限！", 3},
    {L"《一二三四五六七八九十一二三四五…》、《一二三四五六七八九十一二三四五…》、《一二三四五六七八九十一二三四五…》"
     L"等10个游戏下载失败，请稍后重新下载！",
     8},
    {L"游戏《一二三四五六七八九十一二三四五…》：磁盘空间不足，请清理磁盘！", 4},
    {L"游戏《星际矿工》的新版本无法安装：“game/134/data”是文件夹，新版本在此处是文件，请移走它后重新下载！", 6, 4},
    {L"游戏《A》的新版本无法安装：“game/134/data/levels/forest/t…large/variant-07/tile-0031.png”是文件夹，"
     L"新版本在此处是文件，请移走它后重新下载！",
     8, 3},
    {L"游戏《B》、《D》下载失败，请稍后重新下载！\n游戏《C》：磁盘空间不足，请清理磁盘！\n"
     L"游戏《A》的新版本无法安装：“game/1/data”是文件夹，新版本在此处是文件，请移走它后重新下载！",
     11, 9},
};

TEST_F(MsgBoxTest, EveryMessageStandsAboveTheButtonAndBreaksBetweenWords) {
    const std::wstring_view noLineStart = L"！？。，、；：）,.!?;:)";
    for (const MessageCase& message : kMessages) {
        const std::wstring text = message.text;
        MsgBox box(L"Orbelle", text, false);
        box.show();
        GuiTest::Pump();
        std::vector<std::wstring> lines;
        int lineTop = INT_MIN;
        for (const MarkupLayoutItem& item : box.MessageText().Layout().Items()) {
            if (item.rect.top() != lineTop) lines.emplace_back();
            lineTop = item.rect.top();
            lines.back() += item.text.toStdWString();
        }
        const std::string name = QString::fromStdWString(text).toStdString();
        EXPECT_EQ(static_cast<int>(lines.size()), message.lines) << name;
        for (size_t i = 1; i < lines.size(); ++i) {
            EXPECT_EQ(noLineStart.find(lines[i].front()), std::wstring_view::npos) << name;
            const wchar_t before = lines[i - 1].back(), after = lines[i].front();
            auto latin = [](wchar_t c) { return c < 0x80 && std::iswalnum(c); };
            EXPECT_FALSE(latin(before) && latin(after)) << name << ": a word split";
        }
        EXPECT_EQ(box.width(), 150) << name;
        EXPECT_EQ(box.height() > 100, message.lines > 2) << name << ": height " << box.height();
        // Message at (10, 40), within the frame's inner edge at x 148 and above the button.
        const int buttonsTop = box.ButtonsTop();
        EXPECT_EQ(buttonsTop, box.height() - 30) << name;
        const QRect painted = box.MessageText().PaintBounds().translated(10, 40);
        EXPECT_LT(painted.bottom(), buttonsTop) << name;
        EXPECT_LT(painted.right(), 148) << name;
        // As drawn: the message's ink stands in as many bands of rows as it has lines, all of them
        // above the button.
        const QImage shown = box.grab().toImage();
        EXPECT_EQ(static_cast<int>(DrawnText::InkBands(shown, QRect(3, 38, 144, buttonsTop - 38)).size()),
                  message.inkBands > 0 ? message.inkBands : message.lines)
            << name;
        ClientSkinFixture::Render(box, "msgbox_message_" + std::to_string(&message - kMessages));
        // The button stands where the box says: a click on it answers the box.
        GuiTest::Click(box, {75, buttonsTop + 11});
        EXPECT_EQ(box.result(), IDOK) << name;
    }
}

}  // namespace
