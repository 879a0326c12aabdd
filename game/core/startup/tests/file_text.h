// Reading and writing a player's files whole in the tests that damage them, and counting the
// lines of a log or an output that hold a phrase.
#pragma once
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

// The file's bytes, or "(none)" when there is no such file.
inline std::string ReadText(const std::filesystem::path& path) {
    if (!std::filesystem::is_regular_file(path))
        return "(none)";
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

inline void WriteText(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

inline int CountLines(const std::string& text, const std::string& part) {
    int count = 0;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        count += line.find(part) != std::string::npos;
    return count;
}
