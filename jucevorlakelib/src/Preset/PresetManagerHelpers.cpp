// Helpers kept with the preset manager: slot counts, product name, excluded
// instruments, instrument views, version checks, path-safe names, the check
// report of the sound-design tools, the tutorial records and the load of a
// preset file or identity asked by the editor.
#include "Preset/PresetManagerHelpers.h"

#include "Preset/IPresetBrowserDatabase.h"
#include "Preset/IPresetManager.h"
#include "Preset/IPresetParamWrapper.h"
#include "Preset/InstrumentCatalog.h"
#include "Preset/PresetLoader.h"
#include "Preset/PresetLocations.h"
#include "Preset/PresetValidation.h"

#include "basictools/Log.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace Vorlake::JuceVorlakeLib
{

// -- Helpers ---------------------------------------------------------------------------------

std::uint32_t GetSlotCount(std::int32_t inInstrumentId)
{
    switch (inInstrumentId)
    {
        case 1:
        case 7:
        case 50:
        case 60:
            return 2;
        case 13:
            return 12;
        case 26:
            return 10;
        default:
            // Zero stands for an instrument without slots.
            return 0;
    }
}

std::string GetDefaultProductName()
{
    return "KYV V";
}

std::vector<std::string> GetExcludedInstrumentIds()
{
    std::vector<std::string> ids;
    // The ids go out as decimal text, the form in which the view functions below take their id
    // sets.
    for (std::uint32_t index = 0; index < kInstrumentCount; ++index)
        if (InstrumentCatalog::GetCategory(index) == InstrumentCategory::Effects)
            ids.push_back(std::to_string(index));
    return ids;
}

namespace
{

// The ordered instrument ids of a set of decimal texts, with 0.
std::set<std::int32_t> ViewInstrumentIds(const std::set<std::string>& inIds)
{
    // Instrument 0 is put in whether listed or not, and the set keeps the ids in numeric order, on
    // which the view offsets depend. Texts that give the same number merge into one id. std::stoi
    // throws on a text that does not start with a number, so callers must pass decimal ids.
    std::set<std::int32_t> ids{0};
    for (const std::string& text : inIds)
        ids.insert(std::stoi(text));
    return ids;
}

// The variation views of an instrument: its variation names when it has views of its own.
const InstrumentVariation* FindViewVariations(std::int32_t inInstrumentId)
{
    const auto& variations = InstrumentVariations();
    const auto found = variations.find(static_cast<std::uint32_t>(inInstrumentId));
    // Requiring at least one name here is what lets GetInstrumentViewOffset call names.front()
    // without a test of its own.
    if (found == variations.end() || !found->second.flag || found->second.names.empty())
        return nullptr;
    return &found->second;
}

std::uint32_t ViewCountOf(std::int32_t inInstrumentId)
{
    const auto* variation = FindViewVariations(inInstrumentId);
    // An instrument without variation views still takes up one view.
    return variation != nullptr ? static_cast<std::uint32_t>(variation->names.size()) : 1u;
}

} // namespace

std::uint32_t CountInstrumentViews(const std::set<std::string>& inIds)
{
    // For the ids "7" and "13", where 7 has three variation views and 0 and 13 have none, the
    // count is 1 + 3 + 1 = 5.
    std::uint32_t count = 0;
    for (const std::int32_t id : ViewInstrumentIds(inIds))
        count += ViewCountOf(id);
    return count;
}

// Adds up the views of the instruments that come before the wanted one, so it must walk the same
// ordered set as CountInstrumentViews for offsets and total to match. In the example there,
// instrument 13 starts at 1 + 3 = 4. The name returned is that of the instrument's first view.
std::pair<std::uint32_t, std::string> GetInstrumentViewOffset(const std::set<std::string>& inIds,
                                                              std::int32_t inInstrumentId)
{
    std::uint32_t offset = 0;
    for (const std::int32_t id : ViewInstrumentIds(inIds))
    {
        if (id == inInstrumentId)
        {
            const auto* variation = FindViewVariations(id);
            return {offset, variation != nullptr ? variation->names.front()
                                                 : InstrumentCatalog::GetName(static_cast<std::uint32_t>(id))};
        }
        offset += ViewCountOf(id);
    }
    // An instrument outside the set also gets offset 0, the offset of instrument 0, so the offset
    // alone does not tell the two apart; the name is empty here.
    return {0, std::string()};
}

std::pair<int, int> ParseMajorMinorVersion(const std::string& inText)
{
    std::pair<int, int> version{0, 0};
    const char* begin = inText.data();
    const char* end = begin + inText.size();
    // from_chars needs a digit or a minus sign at the very start and reports a number too large
    // for an int as an error; both cases give 0.0. "1" gives 1.0, "1.x" gives 1.0 and "1.13.4"
    // gives 1.13.
    auto [afterMajor, majorError] = std::from_chars(begin, end, version.first);
    if (majorError != std::errc())
        return {0, 0};
    if (afterMajor == end || *afterMajor != '.')
        return version;
    if (std::from_chars(afterMajor + 1, end, version.second).ec != std::errc())
        version.second = 0;
    return version;
}

namespace
{

// The installed version is lower than the preset's (an empty text on either side is compatible).
bool IsInstalledVersionLower(const std::string& inInstalled, const std::string& inSaved)
{
    if (inInstalled.empty() || inSaved.empty())
        return false;
    // Only major and minor take part, compared as numbers: an installed 1.9 is lower than a saved
    // 1.13, while 1.13.1 is not lower than 1.13.4.
    return ParseMajorMinorVersion(inInstalled) < ParseMajorMinorVersion(inSaved);
}

} // namespace

// Instrument 0 passes without the wrapper being asked. For instrument 60 the versions stored with
// the preset's slots are compared, and slots with instrument id 0 are skipped as unused. For other
// instruments the id and version come from the preset itself, not from inInstrumentId.
bool CheckPresetVersionsWith(IPresetParamWrapper& inWrapper, const PresetData& inPreset, std::int32_t inInstrumentId)
{
    if (inInstrumentId == 0)
        return true;
    if (inInstrumentId == 60)
    {
        for (const PresetDataId& slot : inPreset.mSlotIds)
        {
            if (slot.mInstrumentId == 0)
                continue;
            const std::string installed = inWrapper.GetInstrumentVersion(slot.mInstrumentId);
            if (installed.empty())
                return true;
            if (IsInstalledVersionLower(installed, slot.mInstrumentVersion))
                return false;
        }
        return true;
    }
    return !IsInstalledVersionLower(inWrapper.GetInstrumentVersion(inPreset.mId.mInstrumentId),
                                    inPreset.mId.mInstrumentVersion);
}

std::int32_t CheckPresetNameValidity(const std::string& inName)
{
    return CheckNameValidity(inName);
}

std::string QuotedPresetName(const std::string& inName)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string quoted = "\"";
    for (const char c : inName)
    {
        // Where char is signed, the bytes of a UTF-8 character are negative and would pass the
        // test for control characters below. As unsigned values they are 0x80 or more and are
        // copied unchanged. A real control character such as 0x1B is written as \x1B, one hex
        // digit for each half of the byte.
        const auto code = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\')
            quoted += {'\\', c};
        else if (c == '\n')
            quoted += "\\n";
        else if (c == '\t')
            quoted += "\\t";
        else if (code < 0x20 || code == 0x7F)
            quoted += {'\\', 'x', kHex[code >> 4], kHex[code & 0xF]};
        else
            quoted += c;
    }
    return quoted + "\"";
}

std::string DescribeRefusedPreset(const PresetDataId& inId, const std::string& inReason)
{
    // Gives for example "Pad" in bank "User": reason, with the bank and the reason left out when
    // they are empty.
    std::string line = QuotedPresetName(inId.mName);
    if (!inId.mPack.empty())
        line += " in bank " + QuotedPresetName(inId.mPack);
    return inReason.empty() ? line : line + ": " + inReason;
}

// -- Check report -------------------------------------------------------------------------------

void RemoveCheckEntry(PresetCheckReport& ioReport, const PresetCheckEntry& inEntry)
{
    const auto kind = ioReport.find(inEntry.mKind);
    if (kind == ioReport.end())
        return;
    std::vector<PresetCheckEntry>& entries = kind->second;
    // Within its kind an entry is identified by its path alone. The caller's entry may be the very
    // element erased below, so it must not be read after that.
    const auto found = std::find_if(entries.begin(), entries.end(), [&inEntry](const PresetCheckEntry& inOther) {
        return inOther.mPath == inEntry.mPath;
    });
    if (found != entries.end())
        entries.erase(found);
    // A kind without entries is dropped, so a kind present in the report has at least one entry
    // after a removal.
    if (entries.empty())
        ioReport.erase(kind);
}

void ApplyCheckFix(PresetCheckReport& ioReport, const PresetCheckEntry& inEntry)
{
    // The entry may live in the report: work on a copy.
    const PresetCheckEntry fixed = inEntry;
    RemoveCheckEntry(ioReport, fixed);
    for (auto& [kind, entries] : ioReport)
    {
        if (kind == fixed.mKind)
            continue;
        for (PresetCheckEntry& entry : entries)
        {
            if (entry.mPath != fixed.mPath)
                continue;
            // The same preset file can be listed under several kinds. Once "a" has been replaced
            // by "b", its entries under the other kinds must point to "b" too, or a later fix or
            // removal by path would no longer match the file.
            entry.mPreset = fixed.mPreset;
            entry.mReplacement = fixed.mReplacement;
            entry.mPath = fixed.mReplacement;
        }
    }
}

// -- Tutorial records ---------------------------------------------------------------------------

void ScaleTutorialArea(TutorialRecord& ioRecord, float inFactor)
{
    const TutorialArea& area = ioRecord.mArea;
    const double factor = inFactor;
    // The near edges round down and the far edges round up, so the scaled area covers the whole
    // original. With x 3, width 10 and factor 1.5, the edges 4.5 and 19.5 become 4 and 20, a width
    // of 16. Scaling starts from mArea each time, so repeated calls do not add up rounding.
    const double left = std::floor(area.mX * factor);
    const double top = std::floor(area.mY * factor);
    const double right = std::ceil((area.mX + area.mWidth) * factor);
    const double bottom = std::ceil((area.mY + area.mHeight) * factor);
    ioRecord.mScaledArea = TutorialArea{static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
                                        static_cast<int>(bottom - top)};
}

bool LoadPresetFile(IPresetManager& ioManager, const std::filesystem::path& inPath, std::int32_t inInstrumentId)
{
    std::error_code error;
    // The error code overload keeps a file system failure from throwing; such a failure, like a
    // folder or a missing file, is logged and refused.
    if (inPath.empty() || !std::filesystem::is_regular_file(inPath, error))
    {
        CLog::Write("preset", kLogError, "Cannot load the preset: no file ", PresetPathToUtf8(inPath));
        return false;
    }
    PresetLoadRequest request;
    request.mPath = PresetPathToWide(inPath);
    request.mSlot = 0;
    request.mInstrumentId = inInstrumentId;
    // Loaded before the click that asked for it returns: the editor shows the
    // new preset at once and a second click steps on from it.
    request.mAsync = 0;
    return ioManager.PostLoad(request);
}

bool LoadPresetOfId(IPresetManager& ioManager, const PresetDataId& inId)
{
    std::filesystem::path path;
    if (IPresetBrowserDatabase* database = ioManager.FindPresetDatabase())
        database->GetPresetFilePath(path, inId, true);
    // Without a database, or when it leaves the path empty, the path is composed from the id under
    // the instrument's folder. Neither source has to prove that the file exists, because
    // LoadPresetFile checks it.
    if (path.empty())
        path = inId.GetFilePath(ioManager.GetPresetFilesFolder() /
                                    PresetPathFromUtf8(InstrumentCatalog::GetFullName(
                                        static_cast<std::uint32_t>(inId.mInstrumentId), true)),
                                inId.mFactory);
    return LoadPresetFile(ioManager, path, inId.mInstrumentId);
}

} // namespace Vorlake::JuceVorlakeLib
