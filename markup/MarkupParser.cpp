/*
 * Parse walks the markup once, appending each character to the text of the last span; a lone "/"
 * hands over to ReadBlock, which finds the block's closing "/" and splits its keys, and ApplyKey
 * then writes each key into the new span or, for line keys, into the document. A block carrying
 * "global" moves its style into the document's global style and leaves the span's style empty.
 * Number and colour values pass through ReadNumber, which rejects anything that is not wholly
 * digits of its base.
 */
#include "MarkupParser.h"

#include <cwctype>
#include <optional>

namespace {

struct Key {
    std::wstring name;
    std::wstring value;
};

// Drops whitespace at both ends; all-space input gives an empty string.
std::wstring Trimmed(std::wstring_view text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && std::iswspace(text[begin])) ++begin;
    while (end > begin && std::iswspace(text[end - 1])) --end;
    return std::wstring(text.substr(begin, end - begin));
}

// Reads the whole string in the given base or fails; in base 16 a "0x" or "#" prefix is dropped
// first. Example: "#ff8000" reads as 0xff8000, while "12px" fails because stoll stops after two of
// its four characters.
std::optional<long long> ReadNumber(const std::wstring& text, int base) {
    std::wstring digits = text;
    if (base == 16) {
        if (digits.starts_with(L"0x") || digits.starts_with(L"0X")) digits.erase(0, 2);
        else if (digits.starts_with(L"#")) digits.erase(0, 1);
    }
    // More than twelve characters are refused before stoll sees them.
    if (digits.empty() || digits.size() > 12) return std::nullopt;
    size_t used = 0;
    long long value = 0;
    try {
        value = std::stoll(digits, &used, base);
    } catch (...) {
        return std::nullopt;
    }
    if (used != digits.size()) return std::nullopt;
    return value;
}

std::optional<int> ReadInt(const std::wstring& text) {
    auto value = ReadNumber(text, 10);
    // The bounds keep the cast to int from overflowing.
    if (!value || *value < -1000000000LL || *value > 1000000000LL) return std::nullopt;
    return static_cast<int>(*value);
}

std::optional<QRgb> ReadColor(const std::wstring& text) {
    auto value = ReadNumber(text, 16);
    // Only values that fit in 24 bits pass, so "-1" and "0x1000000" are refused.
    if (!value || *value < 0 || *value > 0xffffff) return std::nullopt;
    return static_cast<QRgb>(*value);
}

// Finds the end of the block opened at markup[open] (the index of its closing "/") and
// splits its keys; nullopt when no closing "/" follows.
std::optional<size_t> ReadBlock(std::wstring_view markup, size_t open, std::vector<Key>& keys) {
    // Characters before the first "=" build the name and the rest the value; a key without "="
    // keeps an empty value, as "a" does.
    size_t i = open + 1;
    Key key;
    bool inValue = false;
    auto finishKey = [&] {
        key.name = Trimmed(key.name);
        // Blank names are dropped, so "/ , /" yields no keys.
        if (!key.name.empty()) keys.push_back(key);
        key = Key();
        inValue = false;
    };
    while (i < markup.size()) {
        const wchar_t c = markup[i];
        if (c == L'/') {
            finishKey();
            return i;
        }
        if (c == L',') {
            finishKey();
            ++i;
            continue;
        }
        if (!inValue) {
            if (c == L'=') inValue = true;
            else key.name += c;
            ++i;
            continue;
        }
        // A quoted value runs to a quote that ends the key: one followed by "," or "/".
        if (c == L'\'' && Trimmed(key.value).empty()) {
            // A quote opens a quoted value only when nothing but spaces precedes it; a quote
            // elsewhere is kept as text. Example: in "/linkt='a, b'/" the comma is kept inside the
            // value, and the quote followed by "/" ends it, giving "a, b".
            std::wstring quoted;
            size_t j = i + 1;
            for (; j < markup.size(); ++j) {
                if (markup[j] == L'\'') {
                    size_t after = j + 1;
                    while (after < markup.size() && markup[after] == L' ') ++after;
                    if (after >= markup.size() || markup[after] == L',' || markup[after] == L'/') break;
                }
                if (markup[j] == L'/' && j + 1 < markup.size() && markup[j + 1] == L'/') ++j;
                quoted += markup[j];
            }
            // An unclosed quote makes the whole block fail, so Parse keeps its opening "/" as
            // text.
            if (j >= markup.size()) return std::nullopt;
            key.value = quoted;
            i = j + 1;
            // Anything between the closing quote and the separator is dropped.
            while (i < markup.size() && markup[i] != L',' && markup[i] != L'/') ++i;
            continue;
        }
        key.value += c;
        ++i;
    }
    return std::nullopt;
}

void ApplyKey(const Key& key, bool& global, MarkupSpan& span, MarkupDocument& document) {
    const std::wstring& name = key.name;
    // btn_text and linkt keep their surrounding spaces; every other value is trimmed.
    const std::wstring value = name == L"btn_text" || name == L"linkt" ? key.value : Trimmed(key.value);
    // Unreadable values leave c and font_height as they were, while btn_width, btn_height, linkh
    // and linkl take the empty result and so clear an earlier value from the same block; the
    // document keys fall back to 0.
    if (name == L"global") global = true;
    else if (name == L"c") { if (auto color = ReadColor(value)) span.style.color = color; }
    else if (name == L"font_face") span.style.face = value;
    else if (name == L"font_height") { if (auto h = ReadInt(value); h && *h > 0) span.style.height = *h; }
    else if (name == L"font_bold") span.style.bold = ReadInt(value).value_or(0) != 0;
    else if (name == L"a") span.link = true;
    else if (name == L"p") { if (auto id = ReadInt(value)) span.picture = {MarkupPicture::Kind::Single, {*id, 0, 0}}; }
    else if (name == L"p5") { if (auto id = ReadInt(value)) span.picture = {MarkupPicture::Kind::Faces, {*id, 0, 0}}; }
    else if (name == L"p3") {
        // Up to three ids split by "|", an unreadable one reading as 0. Example: "7|8" gives 7, 8,
        // 8 and "7" gives 7, 7, 7; a fourth part is ignored.
        MarkupPicture picture{MarkupPicture::Kind::PerState, {}};
        size_t start = 0;
        for (int n = 0; n < 3; ++n) {
            const size_t bar = value.find(L'|', start);
            picture.ids[n] = ReadInt(Trimmed(value.substr(start, bar == std::wstring::npos ? bar : bar - start))).value_or(0);
            if (bar == std::wstring::npos) {
                // Fewer than three pictures: the last one written serves the rest.
                for (int rest = n + 1; rest < 3; ++rest) picture.ids[rest] = picture.ids[n];
                break;
            }
            start = bar + 1;
        }
        span.picture = picture;
    }
    else if (name == L"btn_width") span.buttonWidth = ReadInt(value);
    else if (name == L"btn_height") span.buttonHeight = ReadInt(value);
    else if (name == L"btn_text") span.buttonText = value;
    else if (name == L"linkt") span.tip = value;
    else if (name == L"linkh") span.hoverColor = ReadColor(value);
    else if (name == L"linkl") span.underline = ReadInt(value);
    else if (name == L"linkc") span.linkColorMode = ReadInt(value).value_or(0);
    else if (name == L"line_width") document.lineWidth = ReadInt(value).value_or(0);
    else if (name == L"line_space") document.lineSpace = ReadInt(value).value_or(0);
    else if (name == L"single_line") document.singleLine = ReadInt(value).value_or(0);
    // "font" only announces the font keys; other keys are not ours.
}

}  // namespace

MarkupDocument MarkupParser::Parse(std::wstring_view markup) {
    MarkupDocument document;
    document.spans.emplace_back();  // text before the first block
    size_t i = 0;
    while (i < markup.size()) {
        const wchar_t c = markup[i];
        if (c != L'/') {
            document.spans.back().text += c;
            ++i;
            continue;
        }
        if (i + 1 < markup.size() && markup[i + 1] == L'/') {
            document.spans.back().text += L'/';
            i += 2;
            continue;
        }
        std::vector<Key> keys;
        const auto close = ReadBlock(markup, i, keys);
        // With no closing "/" only this slash becomes text and scanning resumes after it, so a
        // later "/" can still open a block. Example: "a/b" parses as the text "a/b".
        if (!close) {
            document.spans.back().text += c;
            ++i;
            continue;
        }
        MarkupSpan span;
        bool global = false;
        for (const Key& key : keys) ApplyKey(key, global, span, document);
        if (global) {
            document.global.OverrideWith(span.style);
            span.style = MarkupStyleKeys();
        }
        document.spans.push_back(std::move(span));
        // Resuming right after the closing "/" lets the next block start there, as in "/p=1//a/",
        // where the fifth character closes the first block and the sixth opens the second.
        i = *close + 1;
    }
    // Drops the leading-text span when it is empty, so markup that begins with a block starts with
    // that block's span; empty markup leaves no spans at all.
    if (document.spans.front().text.empty()) document.spans.erase(document.spans.begin());
    return document;
}
