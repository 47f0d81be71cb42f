/*
 * Two separate sets of rules judge names here: one accepts only a fixed list of typed characters,
 * the other returns numeric codes that a second function turns into messages. The code check is
 * the base of the refusal text and of the join under a root, so a rule added there changes both.
 * Path normalization resolves through Boost.Filesystem and falls back to the unresolved text on
 * failure. No function here keeps state between calls.
 */
#include "NameValidator.h"

#include "basictools/AtomicFile.h"

#include <boost/filesystem.hpp>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <locale>
#include <string_view>

namespace Vorlake::JuceVorlakeLib
{
namespace
{
constexpr std::string_view kAllowed = kFileNameCharacters;
// Spells out the punctuation of kFileNameCharacters by hand, so a change to that list has to be
// made here too.
constexpr const char* kCharacterMessage = "Please use alphanumeric characters or any of ' _-.&(){}[]'";
} // namespace

bool ValidateName(const std::string& inName, int inMaxLength, std::string& outMessage)
{
    // Compared as signed 64-bit values: a negative limit refuses every name, where an unsigned
    // comparison would turn it into a huge limit.
    if (static_cast<long long>(inName.size()) > static_cast<long long>(inMaxLength))
    {
        outMessage = "The name's length cannot exceed " + std::to_string(inMaxLength) + " characters";
        return false;
    }
    if (inName.empty())
    {
        outMessage = "Please enter a name for this config";
        return false;
    }
    // Works byte by byte, so an accented letter in UTF-8 is refused at its first byte.
    for (const char c : inName)
        if (kAllowed.find(c) == std::string_view::npos)
        {
            outMessage = kCharacterMessage;
            return false;
        }
    // Names become file and folder names: "." and ".." (and any run of full
    // stops) would name the folder itself or its parent.
    if (inName.find_first_not_of('.') == std::string::npos)
    {
        outMessage = kCharacterMessage;
        return false;
    }
    return true;
}

bool IsIntegerText(const std::string& inText)
{
    if (inText.empty())
        return false;
    // strtoll skips leading blanks by itself, so " 5" would pass without this test of the first
    // character.
    const char first = inText.front();
    if (!(first >= '0' && first <= '9') && first != '+' && first != '-')
        return false;
    char* end = nullptr;
    errno = 0;
    std::strtoll(inText.c_str(), &end, 10);
    // A lone "+" converts nothing and leaves end at the start; "12x" leaves it before the x. A NUL
    // inside the text also stops the conversion short of size(), so it fails too.
    return end != inText.c_str() && end == inText.c_str() + inText.size();
}
// -- Names that become file and folder names ------------------------------------------

bool IsUnsafePathName(const std::string& inName)
{
    // The search also finds nothing in an empty text, hence the separate test for it.
    if (!inName.empty() && inName.find_first_not_of('.') == std::string::npos)
        return true;
    return std::any_of(inName.begin(), inName.end(), [](char inChar) {
        // As a signed char, the bytes of non-ASCII UTF-8 letters would be negative and count as
        // below 0x20.
        const auto code = static_cast<unsigned char>(inChar);
        return inChar == '/' || inChar == '\\' || inChar == ':' || code < 0x20 || code == 0x7f;
    });
}

// The first matching rule decides the code, and the empty test has to stay first because front()
// and back() further down need a character.
std::int32_t CheckNameValidity(const std::string& inName)
{
    if (inName.empty())
        return 1;
    static const std::array<std::string_view, 22> kReserved = {
        "CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7",
        "COM8", "COM9", "LPT1", "LPT2", "LPT3", "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9"};
    // Compared in upper case, so "lpt1" gets code 4 as well.
    std::string upper = inName;
    const std::locale locale;
    for (char& c : upper)
        c = std::toupper(c, locale);
    if (std::find(kReserved.begin(), kReserved.end(), upper) != kReserved.end())
        return 4;
    // Before the blank and dot rules: ".." must never read as a mere dot at an end.
    if (IsUnsafePathName(inName))
        return 6;
    if (inName.front() == ' ' || inName.back() == ' ')
        return 2;
    if (inName.front() == '.' || inName.back() == '.')
        return 3;
    return 0;
}

std::string GetNameValidityMessage(const std::string& inKind, std::int32_t inCode)
{
    // The cast sends negative codes to the default, which also serves code 6.
    switch (static_cast<std::uint32_t>(inCode))
    {
        case 0:
            return {};
        case 1:
            return "This " + inKind + " name cannot be empty.";
        case 2:
            return "This " + inKind + " name cannot start or end with a space.";
        case 3:
            return "This " + inKind + " name cannot start or end with a dot.";
        case 4:
            return "This " + inKind + " name cannot be used because it's reserved by the system.";
        case 5:
            return "This " + inKind + " already exists.";
        default:
            return "This " + inKind + " name is not allowed.";
    }
}

std::string NameRefusal(const std::string& inKind, const std::string& inName, std::size_t inMaxBytes)
{
    if (const std::int32_t code = CheckNameValidity(inName); code != 0)
        return GetNameValidityMessage(inKind, code);
    // A longer name would make a folder and then fail to write its file,
    // with nothing said.
    if (inName.size() > inMaxBytes)
        return "This " + inKind + " name is too long: at most " + std::to_string(inMaxBytes) + " bytes (" +
               std::to_string(inName.size()) + " given).";
    return {};
}

std::size_t MaxNameBytesWithExtension(std::string_view inExtension)
{
    return NAME_MAX - inExtension.size() - kAtomicTemporarySuffixBytes;
}

bool IsSameEntryName(std::string_view inA, std::string_view inB)
{
    // The four-iterator form returns false for names of different lengths instead of reading past
    // the shorter one.
    return std::equal(inA.begin(), inA.end(), inB.begin(), inB.end(), [](char inX, char inY) {
        return std::tolower(static_cast<unsigned char>(inX)) == std::tolower(static_cast<unsigned char>(inY));
    });
}

std::optional<std::filesystem::path> SafeJoinUnder(const std::filesystem::path& inRoot, const std::string& inName)
{
    if (CheckNameValidity(inName) != 0)
        return std::nullopt;
    // The char8_t text makes the path read the bytes as UTF-8. Joining an absolute name would
    // discard the root, but the check above has already refused any separator.
    return inRoot / std::filesystem::path(std::u8string(inName.begin(), inName.end()));
}

std::string NormalizePresetPath(const std::filesystem::path& inPath, bool inCanonical)
{
    const boost::filesystem::path path(inPath.native());
    std::string text;
    try
    {
        text = (inCanonical ? boost::filesystem::canonical(path) : boost::filesystem::weakly_canonical(path))
                   .generic_string();
    }
    catch (const std::exception&)
    {
        text = path.generic_string();
    }
    std::replace(text.begin(), text.end(), '\\', '/');
    // Turns "c:/Presets" into "C:/Presets", so two spellings of the drive compare equal.
    if (text.size() >= 3 && text[1] == ':' && (text[2] == '/' || text[2] == '\\'))
        text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    return text;
}

std::string NormalizeDataFilePath(const std::filesystem::path& inPath)
{
    if (!inPath.has_parent_path())
        return NormalizePresetPath(inPath, false);
    std::string folder = NormalizePresetPath(inPath.parent_path(), false);
    // A root folder already ends in a slash; adding another would give "//name".
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder + inPath.filename().generic_string();
}

std::string NormalizePresetPath(const std::wstring& inPath, bool inCanonical)
{
    // Building the path converts the wide text and can throw before the other overload's own try
    // is entered.
    try
    {
        return NormalizePresetPath(std::filesystem::path(inPath), inCanonical);
    }
    catch (const std::exception&)
    {
        // A wide text the system's encoding cannot hold.
        return {};
    }
}

} // namespace Vorlake::JuceVorlakeLib
