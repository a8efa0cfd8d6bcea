#pragma once

#include <string>

struct SkinInfo;

// The values the dialogs put into their markup from theApp: the face and the interface labels.
namespace SkinValues {

// The skin's face as markup text.
std::wstring FontFace(const SkinInfo& skin);
// theApp's interface label at the index, wide; the labels are written as markup text.
std::wstring Label(int index);

}  // namespace SkinValues
