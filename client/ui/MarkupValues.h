#pragma once

#include <string>
#include <string_view>

class MarkupImage;
class UiText;

// The values the client's windows put into their markup formats.
namespace MarkupValues {

// The id the markup names a picture by; 0 for a picture the skin lacks.
int ImageId(const MarkupImage* image);
// A text of the interface table, made wide.
std::wstring Label(const UiText& uiText, int index);
// Catalogue text (GBK) made wide and escaped, so it stays text inside the markup.
std::wstring CatalogueText(std::string_view text);
// A leading decimal number of an id text; 0 without one.
int LeadingNumber(std::string_view text);

}  // namespace MarkupValues
