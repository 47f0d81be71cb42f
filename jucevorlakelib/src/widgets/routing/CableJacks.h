// The jacks of the patch-cable view: an input stands for one routing
// parameter, an output for one item of the routing parameters' list and the
// colour of the cables hanging from it. Both draw what their node describes;
// the cable manager finds them by name and listens to their mouse events.
#pragma once

#include "DeclarativeUI/SmartComponent.h"

#include <memory>
#include <string>

namespace Vorlake::JuceVorlakeLib
{
namespace DeclarativeUI
{
class UIBuilder;
}

class CableInput : public DeclarativeUI::SmartComponent
{
public:
    explicit CableInput(const std::string& inName) : SmartComponent(inName) {}
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);
    // "none-index" and "bypass-index" from the node or its style.
    void ReadIndices(const XmlNode& inNode, const XmlNode* inStyle);

    // The routing parameter (-1: none; the cable manager refuses such an input).
    int mParamId = -1;
    // The item written by this input's "Remove Connection" command.
    int mNoneIndex = -1;
    // The item written by "Bypass Default Connection"; -1 hides the command.
    int mBypassIndex = -1;
};

class CableOutput : public DeclarativeUI::SmartComponent
{
public:
    CableOutput(const std::string& inName, const std::string& inOutTarget)
        : SmartComponent(inName), mOutTarget(inOutTarget)
    {
    }
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);
    // The required "out-target" of the node itself, constants expanded.
    static std::string ReadOutTarget(DeclarativeUI::UIBuilder& ioBuilder, const XmlNode& inNode,
                                     const std::string& inName);

    const std::string& GetOutTarget() const { return mOutTarget; }
    juce::Colour GetCableColour() const { return mCableColour; }
    void SetCableColour(juce::Colour inColour) { mCableColour = inColour; }

private:
    std::string mOutTarget;
    juce::Colour mCableColour{0u};
};

} // namespace Vorlake::JuceVorlakeLib
