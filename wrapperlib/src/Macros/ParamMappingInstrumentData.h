// The default mapping destinations of each instrument, as the mapping
// configuration file declares them: destinations with their ranges, curves,
// conditions and hardware layouts, parameter links, display names, bipolar
// destinations and the default mapping macros; and their readers.
#pragma once

#include "basictools/XmlTools.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace Vorlake::WrapperLib
{

inline constexpr std::size_t kCatalogueSize = 105;

struct MappingRange
{
    std::string mMin;
    std::string mMax;
    std::string mEnvYMin;
    std::string mEnvXMid;
    std::string mEnvYMid;
    std::string mEnvYMax;
    std::vector<std::string> mEnvSteps;
};

struct MappingCondition
{
    std::string mIfParam;
    float mValue = -1.0f;
    float mGreaterThan = -1.0f;
    float mLessThan = -1.0f;
    float mDiscreteValue = -1.0f;
    float mNotDiscreteValue = -1.0f;
    bool mSampleActive = false;
    std::string mParam;
    std::string mDisplayName;
    std::string mAndIf;
    float mAndDiscreteValue = -1.0f;
    float mAndNotDiscreteValue = -1.0f;
    float mAndValue = -1.0f;
    float mAndNotValue = -1.0f;
    float mAndGreaterThan = -1.0f;
    float mAndLessThan = -1.0f;
    std::string mAnd2If;
    float mAnd2Value = -1.0f;
    float mAnd2NotValue = -1.0f;
    float mAnd2DiscreteValue = -1.0f;
    float mAnd2NotDiscreteValue = -1.0f;
    std::string mElseParam;
    std::string mElseDisplayName;
    MappingRange mRange;
};

struct MappingDestination
{
    std::string mName;
    std::string mDisplayName;
    std::string mDisplayParamName;
    bool mSelectable = true;
    MappingRange mRange;
    std::vector<MappingCondition> mConditions;
    std::vector<std::pair<std::string, std::string>> mLayout;
};
using MappingPage = std::vector<MappingDestination>;

struct DefaultMappingMacro
{
    std::vector<MappingDestination> mDestinations;
    std::string mName;
    std::string mDisplayParamName;
};

struct ParamLink
{
    std::string mName;
    std::string mLinkedParam;
    float mLinkedValue = 1.0f;
    float mLinkedIfValue = -1.0f;
    std::string mLinkedParam2;
    float mLinkedValue2 = 1.0f;
    float mLinkedIfValue2 = -1.0f;
};

struct ParamDisplayName
{
    std::string mParam;
    std::string mDisplayName;
    std::string mCondParam;
    std::int32_t mCondDiscreteValue = 0;
};

struct InstrumentMappingInfo
{
    std::vector<ParamLink> mLinks;
    std::vector<std::pair<std::string, std::string>> mNames;
    std::vector<ParamDisplayName> mDisplay;
    std::vector<std::string> mBipolar;
};

struct ResolvedMapping
{
    std::string mName;
    MappingRange mRange;
};

// What the resolution of a destination reads of the current parameters.
struct MappingParamProbe
{
    bool mFound = false;
    float mValue = 0.0f;
    std::size_t mItemCount = 0;
    // The parameter holds an audio sample with a non-empty name.
    bool mSampleActive = false;
};
using MappingParamLookup = std::function<MappingParamProbe(const std::string&)>;

namespace ParamMappingInstrumentData
{
// Reads the destinations and the link, names, display and bipolar children of a
// container element; the lists given are replaced. True when a destination was read.
bool LoadDefaultParams(const XmlNode* inElement, std::vector<MappingDestination>& outDestinations,
                       InstrumentMappingInfo& ioInfo);
void ReadRange(const XmlNode* inElement, MappingRange& ioRange);
// One condition of a destination, its range starting from ioCondition's. Inside a
// "for" (inIdx not -1) "IDX2" and then "IDX" are replaced in the parameter names.
// False when the condition is dropped (no "if" or "param", or no test unless "if" is "1").
bool ReadCondition(const XmlNode* inElement, MappingCondition& ioCondition, std::int32_t inIdx = -1,
                   std::int32_t inIdx2 = -1);
// The catalogue index of an "instrument" element's name; 0 (logged) when unknown.
std::uint32_t GetInstrumentIndex(const XmlNode* inElement);
bool LoadInstruments(const XmlNode* inParam, std::vector<MappingPage>& ioPages,
                     std::vector<std::vector<DefaultMappingMacro>>& ioMacros,
                     std::vector<InstrumentMappingInfo>& ioInfos);
bool LoadDefaultMappingMacros(const XmlNode* inElement, std::vector<std::vector<DefaultMappingMacro>>& ioMacros,
                              std::vector<InstrumentMappingInfo>& ioInfos, std::uint32_t inIndex);
} // namespace ParamMappingInstrumentData

// The parameter and range a destination maps to now.
ResolvedMapping ResolveMappingDestination(const MappingDestination& inDestination, const MappingParamLookup& inLookup,
                                          std::int32_t inSlot);

} // namespace Vorlake::WrapperLib
