// Three-part versions: parsing and comparison.
#pragma once

#include <string>
#include <string_view>

struct Version
{
    int mMajor = 0;
    int mMinor = 0;
    int mPatch = 0;

    bool operator==(const Version&) const = default;
    std::string ToString() const; // "major.minor.patch"
};

// "2.5" -> 2.5.0; "2.x.1" -> 2.0.1; more than three parts compares the first
// three (with a notice in category "common"); empty -> 0.0.0 with a notice.
Version ParseVersion(std::string_view inText);
// a <= b, comparing the three numbers in order.
bool IsVersionLowerOrEqual(const Version& inA, const Version& inB);
bool IsVersionStringLowerOrEqual(const Version& inA, std::string_view inB);
