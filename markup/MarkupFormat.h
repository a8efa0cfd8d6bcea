#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

// One value for a markup format: a number or a wide text.
class MarkupArg {
public:
    template <class Integer>
        requires std::is_integral_v<Integer>
    MarkupArg(Integer value) : m_value(static_cast<long long>(value)) {}
    MarkupArg(double value) : m_value(value) {}
    MarkupArg(const wchar_t* value) : m_value(std::wstring_view(value ? value : L"")) {}
    MarkupArg(const std::wstring& value) : m_value(std::wstring_view(value)) {}
    MarkupArg(std::wstring_view value) : m_value(value) {}

    const std::variant<long long, double, std::wstring_view>& Value() const { return m_value; }

private:
    std::variant<long long, double, std::wstring_view> m_value;
};

// printf-style formatting of markup strings with the conversions they use (%d %u %x %X %c
// %s %f %%, with flags, width and precision). %s takes a wide text. The values are typed,
// so a format whose conversions do not match its values prints the value as it is instead
// of reading past the arguments.
class MarkupFormat {
public:
    static std::wstring Format(std::wstring_view format, std::initializer_list<MarkupArg> args);
};
