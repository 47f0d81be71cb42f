// The pack description: a store-page template "<pack>_info.yml" in the export
// folder. Most values are placeholders for a person to fill in; the pack name,
// its designers, presets, sound types, instruments and hosts come from the
// working set. The file is written whole through a temporary file.
#include "Preset/InstrumentCatalog.h"
#include "Preset/PresetLocations.h"
#include "SoundDesignManager/SDExportBundle.h"
#include "SoundDesignManager/SoundDesignerModeController.h"
#include "basictools/Log.h"
#include "basictools/RegularFile.h"
#include "basictools/Resources.h"
#include "basictools/XmlTools.h"

#include <algorithm>
#include <array>
#include <map>
#include <system_error>

namespace Vorlake::JuceVorlakeLib::SoundDesignManager
{

namespace
{
namespace fs = std::filesystem;

// This instrument opens the "hosts:" list of each description, and the fixed hosts are written
// with its version too.
constexpr std::int32_t kMultiInstrumentId = 60;
constexpr const char* kPlaceholder = "TBD";
// Presets of these instruments cannot be played on the keyboard product.
constexpr std::array<std::int32_t, 9> kNoKeyboardInstruments = {4, 6, 7, 16, 17, 18, 28, 35, 92};

// A negative id cast to unsigned would become a huge index, so kInstrumentCount is passed in its
// place. SlugOf and VersionOf both rely on this.
const InstrumentCatalogEntry& EntryOf(std::int32_t inId)
{
    return InstrumentCatalog::GetEntry(inId < 0 ? kInstrumentCount : static_cast<std::uint32_t>(inId));
}

std::string SlugOf(std::int32_t inId)
{
    return std::string(EntryOf(inId).slug);
}

std::string VersionOf(std::int32_t inId)
{
    return std::to_string(EntryOf(inId).version);
}

// Only the bytes "A" to "Z" change, whatever the locale, so the bytes of a multi-byte UTF-8
// character pass through whole.
std::string LowerAscii(std::string inText)
{
    for (char& c : inText)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return inText;
}

// True when each preset belongs to the instrument, which also holds for an empty list.
bool AllOf(const std::vector<PresetDataId>& inPresets, std::int32_t inId)
{
    return std::all_of(inPresets.begin(), inPresets.end(),
                       [inId](const PresetDataId& inPreset) { return inPreset.mInstrumentId == inId; });
}

// The error code overload is used so that a path that cannot be examined counts as no folder
// instead of throwing.
bool IsFolder(const std::string& inFolder)
{
    std::error_code error;
    return !inFolder.empty() && fs::is_directory(PresetPathFromUtf8(inFolder), error);
}
} // namespace

// The static is filled on the first call, under the language's own guard against two threads doing
// so at once. A later change to the file is seen only after a restart. A missing or unreadable
// file leaves the text empty, from which ParseHostSlugs makes three "TBD", so callers can count on
// three entries.
const std::vector<std::string>& FixedHostSlugs()
{
    static const std::vector<std::string> slugs = []() {
        std::string text;
        if (const auto file = Resources::GetInstance()->FindFile("sounddesign/yaml_hosts.txt"))
        {
            text = ReadDataFile(PresetPathFromUtf8(*file), kMaxDataFileBytes, "common").value_or("");
        }
        else
            CLog::Write("common", kLogWarning, "[SoundDesign] sounddesign/yaml_hosts.txt not found: hosts left TBD");
        return ParseHostSlugs(text);
    }();
    return slugs;
}

void SoundDesignerModeController::ExportYaml()
{
    SetStatus("Exporting to .Yaml", StatusKind::Warning);
    // No pack (or selection) to take the presets from, or a library that
    // could not be read: the error stands, and nothing is written that would
    // pass for the pack's description ("preset_count: 0" for a bank that has
    // presets).
    const std::optional<std::vector<PresetDataId>> task = PresetsForTask(kNothingExported);
    if (!task)
    {
        SetProgress(1.0);
        return;
    }
    const std::vector<PresetDataId>& presets = *task;
    // Four loops below go over the presets, and each adds this share once per preset, so together
    // they add up to 1. With 5 presets the share is 0.05, added 20 times. Another loop that
    // reports progress needs this divisor changed. The test for an empty list avoids a division by
    // zero.
    const double quarter = presets.empty() ? 0.0 : 0.25 / static_cast<double>(presets.size());
    const std::string folder = RefreshExportFolder();
    // Only the file name takes the pack name made safe; "name:" below keeps it as the user sees
    // it. A pack "Pads/Warm" is written to "Pads_Warm_info.yml".
    const fs::path file =
        PresetPathFromUtf8(folder) / PresetPathFromUtf8(SafeExportComponent(mSelectedPack) + "_info.yml");

    std::string designers;
    for (const PresetDataId& id : presets)
    {
        // A name already contained in the list (or empty) adds nothing.
        if (designers.find(id.mSoundDesigner) == std::string::npos)
            designers += id.mSoundDesigner + " , ";
        SetProgress(GetProgress() + quarter);
    }

    std::string text = "---\n";
    // The key brings its own ": " or "- ", and the lambda adds just the indent of two spaces and
    // the line end. Deeper levels carry their extra spaces in the key, so those spaces are part of
    // the YAML structure. Values are written as given: text that comes from a pack or preset has
    // to go through YamlScalar first.
    const auto line = [&text](const std::string& inKey, const std::string& inValue = {}) {
        text += "  " + inKey + inValue + "\n";
    };
    line("product_id: ", kPlaceholder);
    line("slug: ", kPlaceholder);
    line("is_inapp: ", "true");
    line("name: ", YamlScalar(mSelectedPack));
    line("baseline: ", kPlaceholder);
    line("intro_phrase: ", kPlaceholder);
    line("sound_designer: ", YamlScalar(designers));
    line("preset_count: ", std::to_string(presets.size()));
    line("price: ", "500");
    line("title_color: ", "0xFFFF0000");
    line("bg_color: ", "0xFFFF0000");
    line("description: ", kPlaceholder);
    text += "\n";
    line("previewable: ");
    for (int k = 0; k < 5; ++k)
        line("  - ");
    text += "\n";
    line("subgenres: ");
    line("  - genre: ", kPlaceholder);
    line("    subgenre: ", kPlaceholder);
    text += "\n";
    line("all_presets: ");
    for (const PresetDataId& id : presets)
    {
        line("  - ", YamlScalar(id.mName));
        SetProgress(GetProgress() + quarter);
    }
    text += "\n";

    line("sounds_distribution: ");
    // Being a std::map, it lists the types in sorted order, whatever the order of the presets, so
    // the same set of presets gives the same section.
    std::map<std::string, std::size_t> types;
    for (const PresetDataId& id : presets)
    {
        ++types[id.mType];
        SetProgress(GetProgress() + quarter);
    }
    for (const auto& [type, count] : types)
    {
        line("  - type: ", YamlScalar(LowerAscii(type)));
        line("    nb: ", std::to_string(count));
    }
    text += "\n";

    line("plugins_distribution: ");
    // Counted by id and therefore written in ascending order of id; the slug and version are
    // looked up only when the entry is written.
    std::map<std::int32_t, std::size_t> instruments;
    for (const PresetDataId& id : presets)
    {
        ++instruments[id.mInstrumentId];
        SetProgress(GetProgress() + quarter);
    }
    for (const auto& [instrument, count] : instruments)
    {
        line("  - slug: ", YamlScalar(SlugOf(instrument)));
        line("    version: ", VersionOf(instrument));
        line("    nb: ", std::to_string(count));
    }
    text += "\n";

    line("hosts: ");
    // The multi-instrument host is listed whatever the presets are. One of the others joins it
    // only when it can account for the whole pack: presets that are all of instrument 66 give {60,
    // 66}, and a single preset of another instrument leaves {60}.
    std::vector<std::int32_t> hosts = {kMultiInstrumentId};
    for (const std::int32_t id : {22, 66, 48})
        if (AllOf(presets, id))
            hosts.push_back(id);
    for (const std::int32_t id : hosts)
    {
        line("  - slug: ", YamlScalar(SlugOf(id)));
        line("    version: ", VersionOf(id));
    }
    const std::vector<std::string>& fixed = FixedHostSlugs();
    // A single preset of one of the listed instruments is enough to take the keyboard product out
    // of the hosts.
    const bool keyboard = std::none_of(presets.begin(), presets.end(), [](const PresetDataId& inPreset) {
        return std::find(kNoKeyboardInstruments.begin(), kNoKeyboardInstruments.end(), inPreset.mInstrumentId) !=
               kNoKeyboardInstruments.end();
    });
    // Entries 0 and 1 are written for every pack, and entry 2, the keyboard product, depends on
    // the test above. The order of the slugs in the resource file therefore carries meaning.
    for (std::size_t k = 0; k < fixed.size(); ++k)
        if (k < 2 || keyboard)
        {
            line("  - slug: ", YamlScalar(fixed[k]));
            line("    version: ", VersionOf(kMultiInstrumentId));
        }
    text += "\n";
    line("demo_songs: ");
    line("  - title:");
    line("    file:");

    // Nothing has touched the disk up to here. The folder is tested first, and a missing one gives
    // the same error as a failed write.
    if (!IsFolder(folder) || !WriteFileAtomically(file, text))
    {
        SetStatus("Error when trying to open file", StatusKind::Error);
        SetProgress(1.0);
        return;
    }
    SetProgress(1.0);
    SetStatus("Successfully exported " + mSelectedPack + " to .YAML", StatusKind::Success);
}

} // namespace Vorlake::JuceVorlakeLib::SoundDesignManager
