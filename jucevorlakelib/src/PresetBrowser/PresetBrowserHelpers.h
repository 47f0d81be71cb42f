// Small services of the preset browser's views: the type label of a result
// row and the product web pages named in the product information.
#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <optional>
#include <string>

namespace Vorlake::JuceVorlakeLib
{

class PresetBrowserModel;
class PresetDataId;

// Where the product information of an instrument comes from (the preset
// manager): a JSON object, false when there is none.
class IProductInfoSource
{
public:
    virtual ~IProductInfoSource() = default;
    virtual bool GetProductInfo(std::uint32_t inInstrumentId, juce::var& outInfo) = 0;
};

// The named member of a product information object as text; nothing when the
// value is no object, has no such member or the member's text is empty.
std::optional<std::string> GetProductInfoText(const juce::var& inProductInfo, const std::string& inKey);
// The address under inKey in the instrument's product information; nothing
// when the source has none or the member is missing or empty.
std::optional<juce::URL> GetUrlFromProductInfo(IProductInfoSource& ioSource, std::uint32_t inInstrumentId,
                                               const std::string& inKey);

// The type shown for a row of the model's results: the subtype, else the
// type; "Other <type>" for the subtype "Other"; "<type> > <subtype>" while
// the results are sorted by type. Empty for a row outside the results.
std::string GetPresetTypeLabel(const PresetBrowserModel& inModel, int inRow);
// The type text of a result: the subtype, else the type; "Other <type>" for
// the subtype "Other" (alone it would not say of which type).
std::string GetResultTypeText(const PresetDataId& inId);

} // namespace Vorlake::JuceVorlakeLib
