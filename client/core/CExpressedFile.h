#pragma once

#include <cstdint>
#include <string>
#include <vector>

// An archive file: opened by path, listing its entries, extracted below a folder.
class CExpressedFile {
  public:
    struct Entry {
        std::wstring name;  // "\" as separator
        std::uint32_t dosDateTime = 0;
    };

    virtual ~CExpressedFile() = default;

    // Forgets the entries, keeps the path; true when the path names an existing file.
    virtual bool Open(const std::wstring& path);
    virtual bool ExtractTo(const std::wstring& folder) = 0;
    virtual std::vector<Entry> GetFileList() const { return m_entries; }

  protected:
    std::vector<Entry> m_entries;
    std::wstring m_path;
};
