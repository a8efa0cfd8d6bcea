/*
 * Builds the environment for a child process by keeping the given variables and appending each
 * inherited one whose name none of them sets.
 */
#include "EnvironmentWith.h"

#include <algorithm>
#include <string_view>

extern char** environ;

std::vector<std::string> EnvironmentWith(std::vector<std::string> variables) {
    const size_t own = variables.size();
    for (char** variable = environ; *variable; ++variable) {
        const std::string_view inherited(*variable);
        const auto sameName = [&](const std::string& set) {
            // Names are compared with their '=' included, so PATH does not match PATHEXT. Without
            // '=', find gives npos and npos + 1 wraps to 0.
            return inherited.substr(0, inherited.find('=') + 1) == set.substr(0, set.find('=') + 1);
        };
        if (std::none_of(variables.begin(), variables.begin() + own, sameName))
            variables.emplace_back(inherited);
    }
    return variables;
}
