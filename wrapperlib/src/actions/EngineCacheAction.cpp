/*
 * Adapts the wrapper's XML conventions to the reader of the engine cache settings. Create fills an
 * EngineCacheReading with callbacks for numbers, flags, texts and children, passes it to
 * EngineCache::Create and stores the result in the action. The callbacks hold references to the
 * build context and to locals of Create, so they may be used only during that call.
 */
#include "actions/EngineCacheAction.h"

#include "DeclarativeUI/XMLUtils.h"
#include "actions/ActionBuildContext.h"
#include "basictools/XmlReader.h"

namespace Vorlake::WrapperLib
{

std::unique_ptr<EngineCacheAction> EngineCacheAction::Create(const XmlNode* inElement, ActionBuildContext& ioContext)
{
    namespace XMLUtils = JuceVorlakeLib::DeclarativeUI::XMLUtils;
    const auto& shared = ioContext.mShared;
    EngineCacheReading reading;
    // The optional default decides between two readings: without one the attribute is required,
    // with one an absent attribute yields that default. Both consult the node's style.
    reading.mNumber = [&](const XmlNode& inNode, std::string_view inName, std::optional<std::uint32_t> inDefault) {
        const XmlNode* style = shared.GetStyleNode(inNode);
        if (!inDefault)
            return XMLUtils::GetRequiredAttributeWithMax<std::uint32_t>(inName, &inNode, style,
                                                                        ioContext.mNumberConstants, "engine_cache");
        return XMLUtils::GetAttributeWithMax<std::uint32_t>(inName, &inNode, style, *inDefault,
                                                            ioContext.mNumberConstants);
    };
    // A flag found neither on the node nor in its style is false.
    reading.mFlag = [&](const XmlNode& inNode, std::string_view inName) {
        const XmlAttribute* attribute = XMLUtils::GetAttribute(inName, &inNode, shared.GetStyleNode(inNode));
        return attribute != nullptr &&
               GetBoolAttributeWithConstants(attribute, XmlName(&inNode), ioContext.mNumberConstants);
    };
    // Only text that was found is expanded; the default is returned exactly as given.
    reading.mText = [&](const XmlNode& inNode, std::string_view inName, const std::string& inDefault) {
        const XmlAttribute* attribute = XMLUtils::GetAttribute(inName, &inNode, shared.GetStyleNode(inNode));
        return attribute != nullptr ? ioContext.ExpandText(std::string(XmlValue(attribute))) : inDefault;
    };
    reading.mForEachChild = [&](const XmlNode& inNode, std::string_view inName,
                                const std::function<void(const XmlNode&)>& inVisit) {
        // The templates ("for", "if") are named otherwise: the name is
        // checked on what they expand to.
        ioContext.ForEachExpandedChild(&inNode, {}, [&](const XmlNode& inChild) {
            if (XmlName(&inChild) == inName)
                inVisit(inChild);
        });
    };
    return std::unique_ptr<EngineCacheAction>(new EngineCacheAction(EngineCache::Create(inElement, reading)));
}

} // namespace Vorlake::WrapperLib
