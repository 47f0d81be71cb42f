/*
 * Recognises the host application by searching its path for known pieces of text, and turns the
 * resulting kind number into a name. DetectHost fetches the path and DetectHostFromPath runs it
 * through kRules, whose kind numbers are positions in kHostNames. The two tables must therefore
 * stay in step: a name inserted in the middle shifts the kinds after it.
 */
#include "Params/HostDetector.h"

#include "basictools/Resources.h"

#include <array>
#include <cctype>
#include <locale>

namespace Vorlake::WrapperLib
{
namespace
{

// Indexed by kind. The array length is fixed by kHostKindCount, so a missing name would not stop
// the build but leave an empty last entry.
constexpr std::array<std::string_view, HostDetector::kHostKindCount> kHostNames = {
    "Unknown Host",
    "Ableton Live 6",
    "Ableton Live 7",
    "Ableton Live 8",
    "Ableton Live",
    "Adobe Audition",
    "Adobe Premiere",
    "Apple Logic",
    "Ardour",
    "Standalone Vorlake",
    "Bitwig Studio",
    "Cakewalk Sonar 8",
    "Cakewalk Sonar",
    "ProTools",
    "DigitalPerformer",
    "FruityLoops",
    "Garage Band",
    "Magix Samplitude",
    "Main Stage",
    "Pyramix",
    "Muse Receptor",
    "Reaper",
    "Steinberg Cubase 4",
    "Steinberg Cubase 5",
    "Steinberg Cubase 5 Bridged",
    "Steinberg Cubase 6",
    "Steinberg Cubase 7",
    "Steinberg Cubase",
    "Steinberg Nuendo 3",
    "Steinberg Nuendo 4",
    "Steinberg Nuendo 5",
    "Steinberg Nuendo",
    "Steinberg Wavelab 5",
    "Steinberg Wavelab 6",
    "Steinberg Wavelab 7",
    "Steinberg Wavelab 8",
    "Steinberg Wavelab",
    "Steinberg TestHost",
    "Studio One",
    "Tracktion 3",
    "Tracktion",
    "WaveBurner",
    "VBVSTScanner",
    "Mixbus",
    "Reason",
    "Komplete Kontrol",
    "Maschine",
    "Waveform",
};

// The literal may match anywhere in the text, so a narrow rule has to stand before a wider one
// that also fits: a file name with the literal of kind 3 contains that of kind 4 too. mInFullPath
// lets a rule match folder names as well.
struct Rule
{
    std::string_view mLiteral;
    bool mInFullPath;
    std::int32_t mKind;
};

// Tested in this order; the first hit wins.
constexpr Rule kRules[] = {
    {"Live 6.", false, 1},
    {"Live 7.", false, 2},
    {"Live 8.", false, 3},
    {"Live ", false, 4},
    {"Audition", false, 5},
    {"Adobe Premiere", false, 6},
    {"ProTools", false, 13},
    {"SONAR 8", true, 11},
    {"SONAR", false, 12},
    {"Cakewalk", false, 12},
    {"Logic", false, 7},
    {"Tracktion 3", true, 39},
    {"Tracktion", false, 40},
    {"reaper", false, 21},
    {"Cubase4", false, 22},
    {"Cubase5", false, 23},
    {"Cubase6", false, 25},
    {"Cubase7", false, 26},
    {"Cubase", false, 27},
    {"VSTBridgeApp", false, 24},
    {"Wavelab 5", true, 32},
    {"Wavelab 6", true, 33},
    {"Wavelab 7", true, 34},
    {"Wavelab 8", true, 35},
    {"Nuendo", true, 31},
    {"Wavelab", false, 36},
    {"TestHost", false, 37},
    {"rm-host", false, 20},
    {"FL", false, 15},
    {"Studio One", true, 38},
    {"Digital Performer", true, 14},
    {"VST_Scanner", false, 42},
    {"Merging Technologies", true, 19},
    {"Sam", false, 17},
    {"Bitwig", false, 10},
    {"Mixbus", false, 43},
    {"Reason", false, 44},
    {"Komplete Kontrol", false, 45},
    {"Maschine", false, 46},
    {"Waveform", false, 47},
    {"KYV V", false, 9},
};

std::string UpperCase(std::string_view inText)
{
    // A default-constructed locale is a copy of the global one. Path and literals pass through the
    // same conversion, so the table may use either case.
    const std::locale locale;
    std::string upper(inText);
    for (char& c : upper)
        c = std::toupper(c, locale);
    return upper;
}

} // namespace

// For "/opt/reaper/reaper" the file name becomes "REAPER", no earlier rule fits, and the result is
// 21. A path that no rule fits gives kUnknownHost.
std::int32_t HostDetector::DetectHostFromPath(std::string_view inFullPath)
{
    const std::string fullPath = UpperCase(inFullPath);
    // The file name ends at the last '/' as well as the last '\\': the host's
    // path here is a POSIX one, and cut at backslashes only it would stay
    // whole, so a host in a folder named like another host ("/home/sam/...")
    // would be taken for that host and given its resize and state handling.
    const std::string fileName = UpperCase(GetFileName(std::string(inFullPath)));
    for (const Rule& rule : kRules)
    {
        const std::string literal = UpperCase(rule.mLiteral);
        const std::string& subject = rule.mInFullPath ? fullPath : fileName;
        if (subject.find(literal) != std::string::npos)
            return rule.mKind;
    }
    return kUnknownHost;
}

std::int32_t HostDetector::DetectHost()
{
    return DetectHostFromPath(GetHostFullPath());
}

// A number outside the table gives entry 0. The view points to a string literal, so it stays valid
// for the whole run.
std::string_view HostDetector::GetHostTableName(std::int32_t inKind)
{
    if (inKind < 0 || inKind >= kHostKindCount)
        return kHostNames[0];
    return kHostNames[static_cast<std::size_t>(inKind)];
}

// For kUnknownHost the caller gets the host's file name in its own spelling, or an empty string
// without a path, rather than the table's entry.
std::string HostDetector::GetHostName(std::int32_t inKind)
{
    if (inKind == kUnknownHost)
    {
        // The same file name as the rules match (see DetectHostFromPath).
        const std::string path = GetHostFullPath();
        return path.empty() ? std::string() : GetFileName(path);
    }
    return std::string(GetHostTableName(inKind));
}

} // namespace Vorlake::WrapperLib
