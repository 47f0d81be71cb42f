/*
 * Implements cable jacks drawn as rings, an input taking one cable and an output on which several
 * can be stacked. Each Create reads the jack's settings from XML, and a slot registered in the
 * constructor lets the highlight colour be changed later by text. Both paint through the same ring
 * function. Connect returns the cable's place in the stack and Disconnect undoes it, so the calls
 * have to come in pairs.
 */
#include "widgets/routing/StackableCables.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/Builder/ViewControlled.h"
#include "DeclarativeUI/XMLUtils.h"
#include "graphics/AColour.h"
#include "widgets/sliders/SliderReading.h"

#include "basictools/Exception.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

// Reads hexadecimal ARGB and gives a fully transparent colour when the text is unusable. Alpha is
// part of the number: "FFFF8000" is opaque, while "FF8000" reads as 00FF8000 with alpha 0. Text
// after the digits is ignored.
juce::Colour ParseHighlightColour(const std::string& inText)
{
    const juce::Colour unset(0x00FFFFFFu);
    const char* begin = inText.c_str();
    while (*begin == ' ' || *begin == '\t')
        ++begin;
    // strtoull would accept a sign and wrap a negative number round to a large positive one.
    if (*begin == '-' || *begin == '+')
        return unset;
    char* end = nullptr;
    // strtoull sets errno on overflow but does not clear it on success, so an old ERANGE would
    // reject a good colour.
    errno = 0;
    const unsigned long long value = std::strtoull(begin, &end, 16);
    if (end == begin || errno == ERANGE || value > 0xFFFFFFFFull)
        return unset;
    return juce::Colour(static_cast<juce::uint32>(value));
}

void PaintStackableRing(juce::Graphics& ioGraphics, const IStackableCableIO& inJack, juce::Colour inColour, int inWidth,
                        int inHeight)
{
    if (!inJack.mShown)
        return;
    const float d = static_cast<float>(std::min(inWidth, inHeight));
    float thickness = 0.08f * d;
    juce::Colour colour = inColour;
    if (inJack.mHighlighted)
    {
        colour = inColour.interpolatedWith(juce::Colours::white, 0.4f);
        thickness *= 1.5f;
    }
    ioGraphics.setColour(colour);
    const float x = static_cast<float>(inWidth / 2) - d / 3.0f;
    const float y = static_cast<float>(inHeight / 2) - d / 3.0f;
    ioGraphics.drawEllipse(x, y, 2.0f * d / 3.0f, 2.0f * d / 3.0f, thickness);
}

namespace
{
// The slot keeps a reference to the colour, which must therefore live as long as the jack; both
// callers pass the jack's own member.
template <class Jack>
void RegisterHighlightSlot(Jack& ioJack, juce::Colour& ioColour)
{
    ioJack.template RegisterSlot<void(const std::string&)>(
        "SetHighlightColor", SlotFunction<void(const std::string&)>(
                                 [&ioColour](const std::string& inText) { ioColour = ParseHighlightColour(inText); }));
}
} // namespace

// -- StackableCableInput ---------------------------------------------------------------------------

StackableCableInput::StackableCableInput(const std::string& inName) : CableInput(inName)
{
    RegisterHighlightSlot(*this, mHighlightColour);
}

StackableCableInput::~StackableCableInput() = default;

std::unique_ptr<SmartComponent> StackableCableInput::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                            const std::string& inName)
{
    SShared& shared = ioBuilder.GetShared();
    const XmlNode* style = shared.GetStyleNode(inNode);
    const ParametersAttributes record = ReadParametersAttributes(&inNode, inName, shared);
    std::vector<int> ids = record.mParamIds;
    // A lone parameter counts as a list of one, so the error below reports 1 given rather than 0.
    if (ids.empty() && record.mParamId != -1)
        ids.push_back(record.mParamId);
    // The input stands for two parameters; a list without the second would
    // be read past its end.
    if (ids.size() < 2)
        KYV_THROW("Stackable cable input ", inName, ": param needs two entries, ", ids.size(), " given");
    auto input = std::make_unique<StackableCableInput>(inName);
    input->mParamId = ids[0];
    input->mSecondParamId = ids[1];
    input->ReadIndices(inNode, style);
    const SliderReading::Reader r(inNode, shared);
    input->mHighlightColour = r.Colour("highlight-color", input->mHighlightColour);
    return input;
}

void StackableCableInput::PaintContent(juce::Graphics& ioGraphics)
{
    PaintStackableRing(ioGraphics, *this, mHighlightColour, getWidth(), getHeight());
}

// An input holds one cable, so its place in the stack is 0 each time.
int StackableCableInput::Connect()
{
    mFree = false;
    return 0;
}

void StackableCableInput::Disconnect()
{
    mFree = true;
}

// -- StackableCableOutput --------------------------------------------------------------------------

StackableCableOutput::StackableCableOutput(const std::string& inName, const std::string& inOutTarget)
    : CableOutput(inName, inOutTarget)
{
    RegisterHighlightSlot(*this, mHighlightColour);
}

StackableCableOutput::~StackableCableOutput() = default;

std::unique_ptr<SmartComponent> StackableCableOutput::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                             const std::string& inName)
{
    SShared& shared = ioBuilder.GetShared();
    auto output = std::make_unique<StackableCableOutput>(inName, ReadOutTarget(ioBuilder, inNode, inName));
    const SliderReading::Reader r(inNode, shared);
    // Fractions are cut towards zero, so 2.9 allows 2 cables; without the attribute the limit is
    // 1.
    output->mMaximum = static_cast<int>(std::trunc(r.Double("stack-max", 1.0)));
    output->SetCableColour(r.Colour("cable-color", output->GetCableColour()));
    output->mHighlightColour = r.Colour("highlight-color", output->mHighlightColour);
    return output;
}

void StackableCableOutput::PaintContent(juce::Graphics& ioGraphics)
{
    PaintStackableRing(ioGraphics, *this, mHighlightColour, getWidth(), getHeight());
}

// Returns the count before raising it: the first cable gets 0, the second 1. The limit mMaximum is
// not consulted here.
int StackableCableOutput::Connect()
{
    return mCount++;
}

void StackableCableOutput::Disconnect()
{
    // Held at 0: a Disconnect without its Connect would otherwise leave the
    // count at -1, and the output would take one cable past stack-max.
    if (mCount > 0)
        --mCount;
}

} // namespace Vorlake::JuceVorlakeLib
