#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QApplication>
#include <QTimer>

#include "ClientSkinFixture.h"
#include "GuiTest.h"
#include "client/ui/MsgBox.h"
#include "client/ui/MsgBoxQueue.h"
#include "platform/DialogResult.h"

namespace {

// Answers each box that opens with the answer its text is given, as a user would: one at a time,
// the box on top, once the user may answer. Keeps the texts in the order the boxes opened, and
// the most boxes ever shown at once. A box without an answer stays open.
class BoxUser {
  public:
    BoxUser(std::map<std::wstring, int> answers, std::function<bool()> mayAnswer)
        : m_answers(std::move(answers)), m_mayAnswer(std::move(mayAnswer)) {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Look(); });
        m_timer.start();
    }
    const std::vector<std::wstring>& Opened() const { return m_opened; }
    int MostShownAtOnce() const { return m_mostShown; }
    bool AnyShown() const { return Shown() > 0; }

  private:
    static int Shown() {
        const QWidgetList windows = QApplication::topLevelWidgets();
        return static_cast<int>(std::count_if(windows.begin(), windows.end(), [](QWidget* window) {
            return dynamic_cast<MsgBox*>(window) && window->isVisible();
        }));
    }
    void Look() {
        m_mostShown = std::max(m_mostShown, Shown());
        auto* box = dynamic_cast<MsgBox*>(QApplication::activeModalWidget());
        if (!box) return;
        if (!box->property("seen").toBool()) {
            box->setProperty("seen", true);
            m_opened.push_back(box->Text());
        }
        if (!m_mayAnswer()) return;
        if (const auto answer = m_answers.find(box->Text()); answer != m_answers.end())
            box->done(answer->second);
    }

    std::map<std::wstring, int> m_answers;
    std::function<bool()> m_mayAnswer;
    QTimer m_timer;
    std::vector<std::wstring> m_opened;
    int m_mostShown = 0;
};

// Each request is made from the event loop, as a posted message's handler makes it, and keeps
// the answer it got.
struct Asker {
    std::wstring text;
    bool twoButtons = false;
    bool asked = false;
    std::optional<int> answer;
};

void AskFromTheEventLoop(Asker& asker) {
    QTimer::singleShot(0, [&asker] {
        asker.asked = true;
        asker.answer = MsgBoxQueue::Run(L"Orbelle", asker.text, asker.twoButtons, nullptr);
    });
}

bool AllAsked(const std::vector<Asker>& askers) {
    return std::all_of(askers.begin(), askers.end(), [](const Asker& asker) { return asker.asked; });
}

bool AllAnswered(const std::vector<Asker>& askers) {
    return std::all_of(askers.begin(), askers.end(),
                       [](const Asker& asker) { return asker.answer.has_value(); });
}

class MsgBoxQueueTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { ClientSkinFixture::EnsureSkin(); }
    void TearDown() override { MsgBoxQueue::EndAll(); }
};

// Three boxes asked in a row, each while the one before is open: they open one after another in
// the order asked, never two at once, and each asker gets its own box's answer, also those whose
// request was made inside the run of a box answered after it. An action waiting for the boxes
// runs once the last is answered.
TEST_F(MsgBoxQueueTest, BoxesOpenOneAtATimeInTheOrderAskedAndEachAnswerReachesItsAsker) {
    std::vector<Asker> askers = {{L"一", true}, {L"二", true}, {L"三", false}};
    BoxUser user({{L"一", IDCANCEL}, {L"二", IDOK}, {L"三", IDCANCEL}}, [&] { return AllAsked(askers); });
    std::optional<size_t> answeredWhenIdle;
    QObject context;
    for (Asker& asker : askers) AskFromTheEventLoop(asker);
    QTimer::singleShot(0, [&] {
        EXPECT_TRUE(MsgBoxQueue::IsBusy());
        MsgBoxQueue::WhenIdle(&context, [&] { answeredWhenIdle = user.Opened().size(); });
    });
    ASSERT_TRUE(GuiTest::PumpUntil([&] { return AllAnswered(askers) && answeredWhenIdle; }));
    EXPECT_EQ(user.Opened(), (std::vector<std::wstring>{L"一", L"二", L"三"}));
    EXPECT_EQ(user.MostShownAtOnce(), 1);
    EXPECT_EQ(askers[0].answer, IDCANCEL);
    EXPECT_EQ(askers[1].answer, IDOK);
    EXPECT_EQ(askers[2].answer, IDCANCEL);
    EXPECT_EQ(answeredWhenIdle, 3u);
    EXPECT_FALSE(MsgBoxQueue::IsBusy());
}

// The same box asked for while it is open, or while it waits, is shown once, and every asker of
// it gets its one answer; a box with other buttons is another box. Once answered, it is shown
// again when asked for again.
TEST_F(MsgBoxQueueTest, TheSameBoxAskedAgainWhileOpenOrWaitingIsShownOnce) {
    std::vector<Asker> askers = {{L"已满"}, {L"已满"}, {L"磁盘"}, {L"已满"}, {L"磁盘"}, {L"磁盘", true}};
    BoxUser user({{L"已满", IDOK}, {L"磁盘", IDCANCEL}}, [&] { return AllAsked(askers); });
    for (Asker& asker : askers) AskFromTheEventLoop(asker);
    ASSERT_TRUE(GuiTest::PumpUntil([&] { return AllAnswered(askers); }));
    EXPECT_EQ(user.Opened(), (std::vector<std::wstring>{L"已满", L"磁盘", L"磁盘"}));
    EXPECT_EQ(user.MostShownAtOnce(), 1);
    for (const Asker& asker : askers) EXPECT_EQ(asker.answer, asker.text == L"已满" ? IDOK : IDCANCEL);

    std::vector<Asker> again = {{L"已满"}};
    AskFromTheEventLoop(again[0]);
    ASSERT_TRUE(GuiTest::PumpUntil([&] { return AllAnswered(again); }));
    EXPECT_EQ(user.Opened().size(), 4u);
}

// EndAll ends the open box and every waiting one as cancelled: no box opens after it, and a box
// asked for afterwards opens as usual.
TEST_F(MsgBoxQueueTest, EndAllEndsTheOpenBoxAndEveryWaitingOneAsCancelled) {
    std::vector<Asker> askers = {{L"一"}, {L"二", true}, {L"三"}};
    BoxUser user({{L"之后", IDOK}}, [] { return true; });
    for (Asker& asker : askers) AskFromTheEventLoop(asker);
    GuiTest::WhenReady(
        *qApp, [&] { return AllAsked(askers) && user.AnyShown(); }, [] { MsgBoxQueue::EndAll(); });
    ASSERT_TRUE(GuiTest::PumpUntil([&] { return AllAnswered(askers); }));
    GuiTest::Pump();
    EXPECT_EQ(user.Opened(), std::vector<std::wstring>{L"一"});
    for (const Asker& asker : askers)
        EXPECT_EQ(asker.answer, IDCANCEL) << QString::fromStdWString(asker.text).toStdString();
    EXPECT_FALSE(MsgBoxQueue::IsBusy());
    EXPECT_FALSE(user.AnyShown());

    EXPECT_EQ(MsgBoxQueue::Run(L"Orbelle", L"之后", false, nullptr), IDOK);
    EXPECT_EQ(user.Opened(), (std::vector<std::wstring>{L"一", L"之后"}));
}

}  // namespace
