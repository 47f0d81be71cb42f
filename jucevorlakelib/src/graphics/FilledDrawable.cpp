#include "graphics/FilledDrawable.h"

#include "graphics/DrawableReading.h"

namespace Vorlake::JuceVorlakeLib
{
using DeclarativeUI::AttributeKind;
using DeclarativeUI::AttributesHolder;
using DeclarativeUI::AttributesTable;
using DeclarativeUI::AttributeValue;

namespace
{
const Gradient kDefaultGradient;
const DrawableShape kDefaultShape;
} // namespace

const AttributesTable& FilledDrawable::GetAttributes() const
{
    static const AttributesTable table = [] {
        AttributesTable result("filled-drawable");
        DrawableRows::Add<FilledDrawable>(
            result, "color", AttributeKind::Colour, juce::Colour(0x00FFFFFFu),
            [](const FilledDrawable& inD) { return AttributeValue(inD.GetColour()); },
            [](FilledDrawable& ioD, const AttributeValue& inV) { ioD.SetColour(static_cast<juce::Colour>(inV)); });
        DrawableRows::Add<FilledDrawable>(
            result, "gradient", AttributeKind::Bool, false,
            [](const FilledDrawable& inD) { return AttributeValue(inD.GetGradientEnabled()); },
            [](FilledDrawable& ioD, const AttributeValue& inV) { ioD.SetGradientEnabled(static_cast<bool>(inV)); });
        DrawableRows::AddGradientGroup(
            result, "",
            [](const AttributesHolder& inH) -> const Gradient& {
                return dynamic_cast<const FilledDrawable&>(inH).GetGradient();
            },
            [](AttributesHolder& ioH) -> Gradient& { return dynamic_cast<FilledDrawable&>(ioH).GetOwnGradient(); });
        return result;
    }();
    return table;
}

void FilledDrawable::InitFromXML(const XmlNode* inNode, const XmlNode* inStyleNode,
                                 const DeclarativeUI::BasicShared& inShared, std::string_view inPrefix,
                                 bool inReadBounds)
{
    mColour = DrawableReading::ReadColour("color", inPrefix, inNode, inStyleNode, inShared);
    mGradientEnabled = DrawableReading::ReadBool("gradient", inPrefix, inNode, inStyleNode, inShared);
    mGradient = Gradient::ReadOptional(inNode, inStyleNode, inShared, inPrefix);
    if (inReadBounds)
        ReadBoundsFromXML(inNode, inStyleNode, inShared, inPrefix);
}

void FilledDrawable::Paint(juce::Graphics& ioGraphics) const
{
    const DrawableShape& shape = GetShape();
    if (shape.IsSet())
    {
        FillShape(ioGraphics, shape);
        return;
    }
    DrawableShape bounds;
    bounds.mBounds = GetDrawBounds();
    FillShape(ioGraphics, bounds);
}

void FilledDrawable::FillShape(juce::Graphics& ioGraphics, const DrawableShape& inShape) const
{
    if (!(inShape.mBounds.getWidth() > 0) || !(inShape.mBounds.getHeight() > 0))
        return;
    const juce::Colour colour = GetColour();
    const bool gradient = GetGradientEnabled();
    if (!gradient && colour.getAlpha() == 0)
        return;
    juce::Graphics::ScopedSaveState state(ioGraphics);
    if (gradient)
        ioGraphics.setFillType(GetGradient().MakeFill(inShape.mBounds, colour));
    else
        ioGraphics.setColour(colour);
    if (inShape.mKind == DrawableShape::kRectangle)
    {
        ioGraphics.fillRect(inShape.mBounds);
        return;
    }
    const juce::Path path = inShape.ToPath();
    if (!path.isEmpty() && !ioGraphics.getClipBounds().isEmpty())
        ioGraphics.fillPath(path);
}

juce::Colour FilledDrawable::GetColour() const
{
    return Effective(this, &FilledDrawable::mColour, juce::Colour());
}

void FilledDrawable::SetColour(juce::Colour inColour)
{
    Assign(mColour, inColour);
}

bool FilledDrawable::GetGradientEnabled() const
{
    return Effective(this, &FilledDrawable::mGradientEnabled, false);
}

void FilledDrawable::SetGradientEnabled(bool inEnabled)
{
    Assign(mGradientEnabled, inEnabled);
}

const Gradient& FilledDrawable::GetGradient() const
{
    return Effective(this, &FilledDrawable::mGradient, kDefaultGradient);
}

void FilledDrawable::SetGradient(const Gradient& inGradient)
{
    Assign(mGradient, inGradient);
}

Gradient& FilledDrawable::GetOwnGradient()
{
    if (!mGradient)
        mGradient = GetGradient();
    return *mGradient;
}

const DrawableShape& FilledDrawable::GetShape() const
{
    return Effective(this, &FilledDrawable::mShape, kDefaultShape);
}

void FilledDrawable::SetShape(const DrawableShape& inShape)
{
    Assign(mShape, inShape);
}

} // namespace Vorlake::JuceVorlakeLib
