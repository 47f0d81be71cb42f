// Shared pieces of the envelope and curve editors: an attribute reader over a
// node and its style, the undo system reached through a widget's parameter
// binding, byte-block parameter access, colour alpha rules, the vertical grid
// emphasis, and the mix-in through which a scrolling action follows a handle.
#pragma once

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/Builder/ViewControlled.h"
#include "DeclarativeUI/SShared.h"
#include "DeclarativeUI/SmartComponent.h"
#include "IUndoSystem.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib::Envelopes
{
using DeclarativeUI::SmartComponent;
using DeclarativeUI::SShared;

inline std::size_t At(int inIndex)
{
    return static_cast<std::size_t>(inIndex);
}

// The factory step of the editors bound by parameter list position: reads the
// node's parameters, constructs the editor over their ids and lets it read
// the rest of its XML.
template <class Editor>
std::unique_ptr<SmartComponent> CreateFromXml(DeclarativeUI::UIBuilder& ioBuilder, const XmlNode& inNode,
                                              const std::string& inName)
{
    SShared& shared = ioBuilder.GetShared();
    const DeclarativeUI::ParametersAttributes record = DeclarativeUI::ReadParametersAttributes(&inNode, inName, shared);
    auto editor = std::make_unique<Editor>(inName, &ioBuilder, record.mParamIds);
    editor->InitFromXml(record, inNode, shared);
    return editor;
}

// Attribute lookup on a widget node, then on its "predefined-style".
class AttributeReader
{
public:
    AttributeReader(const XmlNode& inNode, SShared& ioShared);

    bool Has(std::string_view inName) const;
    // "0", "false", "1", "true" or a builder constant.
    bool Bool(std::string_view inName, bool inDefault) const;
    // Exactly "0", "false", "1" or "true".
    bool StrictBool(std::string_view inName, bool inDefault) const;
    float Float(std::string_view inName, float inDefault) const;
    int Int(std::string_view inName, int inDefault) const;
    unsigned Unsigned(std::string_view inName, unsigned inDefault) const;
    int RequiredInt(std::string_view inName) const;
    juce::Colour Colour(std::string_view inName, juce::Colour inDefault) const;
    // The default only when absent: an empty text is refused like any other
    // text that names no colour.
    juce::Colour StrictColour(std::string_view inName, juce::Colour inDefault) const;
    juce::Colour RequiredColour(std::string_view inName) const;
    std::string Text(std::string_view inName, const std::string& inDefault) const;
    const XmlNode* Node() const { return mNode; }
    const XmlNode* Style() const { return mStyle; }
    SShared& Shared() const { return mShared; }

private:
    const XmlNode* mNode;
    const XmlNode* mStyle;
    SShared& mShared;
};

// The undo history reached through the generator a binding was built with;
// null when the generator has none (no transaction is opened then).
IUndoSystem* FindUndoSystem(DeclarativeUI::IViewControllerGenerator* inGenerator);

// Byte blocks of data parameters; empty / 0 / nothing for plain parameters.
std::vector<std::uint8_t> GetParamData(DeclarativeUI::IViewControlled& inView, int inParamId);
std::size_t GetParamDataSize(DeclarativeUI::IViewControlled& inView, int inParamId);
void SetParamData(DeclarativeUI::IViewControlled& inView, int inParamId, const void* inData, std::size_t inSize,
                  bool inNotify);
// Opens (inBegin) or closes the edit gesture of a bound parameter; nothing
// for an unbound id or a binding without gestures.
void FrameParamEdit(DeclarativeUI::IViewControlled& inView, int inParamId, bool inBegin);
// The entry of the binding with that id, or null when none is bound to it.
DeclarativeUI::IBoundParameterController* FindController(DeclarativeUI::IViewControlled& inView, int inParamId);

// The alpha byte times the factor to the nearest integer (halves to even),
// capped at 255; RGB kept.
juce::Colour ScaleAlpha(juce::Colour inColour, float inFactor);
// A fraction as an alpha byte: 0 at or below 0, 255 at or above 1.
juce::uint8 AlphaByte(float inFraction);
// The 0xAARRGGBB text read as hexadecimal (optional 0x); unreadable or beyond
// 32 bits gives transparent white.
juce::Colour ParseHexColour(const std::string& inText);
// The emphasis factor of vertical grid line inIndex of inColumns columns.
float GridLineFactor(unsigned inColumns, unsigned inIndex);

// Mix-in of editors whose handles a scrolling action follows.
class IMouseBoundsScrollComp
{
public:
    virtual ~IMouseBoundsScrollComp() = default;
    // The handle that the index stands for, or null.
    virtual juce::Component* GetPointComponent(int inIndex) = 0;
    void SetDragState(int inX, int inIndex, const juce::MouseEvent& inEvent);
    int GetLastDragX() const { return mLastDragX; }
    int GetLastDragIndex() const { return mLastDragIndex; }
    const juce::MouseEvent* GetLastDragEvent() const { return mLastDragEvent.get(); }

private:
    int mLastDragX = 0;
    int mLastDragIndex = -1;
    std::unique_ptr<juce::MouseEvent> mLastDragEvent;
};

} // namespace Vorlake::JuceVorlakeLib::Envelopes
