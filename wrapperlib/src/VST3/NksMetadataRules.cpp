#include "VST3/NksMetadataRules.h"

#include <algorithm>
#include <cctype>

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
        return "noise";
    if (has("square"))
        return "square";
    if (has("saw"))
        return has("up") ? "saw" : (has("down") ? "saw2" : "saw3");
    if (has("sine"))
        return "sine";
    if (has("tri"))
        return "triangle";
    if (has("s & h") || has("s&h") || has("snh"))
        return "S&H";
    return "default";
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

} // namespace Vorlake::WrapperLib
