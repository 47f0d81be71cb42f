/*
 * Reads dotted version texts into three numbers and orders them, the first differing number
 * deciding. Comparing against a text parses it first, so a malformed text is compared as numbers
 * and not rejected.
 */
#include "basictools/Version.h"

#include "basictools/Log.h"
#include "basictools/StringUtils.h"

#include <cstdlib>
#include <vector>

std::string Version::ToString() const
{
    return std::to_string(mMajor) + "." + std::to_string(mMinor) + "." + std::to_string(mPatch);
}

Version ParseVersion(std::string_view inText)
{
    Version version;
    if (inText.empty())
    {
        CLog::Write("common", kLogNotice, "Empty version");
        return version;
    }
    std::vector<std::string_view> parts;
    SplitStringViews(inText, parts, ".");
    if (parts.size() > 3)
        CLog::Write("common", kLogNotice,
                    "Version provided with more than 3 numbers. Be careful, comparison is only performed on the 3 "
                    "first numbers");
    // Parts are stored by position, and a part the text lacks keeps its default 0: "2.5" leaves
    // mPatch at 0.
    int* fields[] = {&version.mMajor, &version.mMinor, &version.mPatch};
    for (std::size_t i = 0; i < parts.size() && i < 3; ++i)
        *fields[i] = std::atoi(std::string(parts[i]).c_str());
    return version;
}

bool IsVersionLowerOrEqual(const Version& inA, const Version& inB)
{
    // A differing major number settles the order at once: 1.9.9 is lower than 2.0.0.
    if (inA.mMajor != inB.mMajor)
        return inA.mMajor < inB.mMajor;
    if (inA.mMinor != inB.mMinor)
        return inA.mMinor < inB.mMinor;
    return inA.mPatch <= inB.mPatch;
}

bool IsVersionStringLowerOrEqual(const Version& inA, std::string_view inB)
{
    return IsVersionLowerOrEqual(inA, ParseVersion(inB));
}
