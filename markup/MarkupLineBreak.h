#pragma once

#include <cstddef>
#include <string_view>

// Where wrapped markup text breaks its lines. Chinese text breaks between any two characters
// but never leaves a closing mark (！，。） and the like) at the start of a line or an opening
// one at its end; a point that no longer fits hangs past the line's end instead of starting the
// next line alone. Latin words and numbers stay whole, breaking at spaces; a word longer than a
// line breaks after a "/", "-", ".", "@" or "_" in it, else where the line ends. A line that
// has a clause point in its second half breaks after it, between clauses.
class MarkupLineBreak {
  public:
    // The length of the first line, given how many leading characters fit (0 < fit < the
    // text's length) and whether the line already holds something before the text, so that
    // the whole text may move to the next line (then 0). The line may run one hanging point
    // past fit.
    static size_t FirstLineLength(std::wstring_view text, size_t fit, bool lineHoldsMore);
};
