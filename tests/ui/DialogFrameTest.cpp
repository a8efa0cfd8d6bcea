#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <QDialog>

#include "ClientSkinFixture.h"
#include "DownloadManagerFixture.h"
#include "DrawnText.h"
#include "GuiTest.h"
#include "RecordingSink.h"
#include "client/ui/CheckDetialDlg.h"
#include "client/ui/DialogFrame.h"
#include "client/ui/GameSetDlg.h"

namespace {

struct FramedDialog {
    const char* name;
    std::function<std::unique_ptr<QDialog>(WindowHandle mainWindow)> make;
};

void PrintTo(const FramedDialog& row, std::ostream* out) {
    *out << row.name;
}

const FramedDialog kDialogs[] = {
    {"DownloadManager", [](WindowHandle main) { return std::make_unique<CheckDetialDlg>(main); }},
    {"Settings", [](WindowHandle) { return std::make_unique<GameSetDlg>(); }},
};

class DialogTitleStripTest : public ::testing::TestWithParam<FramedDialog> {
  protected:
    DownloadManagerFixture fixture;
    RecordingSink mainWindow;
};

// The title and the close button's cross stand on one middle: that of the lit title strip.
TEST_P(DialogTitleStripTest, TitleAndCloseCrossShareTheMiddleOfTheTitleStrip) {
    std::unique_ptr<QDialog> dialog = GetParam().make(mainWindow.Handle());
    dialog->show();
    GuiTest::Pump();
    const QImage shown = dialog->grab().toImage();
    const int width = dialog->width();
    const int strip = DialogFrame::kTitleStripHeight;
    const int top = DialogFrame::kTitleStripTop;
    // The title from the left edge to well before the close button; the cross within its face.
    const auto title = DrawnText::InkRows(shown, QRect(4, top, width - 100, strip));
    const auto cross = DrawnText::InkRows(shown, QRect(width - 50, top, 38, strip));
    ASSERT_TRUE(title && cross);
    const double middle = top + (strip - 1) / 2.0;
    EXPECT_LE(std::abs(title->Centre() - middle), 1.0) << "title rows " << title->first << "-" << title->last;
    EXPECT_LE(std::abs(cross->Centre() - middle), 1.0) << "cross rows " << cross->first << "-" << cross->last;
    EXPECT_LE(std::abs(title->Centre() - cross->Centre()), 0.5)
        << "title rows " << title->first << "-" << title->last << ", cross rows " << cross->first << "-"
        << cross->last;
    // Under the mouse the close button's face fills the strip and no more.
    GuiTest::Move(*dialog, {width - 31, top + strip / 2});
    GuiTest::Pump();
    ClientSkinFixture::Render(*dialog, std::string("title_strip_close_hover_") + GetParam().name);
}

// The tab names stand in white on the tab column, on the chosen tab's face as on the others.
TEST_P(DialogTitleStripTest, TabNamesReadAtSevenToOne) {
    std::unique_ptr<QDialog> dialog = GetParam().make(mainWindow.Handle());
    dialog->show();
    GuiTest::Pump();
    const QImage shown = dialog->grab().toImage();
    for (int tab = 0; tab < 3; ++tab) {
        // Tab faces at (5, 25 + 30 * tab), names drawn 15 to the right and 10 down.
        const QRect name(14, 25 + 30 * tab + 5, 90, 20);
        EXPECT_GE(DrawnText::LowestTextContrast(shown, name), 7.0) << "tab " << tab + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(DialogFrame, DialogTitleStripTest, ::testing::ValuesIn(kDialogs),
                         [](const ::testing::TestParamInfo<FramedDialog>& row) {
                             return std::string(row.param.name);
                         });

}  // namespace
