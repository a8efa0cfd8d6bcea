#include <gtest/gtest.h>

#include <functional>

#include <QTimer>

#include "ClientSkinFixture.h"
#include "GuiTest.h"
#include "client/ui/MsgBox.h"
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
    {"CloseLinkOfOneButtonBox", false, [](MsgBox& box) { GuiTest::Click(box, {128, 9}); }, IDCANCEL},
    {"Enter", true, [](MsgBox& box) { GuiTest::Key(box, Qt::Key_Return); }, IDOK},
    {"KeypadEnter", false, [](MsgBox& box) { GuiTest::Key(box, Qt::Key_Enter); }, IDOK},
    {"Escape", true, [](MsgBox& box) { GuiTest::Key(box, Qt::Key_Escape); }, IDCANCEL},
    {"CloseCommand", false, [](MsgBox& box) { box.close(); }, IDCANCEL},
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

TEST_F(MsgBoxTest, OneButtonBoxHasNoSecondButtonAndKeepsItsSize) {
    MsgBox box(L"Warning", L"同时下载的游戏已达到最大个数，请稍后再试。这一行很长很长很长。", false);
    box.show();
    GuiTest::Pump();
    EXPECT_EQ(box.size(), QSize(150, 100));
    GuiTest::Click(box, {108, 81});  // where a second button would be
    EXPECT_TRUE(box.isVisible());
    EXPECT_EQ(box.result(), 0);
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

}  // namespace
