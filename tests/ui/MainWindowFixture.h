#pragma once

class CTavrin_ClientDlg;
class TempFolder;

// theApp as the main window's tests start it: a program folder and a runtime folder of the
// test's own (tests run side by side, and each window listens there for the updater),
// default settings, a content server that answers nothing, no games, and the day's class 99
// with sub-class 1 listing games 1 to 3.
namespace MainWindowFixture {

void Prepare(const TempFolder& runtimeFolder, const TempFolder& programFolder);
// A download that fails by itself, as the window hears of it: its worker's report, then the
// control thread's answer to the removal that the window asks for.
void FailByItself(const CTavrin_ClientDlg& window, unsigned gameId);

}  // namespace MainWindowFixture
