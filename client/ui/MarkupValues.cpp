/*
 * Small converters that turn skin pictures, interface-table entries and catalogue text into the
 * values the markup formats take.
 */
#include "client/ui/MarkupValues.h"

#include <charconv>

#include "client/core/UiText.h"
#include "markup/MarkupImage.h"
#include "markup/MarkupText.h"
#include "platform/TextEncoding.h"

namespace MarkupValues {

int ImageId(const MarkupImage* image) { return image ? image->GetId() : 0; }

std::wstring Label(const UiText& uiText, int index) { return LocalToWide(uiText.Text(index)); }

std::wstring CatalogueText(std::string_view text) { return MarkupText::Escape(LocalToWide(text)); }

int LeadingNumber(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars reads digits up to the first other character: "42abc" gives 42, while "abc" or an
    // out-of-range number gives 0.
    return error == std::errc() && end != text.data() ? value : 0;
}

}  // namespace MarkupValues
