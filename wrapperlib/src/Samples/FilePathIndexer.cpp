/*
 * Keeps a fixed table of folder texts and supplies the path helpers that give equal folders equal
 * text. AddPath normalises a folder through Utf8ToPath, MakeLexicallyNormal and PathToGenericUtf8
 * before it searches the table, and an empty text marks a free slot. MakeLexicallyNormal works on
 * the path text alone, whereas MakeWeaklyCanonical also consults the disk and resolves links in
 * the part that exists.
 */
#include "Samples/FilePathIndexer.h"

#include "Samples/ISamplesManager.h"
#include "basictools/TextEncoding.h"

#include <algorithm>

namespace Vorlake::WrapperLib
{
namespace fs = std::filesystem;

bool FilePathIndexer::AddPath(const std::string& inFolder, int& outSlot)
{
    // The length is counted in code points, not bytes. A full table is refused before the search,
    // so even a registered folder gets -1 then.
    if (CharacterCount(inFolder) > 258 || mUsedCount >= mSlotCount)
    {
        outSlot = -1;
        return false;
    }
    const std::string normal = PathToGenericUtf8(MakeLexicallyNormal(Utf8ToPath(inFolder)));
    // A folder with nothing left of it ("", "a/..") would match a free slot's
    // empty text and be given that slot while the slot stays free: the next
    // folder stored there would then receive the records meant for this one.
    if (normal.empty())
    {
        outSlot = -1;
        return false;
    }
    if (CharacterCount(normal) <= 260)
    {
        const auto same = std::find(mSlots.begin(), mSlots.end(), normal);
        if (same != mSlots.end())
        {
            outSlot = static_cast<int>(same - mSlots.begin());
            return true;
        }
    }
    // The lowest free slot is taken, so a slot emptied through SetSlot is used again.
    const auto free =
        std::find_if(mSlots.begin(), mSlots.end(), [](const std::string& inSlot) { return inSlot.empty(); });
    if (free == mSlots.end())
        return false;
    *free = normal;
    outSlot = static_cast<int>(free - mSlots.begin());
    ++mUsedCount;
    return true;
}

std::string FilePathIndexer::GetErrorText(int inCode)
{
    return JuceVorlakeLib::ISamplesManager::GetErrorText(inCode);
}

const std::string& FilePathIndexer::GetSlot(int inSlot) const
{
    static const std::string kNone;
    return inSlot >= 0 && inSlot < mSlotCount ? mSlots[static_cast<std::size_t>(inSlot)] : kNone;
}

void FilePathIndexer::SetSlot(int inSlot, std::string inText, int inCountChange)
{
    if (inSlot < 0 || inSlot >= mSlotCount)
        return;
    mSlots[static_cast<std::size_t>(inSlot)] = std::move(inText);
    // The count is changed by the caller's figure, not derived from the texts, so the caller must
    // pass a change that matches what it stored.
    mUsedCount = std::max(0, mUsedCount + inCountChange);
}

std::size_t CharacterCount(const std::string& inText)
{
    // Counts the bytes that are not UTF-8 continuation bytes (binary 10xxxxxx): "é" is C3 A9 and
    // counts once.
    return static_cast<std::size_t>(std::count_if(
        inText.begin(), inText.end(), [](char inByte) { return (static_cast<unsigned char>(inByte) & 0xC0) != 0x80; }));
}

fs::path Utf8ToPath(const std::string& inText)
{
    // Going through u8string makes the path decode the bytes as UTF-8 instead of the platform's
    // narrow encoding.
    return fs::path(std::u8string(inText.begin(), inText.end()));
}

std::string PathToGenericUtf8(const fs::path& inPath)
{
    // The one conversion of the module: a path written with backslashes (a
    // preset saved on another system) compares equal to its '/' form.
    return ::PathToGenericUtf8(inPath);
}

bool IsAbsolutePath(const fs::path& inPath)
{
    return inPath.has_root_directory();
}

bool IsRegularFile(const fs::path& inPath)
{
    std::error_code error;
    return fs::is_regular_file(inPath, error);
}

fs::path DotPath()
{
    return fs::path(".");
}

fs::path MakeLexicallyNormal(const fs::path& inPath)
{
    if (inPath == DotPath())
        return DotPath();
    std::vector<fs::path> elements(inPath.begin(), inPath.end());
    std::vector<fs::path> kept;
    int pending = 0;
    // Walking backwards lets each ".." cancel the next ordinary element met. For "a/../../b", b is
    // kept, pending rises to 2, a lowers it to 1, and the result is "../b".
    for (auto element = elements.rbegin(); element != elements.rend(); ++element)
    {
        if (element->empty() || *element == ".")
            continue;
        if (*element == "..")
            ++pending;
        else if (pending > 0)
            --pending;
        else
            kept.push_back(*element);
    }
    fs::path result;
    for (int i = 0; i < pending; ++i)
        result /= "..";
    for (auto element = kept.rbegin(); element != kept.rend(); ++element)
        result /= *element;
    return result;
}

fs::path MakeWeaklyCanonical(const fs::path& inPath)
{
    fs::path lead = inPath;
    std::vector<fs::path> moved;
    // Strips trailing elements until the lead exists, saving them in reverse order. The parent
    // test ends the loop at a root, which is its own parent.
    while (!lead.empty() && !fs::exists(lead))
    {
        moved.push_back(lead.filename());
        const fs::path parent = lead.parent_path();
        if (parent == lead)
            break;
        lead = parent;
    }
    fs::path rest;
    for (auto element = moved.rbegin(); element != moved.rend(); ++element)
        rest /= *element;
    rest = MakeLexicallyNormal(rest);
    if (!lead.empty() && fs::exists(lead))
    {
        fs::path result = fs::canonical(lead);
        return rest.empty() ? result : result / rest;
    }
    if (rest.empty())
        return rest;
    if (IsAbsolutePath(rest))
        return rest;
    // No leading part exists and the rest is relative, so it is placed under the current
    // directory.
    return fs::canonical(fs::current_path()) / rest;
}

} // namespace Vorlake::WrapperLib
