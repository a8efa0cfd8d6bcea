#include "client/ui/SkinValues.h"

#include "client/core/TextEncoding.h"
#include "client/ui/CTavrin_ClientApp.h"
#include "markup/MarkupImage.h"

namespace SkinValues {

int ImageId(const MarkupImage* image) { return image ? image->GetId() : 0; }

std::wstring FontFace(const SkinInfo& skin) { return LocalToWide(skin.fontFace); }

std::wstring Label(int index) { return theApp.m_pUiText ? LocalToWide(theApp.m_pUiText->Text(index)) : std::wstring(); }

}  // namespace SkinValues
