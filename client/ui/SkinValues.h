#pragma once

#include <string>

class MarkupImage;
struct SkinInfo;

// The values windows put into their markup: picture ids, the face and the interface labels.
namespace SkinValues {

// The markup id of a skin picture; 0 (no picture) when the skin lacks it.
int ImageId(const MarkupImage* image);
// The skin's face as markup text.
std::wstring FontFace(const SkinInfo& skin);
// theApp's interface label at the index, wide; the labels are written as markup text.
std::wstring Label(int index);

}  // namespace SkinValues
