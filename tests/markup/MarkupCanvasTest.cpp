/*
 * Checks that a MarkupCanvas attached to a window shows and clicks its objects where its offset
 * puts them. Objects are added at content coordinates and SlideTo moves the content; after
 * GuiTest::Pump, window pixels and the parameters ClickRecorder collects confirm the result. The
 * fixture attaches a canvas under a 35-pixel band of a 519-pixel-wide window before each test, and
 * the tests add texts built from solid pictures. Content outside the attached area or the window
 * must neither paint nor click, and objects destroyed or cleared stop showing.
 */
#include <gtest/gtest.h>

#include <QPainter>

#include "GuiTest.h"
#include "MarkupFixture.h"
#include "markup/MarkupCanvas.h"
#include "markup/MarkupWindowSkin.h"

namespace {

// A pane as the download manager makes it: attached below its header over a content area
// a million pixels wide, one page of rows 519 pixels wide after another.
class MarkupCanvasTest : public ::testing::Test {
protected:
    // Equal to the window's width, so each page of rows fills the window across.
    static constexpr int kPageWidth = 519;
    static void SetUpTestSuite() { GuiTest::EnsureApplication(); }

    void SetUp() override {
        window.resize(kPageWidth, 400);
        canvas = library.CreateCanvas();
        // Attached at (0, 35) with a 320-pixel-high area, which ends at 355 inside the 400-pixel
        // window.
        canvas->Attach(&window, 0, 35, 1000000, 320);
        window.show();
        GuiTest::Pump();
    }

    // Puts a 40x20 picture at x (page - 1) * 519 + 10, y row * 32, clicking with page * 100 + row;
    // page 3 row 1 sits at (1048, 32) and clicks 301.
    MarkupText* RowButton(int page, int row, QColor color) {
        MarkupText* text = library.CreateText();
        text->SetMarkup(L"/a,p=%d/", pictures.Solid({40, 20}, color)->GetId());
        text->SetClickCallback(MarkupText::kClickEvent, page * 100 + row, &clicks, &ClickRecorder::OnClick);
        canvas->AddObject(text->GetId(), (page - 1) * kPageWidth + 10, row * 32);
        return text;
    }

    MarkupLibrary library;
    MarkupPictures pictures{library};
    MarkupTestWindow window;
    MarkupCanvas* canvas = nullptr;
    ClickRecorder clicks;
};

TEST_F(MarkupCanvasTest, SlidToAPageItsObjectsShowAndClickWhereThePageNowIs) {
    RowButton(1, 0, Qt::red);
    RowButton(3, 1, Qt::green);
    canvas->SlideTo(-2 * kPageWidth, 45, 0, 0);
    GuiTest::Pump();
    // Page 3 row 1 lies at attach (0, 35) + offset (-1038, 45) + (1048, 32).
    EXPECT_EQ(PixelAt(window, {15, 117}), 0x00ff00u);
    // The offsets add to (10, 112), so (15, 117) lies inside the 40x20 green picture for both the
    // pixel check and this click.
    GuiTest::Click(window, {15, 117});
    EXPECT_EQ(clicks.parameters, std::vector<int>{301});
    // Page 1 slid out of the window: its old place is empty and does not click.
    EXPECT_EQ(PixelAt(window, {15, 85}), 0x000000u);
    // Page 1 row 0 is now at x 10 - 1038 = -1028, left of the window.
    GuiTest::Click(window, {15, 85});
    EXPECT_EQ(clicks.parameters.size(), 1u);
}

TEST_F(MarkupCanvasTest, ContentIsCutToTheContentAreaAndTheWindow) {
    MarkupCanvas* small = library.CreateCanvas();
    // A 50x30 area at (100, 100) holding an 80x80 picture, so the blue must stop at x 150 and y
    // 130.
    small->Attach(&window, 100, 100, 50, 30);
    MarkupText* big = library.CreateText();
    big->SetMarkup(L"/a,p=%d/", pictures.Solid({80, 80}, Qt::blue)->GetId());
    big->SetClickCallback(MarkupText::kClickEvent, 5, &clicks, &ClickRecorder::OnClick);
    small->AddObject(big->GetId(), 0, 0);
    GuiTest::Pump();
    EXPECT_EQ(PixelAt(window, {120, 110}), 0x0000ffu);
    EXPECT_EQ(PixelAt(window, {160, 110}), 0x000000u);  // right of the content area
    EXPECT_EQ(PixelAt(window, {120, 140}), 0x000000u);  // below it
    GuiTest::Click(window, {120, 140});
    EXPECT_TRUE(clicks.parameters.empty());
    // The content area moves with the slide and so does the cut.
    small->SlideTo(20, 0, 0, 0);
    GuiTest::Pump();
    EXPECT_EQ(PixelAt(window, {115, 110}), 0x000000u);
    EXPECT_EQ(PixelAt(window, {165, 110}), 0x0000ffu);
}

TEST_F(MarkupCanvasTest, FarContentOfAMillionPixelAreaIsReachable) {
    MarkupText* far = library.CreateText();
    far->SetMarkup(L"/a,p=%d/", pictures.Solid({40, 20}, Qt::yellow)->GetId());
    far->SetClickCallback(MarkupText::kClickEvent, 9, &clicks, &ClickRecorder::OnClick);
    // Placed 999000 into the area and slid by -998990, it lands at x 10, y 35, where (20, 40)
    // falls inside it.
    canvas->AddObject(far->GetId(), 999000, 0);
    canvas->SlideTo(-998990, 0, 0, 0);
    GuiTest::Pump();
    EXPECT_EQ(PixelAt(window, {20, 40}), 0xffff00u);
    GuiTest::Click(window, {20, 40});
    EXPECT_EQ(clicks.parameters, std::vector<int>{9});
}

TEST_F(MarkupCanvasTest, ASlideEndsAtItsTarget) {
    RowButton(2, 0, Qt::red);
    // With 5 as its third argument the slide is still running on return; PumpUntil lets it run to
    // its end.
    canvas->SlideTo(-kPageWidth, 45, 5, 0);
    EXPECT_TRUE(canvas->IsSliding());
    ASSERT_TRUE(GuiTest::PumpUntil([&] { return !canvas->IsSliding(); }));
    EXPECT_EQ(canvas->Offset(), QPoint(-kPageWidth, 45));
    GuiTest::Pump();
    // Page 2 row 0 ends at 519 + 10 - 519 = 10 across and 35 + 45 = 80 down.
    EXPECT_EQ(PixelAt(window, {15, 85}), 0xff0000u);
}

TEST_F(MarkupCanvasTest, ClearingAndDestroyingTakeObjectsOffTheCanvas) {
    MarkupText* first = RowButton(1, 0, Qt::red);
    RowButton(1, 1, Qt::green);
    EXPECT_EQ(canvas->ObjectCount(), 2);
    library.DestroyObject(first);
    EXPECT_EQ(canvas->ObjectCount(), 1);
    canvas->ClearObjects(1);
    EXPECT_EQ(canvas->ObjectCount(), 0);
    GuiTest::Pump();
    // (15, 75) lies in row 1, the green row that outlived the first destroy, so clearing must have
    // taken it off too.
    EXPECT_EQ(PixelAt(window, {15, 75}), 0x000000u);
    GuiTest::Click(window, {15, 75});
    EXPECT_TRUE(clicks.parameters.empty());
    // A canvas destroyed inside a click of one of its own texts goes after the click.
    MarkupText* row = RowButton(1, 0, Qt::red);
    // The callback destroys the clicked text and the canvas itself; the test expects one click
    // recorded and the following Pump to go through, so both must go only after the click has been
    // handled.
    clicks.also = [&](MarkupText*, int) {
        library.DestroyObject(row);
        library.DestroyObject(canvas);
    };
    GuiTest::Click(window, {15, 40});
    EXPECT_EQ(clicks.parameters.size(), 1u);
    GuiTest::Pump();
}

TEST_F(MarkupCanvasTest, WindowSkinPaintsBeneathTheWindowsOwnPainting) {
    window.fillBackground = false;
    // With no background fill, this white square is painted after the texts and must stay above
    // the skin, while (300, 300) shows the skin's magenta although its picture is only 10x10.
    window.extraPaint = [](QPainter& painter) { painter.fillRect(QRect(0, 0, 10, 10), Qt::white); };
    MarkupWindowSkin* skin = library.CreateWindowSkin();
    skin->Attach(&window, 1);
    skin->SetImage(pictures.Solid({10, 10}, Qt::magenta), -1);
    GuiTest::Pump();
    EXPECT_EQ(PixelAt(window, {5, 5}), 0xffffffu);
    EXPECT_EQ(PixelAt(window, {300, 300}), 0xff00ffu);
    library.DestroyObject(skin);
}

}  // namespace
