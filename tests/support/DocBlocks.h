// The fenced code blocks of the README and the developer guide, for tests
// that run the examples as a reader pastes them: the test and the text
// cannot drift apart.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace docblocks
{

// The text of each ``` fenced block of a Markdown file, its lines without
// the indentation of the fence (a block inside a list item is indented).
inline std::vector<std::string> FencedBlocks(const std::filesystem::path& inFile)
{
    std::ifstream in(inFile);
    std::vector<std::string> blocks;
    std::string block;
    std::string::size_type indent = std::string::npos;
    for (std::string line; std::getline(in, line);)
    {
        const std::string::size_type first = line.find_first_not_of(' ');
        const bool fence = first != std::string::npos && line.compare(first, 3, "```") == 0;
        if (indent == std::string::npos)
        {
            if (fence)
            {
                indent = first;
                block.clear();
            }
            continue;
        }
        if (fence)
        {
            blocks.push_back(block);
            indent = std::string::npos;
            continue;
        }
        block += (line.size() >= indent ? line.substr(indent) : std::string()) + "\n";
    }
    return blocks;
}

// The documents a reader runs the examples from.
inline std::vector<std::filesystem::path> Documents()
{
    const std::filesystem::path root(KYV_SOURCE_DIR);
    return {root / "README.md", root / "docs" / "DEVELOPING.md"};
}

// The one block of the documents that holds inNeedle; empty, and a failure
// of the test, when none or several do.
inline std::string BlockWith(const std::string& inNeedle)
{
    std::vector<std::string> found;
    for (const std::filesystem::path& document : Documents())
        for (const std::string& block : FencedBlocks(document))
            if (block.find(inNeedle) != std::string::npos)
                found.push_back(block);
    if (found.size() != 1)
    {
        ADD_FAILURE() << found.size() << " fenced blocks of README.md and docs/DEVELOPING.md hold \"" << inNeedle
                      << "\", not one";
        return {};
    }
    return found.front();
}

} // namespace docblocks
