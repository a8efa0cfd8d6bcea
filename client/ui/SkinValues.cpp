/*
 * Converts the skin's face and theApp's interface labels to wide markup strings; with no label
 * set, Label returns empty.
 */
#include "client/ui/SkinValues.h"

#include "client/ui/CTavrin_ClientApp.h"
#include "client/ui/MarkupValues.h"
#include "platform/TextEncoding.h"

namespace SkinValues {

std::wstring FontFace(const SkinInfo& skin) {
    return LocalToWide(skin.fontFace);
}

std::wstring Label(int index) {
    return theApp.m_pUiText ? MarkupValues::Label(*theApp.m_pUiText, index) : std::wstring();
}

}  // namespace SkinValues
