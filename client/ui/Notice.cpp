#include "client/ui/Notice.h"

#include "client/ui/MsgBox.h"

namespace Notice {

void Show(const std::wstring& title, const std::wstring& text) {
    MsgBox box(title, text, false);
    box.exec();
}

}  // namespace Notice
