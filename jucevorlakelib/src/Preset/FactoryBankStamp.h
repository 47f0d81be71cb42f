// The version stamp of a factory bank: a small text file that the build writes
// into the bundle's factory tree and that travels with every copy of it. It
// names the bank's version, a digest of its contents and every file it ships,
// so that a copy can tell whether it is older than the bundle's bank and which
// of its files are still as shipped.
//
//   # comment lines and blank lines are ignored
//   version 1.0.0
//   digest 0123456789abcdef0123456789abcdef
//   file 0123456789abcdef0123456789abcdef 1234 KYV V/Factory/Factory/Default
//
// Paths are relative to the presets folder the bank lives in, '/' separated.
// Lines with an unknown first word are ignored (a newer build may add some).
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{

// The stamp's file name inside the factory tree (a dot name: preset scans pass over it).
inline constexpr std::string_view kFactoryBankStampName = ".factory-version";

struct FactoryBankFile
{
    std::string mPath;
    std::uintmax_t mSize = 0;
    std::string mMD5;
};

struct FactoryBankStamp
{
    std::string mVersion;
    std::string mDigest;
    // Sorted by path; empty when only the header was read.
    std::vector<FactoryBankFile> mFiles;

    // The file entry for a relative path, or null.
    const FactoryBankFile* Find(std::string_view inPath) const;
};

// A stamp that cannot be understood; the text says which line and why.
struct FactoryBankStampError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// Parses a stamp. With inHeaderOnly the file lines are skipped unread; file
// lines of paths inside inSkipFolder (when given) are passed over unread too.
// Both keep the check at every start cheap for large banks. Throws
// FactoryBankStampError when the version or the digest is missing or
// malformed, or a file line read is malformed, names an unsafe path or one
// named before.
FactoryBankStamp ParseFactoryBankStamp(std::string_view inText, bool inHeaderOnly, std::string_view inSkipFolder = {});

// Orders two versions of dotted decimal numbers ("1.10" after "1.9", "1.0"
// equal to "1.0.0"): negative, zero or positive. Both must be valid versions.
int CompareFactoryBankVersions(std::string_view inA, std::string_view inB);

// Whether a stamp path is relative, '/' separated, and free of empty, "." and
// ".." elements, backslashes and control characters: a path that stays inside
// the folder it is resolved against.
bool IsSafeFactoryBankPath(std::string_view inPath);

} // namespace Vorlake::JuceVorlakeLib
