#include <gtest/gtest.h>

#include <atomic>

#include "ClientSkinFixture.h"
#include "GuiTest.h"
#include "client/core/LoaderMessages.h"
#include "client/core/SplashMessages.h"
#include "client/ui/LoadingDlg.h"
#include "markup/MarkupText.h"
#include "platform/DialogResult.h"
#include "platform/MessageThread.h"

namespace {

using ClientSkinFixture::ShownText;

// One row of the stage table: the stage and kind that LoadStageParam packs, the extra lParam, and
// the text the splash should then show.
struct StageCase {
    const char* name;
    unsigned stage;
    unsigned kind;
    LPARAM lParam;
    const wchar_t* shown;
};

// Lets gtest print a row by its name in failure output.
void PrintTo(const StageCase& row, std::ostream* out) { *out << row.name; }

// The last three rows show that an unknown stage, a failure with no text of its own, or an unknown
// kind leaves the initial "Wait loading" line.
const StageCase kStages[] = {
    {"Skin", kStageSkin, kKindText, 0, L"准备加载皮肤"},
    {"Data", kStageData, kKindText, 0, L"准备加载数据"},
    {"FileRead", kStageFileRead, kKindText, 0, L"载入数据文件成功"},
    {"Details", kStageGameDetails, kKindText, 0, L"正在加载游戏详细信息"},
    {"DetailsFailed", kStageGameDetails, kKindFailure, 0, L"加载游戏详细信息失败"},
    {"ClassList", kStageClassList, kKindText, 0, L"正在加载游戏分类列表"},
    {"FetchList", kStageFetchList, kKindText, 0, L"正在下载更新列表"},
    {"LoadNewest", kStageLoadNewest, kKindText, 0, L"正在载入最新游戏"},
    {"SaveNewest", kStageSaveNewest, kKindText, 0, L"正在保存最新游戏"},
    {"PicturesCounted", kStagePictures, kKindText, LoadPicturesParam(3, 2), L"正在下载最新游戏图片3:2"},
    {"PicturesOfMany", kStagePictures, kKindText, LoadPicturesParam(12, 12), L"正在下载最新游戏图片12:12"},
    {"Settings", kStageSettings, kKindText, 0, L"正在加载设置"},
    {"UnknownStageKeepsTheLine", 2, kKindText, 0, L"Wait loading"},
    {"FailureWithoutTextKeepsTheLine", kStageFileRead, kKindFailure, 0, L"Wait loading"},
    {"UnknownKindKeepsTheLine", kStageSkin, 7, 0, L"Wait loading"},
};

class LoadingDlgStageTest : public ::testing::TestWithParam<StageCase> {
protected:
    static void SetUpTestSuite() { ClientSkinFixture::EnsureSkin(); }
};

TEST_P(LoadingDlgStageTest, ShowsTheStagesLine) {
    // An empty factory gives a splash with no loader, so only the direct OnLoadStage call changes
    // the line.
    LoadingDlg splash(LoadingDlg::LoaderFactory{});
    EXPECT_EQ(splash.OnLoadStage(LoadStageParam(GetParam().stage, GetParam().kind), GetParam().lParam), 0);
    EXPECT_EQ(ShownText(splash.StageText()), GetParam().shown);
}

// Names each instance after its row, so results read by stage.
INSTANTIATE_TEST_SUITE_P(Splash, LoadingDlgStageTest, ::testing::ValuesIn(kStages),
                         [](const ::testing::TestParamInfo<StageCase>& row) { return std::string(row.param.name); });

constexpr UINT WM_FINISH = WM_USER + 200;

// Stands in for the loader: on WM_START_LOAD it reports the stages of a start with two new
// games and stops before the end, which it reports on WM_FINISH.
class StandInLoader : public MessageThread {
public:
    explicit StandInLoader(WindowHandle splash) : m_splash(splash) {
        OnMessage(WM_START_LOAD, [this](WPARAM, LPARAM) {
            ++starts;
            for (unsigned stage : {kStageSkin, kStageData, kStageFileRead, kStageGameDetails, kStageFetchList,
                                   kStageLoadNewest, kStageSaveNewest})
                Post(stage, kKindText, 0);
            Post(kStagePictures, kKindText, LoadPicturesParam(2, 1));
            Post(kStagePictures, kKindText, LoadPicturesParam(2, 2));
            Post(kStageClassList, kKindText, 0);
            Post(kStageSettings, kKindText, 0);
        });
        OnMessage(WM_FINISH, [this](WPARAM, LPARAM) { Post(kStageDone, kKindText, 0); });
    }
    ~StandInLoader() override { Stop(); }

    // Counted on the loader's thread and read by the test's thread, hence atomic.
    std::atomic<int> starts{0};

private:
    void Post(unsigned stage, unsigned kind, LPARAM lParam) {
        PostMessage(m_splash, WM_LOAD_STAGE, LoadStageParam(stage, kind), lParam);
    }
    WindowHandle m_splash;
};

class LoadingDlgTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ClientSkinFixture::EnsureSkin(); }

    // The splash calls this with its handle and takes the returned loader. loader_ keeps a plain
    // pointer to it, which stays valid only while that unique_ptr's holder keeps the loader.
    LoadingDlg::LoaderFactory Factory() {
        return [this](WindowHandle splash) {
            auto loader = std::make_unique<StandInLoader>(splash);
            loader_ = loader.get();
            return loader;
        };
    }
    StandInLoader* loader_ = nullptr;
};

TEST_F(LoadingDlgTest, RunsTheLoaderShowsItsStagesAndEndsAtStageOneHundred) {
    LoadingDlg splash(Factory());
    splash.show();
    ASSERT_NE(loader_, nullptr);
    ASSERT_TRUE(GuiTest::PumpUntil([&] { return ShownText(splash.StageText()) == L"正在加载设置"; }));
    EXPECT_EQ(loader_->starts, 1);
    GuiTest::Pump();
    ClientSkinFixture::Render(splash, "splash_settings");
    splash.OnLoadStage(LoadStageParam(kStagePictures, kKindText), LoadPicturesParam(12, 3));
    GuiTest::Pump();
    ClientSkinFixture::Render(splash, "splash_pictures");

    // Enter, Esc and the close command leave it open.
    GuiTest::Key(splash, Qt::Key_Escape);
    GuiTest::Key(splash, Qt::Key_Return);
    splash.close();
    GuiTest::Pump();
    EXPECT_TRUE(splash.isVisible());

    loader_->PostThreadMessage(WM_FINISH, 0, 0);
    ASSERT_TRUE(GuiTest::PumpUntil([&] { return !splash.isVisible(); }));
    EXPECT_EQ(splash.result(), IDOK);
}

TEST_F(LoadingDlgTest, StageOneHundredOfAnyKindEndsTheModalRun) {
    LoadingDlg splash(LoadingDlg::LoaderFactory{});
    // Posted before exec, so it is handled inside the modal loop. Even with a failure kind, the
    // done stage ends that loop with IDOK.
    PostMessage(splash.Handle(), WM_LOAD_STAGE, LoadStageParam(kStageDone, kKindFailure), 0);
    EXPECT_EQ(splash.exec(), IDOK);
}

TEST_F(LoadingDlgTest, ThePictureFillsTheWindowAndTheBodyDragsIt) {
    LoadingDlg splash(LoadingDlg::LoaderFactory{});
    splash.show();
    GuiTest::Pump();
    EXPECT_EQ(splash.size(), QSize(278, 140));
    const QPoint start = splash.pos();
    GuiTest::Press(splash, {100, 40});
    // Moving with the button held drags the window by the pointer's offset, 40 across and 10 down.
    GuiTest::Move(splash, {140, 50}, true);
    GuiTest::Release(splash, {140, 50});
    EXPECT_EQ(splash.pos(), start + QPoint(40, 10));
}

}  // namespace
