// libFuzzer target of the playlist archive readers. The first byte picks the
// reader, the rest is its input: a playlist archive extracted into a folder
// of the scratch folder, a legacy project archive extracted and its bundle
// renamed, or a legacy concert file read into records. Extraction must keep
// every file inside its folder (no link, nothing beside it), a refused archive
// must leave the folder empty, and every record read must be numbered and
// identified: the target aborts otherwise.
#include "FuzzSupport.h"
#include "UserPresets/PlaylistArchiveFiles.h"
#include "UserPresets/PlaylistLegacyImporter.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <regex>
#include <vector>

using namespace Vorlake::JuceVorlakeLib;
namespace Legacy = Vorlake::JuceVorlakeLib::UserPresets::PlaylistLegacyImporter;

namespace
{
void CheckTreeInside(const std::filesystem::path& inFolder, const std::filesystem::path& inScratch)
{
    std::error_code error;
    for (auto entry = std::filesystem::recursive_directory_iterator(inFolder, error);
         !error && entry != std::filesystem::recursive_directory_iterator(); entry.increment(error))
        if (entry->is_symlink() || !kyvfuzz::IsInside(entry->path(), inScratch))
            std::abort();
}

bool IsEmptyOrMissing(const std::filesystem::path& inFolder)
{
    std::error_code error;
    return !std::filesystem::exists(inFolder, error) || std::filesystem::is_empty(inFolder, error);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* inData, std::size_t inSize)
{
    if (inSize == 0)
        return 0;
    const std::filesystem::path& scratch = kyvfuzz::ScratchFolder();
    kyvfuzz::EmptyFolder(scratch);
    const std::filesystem::path input = scratch / "input";
    const std::filesystem::path out = scratch / "out";
    kyvfuzz::WriteBytes(input, inData + 1, inSize - 1);

    UserPresets::ArchiveLimits limits;
    limits.mMaxEntrySize = 1 << 20;
    limits.mMaxTotalSize = 4 << 20;
    switch (inData[0] % 3)
    {
        case 0:
            try
            {
                UserPresets::ExtractArchive(input, out, limits);
            }
            catch (const std::exception&)
            {
                if (!IsEmptyOrMissing(out))
                    std::abort();
            }
            CheckTreeInside(out, out);
            break;
        case 1:
            Legacy::UnzipAndRenameProject("P", input, out.string());
            CheckTreeInside(out, out);
            break;
        default:
        {
            std::vector<Legacy::LegacyPlaylistInfo> info;
            // A refused file may keep the playlists read before the fault.
            if (Legacy::ParseFromFile(info, input.string()) && info.empty())
                std::abort();
            static const std::regex id("^[0-9a-f]{4}(-[0-9a-f]{4}){3}$");
            for (std::size_t i = 0; i < info.size(); ++i)
            {
                if (info[i].index != static_cast<std::int32_t>(i))
                    std::abort();
                for (std::size_t j = 0; j < info[i].presets.size(); ++j)
                {
                    const Legacy::LegacyPresetEntry& entry = info[i].presets[j];
                    if (entry.index != static_cast<std::int32_t>(j) || !std::regex_match(entry.id, id))
                        std::abort();
                }
            }
            break;
        }
    }
    return 0;
}
