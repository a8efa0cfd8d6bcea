#pragma once

class CNovaliftApp;

// An update that a run left part-way, and that the disk does not let this run finish or undo:
// the updater says so instead of ending unseen, and the client is not left ended by it. The
// journal stays, so a later start tries again once the cause is mended.
namespace RecoveryFailure {

// Shows the box and waits for it; then starts the configured client unless one of this
// program folder runs already. True when the client was started.
bool Report(const CNovaliftApp& app);

}  // namespace RecoveryFailure
