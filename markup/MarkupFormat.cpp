/*
 * Formats a printf-style wide string against typed values. Format walks the format, copies plain
 * text, turns %% into %, and gathers flags, width and precision up to a conversion letter. It
 * hands these, with the next value, to Convert, which picks a C conversion that suits the value's
 * own type and runs it through Printf. A value of an unsuited type falls back to ToString.
 */
#include "MarkupFormat.h"

#include <cwchar>
#include <vector>

namespace {

bool IsConversion(wchar_t c) {
    // wcschr also finds the terminating null, so without the second test a null character would
    // count as a conversion.
    return std::wcschr(L"diuxXocsSfFeEgG", c) != nullptr && c != 0;
}

// swprintf gives a negative result when the buffer is too small, so the buffer grows fourfold (64,
// 256, 1024, ...); once it passes 1<<20 characters an empty text comes back.
std::wstring Printf(const std::wstring& spec, auto value) {
    std::vector<wchar_t> buffer(64);
    for (;;) {
        const int written = std::swprintf(buffer.data(), buffer.size(), spec.c_str(), value);
        if (written >= 0 && static_cast<size_t>(written) < buffer.size()) return {buffer.data(), size_t(written)};
        if (buffer.size() > (1u << 20)) return {};
        buffer.resize(buffer.size() * 4);
    }
}

std::wstring ToString(const MarkupArg& arg) {
    const auto& value = arg.Value();
    if (auto* text = std::get_if<std::wstring_view>(&value)) return std::wstring(*text);
    if (auto* number = std::get_if<long long>(&value)) return std::to_wstring(*number);
    return Printf(L"%g", std::get<double>(value));
}

// Applies one conversion with its flags, width and precision to a typed value.
std::wstring Convert(std::wstring flags, wchar_t conversion, const MarkupArg& arg) {
    const auto& value = arg.Value();
    switch (conversion) {
    case L'd': case L'i': case L'u': case L'x': case L'X': case L'o': {
        long long number = 0;
        if (auto* integer = std::get_if<long long>(&value)) number = *integer;
        else if (auto* real = std::get_if<double>(&value)) number = static_cast<long long>(*real);
        else return ToString(arg);
        // Length modifiers in the format are dropped when flags are gathered, and ll is added here
        // because the number is always held as a long long.
        if (conversion == L'd' || conversion == L'i') return Printf(L"%" + flags + L"ll" + conversion, number);
        // As the 32-bit C conversions do: a colour or count is shown from its low 32 bits.
        return Printf(L"%" + flags + conversion, static_cast<unsigned>(number));
    }
    case L'c': {
        if (auto* integer = std::get_if<long long>(&value)) return std::wstring(1, static_cast<wchar_t>(*integer));
        return ToString(arg);
    }
    case L's': case L'S': {
        if (auto* text = std::get_if<std::wstring_view>(&value)) return Printf(L"%" + flags + L"ls", std::wstring(*text).c_str());
        return ToString(arg);
    }
    default: {
        double real = 0;
        if (auto* number = std::get_if<double>(&value)) real = *number;
        else if (auto* integer = std::get_if<long long>(&value)) real = static_cast<double>(*integer);
        else return ToString(arg);
        return Printf(L"%" + flags + conversion, real);
    }
    }
}

}  // namespace

std::wstring MarkupFormat::Format(std::wstring_view format, std::initializer_list<MarkupArg> args) {
    std::wstring out;
    auto next = args.begin();
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != L'%') {
            out += format[i];
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == L'%') {
            out += L'%';
            ++i;
            continue;
        }
        // Flags, width, precision and length modifiers up to the conversion letter.
        size_t j = i + 1;
        std::wstring flags;
        while (j < format.size() && !IsConversion(format[j])) {
            const wchar_t c = format[j];
            if (std::wcschr(L"-+ #0123456789.", c) && c != 0) flags += c;
            else if (!std::wcschr(L"hlLqjzt", c) || c == 0) break;
            ++j;
        }
        // An unfinished sequence is copied as written, and scanning resumes at the character that
        // stopped it: for "%*d" the % is copied, and * and d follow as plain text.
        if (j >= format.size() || !IsConversion(format[j])) {
            out.append(format.substr(i, j - i));
            i = j - 1;
            continue;
        }
        // A conversion with no value left prints nothing.
        if (next != args.end()) out += Convert(flags, format[j], *next++);
        i = j;
    }
    return out;
}
