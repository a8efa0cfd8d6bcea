#pragma once

#include <string>
#include <vector>

// This process's environment for a program it starts: the variables given ("NAME=value") first,
// then every inherited one whose name they do not set.
std::vector<std::string> EnvironmentWith(std::vector<std::string> variables);
