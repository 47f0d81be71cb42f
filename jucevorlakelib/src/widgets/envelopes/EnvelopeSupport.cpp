/*
 * Gives the envelope widgets typed attribute reading, access to the controllers bound to a view,
 * and small colour and grid sums. AttributeReader looks names up on the node together with its
 * style, and its methods differ in how they treat missing or empty values. The parameter helpers
 * go through FindController and do nothing, or return an empty result, when no fitting controller
 * is found.
 */
#include "widgets/envelopes/EnvelopeSupport.h"

#include "DeclarativeUI/Builder/ControllerExtensions.h"
#include "DeclarativeUI/XMLUtils.h"
#include "basictools/StringUtils.h"
#include "graphics/AColour.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace Vorlake::JuceVorlakeLib::Envelopes
{
using namespace DeclarativeUI;

// Keeps the address of the node, so the node must outlive the reader. The style is looked up once
// here.
AttributeReader::AttributeReader(const XmlNode& inNode, SShared& ioShared)
    : mNode(&inNode), mStyle(ioShared.GetStyleNode(inNode)), mShared(ioShared)
{
}

bool AttributeReader::Has(std::string_view inName) const
{
    return XMLUtils::GetAttribute(inName, mNode, mStyle) != nullptr;
}

bool AttributeReader::Bool(std::string_view inName, bool inDefault) const
{
    const XmlAttribute* attribute = XMLUtils::GetAttribute(inName, mNode, mStyle);
    if (attribute == nullptr)
        return inDefault;
    return XMLUtils::ParseBoolAttributeWithConstants(attribute, XmlName(mNode), mShared.mDoubleConstants,
                                                     mShared.mStringConstants, mShared.UsesBraceSyntax());
}

// Unlike Bool, passes no constants to the parser.
bool AttributeReader::StrictBool(std::string_view inName, bool inDefault) const
{
    return XMLUtils::GetBoolAttribute(inName, mNode, mStyle, inDefault);
}

float AttributeReader::Float(std::string_view inName, float inDefault) const
{
    return XMLUtils::GetAttributeWithMax<float>(inName, mNode, mStyle, inDefault, mShared.mDoubleConstants);
}

int AttributeReader::Int(std::string_view inName, int inDefault) const
{
    return XMLUtils::GetAttributeWithMax<int>(inName, mNode, mStyle, inDefault, mShared.mDoubleConstants);
}

unsigned AttributeReader::Unsigned(std::string_view inName, unsigned inDefault) const
{
    return XMLUtils::GetAttributeWithMax<unsigned>(inName, mNode, mStyle, inDefault, mShared.mDoubleConstants);
}

int AttributeReader::RequiredInt(std::string_view inName) const
{
    return XMLUtils::GetRequiredAttributeWithMax<int>(inName, mNode, mStyle, mShared.mDoubleConstants);
}

// An empty value counts as missing here and gives the default; StrictColour hands it to the
// parser.
juce::Colour AttributeReader::Colour(std::string_view inName, juce::Colour inDefault) const
{
    const XmlAttribute* attribute = XMLUtils::GetAttribute(inName, mNode, mStyle);
    if (attribute == nullptr || XmlValue(attribute).empty())
        return inDefault;
    return AColour::ColourFromAttribute(attribute, mShared);
}

juce::Colour AttributeReader::StrictColour(std::string_view inName, juce::Colour inDefault) const
{
    const XmlAttribute* attribute = XMLUtils::GetAttribute(inName, mNode, mStyle);
    return attribute == nullptr ? inDefault : AColour::ColourFromAttribute(attribute, mShared);
}

juce::Colour AttributeReader::RequiredColour(std::string_view inName) const
{
    const XmlAttribute* attribute = XMLUtils::GetAttribute(inName, mNode, mStyle);
    if (attribute == nullptr)
        XMLUtils::ThrowRequiredAttribute(inName, {});
    return AColour::ColourFromAttribute(attribute, mShared);
}

std::string AttributeReader::Text(std::string_view inName, const std::string& inDefault) const
{
    // The default is returned as given; only text found in the XML has its constants expanded.
    if (!Has(inName))
        return inDefault;
    return mShared.ExpandConstants(XMLUtils::GetStringAttribute(inName, mNode, mStyle, ""));
}

// A null generator gives null as well, since dynamic_cast passes null through.
IUndoSystem* FindUndoSystem(IViewControllerGenerator* inGenerator)
{
    auto* getter = dynamic_cast<IUndoSystemGetter*>(inGenerator);
    return getter != nullptr ? getter->GetUndoSystem() : nullptr;
}

IBoundParameterController* FindController(IViewControlled& inView, int inParamId)
{
    // Only -1 is "none": internal parameters carry bit 31 and read negative.
    if (inParamId == -1)
        return nullptr;
    // An entry that matches but holds no controller is passed over and the search goes on. The
    // pointer returned still belongs to its entry, so callers mustn't delete it.
    for (const ParamControllerEntry& entry : inView.GetEntries())
        if (entry.mParamId == inParamId && entry.mController)
            return entry.mController.get();
    return nullptr;
}

namespace
{
IDataParameterController* DataController(IViewControlled& inView, int inParamId)
{
    return dynamic_cast<IDataParameterController*>(FindController(inView, inParamId));
}
} // namespace

// An empty result can mean empty data, no controller or a controller of another kind.
std::vector<std::uint8_t> GetParamData(IViewControlled& inView, int inParamId)
{
    IDataParameterController* data = DataController(inView, inParamId);
    return data != nullptr ? data->GetData() : std::vector<std::uint8_t>{};
}

std::size_t GetParamDataSize(IViewControlled& inView, int inParamId)
{
    IDataParameterController* data = DataController(inView, inParamId);
    return data != nullptr ? data->GetDataSize() : 0;
}

void SetParamData(IViewControlled& inView, int inParamId, const void* inData, std::size_t inSize, bool inNotify)
{
    if (IDataParameterController* data = DataController(inView, inParamId))
        data->SetData(inData, inSize, inNotify);
}

// Begin and end have to be paired by the caller.
void FrameParamEdit(IViewControlled& inView, int inParamId, bool inBegin)
{
    IBoundParameterController* gesture = FindController(inView, inParamId);
    if (gesture == nullptr)
        return;
    if (inBegin)
        gesture->BeginEdit();
    else
        gesture->EndEdit();
}

juce::Colour ScaleAlpha(juce::Colour inColour, float inFactor)
{
    // The clamp comes before the cast, because converting a double outside the byte's range is
    // undefined. Alpha 200 gives 100 at a factor of 0.5 and 255 at 2.
    const double scaled = std::nearbyint(static_cast<double>(inColour.getAlpha()) * static_cast<double>(inFactor));
    const double capped = std::clamp(scaled, 0.0, 255.0);
    return inColour.withAlpha(static_cast<juce::uint8>(capped));
}

juce::uint8 AlphaByte(float inFraction)
{
    // Written as a negated test so that a NaN also gives 0.
    if (!(inFraction > 0.0f))
        return 0;
    if (inFraction >= 1.0f)
        return 255;
    return static_cast<juce::uint8>(std::nearbyint(inFraction * 255.0f));
}

juce::Colour ParseHexColour(const std::string& inText)
{
    // The standard unsigned conversion: leading blanks and "0x" are taken, and
    // reading stops at the first character that is no hex digit.
    const char* text = inText.c_str();
    char* end = nullptr;
    // strtoull sets errno on overflow but never clears it, so an old error would otherwise refuse
    // good text.
    errno = 0;
    const unsigned long long value = std::strtoull(text, &end, 16);
    // No digits at all, or more than 32 bits, gives the unset colour. Six digits are accepted but
    // leave the alpha at 0: ff8000 is read as 0x00ff8000.
    if (end == text || errno != 0 || value > std::numeric_limits<std::uint32_t>::max())
        return juce::Colour(SmartComponent::kUnsetColour);
    return juce::Colour(static_cast<juce::uint32>(value));
}

float GridLineFactor(unsigned inColumns, unsigned inIndex)
{
    if (inColumns < 12)
        return 1.0f;
    if (inColumns == 12)
        return inIndex % 3 == 0 ? 1.0f : 0.35f;
    if (inColumns == 16)
        return inIndex % 4 == 0 ? 1.0f : 0.35f;
    if (inColumns == 32)
        return inIndex % 8 == 0 ? 1.0f : (inIndex % 4 == 0 ? 0.675f : 0.35f);
    return inIndex % 8 == 0 ? 1.0f : 0.35f;
}

void IMouseBoundsScrollComp::SetDragState(int inX, int inIndex, const juce::MouseEvent& inEvent)
{
    mLastDragX = inX;
    mLastDragIndex = inIndex;
    // The event is copied to outlast the callback it came from; a new object is made because
    // MouseEvent can't be assigned.
    mLastDragEvent = std::make_unique<juce::MouseEvent>(inEvent);
}

} // namespace Vorlake::JuceVorlakeLib::Envelopes
