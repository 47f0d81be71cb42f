// Versions of versioned item lists and mappings in a description.
#pragma once

#include "VorlakeProcessor/ContentLoader.h"
#include "basictools/Version.h"

namespace Vorlake::WrapperLib
{

// A version text (which may name a string constant) as major, minor, bugfix.
inline VersionedDescriptor::Version ReadDescriptionVersion(std::string_view inText,
                                                           const ContentLoader::ParsingContext& inContext)
{
    const Version parsed = ParseVersion(ResolveStringConstant(std::string(inText), inContext.mStringConstants));
    return {parsed.mMajor, parsed.mMinor, parsed.mPatch};
}

// Major, then minor, then bugfix.
inline bool IsVersionLower(const VersionedDescriptor::Version& inA, const VersionedDescriptor::Version& inB)
{
    if (inA.mMajor != inB.mMajor)
        return inA.mMajor < inB.mMajor;
    if (inA.mMinor != inB.mMinor)
        return inA.mMinor < inB.mMinor;
    return inA.mBugfix < inB.mBugfix;
}

} // namespace Vorlake::WrapperLib
