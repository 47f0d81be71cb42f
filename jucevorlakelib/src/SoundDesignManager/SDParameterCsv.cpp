/*
 * Exports the presets selected in the browser as CSV text, one column per preset and one row per
 * property or parameter. ExportSelectionCsv reads the files and hands them to BuildSelectionCsv,
 * which fills up to three tables (the preset itself and its two parts), thins them out when
 * comparing, and writes them one after another. A preset's index in the selection is its column in
 * every table, so a table that lacks a preset keeps a gap there. Cells are optional strings: an
 * absent cell and an empty one are different, both when comparing and in the output.
 */
#include "SoundDesignManager/SDParameterCsv.h"

#include "Preset/IPresetManager.h"
#include "Preset/InstrumentCatalog.h"
#include "Preset/PresetLocations.h"
#include "PresetBrowser/PresetBrowser.h"
#include "PresetBrowser/PresetBrowserController.h"
#include "Samples/AudioSampleArchive.h"
#include "SoundDesignManager/SoundDesignerModeController.h"
#include "basictools/Log.h"
#include "basictools/Version.h"
#include "basictools/XmlTools.h"

#include <algorithm>
#include <cstring>
#include <sstream>

namespace Vorlake::JuceVorlakeLib::SoundDesignManager
{

namespace
{
constexpr const char* kSeparator = "\n----------------\n";

// A text shorter than the prefix is simply unequal; compare throws only for a start beyond the
// end, and the start here is 0.
bool StartsWith(const std::string& inText, std::string_view inPrefix)
{
    return inText.compare(0, inPrefix.size(), inPrefix) == 0;
}

const char* YesNo(bool inValue)
{
    return inValue ? "Yes" : "No";
}

std::string VariationName(const PresetDataId& inIdentity)
{
    const auto& variations = InstrumentVariations();
    // Tested before the cast, which would turn a negative id into a large valid-looking key. An
    // unknown instrument or a variation out of range gives an empty name.
    if (inIdentity.mInstrumentId < 0)
        return {};
    const auto found = variations.find(static_cast<std::uint32_t>(inIdentity.mInstrumentId));
    if (found == variations.end() || inIdentity.mVariation < 0 ||
        static_cast<std::size_t>(inIdentity.mVariation) >= found->second.names.size())
        return {};
    return found->second.names[static_cast<std::size_t>(inIdentity.mVariation)];
}

std::string InstrumentDisplayName(std::int32_t inInstrumentId)
{
    return inInstrumentId < 0 ? std::string()
                              : InstrumentCatalog::GetDisplayName(static_cast<std::uint32_t>(inInstrumentId));
}

// Whether a key belongs to the part: for part 0 every key of a single preset
// and the unprefixed keys of a multi preset; for part n the "_Slot<n>_" keys.
// outLookup is the key without that prefix.
bool TakeKey(const std::string& inKey, int inPart, bool inMulti, std::string& outLookup)
{
    static constexpr std::string_view kSlot1 = "_Slot1_";
    static constexpr std::string_view kSlot2 = "_Slot2_";
    if (inPart == 0)
    {
        // In a preset that is not multi, a key starting with "_Slot1_" is an ordinary key and is
        // kept whole. On a false return outLookup still holds its previous value.
        if (inMulti && (StartsWith(inKey, kSlot1) || StartsWith(inKey, kSlot2)))
            return false;
        outLookup = inKey;
        return true;
    }
    const std::string_view prefix = inPart == 1 ? kSlot1 : kSlot2;
    if (!inMulti || !StartsWith(inKey, prefix))
        return false;
    outLookup = inKey.substr(prefix.size());
    return true;
}

bool IsPrintableOrSpace(unsigned char inByte)
{
    // Zero is accepted because FormatDataValue turns zero bytes into spaces between texts. Bytes
    // from 0x80 up are not, so a value with accented UTF-8 text is shown as a hex dump.
    return inByte == 0 || (inByte >= 0x20 && inByte < 0x7f) || inByte == '\t' || inByte == '\n' || inByte == '\v' ||
           inByte == '\f' || inByte == '\r';
}

// Serves both row maps. Parameter rows are keyed by display name and lookup name, and only the
// display name is written, so two rows may carry the same title. The heading is written even when
// there are no rows, and a row with fewer cells than columns ends early, without trailing commas.
template <typename Rows>
void WriteRows(std::ostream& ioStream, const Rows& inRows, const std::string& inTitle)
{
    ioStream << '\n' << QuoteCsvNameIfNeeded(inTitle) << '\n';
    for (const auto& [key, cells] : inRows)
    {
        if constexpr (std::is_same_v<Rows, DiffRows>)
            ioStream << QuoteCsvNameIfNeeded(key);
        else
            ioStream << QuoteCsvNameIfNeeded(key.first);
        ioStream << ',';
        for (std::size_t i = 0; i < cells.size(); ++i)
            ioStream << (i == 0 ? "" : ",") << QuoteCsvCell(cells[i]);
        ioStream << '\n';
    }
}
} // namespace

// Decides both which tables a preset fills and whether TakeKey splits its keys by slot prefix. The
// two uses must agree, or slot keys would land in the wrong table.
bool IsDiffMulti(std::int32_t inInstrumentId)
{
    return inInstrumentId == 60 || inInstrumentId == 1;
}

// An absent cell becomes an empty field, an empty string a pair of quotes. Inner quotes are
// doubled: a"b is written as "a""b".
std::string QuoteCsvCell(const std::optional<std::string>& inCell)
{
    if (!inCell)
        return {};
    std::string quoted = "\"";
    quoted.reserve(inCell->size() + 2);
    for (const char c : *inCell)
    {
        quoted += c;
        if (c == '"')
            quoted += '"';
    }
    quoted += '"';
    return quoted;
}

// Names are quoted only when a quote, comma or line break would split the field, unlike values,
// which are quoted whenever present.
std::string QuoteCsvNameIfNeeded(const std::string& inName)
{
    return inName.find_first_of("\",\r\n") == std::string::npos ? inName : QuoteCsvCell(inName);
}

// Makes a stored data value readable. The order of the tests matters: mapping ids and sample
// archives are recognised by name first, because their bytes could otherwise end up as a hex dump
// or as stray characters. What remains is shown as text if printable, else in hex.
std::string FormatDataValue(IPresetManager& ioManager, const std::string& inName, const std::string& inValue)
{
    if (StartsWith(inName, "__Mapped") || StartsWith(inName, "__HW_Mapped") ||
        (StartsWith(inName, "Macro") && inName.find("Mapped") != std::string::npos))
    {
        // A parameter id in four little-endian bytes; a shorter value holds none.
        const std::optional<std::int32_t> id = DecodeMappingValue(inValue);
        if (!id || *id == kNotMapped)
            return "None";
        std::string name;
        ioManager.GetParamNameOfId(name, static_cast<std::uint32_t>(*id), 0);
        // An id the manager has no name for is still shown, as its number.
        return name.empty() ? std::to_string(static_cast<std::uint32_t>(*id)) : name;
    }
    if (inName.find("SampleObject") != std::string::npos)
    {
        const AudioSampleReadResult read = ReadAudioSampleArchive(inValue);
        if (read.mFailure != AudioSampleReadResult::Failure::kNone)
        {
            // The cell looks the same as for a sample without a path, so a comparison treats the
            // two as equal; only the log tells them apart.
            CLog::Write("parameters", kLogError, "[AudioSample]: Unable to deserialize audio sample data of ", inName,
                        ": ", read.mMessage);
            return "AudioSample()";
        }
        const std::string_view text = read.mSample.mPath.View();
        if (text.empty())
            return "AudioSample()";
        return "AudioSample(\"" + std::string(text) + "\", " + std::to_string(read.mSample.mKind) + ", " +
               std::to_string(read.mSample.mFolderIndex) + ")";
    }
    if (!std::all_of(inValue.begin(), inValue.end(),
                     [](char c) { return IsPrintableOrSpace(static_cast<unsigned char>(c)); }))
    {
        static constexpr char kDigits[] = "0123456789abcdef";
        std::string dump = "(hexdump) ";
        dump.reserve(dump.size() + inValue.size() * 2);
        for (const char c : inValue)
        {
            // Unsigned, because a negative char would index before the digits. The bytes 01 ff
            // come out as "(hexdump) 01ff".
            const auto byte = static_cast<unsigned char>(c);
            dump += kDigits[byte >> 4];
            dump += kDigits[byte & 0xf];
        }
        return dump;
    }
    std::string text;
    text.reserve(inValue.size());
    // A run of zero bytes becomes one space, and only between texts: "ab", two zeros, "cd", one
    // zero gives "ab cd". Leading and trailing zeros vanish.
    bool inNulRun = false;
    for (const char c : inValue)
    {
        if (c == '\0')
        {
            inNulRun = true;
            continue;
        }
        if (inNulRun && !text.empty())
            text += ' ';
        inNulRun = false;
        text += c;
    }
    return text;
}

// Fills one column of one table. The values come from inPreset, but names, version and info rows
// come from inIdentity, which is the preset's own id for part 0 and the id of the slot for parts 1
// and 2. inPart selects the keys that belong there.
void AddPresetToDiffTable(PresetDiffTable& ioTable, const PresetData& inPreset, const PresetDataId& inIdentity,
                          int inPart, std::size_t inPosition, IPresetManager& ioManager)
{
    // Presets may be skipped in a table, so the list can grow by several names at once. The
    // skipped ones stay empty, which BuildSelectionCsv reads as no preset in that column.
    if (ioTable.mColumnNames.size() <= inPosition)
        ioTable.mColumnNames.resize(inPosition + 1);
    ioTable.mColumnNames[inPosition] = inIdentity.mName;

    const auto info = [&](const char* inRow, std::string inText) {
        SetDiffCell(inPosition, ioTable.mInfo, std::string(inRow), std::move(inText));
    };
    info("Bank", inIdentity.mPack);
    info("Instrument", InstrumentDisplayName(inIdentity.mInstrumentId));
    info("Version", inIdentity.mInstrumentVersion);
    info("Variation", VariationName(inIdentity));
    info("Sound Designer", inIdentity.mSoundDesigner);
    info("Factory", YesNo(inIdentity.mFactory));
    info("Favorite", YesNo(inIdentity.mFavorite));
    info("Mode", inIdentity.mMode != 0 ? "Multi" : "Single");
    info("Comment", inIdentity.mComment);
    info("Timestamp", std::to_string(inIdentity.mSaveTime));

    for (const auto& [key, value] : inIdentity.mMetadata)
    {
        if (key != "Characteristics")
        {
            SetDiffCell(inPosition, ioTable.mMetadata, key, value);
            continue;
        }
        // Each characteristic gets a row of its own, so that a comparison shows the single one
        // that differs. "Bright;Type,Lead" gives a row Bright with an empty text and a row Type
        // with Lead. Empty segments are skipped, and the last pass sets start past the end, which
        // stops the loop.
        std::size_t start = 0;
        while (start <= value.size())
        {
            const std::size_t end = std::min(value.find(';', start), value.size());
            const std::string segment = value.substr(start, end - start);
            start = end + 1;
            if (segment.empty())
                continue;
            const std::size_t comma = segment.find(',');
            // An empty text, not an absent cell: it marks that this preset has the characteristic.
            if (comma == std::string::npos)
                SetDiffCell(inPosition, ioTable.mMetadata, segment, std::string());
            else
                SetDiffCell(inPosition, ioTable.mMetadata, segment.substr(0, comma), segment.substr(comma + 1));
        }
    }

    // Taken from the preset, not from inIdentity: for a part, the latter names the instrument in
    // the slot, and the prefixed keys would then be refused.
    const bool multi = IsDiffMulti(inPreset.mId.mInstrumentId);
    const Version version = ParseVersion(inIdentity.mInstrumentVersion);
    std::string lookup;
    for (const auto& [name, value] : inPreset.mValues.Read())
    {
        if (!TakeKey(name, inPart, multi, lookup))
            continue;
        std::pair<std::string, std::string> shown;
        ioManager.FormatPresetParamValue(shown, inIdentity.mInstrumentId, lookup, value, version);
        // The lookup name in the key keeps apart two parameters that share a display name; the
        // display name comes first and so sets the order of the rows.
        SetDiffCell(inPosition, ioTable.mParameters, std::pair{shown.first, lookup}, std::move(shown.second));
    }
    for (const auto& [name, value] : inPreset.mData.Read())
    {
        if (!TakeKey(name, inPart, multi, lookup))
            continue;
        std::string display;
        ioManager.GetParamDisplayNameOfName(display, inIdentity.mInstrumentId, lookup);
        SetDiffCell(inPosition, ioTable.mDataParameters, std::pair{display, name},
                    FormatDataValue(ioManager, lookup, value));
    }
}

// Drops rows that show no difference: those without any value, and those where all inCount presets
// hold the same one. With three presets, "1","1","1" goes, while "1","1" stays, since the third
// preset lacks the value. That lack is a difference too.
template <typename Key>
void RemoveUniformRows(std::map<Key, DiffCells>& ioRows, std::size_t inCount)
{
    for (auto it = ioRows.begin(); it != ioRows.end();)
    {
        const DiffCells& cells = it->second;
        const bool allAbsent = std::none_of(cells.begin(), cells.end(), [](const auto& c) { return c.has_value(); });
        const bool uniform = cells.size() == inCount && cells.front().has_value() &&
                             std::all_of(cells.begin(), cells.end(), [&](const auto& c) { return c == cells.front(); });
        if (cells.empty() || allAbsent || uniform)
            it = ioRows.erase(it);
        else
            ++it;
    }
}

// Moves rows that some preset lacks into ioAddedRows, whichever preset it is. It runs after
// RemoveUniformRows, so that rows without any value are gone and do not turn up as added.
template <typename Key>
void MoveIncompleteRows(std::map<Key, DiffCells>& ioRows, std::map<Key, DiffCells>& ioAddedRows, std::size_t inCount)
{
    for (auto it = ioRows.begin(); it != ioRows.end();)
    {
        const DiffCells& cells = it->second;
        if (cells.size() < inCount || std::any_of(cells.begin(), cells.end(), [](const auto& c) { return !c; }))
        {
            // Copied before the erase, since cells refers into the row. A key already present in
            // the target keeps its old cells.
            ioAddedRows.emplace(it->first, cells);
            it = ioRows.erase(it);
        }
        else
            ++it;
    }
}

// The template bodies live here, so other sources can link only against the key types listed; a
// new one needs its own lines.
template void RemoveUniformRows(DiffRows&, std::size_t);
template void RemoveUniformRows(DiffParamRows&, std::size_t);
template void MoveIncompleteRows(DiffRows&, DiffRows&, std::size_t);
template void MoveIncompleteRows(DiffParamRows&, DiffParamRows&, std::size_t);

void WriteDiffSection(std::ostream& ioStream, const DiffRows& inRows, const std::string& inTitle)
{
    WriteRows(ioStream, inRows, inTitle);
}

void WriteDiffSection(std::ostream& ioStream, const DiffParamRows& inRows, const std::string& inTitle)
{
    WriteRows(ioStream, inRows, inTitle);
}

// The header is padded with empty names up to inColumnCount, so that columns line up across tables
// even when the last presets are absent from this one. Added sections appear only for two presets,
// where MoveIncompleteRows has filled them.
void WriteDiffTable(std::ostream& ioStream, const PresetDiffTable& inTable, const std::string& inTitle,
                    bool inTwoPresets, std::size_t inColumnCount)
{
    ioStream << QuoteCsvNameIfNeeded(inTitle) << ',';
    const std::size_t columns = std::max(inColumnCount, inTable.mColumnNames.size());
    for (std::size_t i = 0; i < columns; ++i)
        ioStream << (i == 0 ? "" : ",")
                 << QuoteCsvCell(i < inTable.mColumnNames.size() ? inTable.mColumnNames[i] : std::string());
    ioStream << '\n';
    WriteDiffSection(ioStream, inTable.mInfo, "Info");
    WriteDiffSection(ioStream, inTable.mMetadata, "Metadata");
    WriteDiffSection(ioStream, inTable.mParameters, inTwoPresets ? "Modified Parameters" : "Parameters");
    if (inTwoPresets)
        WriteDiffSection(ioStream, inTable.mAddedParameters, "Added Parameters");
    WriteDiffSection(ioStream, inTable.mDataParameters, inTwoPresets ? "Modified Data Parameters" : "Data Parameters");
    if (inTwoPresets)
        WriteDiffSection(ioStream, inTable.mAddedDataParameters, "Added Data Parameters");
}

// Presets that are not multi fill part1 alone; multi presets fill main and, for each occupied
// slot, part1 or part2. In a mixed selection the former therefore stand beside the first parts of
// the latter.
std::string BuildSelectionCsv(const std::vector<PresetData>& inPresets, bool inCompare, IPresetManager& ioManager)
{
    PresetDiffTable main;
    PresetDiffTable part1;
    PresetDiffTable part2;
    bool anyMulti = false;
    for (std::size_t position = 0; position < inPresets.size(); ++position)
    {
        const PresetData& preset = inPresets[position];
        if (!IsDiffMulti(preset.mId.mInstrumentId))
        {
            AddPresetToDiffTable(part1, preset, preset.mId, 0, position, ioManager);
            continue;
        }
        anyMulti = true;
        for (const PresetDataId& part : preset.mSlotIds)
            if (part.mInstrumentId != 0)
                ioManager.ReadParamFile(part.mInstrumentId);
        AddPresetToDiffTable(main, preset, preset.mId, 0, position, ioManager);
        if (!preset.mSlotIds.empty() && preset.mSlotIds[0].mInstrumentId != 0)
            AddPresetToDiffTable(part1, preset, preset.mSlotIds[0], 1, position, ioManager);
        if (preset.mSlotIds.size() >= 2 && preset.mSlotIds[1].mInstrumentId != 0)
            AddPresetToDiffTable(part2, preset, preset.mSlotIds[1], 2, position, ioManager);
    }

    const std::size_t count = inPresets.size();
    // Only two presets are split into modified and added. With three or more, a row that some
    // preset lacks stays among the parameters, with its gap.
    const bool twoPresets = inCompare && count == 2;
    if (inCompare)
    {
        std::vector<PresetDiffTable*> tables = {&part1};
        if (anyMulti)
            tables = {&main, &part1, &part2};
        for (PresetDiffTable* table : tables)
        {
            RemoveUniformRows(table->mInfo, count);
            RemoveUniformRows(table->mMetadata, count);
            RemoveUniformRows(table->mParameters, count);
            RemoveUniformRows(table->mDataParameters, count);
            if (twoPresets)
            {
                MoveIncompleteRows(table->mParameters, table->mAddedParameters, count);
                MoveIncompleteRows(table->mDataParameters, table->mAddedDataParameters, count);
            }
        }
    }

    std::ostringstream out;
    if (!anyMulti)
    {
        WriteDiffTable(out, part1, "Preset", twoPresets, count);
        return out.str();
    }
    out << "Preset,";
    for (std::size_t i = 0; i < count; ++i)
        out << (i == 0 ? "" : ",") << QuoteCsvCell(inPresets[i].mId.mName);
    out << '\n' << kSeparator;
    WriteDiffTable(out, main, "Meridox Preset", twoPresets, count);
    // Leaves out a part that no preset occupies. The test is on names, not rows, so a part whose
    // rows were all equal still appears, with its headings.
    const auto anyName = [](const PresetDiffTable& inTable) {
        return std::any_of(inTable.mColumnNames.begin(), inTable.mColumnNames.end(),
                           [](const std::string& inName) { return !inName.empty(); });
    };
    if (anyName(part1))
    {
        out << kSeparator;
        WriteDiffTable(out, part1, "Part 1 Preset", twoPresets, count);
    }
    if (anyName(part2))
    {
        out << kSeparator;
        WriteDiffTable(out, part2, "Part 2 Preset", twoPresets, count);
    }
    return out.str();
}

// Every failure sets an error status and returns before the target is touched. The view and model
// are checked first, because the selection is read through both.
void SoundDesignerModeController::ExportSelectionCsv(const std::string& inFile, bool inCompare)
{
    SetStatus("Exporting to CSV...", StatusKind::Progress);
    PresetBrowserController& browser = GetBrowserController();
    PresetBrowser* view = browser.GetBrowser();
    PresetBrowserModel* model = browser.GetUsableModel();
    if (view == nullptr || view->GetResultList() == nullptr || model == nullptr)
    {
        SetStatus("Unable to get presets from the result list selection", StatusKind::Error);
        return;
    }
    const std::vector<std::string> paths = model->GetResultFilePaths(view->GetSelectedRows());
    if (inCompare && paths.size() < 2)
    {
        SetStatus("Need to select at least 2 presets in the result list.", StatusKind::Error);
        return;
    }
    if (paths.empty())
    {
        SetStatus("Need to select at least 1 preset in the result list.", StatusKind::Error);
        return;
    }
    std::vector<PresetData> presets;
    // Reading goes on after a failure so that the status names every unreadable file. One failure
    // is enough to end the export, as the table would otherwise lack a selected preset without
    // saying so.
    std::string failed;
    for (const std::string& path : paths)
    {
        PresetData preset;
        if (!PresetData::ReadPresetFile(PresetPathFromUtf8(path), preset, PresetData::kReadUpgrade))
        {
            std::string shown = path;
            std::replace(shown.begin(), shown.end(), '\\', '/');
            failed += (failed.empty() ? "" : ", ") + shown;
            continue;
        }
        presets.push_back(std::move(preset));
    }
    if (!failed.empty())
    {
        SetStatus("Failed to read " + failed, StatusKind::Error);
        return;
    }
    IPresetManager* manager = GetPresetManager();
    if (manager == nullptr)
    {
        SetStatus("Unable to get presets from the result list selection", StatusKind::Error);
        return;
    }
    // Written beside the target and renamed over it: a failed write leaves the
    // old file whole, and is reported rather than announced as done.
    if (!WriteTextFileAtomically(PresetPathFromUtf8(inFile), BuildSelectionCsv(presets, inCompare, *manager)))
    {
        SetStatus("Error when trying to write " + inFile, StatusKind::Error);
        return;
    }
    SetStatus("Export done", StatusKind::Success);
}

} // namespace Vorlake::JuceVorlakeLib::SoundDesignManager
