#pragma once

#include <string>

#include "CExpressedFile.h"
#include "CUnzipper.h"

// A zip archive: made for one job, opened, listed, extracted, and closed when it goes.
class CZipFile : public CExpressedFile, public CUnzipper {
  public:
    CZipFile() = default;
    ~CZipFile() override;

    // True when the archive opened; its entries are then listed (an empty archive lists none).
    bool Open(const std::wstring& path) override;
    bool ExtractTo(const std::wstring& folder) override;
};
