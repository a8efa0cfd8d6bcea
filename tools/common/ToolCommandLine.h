#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

// The command line of a bench or helper program. Made first thing in main, before any work:
// "--help" or "-h" anywhere prints the usage on standard output and ends the program with 0; a
// wrong argument prints what is wrong and the usage on standard error and ends it with 2. Either
// way nothing has been written. The work then runs through Run, which ends a failure that was
// thrown (a path the work cannot use) with a word, never with an abort.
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

    // The work's exit code. A failure thrown out of it (a missing file, a folder that cannot be
    // made or written, a full disk: std::filesystem::filesystem_error names the path and why) is
    // said on standard error and gives 1, after everything the work made on its way has gone.
    int Run(const std::function<int()>& work) const;

  private:
    std::string Usage() const;

    std::string m_name;
    std::vector<std::string> m_arguments;
    std::vector<std::string> m_forms;
    std::string m_about;
};
