#include "ProgramFolder.h"

#include "platform/Files.h"

std::wstring MakeProgramFolder(const std::wstring& executableFolder) {
    // A "\" is an ordinary character of a file name here, so it is left as it is.
    std::wstring folder = executableFolder;
    if (folder.empty() || folder.back() != L'/') folder += L'/';
    for (const wchar_t* name : {L"ico", L"pic", L"download", L"game"}) {
        Files::CreateFolderIfAbsent(Files::FromWide(folder + name));
    }
    return folder;
}
