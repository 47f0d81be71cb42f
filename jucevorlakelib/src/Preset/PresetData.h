// The in-memory form of one preset: its parameter values, free string data and
// identity, plus, for a multi-part preset, one id per slot and per slot the ids
// of that slot's own parts.
//
// Both classes are plain value types (copyable, movable, no virtual operations)
// and not thread-safe: whoever shares one between threads locks around it.
#pragma once

#include "Preset/CopyOnWriteMap.h"
#include "basictools/Version.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{

class PresetDataId
{
public:
    enum Mode : std::int32_t
    {
        eMode_Single = 0,
        eMode_Multi = 1,
    };

    PresetDataId() = default;
    PresetDataId(std::string inPack, std::string inName, std::string inType, std::string inSoundDesigner);

    // One-line description for log messages:
    // "p : <name> sd : <designer> pk : <pack> i : <instrument> <variation> t : ... (Factory|User)".
    std::string GetDebugDescription() const;

    // Identity: name, sound designer, pack, artist, type, subtype, instrument,
    // favourite, characteristics, comment, factory, save time, instrument version,
    // the three extra flags and the mode. Legacy fields, the variation, the part
    // fields, the metadata map and the run-time fields take no part.
    bool operator==(const PresetDataId& inOther) const;

    // root / ("Factory" | "User") / pack / name. Pack and name are kept as single
    // path components (see PresetPathComponent), so a stored name cannot lead
    // the path out of its folder.
    std::filesystem::path GetFilePath(const std::filesystem::path& inRoot, bool inFactory) const;
    // <instrument full name> / GetFilePath("", mFactory), e.g. "KYV V/User/Mine/Bright Bass".
    std::filesystem::path GetJsonPath() const;
    // {"path"} for a factory preset; {"path", "preset_name", "type_name", "instrument_name"} otherwise.
    nlohmann::json ToJson() const;

    // Mode Multi, instrument 1 or 60 and both part instruments set.
    bool IsTwoPartMulti() const;

    // Brings type, subtype and characteristics to the current taxonomy.
    void UpgradeTypes();
    // Keeps, in each group the taxonomy knows, only the values it allows.
    bool FilterCharacteristics();
    // Sets the type to the type that owns the subtype; false when nothing changed.
    bool ForceTypeFromSubtype();

    std::string mName;
    std::string mPack;
    std::int32_t mInstrumentId = 0;
    std::string mSoundDesigner;
    std::string mLegacyType = "Unknown";
    std::string mFallbackType = "Custom";
    std::vector<std::string> mLegacyCharacteristics;
    bool mFactory = false;
    bool mFavorite = false;
    std::string mComment;
    std::uint64_t mSaveTime = 0;
    std::string mInstrumentVersion;
    std::int32_t mVariation = -1;
    std::uint8_t mExtraFlag1 = 0;
    std::uint8_t mExtraFlag2 = 0;
    std::uint8_t mExtraFlag3 = 0;
    std::int32_t mMode = eMode_Single;
    bool mRuntimeFlag = false;
    std::string mRuntimeText;
    // Editing of the preset's information is locked (held in memory only,
    // no part of the file or of the comparison).
    bool mEditLocked = false;
    bool mSlotFlagA = false;
    bool mSlotFlagB = false;
    std::vector<std::int32_t> mProductIds;
    std::string mProductInfo;
    std::map<std::string, std::string> mMetadata;
    std::int32_t mPlaylistPreset = 0;
    std::int32_t mHardwareVersion = -1;
    std::int32_t mIsInitPreset = -1;
    std::string mOriginalPackName;
    std::string mOriginalPresetName;
    bool mOriginalFactory = false;
    std::int32_t mInstrumentPart1 = 0;
    std::int32_t mInstrumentPart2 = 0;
    std::int32_t mInstrumentPart1VariationIdx = -1;
    std::int32_t mInstrumentPart2VariationIdx = -1;
    std::string mMeridoxVersionFirst;
    std::string mMeridoxVersionLast;
    std::string mInstVersionPart1;
    std::string mInstVersionPart2;
    std::string mArtist;
    std::string mSubtype;
    std::string mType;
    std::map<std::string, std::vector<std::string>> mCharacteristics;
};

class PresetData
{
public:
    using ValueMap = std::map<std::string, float>;
    using DataMap = std::map<std::string, std::string>;

    PresetData() = default;
    explicit PresetData(const PresetDataId& inId);

    // Inserts or replaces a data entry.
    void SetStringValue(const std::string& inKey, const std::string& inValue);

    // Recomputes the variation index of part 0 (main instrument), 1 or 2 from the
    // instrument's variation parameter. False when the instrument has no
    // variations, the value is missing, or the slot id of the part is missing.
    bool UpdatePartVariation(std::uint32_t inPart);

    // True when ids, values (tolerance 1e-5), data, slot ids or part ids differ.
    bool IsDifferentFrom(const PresetData& inOther) const;

    // -- Slots of multi-part presets -----------------------------------------
    // This single preset becomes slot n (1 or 2) of a new container (instrument 60).
    bool ConvertPresetToMeridoxSlot(std::uint32_t inSlot, std::int32_t inMode);
    // Slot n of this container becomes the whole preset.
    bool ConvertMeridoxSlotToPluginSingle(std::uint32_t inSlot, bool inKeepName);
    // Slot n of this container now holds the source (single) preset.
    bool ReplaceMeridoxSlotWithPluginSingle(const PresetData& inSource, std::uint32_t inSlot);
    // Empties slot n (its id becomes a default id, its keys go).
    bool RemoveSlot(std::uint32_t inSlot);
    // Child x's values re-keyed as child y's (0-based, for instruments whose part 0 has a prefix).
    bool ConvertPresetChildXToChildY(std::uint32_t inChildX, std::uint32_t inChildY);

    // -- Macros -----------------------------------------------------------------
    // Erases the keys of one macro (index 0..3) or of all four with the hardware
    // and controller mappings; true when at least one key was erased.
    bool RemoveMacrosParameters(std::uint32_t inSlot, std::optional<std::uint32_t> inMacroIndex = std::nullopt);
    // "Brightness", "Timbre", "Time", "Movement" for all macros or only one.
    bool SetDefaultMacroNames(std::optional<std::uint32_t> inMacroIndex = std::nullopt);
    // "bRIGHT" -> "Bright", "fX" -> "FX".
    bool NormalizeMacroNames();
    bool RemoveSlot0MacroMappings();
    // Erases every data key containing "__STATE__RESERVED__".
    bool RemoveReservedStateKeys();
    bool EraseKeys(const std::vector<std::string>& inValueKeys, const std::vector<std::string>& inDataKeys);
    // Effect choices of a container from its slot 1 instrument.
    bool SetFxSelectors();
    // Part fields of the main id from the slot ids.
    bool RefreshPartInstruments();
    // Main variation index from the main instrument's variation parameter.
    bool ApplyInstrumentTable();

    // A preset for loading the chosen preset into slot n of the current one.
    // Throws std::out_of_range for a slot beyond the current slot ids.
    static PresetData MakeSlotPresetData(const PresetDataId& inChosen, const PresetData& inCurrent,
                                         std::uint32_t inSlot, std::int32_t inInstrumentId);

    // -- Part accessors ---------------------------------------------------------
    std::int32_t GetInstrumentId(std::uint32_t inSlot) const;
    std::int32_t GetVariationIndex(std::uint32_t inSlot) const;
    std::string GetSlotVersion(std::uint32_t inSlot) const;
    Version GetSlotVersionNumber(std::uint32_t inSlot) const;
    std::vector<std::int32_t> GetInstrumentIds() const;
    // (instrument id, part number 0, 1 or 2).
    std::pair<std::int32_t, std::uint32_t> GetPartInstrument() const;
    std::int32_t GetEffectiveInstrument() const;

    // -- Files (PresetFile.cpp) -------------------------------------------------
    // Flags of ReadPresetFile and ReadPresetId.
    static constexpr std::uint32_t kReadCheckFileSystem = 1; // align name and pack with the file's place
    static constexpr std::uint32_t kReadUpgrade = 2;         // bring the preset to the current version

    // Reads a preset file and completes it (favourite side file, variation,
    // part instruments, upgrades as flagged). False, with one log line naming
    // the file, when it cannot be read; the preset may then be partly filled.
    static bool ReadPresetFile(const std::filesystem::path& inPath, PresetData& outPreset, std::uint32_t inFlags);
    // Reads only the head of a preset file, up to its main id.
    static bool ReadPresetId(const std::filesystem::path& inPath, PresetDataId& outId, std::uint32_t inFlags);
    // Writes the file through a temporary file renamed over it, then reads it
    // back and compares. Non-finite values become 0 in the preset itself.
    // On failure outReason, when given, says why (the system's reason when
    // the write failed), and the folders the write made for it are removed.
    static bool WritePresetFile(const std::filesystem::path& inPath, PresetData& ioPreset,
                                std::string* outReason = nullptr);
    // Writes to GetFilePath(root, mFactory) of the main id; refuses a preset
    // without name or pack, and a relative root or path.
    bool SaveToFile(const std::string& inRoot, std::string* outReason = nullptr);
    bool SaveToFileFromFullPath(const std::string& inPath, std::string* outReason = nullptr);
    // Makes the file's stored name (and pack, unless a playlist preset) agree
    // with its file name and folder, rewriting the file when they differ.
    // Throws when the file cannot be read or rewritten.
    static void CheckPresetDataAgainstFileSystem(const std::filesystem::path& inPath, PresetDataId& ioId);

    // -- Validation (PresetValidation.cpp) ---------------------------------------
    // Whether the stored variation index of part n (0 main, 1, 2) agrees with the
    // value of the instrument's variation parameter.
    bool IsInstrumentVariationValid(std::int32_t inPart) const;

    // -- Upgrades ---------------------------------------------------------------
    // Brings every id and every part up to the current taxonomy and version.
    bool UpgradeToCurrentVersion();
    // Runs the per-instrument, per-version rules on part n (0 = main). Throws
    // std::out_of_range when n is above the number of slot ids.
    bool ApplyVersionUpgrades(std::uint32_t inSlot);

    // Mapping rewrites used by the version rules (keys under inPrefix).
    void RetargetMacroMappings(const std::string& inPrefix, const std::string& inMacroName,
                               const std::vector<std::uint32_t>& inOldIdentifiers, std::uint32_t inNewBase);
    void ShiftMacroMappings(const std::string& inPrefix, const std::string& inMacroName,
                            const std::vector<std::uint32_t>& inThresholds, const std::vector<std::int32_t>& inOffsets);
    void RenumberHardwareMappings(std::uint32_t inLow, std::uint32_t inHigh);

    // Copies of a preset share these tables until one of them changes.
    CopyOnWriteMap<ValueMap> mValues;
    CopyOnWriteMap<DataMap> mData;
    PresetDataId mId;
    std::vector<PresetDataId> mSlotIds;
    std::vector<std::vector<PresetDataId>> mSlotPartIds;

    // Run-time only (never stored, not compared): the container's effect dry/wet
    // values have been rescaled by the version rule that doubles them, so the rule
    // runs at most once however often the preset is upgraded.
    bool mFxDryWetRescaled = false;
    // Run-time only (never stored, not compared): the part whose instrument the
    // controller changed last holds it still, its description read (false for
    // an emptied part, a description that could not be read, or a container
    // whose multi flag is set).
    bool mKeepChangedPart = false;
};

// True for instrument 0, for an instrument without variations, and for an index
// in 0 .. (number of variation names - 1).
bool IsVariationIndexValid(std::int32_t inInstrumentId, std::int32_t inVariationIndex);

// Variation index for a normalised value: trunc(count * value) in 0 .. count - 1
// (0 for no names or a value that is not a number).
std::int32_t VariationIndexFromValue(float inValue, std::size_t inCount);

// Version comparison on major.minor.patch read from the start of each text
// (missing or non-numeric components count 0).
bool VersionBelow(std::string_view inA, std::string_view inB);
bool VersionAtMost(std::string_view inA, std::string_view inB);

// Mapping values: a 32-bit signed integer in four little-endian bytes; -1 = none.
inline constexpr std::int32_t kNotMapped = -1;
std::string EncodeMappingValue(std::int32_t inValue);
// The integer of the first four bytes; nothing for a shorter text.
std::optional<std::int32_t> DecodeMappingValue(std::string_view inBytes);

// A pack or preset name as one path component: path separators become '_' and
// a name made only of dots has its dots replaced, so it names an entry inside
// its folder.
std::string PresetPathComponent(std::string_view inName);

} // namespace Vorlake::JuceVorlakeLib
