#pragma once

#include <string>

// The program folder: the executable's folder with "/" separators and a trailing "/".
// Creates its subfolders "ico", "pic", "download" and "game" where nothing of that name
// exists (a file of that name counts as existing); a failure to create is not reported.
std::wstring MakeProgramFolder(const std::wstring& executableFolder);
