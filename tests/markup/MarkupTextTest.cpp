/*
 * Drives a MarkupText button inside a live test window with real mouse events. The fixture shares
 * one library, one four-face picture and a click recorder across a test. The checks cover which
 * clicks reach the handler and which fall through to the window body. They also cover which areas
 * get repainted after markup or visibility changes, how the drawn face follows the mouse and link
 * state, and how a text destroyed in its own callback, or a library destroyed before the window,
 * is handled.
 */
#include <gtest/gtest.h>

#include <QDialog>
#include <QPainter>

#include "GuiTest.h"
#include "MarkupFixture.h"

namespace {

class MarkupTextTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { GuiTest::EnsureApplication(); }

    // The button is drawn at (20, 30) and the window is shown before events are pumped, so every
    // test starts with the button painted and able to take clicks.
    void SetUp() override {
        button = library.CreateText();
        faces = pictures.Faces({40, 20}, {Qt::red, Qt::green, Qt::blue, Qt::yellow});
        SetButton(button, 7);
        window.Draw(button, {20, 30});
        window.show();
        GuiTest::Pump();
    }

    // Fills the face id and the label into the markup, then registers the recorder so each click
    // appends the given parameter.
    void SetButton(MarkupText* text, int parameter) {
        text->SetMarkup(
            L"/global,c=ffffff,font,font_height=12//a,p5=%d,btn_width=50,btn_height=23,btn_text='%s'/",
            faces->GetId(), L"确定");
        text->SetClickCallback(MarkupText::kClickEvent, parameter, &clicks, &ClickRecorder::OnClick);
    }

    // The button spans x 20 to 69 and y 30 to 52, 50 by 23 from its origin, so (45, 41) lies 25
    // and 11 pixels into it, at its middle.
    const QPoint inside{45, 41};
    MarkupLibrary library;
    MarkupPictures pictures{library};
    MarkupTestWindow window;
    ClickRecorder clicks;
    MarkupText* button = nullptr;
    MarkupImage* faces = nullptr;
};

TEST_F(MarkupTextTest, ClickCallsTheHandlerWithItsParameterAndNeverStartsTheBodyDrag) {
    GuiTest::Click(window, inside);
    // A click on the button reaches the handler and does not count as a press on the window body.
    EXPECT_EQ(clicks.parameters, std::vector<int>{7});
    EXPECT_EQ(window.bodyPresses, 0);

    // A click away from any link counts only as a body press.
    GuiTest::Click(window, {300, 200});
    EXPECT_EQ(clicks.parameters.size(), 1u);
    EXPECT_EQ(window.bodyPresses, 1);
}

TEST_F(MarkupTextTest, ReleaseOutsideThePressedLinkClicksNothing) {
    GuiTest::Press(window, inside);
    GuiTest::Move(window, {300, 200}, true);
    GuiTest::Release(window, {300, 200});
    EXPECT_TRUE(clicks.parameters.empty());
}

TEST_F(MarkupTextTest, HiddenTextsTextsWithNewMarkupAndBlockedWindowsDoNotClick) {
    button->SetVisible(0, 1);
    GuiTest::Click(window, inside);
    EXPECT_TRUE(clicks.parameters.empty());
    EXPECT_EQ(window.bodyPresses, 1);  // a hidden button is body

    button->SetVisible(1, 1);
    // Markup set afresh leaves this text with no recorded click, as the check below shows, until
    // SetButton registers the callback again.
    button->SetMarkup(L"/a,p5=%d/", faces->GetId());
    GuiTest::Click(window, inside);
    EXPECT_TRUE(clicks.parameters.empty());

    SetButton(button, 3);
    // A disabled window and, below, an open modal dialog each keep the click from reaching the
    // handler; once the dialog hides, the same click records 3.
    window.setEnabled(false);
    GuiTest::Click(window, inside);
    window.setEnabled(true);
    EXPECT_TRUE(clicks.parameters.empty());

    QDialog modal;
    modal.setModal(true);
    modal.show();
    GuiTest::Pump();
    GuiTest::Click(window, inside);
    EXPECT_TRUE(clicks.parameters.empty());
    modal.hide();
    GuiTest::Click(window, inside);
    EXPECT_EQ(clicks.parameters, std::vector<int>{3});
}

TEST_F(MarkupTextTest, ATextDestroyedInItsOwnCallbackIsFreedAfterItReturns) {
    // The callback destroys the text it was called for and then still reads it, so the text must
    // stay alive until the callback returns.
    clicks.also = [this](MarkupText* text, int) {
        library.DestroyObject(text);
        // Still alive here: reading it must be safe under the sanitizers.
        EXPECT_FALSE(text->Document().spans.empty());
    };
    const int id = button->GetId();
    GuiTest::Click(window, inside);
    EXPECT_EQ(clicks.parameters.size(), 1u);
    // After the callback returns, the library no longer finds the text by its id, and a later
    // click records nothing more.
    EXPECT_EQ(library.FindText(id), nullptr);
    clicks.also = nullptr;
    GuiTest::Click(window, inside);
    EXPECT_EQ(clicks.parameters.size(), 1u);
}

TEST_F(MarkupTextTest, SetMarkupAndSetVisibleRepaintTheOldAndTheNewArea) {
    // The button's first area, at its drawn origin with its 50 by 23 size.
    const QRect oldArea(20, 30, 50, 23);
    window.repainted = QRegion();
    button->SetMarkup(L"/global,c=ffffff,font,font_height=12//a,p5=%d,btn_width=80,btn_height=30/",
                      faces->GetId());
    GuiTest::Pump();
    EXPECT_TRUE(window.repainted.contains(oldArea));
    // The new 80 by 30 button must be repainted along with the old area, while a far area stays
    // untouched.
    EXPECT_TRUE(window.repainted.contains(QRect(20, 30, 80, 30)));
    EXPECT_FALSE(window.repainted.contains(QRect(200, 200, 10, 10)));

    window.repainted = QRegion();
    button->SetVisible(0, 1);
    GuiTest::Pump();
    EXPECT_TRUE(window.repainted.contains(QRect(20, 30, 80, 30)));
}

TEST_F(MarkupTextTest, FacesFollowTheMouseUnlessTheLinkIsHeldChosen) {
    // The faces map to red for normal, green for hover, blue for pressed and yellow for chosen, as
    // set in SetUp.
    const QPoint face(22, 32);  // inside the button, away from its label
    EXPECT_EQ(PixelAt(window, face), 0xff0000u);
    GuiTest::Move(window, inside);
    GuiTest::Pump();
    EXPECT_EQ(PixelAt(window, face), 0x00ff00u);
    GuiTest::Press(window, inside);
    GuiTest::Pump();
    EXPECT_EQ(PixelAt(window, face), 0x0000ffu);
    GuiTest::Release(window, inside);
    GuiTest::Move(window, {300, 200});
    button->SetLinkState(MarkupText::kLinkChosen);
    GuiTest::Pump();
    EXPECT_EQ(PixelAt(window, face), 0xffff00u);
    // State 1 brings back the normal red face even though the mouse has left.
    button->SetLinkState(1);
    GuiTest::Pump();
    EXPECT_EQ(PixelAt(window, face), 0xff0000u);
}

}  // namespace

namespace {

// The library is destroyed inside the block while the window it drew into lives on. A later click
// and repaint must then count only as a body press.
TEST(MarkupLibraryLifetimeTest, AWindowThatOutlivesTheLibraryKeepsNoHookIntoIt) {
    GuiTest::EnsureApplication();
    MarkupTestWindow window;
    window.show();
    {
        MarkupLibrary library;
        MarkupText* text = library.CreateText();
        text->SetMarkup(L"/a,c=ffffff/link");
        QImage image(100, 40, QImage::Format_ARGB32);
        QPainter painter(&image);
        text->DrawAt(painter, 10, 10, &window, 0);
    }
    GuiTest::Click(window, {15, 15});
    window.update();
    GuiTest::Pump();
    EXPECT_EQ(window.bodyPresses, 1);
}

// New markup repaints every pixel the old text painted, also glyphs that reach above or
// below their line, so nothing of an old title stays behind.
TEST_F(MarkupTextTest, NewMarkupRepaintsEveryPixelTheOldTextPainted) {
    MarkupText* title = library.CreateText();
    title->SetMarkup(L"/c=ffffff,font,font_face=宋体,font_height=13,font_bold=1/%s",
                     L"Orbelle-设置 ÁÇjy 星际矿工");
    window.Draw(title, {20, 100});
    window.repaint();
    // Paints the title alone onto black, so every non-black pixel marks ink the old text put down,
    // including strokes outside its line box.
    QImage alone(window.size(), QImage::Format_ARGB32);
    alone.fill(Qt::black);
    {
        QPainter painter(&alone);
        title->Paint(painter, {20, 100});
    }
    QRegion ink;
    for (int y = 0; y < alone.height(); ++y)
        for (int x = 0; x < alone.width(); ++x)
            if ((alone.pixel(x, y) & 0xffffff) != 0) ink += QRect(x, y, 1, 1);
    ASSERT_FALSE(ink.isEmpty());
    window.repainted = QRegion();
    title->SetMarkup(L"/c=ffffff,font,font_face=宋体,font_height=13,font_bold=1/暂无");
    // Waits until the window has received its repaint after the new markup.
    ASSERT_TRUE(GuiTest::PumpUntil([&] { return !window.repainted.isEmpty(); }));
    // Any ink pixel left outside the repainted region fails the test, and the message gives the y
    // of what was left.
    EXPECT_TRUE((ink - window.repainted).isEmpty())
        << "left unpainted: " << (ink - window.repainted).boundingRect().y();
}

}  // namespace
