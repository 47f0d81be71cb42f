// Cable jacks that take several cables: an output up to its "stack-max"
// cables, an input one. Each keeps its own connection count and, when shown,
// draws a ring in its highlight colour instead of the jack's own look.
#pragma once

#include "widgets/routing/CableJacks.h"

#include <memory>
#include <string>

namespace Vorlake::JuceVorlakeLib
{

class IStackableCableIO
{
public:
    virtual ~IStackableCableIO() = default;
    // The index of the new connection.
    virtual int Connect() = 0;
    virtual void Disconnect() = 0;
    virtual bool CanConnect() const = 0;
    virtual int GetConnectionCount() const = 0;

    bool mShown = false;
    bool mHighlighted = false;
};

// The highlight colour of a "SetHighlightColor" text: a hexadecimal ARGB
// number (an optional 0x, anything after the number ignored); transparent
// white for a text without one or a number beyond 32 bits.
juce::Colour ParseHighlightColour(const std::string& inText);
// The ring both jacks draw when shown.
void PaintStackableRing(juce::Graphics& ioGraphics, const IStackableCableIO& inJack, juce::Colour inColour, int inWidth,
                        int inHeight);

class StackableCableInput : public CableInput, public IStackableCableIO
{
public:
    explicit StackableCableInput(const std::string& inName);
    ~StackableCableInput() override;
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);
    void PaintContent(juce::Graphics& ioGraphics) override;

    int Connect() override;
    void Disconnect() override;
    bool CanConnect() const override { return mFree; }
    int GetConnectionCount() const override { return mFree ? 0 : 1; }

    juce::Colour GetHighlightColour() const { return mHighlightColour; }
    int GetSecondParamId() const { return mSecondParamId; }

private:
    bool mFree = true;
    int mSecondParamId = -1;
    juce::Colour mHighlightColour{0x99FF0000};
};

class StackableCableOutput : public CableOutput, public IStackableCableIO
{
public:
    StackableCableOutput(const std::string& inName, const std::string& inOutTarget);
    ~StackableCableOutput() override;
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);
    void PaintContent(juce::Graphics& ioGraphics) override;

    int Connect() override;
    // The count never goes below 0: a stray disconnection would otherwise
    // make room for one cable more than the maximum.
    void Disconnect() override;
    bool CanConnect() const override { return mCount < mMaximum; }
    int GetConnectionCount() const override { return mCount; }

    int GetMaximum() const { return mMaximum; }
    juce::Colour GetHighlightColour() const { return mHighlightColour; }

private:
    int mCount = 0;
    int mMaximum = 1;
    juce::Colour mHighlightColour{0x9900FF29};
};

} // namespace Vorlake::JuceVorlakeLib
