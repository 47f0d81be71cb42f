// The table of samples folders that sample records are relative to, the
// result codes of the samples operations, and the path normal forms that
// sample paths are compared with. Paths are UTF-8 text with '/' separators.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace Vorlake::WrapperLib
{

class FilePathIndexer
{
public:
    static constexpr int kSlotCount = 16;

    FilePathIndexer() : mSlots(kSlotCount) {}
    virtual ~FilePathIndexer() = default;

    // Registers a folder (kept in its lexical normal form) and gives its slot;
    // the same folder again gives its existing slot. False, with slot -1, for
    // a text longer than 258 characters, one whose normal form is empty, or
    // when 16 folders are registered.
    bool AddPath(const std::string& inFolder, int& outSlot);

    // The text of a result code; empty for an unknown code.
    static std::string GetErrorText(int inCode);

    int GetUsedCount() const { return mUsedCount; }
    int GetSlotCount() const { return mSlotCount; }
    // The folder of a slot; empty for a free slot or an index out of range.
    const std::string& GetSlot(int inSlot) const;
    // Stores a folder text in a slot as it is (the caller normalises it) and
    // adjusts the used count by inCountChange, never below zero.
    void SetSlot(int inSlot, std::string inText, int inCountChange);

private:
    int mUsedCount = 0;
    int mSlotCount = kSlotCount;
    std::vector<std::string> mSlots;
};

// The number of characters (code points) of a UTF-8 text.
std::size_t CharacterCount(const std::string& inText);

std::filesystem::path Utf8ToPath(const std::string& inText);
// The path as UTF-8 text with '/' separators.
std::string PathToGenericUtf8(const std::filesystem::path& inPath);

// On this platform a path is absolute when it has a root directory.
bool IsAbsolutePath(const std::filesystem::path& inPath);
bool IsRegularFile(const std::filesystem::path& inPath);
std::filesystem::path DotPath();
// "." and empty elements dropped, each ".." removing the element before it
// (root included); ".." left over stay in front. No file-system access.
std::filesystem::path MakeLexicallyNormal(const std::filesystem::path& inPath);
// The canonical form of the longest leading part that exists, followed by the
// lexical normal form of the rest. Throws std::filesystem::filesystem_error
// when the existing part cannot be made canonical.
std::filesystem::path MakeWeaklyCanonical(const std::filesystem::path& inPath);

} // namespace Vorlake::WrapperLib
