#include "VST3/NksMetadataRules.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace Vorlake::WrapperLib
{
namespace
{

std::string Lower(std::string inText)
{
    std::transform(inText.begin(), inText.end(), inText.begin(),
                   [](unsigned char inChar) { return static_cast<char>(std::tolower(inChar)); });
    return inText;
}

std::string Trimmed(const std::string& inText)
{
    const auto first = inText.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const auto last = inText.find_last_not_of(" \t\r\n");
    return inText.substr(first, last - first + 1);
}

// Removes a prefix when the rest, trimmed, is not empty and does not start with a digit.
void RemovePrefix(std::string& ioName, const std::string& inPrefix)
{
    if (inPrefix.empty() || ioName.rfind(inPrefix, 0) != 0)
        return;
    const std::string rest = Trimmed(ioName.substr(inPrefix.size()));
    if (rest.empty() || std::isdigit(static_cast<unsigned char>(rest[0])) != 0)
        return;
    ioName = rest;
}

// The group cut after its last digit, or empty when it has no digit before its end.
std::string GroupCutAfterLastDigit(const std::string& inGroup)
{
    for (std::size_t i = inGroup.size(); i-- > 0;)
        if (std::isdigit(static_cast<unsigned char>(inGroup[i])) != 0)
            return i + 1 < inGroup.size() ? inGroup.substr(0, i + 1) : std::string();
    return {};
}

// The standard waveform name of an item text; empty for items that are skipped.
std::string WaveformName(const std::string& inItem)
{
    const std::string text = Lower(inItem);
    if (text == "off" || text == "on")
        return {};
    const auto has = [&](const char* inPart) { return text.find(inPart) != std::string::npos; };
    if (has("rand"))
        return "Rand";
    if (has("noise"))
        return NksWaveform::kNoise;
    if (has("square"))
        return NksWaveform::kSquare;
    if (has("saw"))
        return has("up") ? NksWaveform::kSaw : (has("down") ? NksWaveform::kSaw2 : NksWaveform::kSaw3);
    if (has("sine"))
        return NksWaveform::kSine;
    if (has("tri"))
        return NksWaveform::kTriangle;
    if (has("s & h") || has("s&h") || has("snh"))
        return "S&H";
    return NksWaveform::kDefault;
}

} // namespace

bool IsSkippedForNks(const ParamDescriptor& inDescriptor)
{
    return inDescriptor.mVstFlags == kVstMidiCCHelper ||
           (inDescriptor.mFlags & (kParamSavedInState | kParamSavedInPreset)) == 0;
}

const std::string& NksDisplayNameOf(const ParamDescriptor& inDescriptor)
{
    return inDescriptor.mDisplayName.empty() ? inDescriptor.mName : inDescriptor.mDisplayName;
}

std::string NksGroupOf(const ParamDescriptor& inDescriptor)
{
    return inDescriptor.mParentGroupName.empty() ? "Master" : inDescriptor.mParentGroupName;
}

std::string NksSectionOf(const ParamDescriptor& inDescriptor)
{
    std::string section = inDescriptor.mGroupName.empty() ? "Main" : inDescriptor.mGroupName;
    RemovePrefix(section, NksGroupOf(inDescriptor));
    return section;
}

std::string ShortenNksParamName(std::string inName, const std::string& inGroup, const std::string& inSection)
{
    const std::string groupCut = GroupCutAfterLastDigit(inGroup);
    RemovePrefix(inName, inGroup + " " + inSection);
    if (!groupCut.empty())
        RemovePrefix(inName, groupCut + " " + inSection);
    RemovePrefix(inName, inSection);
    RemovePrefix(inName, inGroup);
    RemovePrefix(inName, groupCut);
    return inName;
}

std::optional<nks::metadata::v1::ValueInfo> NksValueInfoOf(const ParamDescriptor& inDescriptor)
{
    namespace Meta = nks::metadata::v1;
    const std::vector<std::string>& items = inDescriptor.GetItemList().mNames;
    const std::string name = Lower(NksDisplayNameOf(inDescriptor));
    const float low = inDescriptor.mMapping.mMin;
    if (!inDescriptor.mIsList && low < 0.f && inDescriptor.mMapping.mMax == -low)
        return Meta::ValueInfo{Meta::kBipolar, 0, {}};
    if (items.empty() && name.find("on/off") != std::string::npos)
        return Meta::ValueInfo{Meta::kSwitch, 2, {"Off", "On"}};
    if (items.size() >= 3 && (name.find("wave") != std::string::npos || name.find("shape") != std::string::npos))
    {
        Meta::ValueInfo info{Meta::kNamedValues, 0, {}};
        for (const std::string& item : items)
            if (std::string standard = WaveformName(item); !standard.empty())
                info.names.push_back(std::move(standard));
        if (info.names.size() == items.size())
        {
            info.count = static_cast<int>(info.names.size());
            return info;
        }
    }
    return std::nullopt;
}

std::vector<std::pair<int, int>> ComputeNksKeyColors(std::int64_t inParamId, const NksKeyZoneParams& inParams,
                                                     const std::function<std::optional<float>(std::uint32_t)>& inValue,
                                                     const std::function<int(std::uint32_t)>& inItemIndex)
{
    constexpr int kColorLow = 1;
    constexpr int kColorHigh = 6;
    constexpr int kColorExtra = 10;
    constexpr int kColorDefault = 16;
    constexpr int kColorOutside = 17;

    const bool any = inParamId == -1;
    const auto is = [inParamId](const std::optional<std::uint32_t>& inId) {
        return inId && static_cast<std::int64_t>(*inId) == inParamId;
    };
    const auto valueOf = [&inValue](const std::optional<std::uint32_t>& inId) -> float {
        if (!inId)
            return 0.f;
        const std::optional<float> value = inValue(*inId);
        return value && std::isfinite(*value) ? *value : 0.f;
    };
    int colors[128];
    std::fill(std::begin(colors), std::end(colors), kColorOutside);
    const auto fill = [&colors](int inFirst, int inEnd, int inColor) {
        for (int key = std::max(inFirst, 0); key < std::min(inEnd, 128); ++key)
            colors[key] = inColor;
    };
    std::vector<std::pair<int, int>> result;
    const auto keys = [&](int inFirst, int inEnd) {
        for (int key = std::max(inFirst, 0); key < std::min(inEnd, 128); ++key)
            result.emplace_back(key, colors[key]);
        return result;
    };

    // The rules below are tried in order and the first that concerns the changed
    // parameter decides which keys are reported.
    // Keys below the first playable note.
    if (inParams.mFirstPlayableNote && (any || is(inParams.mFirstPlayableNote)))
        return keys(0, std::clamp(inItemIndex(*inParams.mFirstPlayableNote), 0, 128));
    // One key's own colour.
    if (inParams.mFirstNoteColor && inParamId >= *inParams.mFirstNoteColor &&
        inParamId < static_cast<std::int64_t>(*inParams.mFirstNoteColor) + 128)
    {
        const int key = static_cast<int>(inParamId - *inParams.mFirstNoteColor);
        const float value = valueOf(static_cast<std::uint32_t>(inParamId));
        colors[key] = static_cast<int>(std::clamp(value, -2147483648.f, 2147483520.f));
        return keys(key, key + 1);
    }
    // Split mode and point.
    if (any || is(inParams.mSplitMode) || is(inParams.mSplitPoint))
    {
        if (inParams.mSplitPoint && valueOf(inParams.mSplitMode) != 0.f)
        {
            const auto split = static_cast<int>(
                static_cast<std::uint8_t>(std::clamp(std::trunc(valueOf(inParams.mSplitPoint) * 128.f), 0.f, 255.f)));
            fill(0, split, kColorLow);
            fill(split, 128, kColorHigh);
        }
        else
            fill(0, 128, kColorDefault);
        return keys(0, 128);
    }
    // Bass keys.
    if (is(inParams.mBassOnOff) || is(inParams.mGreyKeys))
    {
        fill(0, 21, kColorOutside);
        if (valueOf(inParams.mBassOnOff) != 0.f)
        {
            const int bass = valueOf(inParams.mGreyKeys) != 0.f ? 60 : 48;
            fill(21, bass, kColorLow);
            fill(bass, 109, kColorHigh);
        }
        else
            fill(21, 109, kColorDefault);
        fill(109, 128, kColorOutside);
        return keys(0, 128);
    }
    // MIDI mode with its lower and upper splits.
    if (inParams.mMidiMode && inParams.mLowerSplit && inParams.mUpperSplit &&
        (is(inParams.mMidiMode) || is(inParams.mLowerSplit) || is(inParams.mUpperSplit)))
    {
        const long mode = std::lround(std::clamp(valueOf(inParams.mMidiMode), 0.f, 1.f) * 4.f);
        if (mode != 1 && !is(inParams.mMidiMode))
            return result;
        fill(0, 128, kColorOutside);
        if (mode == 1)
        {
            const auto toByte = [](float inValue) {
                return static_cast<int>(
                    static_cast<std::uint8_t>(std::lround(std::clamp(inValue, 0.f, 1.f) * 129.f) - 1));
            };
            int lower = toByte(valueOf(inParams.mLowerSplit));
            int upper = toByte(valueOf(inParams.mUpperSplit));
            if (lower > 35)
                fill(36, std::min(lower, 49), kColorExtra);
            else
                lower = 36;
            upper = std::clamp(upper, 36, 85);
            fill(lower, upper, kColorLow);
            fill(upper, 85, kColorHigh);
        }
        else if (mode == 0 || mode == 4)
            fill(36, 85, kColorHigh);
        else if (mode == 2)
            fill(36, 49, kColorExtra);
        else if (mode == 3)
            fill(36, 85, kColorLow);
        else
            fill(0, 128, kColorDefault);
        return keys(0, 128);
    }
    return result;
}

} // namespace Vorlake::WrapperLib
