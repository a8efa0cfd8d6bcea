#include "StandInLog.h"

#include <fstream>
#include <iterator>

std::string StandInLog(const std::filesystem::path& folder) {
    std::ifstream in(folder / "standin.log", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

size_t Occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    // Each search starts one past the last match, so overlapping matches all count: "aa" occurs
    // twice in "aaa".
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}
