#include "client/ui/MsgBoxQueue.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <QEventLoop>
#include <QPointer>
#include <QTimer>

#include "client/ui/MsgBox.h"
#include "platform/DialogResult.h"
#include "platform/OwnerModal.h"

namespace {

// One box asked for, and its answer once it has ended.
struct Request {
    std::wstring title;
    std::wstring text;
    bool twoButtons = false;
    QPointer<const QWidget> owner;
    std::optional<int> answer;
};

struct IdleAction {
    QPointer<QObject> context;
    std::function<void()> action;
};

struct QueueState {
    std::deque<std::shared_ptr<Request>> waiting;
    std::shared_ptr<Request> open;
    QPointer<MsgBox> openBox;
    // The event loops of the requests waiting for the open box to end, innermost last.
    std::vector<QEventLoop*> waitLoops;
    std::vector<IdleAction> idleActions;
};

QueueState& Queue() {
    static QueueState state;
    return state;
}

std::shared_ptr<Request> Find(const std::wstring& title, const std::wstring& text, bool twoButtons) {
    QueueState& queue = Queue();
    const auto same = [&](const std::shared_ptr<Request>& request) {
        return request && request->title == title && request->text == text &&
               request->twoButtons == twoButtons;
    };
    if (same(queue.open)) return queue.open;
    const auto found = std::find_if(queue.waiting.begin(), queue.waiting.end(), same);
    return found == queue.waiting.end() ? nullptr : *found;
}

void RunIdleActionsIfIdle() {
    if (MsgBoxQueue::IsBusy()) return;
    for (IdleAction& idle : std::exchange(Queue().idleActions, {}))
        if (idle.context) QTimer::singleShot(0, idle.context.data(), std::move(idle.action));
}

// Every waiting request looks again at what it waits for; the innermost runs first.
void WakeTheWaiting() {
    for (QEventLoop* loop : Queue().waitLoops) loop->quit();
    RunIdleActionsIfIdle();
}

void Answer(const std::shared_ptr<Request>& request, int answer) {
    QueueState& queue = Queue();
    request->answer = answer;
    if (queue.open == request) {
        queue.open.reset();
        queue.openBox = nullptr;
    }
    WakeTheWaiting();
}

// Runs the box whose turn it is. Its answer is kept when the box ends, not when its modal run
// returns: a request made inside that run opens the next box and returns first.
void OpenNext() {
    QueueState& queue = Queue();
    const std::shared_ptr<Request> next = queue.waiting.front();
    queue.waiting.pop_front();
    MsgBox box(next->title, next->text, next->twoButtons);
    queue.open = next;
    queue.openBox = &box;
    QObject::connect(&box, &QDialog::finished, [next](int result) {
        if (!next->answer) Answer(next, result);
    });
    const int result = OwnerModal::Exec(box, next->owner);
    if (!next->answer) Answer(next, result);
}

void WaitForTheOpenBox() {
    QueueState& queue = Queue();
    QEventLoop loop;
    queue.waitLoops.push_back(&loop);
    // A loop started while posted events are being handled sees those posted before it only once
    // something new is posted; woken, it handles them at once.
    loop.wakeUp();
    loop.exec();
    queue.waitLoops.pop_back();
}

}  // namespace

int MsgBoxQueue::Run(const std::wstring& title, const std::wstring& text, bool twoButtons,
                     const QWidget* owner) {
    QueueState& queue = Queue();
    std::shared_ptr<Request> request = Find(title, text, twoButtons);
    if (!request) {
        request = std::make_shared<Request>(Request{title, text, twoButtons, owner, std::nullopt});
        queue.waiting.push_back(request);
    } else if (request == queue.open && queue.openBox) {
        queue.openBox->raise();
        queue.openBox->activateWindow();
    }
    while (!request->answer) {
        if (queue.open)
            WaitForTheOpenBox();
        else
            OpenNext();
    }
    return *request->answer;
}

void MsgBoxQueue::EndAll() {
    QueueState& queue = Queue();
    for (const std::shared_ptr<Request>& request : std::exchange(queue.waiting, {}))
        request->answer = IDCANCEL;
    if (queue.openBox)
        queue.openBox->done(IDCANCEL);
    else if (queue.open)
        Answer(queue.open, IDCANCEL);
    WakeTheWaiting();
}

bool MsgBoxQueue::IsBusy() {
    const QueueState& queue = Queue();
    return queue.open || !queue.waiting.empty();
}

void MsgBoxQueue::WhenIdle(QObject* context, std::function<void()> action) {
    Queue().idleActions.push_back({context, std::move(action)});
    RunIdleActionsIfIdle();
}
