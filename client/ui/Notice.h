#pragma once

#include <string>

// A one-button message box without an owner, run modally; the answer is not needed.
namespace Notice {

void Show(const std::wstring& title, const std::wstring& text);

}  // namespace Notice
