/*
 * Opening only resets the entry list, records the path and checks that a file exists there.
 */
#include "CExpressedFile.h"

#include <system_error>

#include "platform/Files.h"

bool CExpressedFile::Open(const std::wstring& path) {
    m_entries.clear();
    m_path = path;
    std::error_code error;
    return !path.empty() && std::filesystem::exists(Files::FromWide(path), error);
}
