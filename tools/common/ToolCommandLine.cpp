/*
 * Keeps argv as strings and handles help at construction. ExpectPlain and Number validate the
 * arguments, and both end the program through Wrong with exit code 2. Run turns an escaping
 * std::exception into a message and exit code 1.
 */
#include "tools/common/ToolCommandLine.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>

namespace {

constexpr int kWrongArgument = 2;
constexpr int kFailed = 1;

// An argument that starts with "-" and is no negative number.
bool IsOption(std::string_view argument) {
    // A lone "-" and a negative number such as "-3" both count as plain arguments.
    return argument.size() > 1 && argument[0] == '-' &&
           !std::isdigit(static_cast<unsigned char>(argument[1]));
}

}  // namespace

ToolCommandLine::ToolCommandLine(int argc, char** argv, std::initializer_list<std::string_view> forms,
                                 std::string_view about)
    : m_name(argc > 0 ? std::filesystem::path(argv[0]).filename().string() : std::string()),
      m_forms(forms.begin(), forms.end()),
      m_about(about) {
    for (int i = 1; i < argc; ++i) m_arguments.emplace_back(argv[i]);
    for (const std::string& argument : m_arguments) {
        // Scanned before any validation, so "-h" wins even beside wrong arguments; std::exit skips
        // unwinding, which matters little here because nothing has been made yet.
        if (argument == "--help" || argument == "-h") {
            std::fputs(Usage().c_str(), stdout);
            std::exit(0);
        }
    }
}

void ToolCommandLine::ExpectPlain(size_t least, size_t most) const {
    for (const std::string& argument : m_arguments)
        if (IsOption(argument)) Wrong("unknown option " + argument);
    if (m_arguments.size() < least) Wrong("too few arguments");
    if (m_arguments.size() > most) Wrong("too many arguments");
}

int ToolCommandLine::Number(size_t index, int least) const {
    const std::string& text = m_arguments.at(index);
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars accepts no "+" or spaces, the end check rejects "12x", and overflow returns an
    // error code; a value below least is refused as well, for example "0" with least 1.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < least)
        Wrong("\"" + text + "\" is not a whole number of at least " + std::to_string(least));
    return value;
}

void ToolCommandLine::Wrong(std::string_view what) const {
    std::fprintf(stderr, "%s: %.*s\n%s", m_name.c_str(), static_cast<int>(what.size()), what.data(),
                 Usage().c_str());
    std::exit(kWrongArgument);
}

int ToolCommandLine::Run(const std::function<int()>& work) const {
    try {
        // Objects the work made are destroyed while the exception unwinds, before the message is
        // printed.
        return work();
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "%s: %s\n", m_name.c_str(), failure.what());
        return kFailed;
    }
}

std::string ToolCommandLine::Usage() const {
    std::string usage;
    for (const std::string& form : m_forms) {
        // Later forms are indented by the width of "usage: " so that they line up under the first.
        usage += usage.empty() ? "usage: " : "       ";
        usage += m_name;
        if (!form.empty()) usage += " " + form;
        usage += "\n";
    }
    return usage + m_about + "\n";
}
