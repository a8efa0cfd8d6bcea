#pragma once

#include <string>

// Lower-cases the letters A to Z only, the way names and digests are compared here.
template <typename Text>
Text LowerAscii(Text text) {
    for (auto& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<typename Text::value_type>(c - 'A' + 'a');
    return text;
}
