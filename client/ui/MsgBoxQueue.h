#pragma once

#include <functional>
#include <string>

class QObject;
class QWidget;

// Runs every message box of the client, one at a time. A box asked for while another is open
// or waiting waits its turn, in the order asked; the same box (title, text and buttons) asked
// for again while it is open or waiting is shown once, and each asker gets its answer; asked for
// while it is open, it comes to the front. A request made while a box is open is made inside a
// modal run that cannot return before it does, so the innermost request waiting runs the box
// whose turn it is, whoever asked for it, and each answer is kept for its asker the moment its
// box ends. UI thread only.
class MsgBoxQueue {
  public:
    // The answer of the asker's own box: IDOK or IDCANCEL as the box gives them, IDCANCEL when
    // it was ended by EndAll. The box opens centred on the owner (on the topmost modal window
    // above it, if any), or on the screen without one.
    static int Run(const std::wstring& title, const std::wstring& text, bool twoButtons,
                   const QWidget* owner);
    // Ends the open box and every waiting one as cancelled, so a quit never waits for an answer.
    static void EndAll();
    // Whether a box is open or waiting.
    static bool IsBusy();
    // Runs the action once, from the event loop, when no box is open or waiting any more (soon,
    // when none is now); never once the context has gone.
    static void WhenIdle(QObject* context, std::function<void()> action);
};
