/*
 * Looks up texts and links in a product's info object, and words the type shown for a preset
 * result. The link lookup builds on the text lookup, so a missing key and an empty value both end
 * as no value.
 */
#include "PresetBrowser/PresetBrowserHelpers.h"

#include "PresetBrowser/PresetBrowserModel.h"

namespace Vorlake::JuceVorlakeLib
{

std::optional<std::string> GetProductInfoText(const juce::var& inProductInfo, const std::string& inKey)
{
    const juce::DynamicObject* object = inProductInfo.getDynamicObject();
    // Tested before the Identifier is built, since JUCE asserts on an empty one.
    if (object == nullptr || inKey.empty())
        return std::nullopt;
    const juce::Identifier key(juce::String::fromUTF8(inKey.c_str()));
    if (!object->hasProperty(key))
        return std::nullopt;
    std::string text = object->getProperty(key).toString().toStdString();
    if (text.empty())
        return std::nullopt;
    return text;
}

std::optional<juce::URL> GetUrlFromProductInfo(IProductInfoSource& ioSource, std::uint32_t inInstrumentId,
                                               const std::string& inKey)
{
    juce::var info;
    if (!ioSource.GetProductInfo(inInstrumentId, info))
        return std::nullopt;
    const std::optional<std::string> text = GetProductInfoText(info, inKey);
    if (!text)
        return std::nullopt;
    juce::URL url(juce::String::fromUTF8(text->c_str()));
    if (url.toString(true).isEmpty())
        return std::nullopt;
    return url;
}

std::string GetPresetTypeLabel(const PresetBrowserModel& inModel, int inRow)
{
    const std::vector<ResultEntry>& results = inModel.GetResults();
    if (inRow < 0 || static_cast<std::size_t>(inRow) >= results.size())
        return {};
    const PresetDataId& id = results[static_cast<std::size_t>(inRow)].mId;
    // Under this sort both levels are spelled out: type Bass with subtype Other reads "Bass >
    // Other" here, "Other Bass" otherwise.
    if (inModel.GetQuerySettings().mSortColumn == 2)
        return id.mType + " > " + id.mSubtype;
    return GetResultTypeText(id);
}

std::string GetResultTypeText(const PresetDataId& inId)
{
    // "Other" alone would not tell which type it belongs to, so the type follows it; Bass with Sub
    // gives just "Sub", and with no subtype "Bass".
    if (inId.mSubtype == "Other")
        return inId.mSubtype + " " + inId.mType;
    return inId.mSubtype.empty() ? inId.mType : inId.mSubtype;
}

} // namespace Vorlake::JuceVorlakeLib
