#pragma once

#include <memory>

#include "client/core/ClientTables.h"
#include "client/ui/SkinInfo.h"

// The client's application object: the process-wide tables and the skin record.
class CTavrin_ClientApp : public ClientTables {
public:
    std::unique_ptr<SkinInfo> m_pSkin;
};

extern CTavrin_ClientApp theApp;
