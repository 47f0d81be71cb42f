// The composite drawable every XML-declared widget is: a background fill, a
// border stroke, a text and a foreground fill, painted in that layering on one
// shape (the draw bounds, optionally inset by a border offset, with some
// corners rounded). Reads the "bg-", "border-", "text" and "fg-" attribute
// groups, the shape attributes and, without prefix, the older attribute names
// of existing GUI files. A widget's hover and disabled looks are ADrawables
// whose parent is the normal look, read with the prefixes "hover-" and
// "disable-"; each part inherits from the same part of the parent.
#pragma once

#include "graphics/FilledDrawable.h"
#include "graphics/StrokeDrawable.h"
#include "graphics/TextDrawable.h"

#include <optional>

namespace Vorlake::JuceVorlakeLib
{

class ADrawable : public IDrawable
{
public:
    // Side bits of the corner and border-style masks. A corner is rounded when
    // either of its two sides is in the corner mask.
    static constexpr int kTop = 1, kBottom = 2, kLeft = 4, kRight = 8, kAllSides = 15;

    explicit ADrawable(std::string inName = {});
    // Copies every setting; the parts keep their parents (the parts of the
    // source's parent).
    ADrawable(const ADrawable& inOther) = default;
    ADrawable& operator=(const ADrawable& inOther) = default;
    ~ADrawable() override = default;

    // "drawable": the parts' rows ("bg-", "fg-", text unprefixed, "border-")
    // and the composite's own.
    const DeclarativeUI::AttributesTable& GetAttributes() const override;
    // Background, text, border, foreground.
    void Paint(juce::Graphics& ioGraphics) const override;
    void InitFromXML(const XmlNode* inNode, const XmlNode* inStyleNode, const DeclarativeUI::BasicShared& inShared,
                     std::string_view inPrefix, bool inReadBounds) override;
    // The parts follow: their reference becomes this drawable's draw bounds.
    void SetReferenceBounds(juce::Rectangle<float> inBounds) override;
    void SetBounds(juce::Rectangle<float> inBounds) override;
    // Each part's parent becomes the same part of the parent, which must be an
    // ADrawable (null clears them).
    void SetParentDrawable(IDrawable* inParent) override;
    void SetRenderContext(RenderContext* inContext) override;
    void SetRepaintHandler(RepaintHandler* inHandler) override;

    virtual DrawableShape GetShape() const { return GetShapePath(std::nullopt); }
    // The shape inside the border.
    virtual DrawableShape GetInnerShape() const;
    // inShape with this drawable's border taken off its inside, as
    // GetInnerShape does to the drawable's own shape.
    DrawableShape InsideBorder(DrawableShape inShape) const;
    virtual void SetText(const std::string& inText) { mText.SetText(inText); }
    virtual std::string GetText() const { return mText.GetText(); }
    virtual void SetTextColour(juce::Colour inColour) { mText.SetTextColour(inColour); }
    // With inSetSize the font's point size becomes the text size (rendered points).
    virtual void SetFont(const juce::Font& inFont, bool inSetSize);

    // A number (1: all sides, 0 or other numbers: none) or 1..inMaxLetters of
    // the letters a t b l r. Throws for anything else, naming the drawable.
    static int GetSidesFromAttribute(const std::string& inText, const std::string& inDrawableName, int inMaxLetters);

    // The filled shape in the given rectangle (default: the draw bounds).
    DrawableShape GetShapePath(std::optional<juce::Rectangle<float>> inBounds) const;
    bool IsBorderVisible() const;
    // The line the border strokes, at half the thickness inside the rectangle.
    DrawableShape GetBorderOutline(std::optional<juce::Rectangle<float>> inBounds,
                                   std::optional<float> inThickness) const;

    // The layers, for widgets that interleave their own drawing.
    void PaintBackground(juce::Graphics& ioGraphics) const;
    void PaintText(juce::Graphics& ioGraphics) const;
    void PaintBorder(juce::Graphics& ioGraphics) const;
    void PaintForeground(juce::Graphics& ioGraphics) const;
    // Fills the shape with the colour (nothing when it is transparent).
    void FillWithColour(juce::Graphics& ioGraphics, juce::Colour inColour) const;
    // Strokes the border line with that colour and thickness (rendered pixels)
    // in the rectangle (the drawable's own bounds when it is empty); gradient
    // and dashes come from the border.
    void PaintBorderWithColour(juce::Graphics& ioGraphics, juce::Colour inColour, float inThickness,
                               juce::Rectangle<float> inBounds) const;

    void SetBackgroundColour(juce::Colour inColour) { mBackground.SetColour(inColour); }
    // Drops the own background colour: the inherited one shows again.
    void ClearBackgroundColour() { mBackground.ClearColour(); }
    void SetBorderColour(juce::Colour inColour) { mBorder.SetColour(inColour); }
    void SetForegroundColour(juce::Colour inColour) { mForeground.SetColour(inColour); }

    // Effective own properties; sizes in rendered pixels.
    float GetRoundedCornersSize() const;
    void SetRoundedCornersSize(float inRenderedSize);
    int GetRoundedCorners() const;
    void SetRoundedCorners(int inMask);
    bool GetBorderEnabled() const;
    void SetBorderEnabled(bool inEnabled);
    // Whether the border flag is set on this drawable itself.
    bool HasOwnBorderEnabled() const { return mBorderEnabled.has_value(); }
    bool GetTextDisplay() const;
    void SetTextDisplay(bool inDisplay);
    float GetBorderOffset() const;
    void SetBorderOffset(float inRenderedOffset);
    int GetBorderStyle() const;
    void SetBorderStyle(int inMask);

    FilledDrawable& GetBackground() { return mBackground; }
    const FilledDrawable& GetBackground() const { return mBackground; }
    StrokeDrawable& GetBorder() { return mBorder; }
    const StrokeDrawable& GetBorder() const { return mBorder; }
    TextDrawable& GetTextDrawable() { return mText; }
    const TextDrawable& GetTextDrawable() const { return mText; }
    FilledDrawable& GetForeground() { return mForeground; }
    const FilledDrawable& GetForeground() const { return mForeground; }

protected:
    // The attribute rows of the composite, for subclasses that extend the table.
    static void AddDrawableAttributes(DeclarativeUI::AttributesTable& ioTable);

private:
    void ReadOlderAttributes(const XmlNode* inNode, const XmlNode* inStyleNode,
                             const DeclarativeUI::BasicShared& inShared);
    void PropagateReferenceToParts(juce::Rectangle<float> inReference);

    FilledDrawable mBackground;
    StrokeDrawable mBorder;
    TextDrawable mText;
    FilledDrawable mForeground;
    std::optional<float> mCornerSize;
    std::optional<int> mRoundedCorners;
    std::optional<bool> mBorderEnabled;
    std::optional<bool> mTextDisplay;
    std::optional<float> mBorderOffset;
    std::optional<int> mBorderStyle;
};

} // namespace Vorlake::JuceVorlakeLib
