/*
 * Walks the sample slots the samples description lists for the preset's instrument and settles
 * each one against two folder trees, development and installed. A slot ends in one of a few ways:
 * left alone, emptied, its file copied between the trees, its stored path rewritten, or a line
 * added to the report. Record changes stay in the PresetData passed in and are signalled through
 * outChanged, so saving is up to the caller, whereas copies reach the disk at once. The shorter
 * overload only supplies the default folders.
 */
#include "SoundDesignManager/SDSampleChecks.h"

#include "SoundDesignManager/SDCommentsFile.h"

#include "Preset/InstrumentCatalog.h"
#include "Preset/PresetLocations.h"
#include "Samples/ISamplesManager.h"
#include "Samples/SampleHelper.h"
#include "basictools/Log.h"
#include "basictools/Resources.h"

#include <filesystem>
#include <system_error>

namespace Vorlake::JuceVorlakeLib::SoundDesignManager
{

namespace
{
namespace fs = std::filesystem;
constexpr const char* kCategory = "sample";

// Stored texts are UTF-8. On Windows, an fs::path built straight from a std::string would read it
// in the system code page and garble non-ASCII names.
fs::path FromUtf8(const std::string& inText)
{
    return PresetPathFromUtf8(inText);
}

std::string Native(const fs::path& inPath)
{
    return PresetPathToUtf8(inPath);
}

// Only the text before the first '/' counts: "Factory/Drums/Kick.wav" gives "Factory", while a
// path without '/' is compared whole. The match is case-sensitive.
bool IsFactoryHead(const std::string& inPath)
{
    const std::string head = inPath.substr(0, inPath.find('/'));
    return head == "Factory" || head == "Vorlake" || head == kFactorySamplePackFolder;
}

// inFolder / inRelative, when it stays inside inFolder ("." and ".." resolved,
// links followed); an empty path otherwise (or for an absolute inRelative).
fs::path InsideFolder(const fs::path& inFolder, const std::string& inRelative)
{
    return ResolveInsideRoot(inFolder, inRelative).value_or(fs::path());
}

// Writes the same serialized form that the check reads back. It doesn't touch outChanged, so each
// caller sets that itself.
void StoreSample(PresetData& ioPreset, const std::string& inKey, const ISamplesManager::AudioSample& inSample)
{
    ioPreset.SetStringValue(inKey, ISamplesManager::SerializeAudioSample(inSample));
}
} // namespace

SampleCheckFolders SampleCheckFolders::Default()
{
    SampleCheckFolders folders;
    folders.mDevelopmentRoot = GetDevelopmentRoot();
    folders.mInstalledBase = GetParentDirectory(Resources::GetInstance()->GetResourcesFolder());
    return folders;
}

std::string CheckFactorySamples(PresetData& ioPreset, bool& outChanged)
{
    return CheckFactorySamples(ioPreset, outChanged, SampleCheckFolders::Default());
}

std::string CheckFactorySamples(PresetData& ioPreset, bool& outChanged, const SampleCheckFolders& inFolders)
{
    // Cleared before the early returns, so a caller never sees a stale value when there is nothing
    // to check.
    outChanged = false;
    const std::uint32_t instrument = static_cast<std::uint32_t>(ioPreset.mId.mInstrumentId);
    SampleHelper helper;
    if (!GetSampleHelper(FromUtf8(GetSamplesParametersPath(inFolders.mDevelopmentRoot)), instrument, helper))
        return {};

    const std::string fullName = InstrumentCatalog::GetFullName(instrument, true);
    const std::string key(InstrumentCatalog::GetEntry(instrument).identifier);
    const fs::path componentFolder = FromUtf8(inFolders.mDevelopmentRoot) / FromUtf8(key);
    // The trailing "" ends the path with a separator. The prefix removed further down then
    // includes it, and the remaining path has no leading '/'.
    const fs::path componentSamples = componentFolder / "data" / "sample" / FromUtf8(fullName) / "";
    const fs::path installedSamples = FromUtf8(inFolders.mInstalledBase) / "sample" / FromUtf8(fullName) / "";
    std::error_code error;
    // An empty key has to be tested by itself: appended to the root it yields the root again,
    // which may well exist. The folder test also matters later, because the recursive walk throws
    // on a missing folder.
    if (key.empty() || !fs::is_directory(componentFolder, error) || !fs::is_directory(componentSamples, error))
        return {};

    const std::string& name = ioPreset.mId.mName;
    std::string report;
    for (const SampleParameter& slot : helper.mSamples)
    {
        const auto found = ioPreset.mData.Read().find(slot.mParam);
        if (found == ioPreset.mData.Read().end())
            continue;
        ISamplesManager::AudioSample sample = ISamplesManager::DeserializeAudioSample(found->second);
        const std::string path(sample.mPath.View());
        if (path.empty())
            continue;

        // Handled before any file lookup, so a preview slot is emptied even when its sample
        // exists. It is logged but adds no report line.
        if (slot.mPreview == 1)
        {
            CLog::Write(kCategory, kLogWarning, "Preview slot not empty for preset ", name, " : removing ", path,
                        " from slot.");
            StoreSample(ioPreset, slot.mParam, ISamplesManager::AudioSample());
            outChanged = true;
            continue;
        }

        // A stored path that leads out of a samples folder (a full path, the
        // usual form of a user's own file, or one that climbs out) names no
        // file of that folder: it is never read there nor written there.
        const fs::path development = InsideFolder(componentSamples, path);
        const fs::path installed = InsideFolder(installedSamples, path);
        const bool inside = !development.empty() && !installed.empty();
        // A file already in the development tree settles the slot, whether its path has a factory
        // head or not.
        if (inside && fs::exists(development, error))
            continue;

        if (IsFactoryHead(path))
        {
            // The copy writes into the development tree.
            if (!inside)
            {
                report += "Invalid sample path : " + path + " for preset " + name + " (outside the samples folder)\n";
                continue;
            }
            if (!fs::exists(installed, error))
            {
                report += "Missing Factory Sample : " + Native(installed) + " not existing for preset " + name + "\n";
                continue;
            }
            // The copy is tried only if the folders could be created, so the logged error is that
            // of the first step that failed.
            std::error_code copyError;
            fs::create_directories(development.parent_path(), copyError);
            if (!copyError)
                fs::copy_file(installed, development, fs::copy_options::none, copyError);
            if (copyError)
                CLog::Write(kCategory, kLogError, "Error when trying to copy sample : ", Native(installed), " in ",
                            Native(development), " \nError: ", copyError.message());
            CLog::Write(kCategory, kLogNotice, "Copy Factory Sample : ", path, " from preset ", name, " in component ",
                        key, " samples folder : ", Native(development));
            // The record stays as it is, since the stored path already names the copied file's
            // place.
            continue;
        }

        // A user sample: the first namesake the walk of the factory samples yields.
        const fs::path fileName = FromUtf8(path).filename();
        // Only the file name is compared: "Mine/Kick.wav" matches "Factory/Drums/Kick.wav". The
        // walk's order is unspecified, so among several namesakes the one taken isn't fixed.
        fs::path match;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(componentSamples))
            if (entry.path().filename() == fileName)
            {
                match = entry.path();
                break;
            }
        if (match.empty())
        {
            report += "User Sample in preset : " + name + " not found in Factory : " + path + "\n";
            continue;
        }
        // Both texts use '/' so that the prefix can match. With the prefix
        // "/dev/Key/data/sample/Name/", the match "/dev/Key/data/sample/Name/Factory/Kick.wav"
        // becomes "Factory/Kick.wav".
        std::string relative = PresetPathToGenericUtf8(match);
        const std::string prefix = PresetPathToGenericUtf8(componentSamples);
        if (const std::size_t at = relative.find(prefix); at != std::string::npos)
            relative.erase(at, prefix.size());
        // The existence test comes before the size test because file_size throws on a missing
        // file. For a path outside the folders, installed may be empty, so the message joins the
        // folder and the stored path instead.
        if (!inside || !fs::exists(installed, error))
            report +=
                "Fail to find non Factory sample : " + (inside ? Native(installed) : Native(installedSamples) + path) +
                " for preset " + name + "\n";
        else if (fs::file_size(installed) != fs::file_size(componentSamples / FromUtf8(relative)))
        {
            report +=
                "Sample " + path + " found but file not corresponding to the one in Factory for preset " + name + "\n";
            continue;
        }
        CLog::Write(kCategory, kLogNotice, "Found User sample in Factory for preset ", name, ", changing path : ", path,
                    " to ", relative);
        sample.mPath = relative;
        sample.mFolderIndex = 0;
        StoreSample(ioPreset, slot.mParam, sample);
        outChanged = true;
    }
    // Logged once as a single entry holding all the lines.
    if (!report.empty())
        CLog::Write(kCategory, kLogError, report);
    return report;
}

} // namespace Vorlake::JuceVorlakeLib::SoundDesignManager
