// What a fill and a stroke share: a colour or a gradient painted over a shape
// (the draw bounds when no shape is set). The kind is a template argument so
// each property is still inherited only from a parent of the same kind: a
// stroke never takes its colour from a fill.
#pragma once

#include "graphics/DrawableReading.h"
#include "graphics/Gradient.h"
#include "graphics/IDrawable.h"

namespace Vorlake::JuceVorlakeLib
{

template <class Kind>
class ShapePaintDrawable : public IDrawable
{
public:
    explicit ShapePaintDrawable(std::string inName = {}) : IDrawable(std::move(inName)) {}

    juce::Colour GetColour() const { return Effective(this, &ShapePaintDrawable::mColour, juce::Colour()); }
    void SetColour(juce::Colour inColour) { Assign(mColour, inColour); }
    // Drops the own colour, so the inherited one (or the default) shows again.
    void ClearColour()
    {
        if (!mColour.has_value())
            return;
        mColour.reset();
        NotifyChanged();
    }
    bool HasOwnColour() const { return mColour.has_value(); }
    bool GetGradientEnabled() const { return Effective(this, &ShapePaintDrawable::mGradientEnabled, false); }
    void SetGradientEnabled(bool inEnabled) { Assign(mGradientEnabled, inEnabled); }
    const Gradient& GetGradient() const
    {
        static const Gradient kDefault;
        return Effective(this, &ShapePaintDrawable::mGradient, kDefault);
    }
    void SetGradient(const Gradient& inGradient) { Assign(mGradient, inGradient); }
    // The own gradient, first copied from the effective one when unset (silently).
    Gradient& GetOwnGradient()
    {
        if (!mGradient)
            mGradient = GetGradient();
        return *mGradient;
    }
    bool HasOwnGradient() const { return mGradient.has_value(); }
    const DrawableShape& GetShape() const
    {
        static const DrawableShape kDefault;
        return Effective(this, &ShapePaintDrawable::mShape, kDefault);
    }
    void SetShape(const DrawableShape& inShape) { Assign(mShape, inShape); }

protected:
    // Rereads prefix + "color", "gradient" and the gradient group: an absent
    // attribute unsets its property.
    void ReadPaintFromXML(const XmlNode* inNode, const XmlNode* inStyleNode, const DeclarativeUI::BasicShared& inShared,
                          std::string_view inPrefix)
    {
        mColour = DrawableReading::ReadColour("color", inPrefix, inNode, inStyleNode, inShared);
        mGradientEnabled = DrawableReading::ReadBool("gradient", inPrefix, inNode, inStyleNode, inShared);
        mGradient = Gradient::ReadOptional(inNode, inStyleNode, inShared, inPrefix);
    }
    // The shape to paint: the effective one, else the draw bounds.
    DrawableShape GetShapeOrBounds() const
    {
        if (GetShape().IsSet())
            return GetShape();
        DrawableShape bounds;
        bounds.mBounds = GetDrawBounds();
        return bounds;
    }
    // Sets the effective gradient, else the effective colour, as the fill of
    // ioGraphics; false (nothing set) when there is nothing to paint: an empty
    // shape or a transparent colour without gradient.
    bool SelectPaint(juce::Graphics& ioGraphics, const DrawableShape& inShape) const
    {
        if (!(inShape.mBounds.getWidth() > 0) || !(inShape.mBounds.getHeight() > 0))
            return false;
        const juce::Colour colour = GetColour();
        const bool gradient = GetGradientEnabled();
        if (!gradient && colour.getAlpha() == 0)
            return false;
        if (gradient)
            ioGraphics.setFillType(GetGradient().MakeFill(inShape.mBounds, colour));
        else
            ioGraphics.setColour(colour);
        return true;
    }

private:
    std::optional<juce::Colour> mColour;
    std::optional<Gradient> mGradient;
    std::optional<bool> mGradientEnabled;
    std::optional<DrawableShape> mShape;
};

} // namespace Vorlake::JuceVorlakeLib
