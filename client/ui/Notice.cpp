/*
 * Runs a one-button MsgBox modally without an owner and drops its answer.
 */
#include "client/ui/Notice.h"

#include "client/ui/MsgBox.h"
#include "platform/OwnerModal.h"

namespace Notice {

void Show(const std::wstring& title, const std::wstring& text) {
    MsgBox box(title, text, false);
    OwnerModal::Exec(box, nullptr);
}

}  // namespace Notice
