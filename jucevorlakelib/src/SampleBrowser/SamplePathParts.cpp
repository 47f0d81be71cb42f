#include "SampleBrowser/SamplePathParts.h"

#include <boost/filesystem.hpp>

#include <algorithm>

namespace Vorlake::JuceVorlakeLib
{
namespace bfs = boost::filesystem;

namespace
{
bool IsSeparator(char inCharacter)
{
    return inCharacter == '/' || inCharacter == '\\';
}

bool StartsWithRoot(const std::string& inPath, const std::string& inRoot)
{
    if (inRoot.empty() || inPath.size() <= inRoot.size())
        return false;
    // The root's bytes must end at a folder boundary: "/s/samples2/Factory/B/x.wav"
    // begins with the text "/s/samples" and that prefix names the root, yet
    // the file is not in it and would pass for bank B of the root. A root
    // written with its final separator ends at a boundary already.
    if (!IsSeparator(inRoot.back()) && !IsSeparator(inPath[inRoot.size()]))
        return false;
    boost::system::error_code error;
    const bool same = bfs::equivalent(bfs::path(inPath.substr(0, inRoot.size())), bfs::path(inRoot), error);
    return !error && same;
}
} // namespace

SamplePathParts SplitSamplePath(const std::string& inPath, const std::string& inRoot, const std::string& inSuffix)
{
    std::string path = inPath;
    std::replace(path.begin(), path.end(), '\\', '/');
    SamplePathParts parts;
    if (!StartsWithRoot(path, inRoot))
    {
        parts.mName = bfs::path(path).stem().generic_string();
        return parts;
    }
    const bfs::path relative(path.substr(inRoot.size()));
    parts.mName = relative.stem().generic_string();
    const bfs::path bank = relative.parent_path();
    bfs::path type = bank.parent_path();
    if (!inSuffix.empty())
        type = type.parent_path();
    const std::string typeFolder = type.filename().generic_string() + inSuffix;
    if (typeFolder == "Factory" + inSuffix || typeFolder == "User" + inSuffix)
    {
        parts.mTypeFolder = typeFolder;
        parts.mBank = bank.filename().generic_string();
        parts.mInBank = true;
    }
    return parts;
}

} // namespace Vorlake::JuceVorlakeLib
