/*
 * Implements the identity and value helpers of presets: a debug line for logs, the mapping of
 * normalized parameter values to variation indexes, a four-byte integer encoding and version text
 * comparison. Updating a part's variation ties the pieces together: the part number selects an
 * instrument id, the variation table gives its parameter name, the preset's values give the float,
 * and the resulting index goes into the id. The remaining functions keep no state and signal bad
 * input through their return values.
 */
#include "Preset/PresetData.h"

#include "Preset/InstrumentCatalog.h"

#include "basictools/StringUtils.h"

#include <array>
#include <cmath>

namespace Vorlake::JuceVorlakeLib
{

// All four arguments are strings, so a swapped pair still compiles: pack comes before name, and
// type before sound designer.
PresetDataId::PresetDataId(std::string inPack, std::string inName, std::string inType, std::string inSoundDesigner)
    : mName(std::move(inName)), mPack(std::move(inPack)), mSoundDesigner(std::move(inSoundDesigner)),
      mType(std::move(inType))
{
}

std::string PresetDataId::GetDebugDescription() const
{
    std::string text = "p : " + mName;
    text += " sd : " + mSoundDesigner;
    text += " pk : " + mPack;
    text += " i : " + InstrumentCatalog::GetName(static_cast<std::uint32_t>(mInstrumentId)) + " " +
            std::to_string(mVariation);
    text += " t : " + mType + " st : " + mSubtype;
    text += std::string(" m : ") + (mMode != 0 ? "Multi" : "Single");
    text += " c : [";
    for (const auto& [group, values] : mCharacteristics)
        text += " [" + group + ", " + stlutils::join(", ", values) + "] ";
    text += std::string("] (") + (mFactory ? "Factory" : "User") + ")";
    return text;
}

// A part id of 0 means an empty slot, so both parts must be set as well as the mode and one of the
// two host instruments.
bool PresetDataId::IsTwoPartMulti() const
{
    return mMode == eMode_Multi &&
           (mInstrumentId == static_cast<std::int32_t>(kMeridox4InstrumentId) ||
            mInstrumentId == static_cast<std::int32_t>(kMeridoxVInstrumentId)) &&
           mInstrumentPart1 != 0 && mInstrumentPart2 != 0;
}

PresetData::PresetData(const PresetDataId& inId) : mId(inId) {}

void PresetData::SetStringValue(const std::string& inKey, const std::string& inValue)
{
    mData[inKey] = inValue;
}

std::int32_t VariationIndexFromValue(float inValue, std::size_t inCount)
{
    // NaN has to be caught here, because it fails both range comparisons below and would reach the
    // integer conversion.
    if (inCount == 0 || std::isnan(inValue))
        return 0;
    // Clamp before converting: a value far out of range must not overflow the int.
    const float scaled = static_cast<float>(inCount) * inValue;
    const float highest = static_cast<float>(inCount - 1);
    // With 4 names, 0.5 scales to 2 and gives index 2, while 1.0 scales to 4 and is held at the
    // last index, 3.
    if (scaled >= highest)
        return static_cast<std::int32_t>(inCount - 1);
    if (scaled <= 0.0f)
        return 0;
    return static_cast<std::int32_t>(std::trunc(scaled));
}

// Part 0 is the preset's own instrument, 1 and 2 its slots. Every check comes before the first
// write, so a false return leaves the preset unchanged.
bool PresetData::UpdatePartVariation(std::uint32_t inPart)
{
    if (inPart > 2)
        return false;
    // The slot id that takes the index of a part must exist before anything changes.
    if (inPart >= 1 && mSlotIds.size() < inPart)
        return false;

    const std::int32_t instrument =
        inPart == 1 ? mId.mInstrumentPart1 : (inPart == 2 ? mId.mInstrumentPart2 : mId.mInstrumentId);
    const auto& variations = InstrumentVariations();
    const auto entry = variations.find(static_cast<std::uint32_t>(instrument));
    // A negative id was cast to a large unsigned key for the lookup, so it is rejected here
    // whatever the lookup found.
    if (instrument < 0 || entry == variations.end())
        return false;

    std::string key = entry->second.parameterName;
    if (inPart == 1)
        key = "_Slot1_" + key;
    else if (inPart == 2)
        key = "_Slot2_" + key;
    const auto value = mValues.find(key);
    if (value == mValues.end())
        return false;

    const std::int32_t index = VariationIndexFromValue(value->second, entry->second.names.size());
    if (inPart == 0)
    {
        mId.mVariation = index;
    }
    else if (inPart == 1)
    {
        mId.mInstrumentPart1VariationIdx = index;
        // The slot's index is held twice, in the preset id and in the slot's own id, and both must
        // change together.
        mSlotIds[0].mVariation = index;
    }
    else
    {
        mId.mInstrumentPart2VariationIdx = index;
        mSlotIds[1].mVariation = index;
    }
    return true;
}

bool IsVariationIndexValid(std::int32_t inInstrumentId, std::int32_t inVariationIndex)
{
    if (inInstrumentId == 0)
        return true;
    const auto& variations = InstrumentVariations();
    const auto entry = variations.find(static_cast<std::uint32_t>(inInstrumentId));
    // An instrument without a variation table has nothing to check against, so any index passes.
    if (inInstrumentId < 0 || entry == variations.end())
        return true;
    return inVariationIndex >= 0 && static_cast<std::size_t>(inVariationIndex) < entry->second.names.size();
}

std::string EncodeMappingValue(std::int32_t inValue)
{
    const auto bits = static_cast<std::uint32_t>(inValue);
    std::string bytes(4, '\0');
    // Lowest byte first, whatever the machine's byte order: 258 becomes 02 01 00 00.
    for (int i = 0; i < 4; ++i)
        bytes[static_cast<std::size_t>(i)] = static_cast<char>((bits >> (8 * i)) & 0xFFu);
    return bytes;
}

std::optional<std::int32_t> DecodeMappingValue(std::string_view inBytes)
{
    if (inBytes.size() < 4)
        return std::nullopt;
    std::uint32_t bits = 0;
    // Going through unsigned char stops bytes of 0x80 and above from being sign-extended over the
    // higher bits. Bytes after the fourth are ignored.
    for (int i = 0; i < 4; ++i)
        bits |= static_cast<std::uint32_t>(static_cast<unsigned char>(inBytes[static_cast<std::size_t>(i)])) << (8 * i);
    return static_cast<std::int32_t>(bits);
}

namespace
{
// major, minor, patch: the decimal number at the start of the text and after
// its first and second dot; a component not starting with a digit counts 0.
std::array<long long, 3> ReadThreeNumbers(std::string_view inText)
{
    std::array<long long, 3> numbers{0, 0, 0};
    std::size_t position = 0;
    for (std::size_t component = 0; component < 3; ++component)
    {
        if (component > 0)
        {
            // The search starts where the previous component began, so a suffix is skipped: "2x.5"
            // reads as 2, 5, 0.
            const std::size_t dot = inText.find('.', position);
            if (dot == std::string_view::npos)
                break;
            position = dot + 1;
        }
        long long value = 0;
        std::size_t cursor = position;
        while (cursor < inText.size() && inText[cursor] >= '0' && inText[cursor] <= '9')
        {
            // Saturate instead of overflowing on absurdly long digit runs.
            if (value < 100000000000LL)
                value = value * 10 + (inText[cursor] - '0');
            ++cursor;
        }
        numbers[component] = value;
    }
    return numbers;
}
} // namespace

bool VersionBelow(std::string_view inA, std::string_view inB)
{
    // Arrays compare from the first element on, as numbers: "1.9" is below "1.10", and "1.2"
    // equals "1.2.0".
    return ReadThreeNumbers(inA) < ReadThreeNumbers(inB);
}

bool VersionAtMost(std::string_view inA, std::string_view inB)
{
    return ReadThreeNumbers(inA) <= ReadThreeNumbers(inB);
}

} // namespace Vorlake::JuceVorlakeLib
