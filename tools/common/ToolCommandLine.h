#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

// The command line of a bench or helper program. Made first thing in main, before any work:
// "--help" or "-h" anywhere prints the usage on standard output and ends the program with 0; a
// wrong argument prints what is wrong and the usage on standard error and ends it with 2. Either
// way nothing has been written.
class ToolCommandLine {
  public:
    // forms: the arguments of each way to call the program, as they follow its name; about: what
    // it does, in a few lines.
    ToolCommandLine(int argc, char** argv, std::initializer_list<std::string_view> forms,
                    std::string_view about);

    // The arguments after the program's name.
    const std::vector<std::string>& Arguments() const { return m_arguments; }
    const std::string& operator[](size_t index) const { return m_arguments.at(index); }
    size_t Count() const { return m_arguments.size(); }

    // For a program that takes no options: from least to most arguments, none of them an option.
    void ExpectPlain(size_t least, size_t most) const;
    // The argument as a whole decimal number of at least least.
    int Number(size_t index, int least) const;
    // Ends the program as for a wrong argument, saying what is wrong.
    [[noreturn]] void Wrong(std::string_view what) const;

  private:
    std::string Usage() const;

    std::string m_name;
    std::vector<std::string> m_arguments;
    std::vector<std::string> m_forms;
    std::string m_about;
};
