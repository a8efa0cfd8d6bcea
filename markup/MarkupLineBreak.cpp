#include "MarkupLineBreak.h"

namespace {

constexpr std::wstring_view kPoints = L"！？。，、；：．!?.,;:";
constexpr std::wstring_view kClauseEnds = L"！？。，、；：!?,;:";
constexpr std::wstring_view kClosing = L"）」』】》〉〕］｝”’…%)]}";
constexpr std::wstring_view kOpening = L"（「『【《〈〔［｛“‘([{";
constexpr std::wstring_view kWordSeparators = L"/-.@_\\";
// Han characters and the marks of Chinese text start at the CJK radicals.
constexpr wchar_t kFirstCjk = 0x2e80;

bool IsIn(std::wstring_view set, wchar_t c) {
    return set.find(c) != std::wstring_view::npos;
}

bool NoLineStart(wchar_t c) {
    return IsIn(kPoints, c) || IsIn(kClosing, c);
}

bool NoLineEnd(wchar_t c) {
    return IsIn(kOpening, c);
}

// A letter or digit of a Latin word or number.
bool IsWordChar(wchar_t c) {
    return c < kFirstCjk && c != L' ' && !NoLineStart(c) && !NoLineEnd(c);
}

// Whether a line may end before text[at].
bool BreakAllowed(std::wstring_view text, size_t at) {
    const wchar_t before = text[at - 1];
    const wchar_t after = text[at];
    if (before == L' ' || after == L' ') return true;
    if (NoLineStart(after) || NoLineEnd(before)) return false;
    if (IsWordChar(before) && IsWordChar(after)) return false;
    // "3.5", "1,000", "a.b": a point between a word's characters belongs to the word.
    if (IsIn(kPoints, before) && before < kFirstCjk && IsWordChar(after) && at >= 2 &&
        IsWordChar(text[at - 2]))
        return false;
    return true;
}

}  // namespace

size_t MarkupLineBreak::FirstLineLength(std::wstring_view text, size_t fit, bool lineHoldsMore) {
    if (fit == 0 || fit >= text.size()) return fit;
    // A point that does not fit hangs at the end of the line rather than start the next.
    if (IsIn(kPoints, text[fit]) && (fit + 1 == text.size() || BreakAllowed(text, fit + 1))) return fit + 1;

    size_t last = 0;
    for (size_t at = fit; at >= 1 && !last; --at) {
        if (BreakAllowed(text, at)) last = at;
    }
    if (last) {
        for (size_t at = last; at >= 1 && 2 * at >= fit; --at) {
            if (BreakAllowed(text, at) && IsIn(kClauseEnds, text[at - 1])) return at;
        }
        return last;
    }
    if (lineHoldsMore) return 0;
    // One word longer than the line.
    for (size_t at = fit; at >= 1; --at) {
        if (IsIn(kWordSeparators, text[at - 1])) return at;
    }
    return fit;
}
