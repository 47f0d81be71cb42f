// One text in the draw bounds: font, size, colour, justification; a single
// line (optionally cut with "..." or shrunk to fit), word-wrapped lines
// (optionally cut after the last whole word), or text fitted into a number of
// lines; letter case, character spacing, underline, rotation, mirroring and a
// soft glow. The text part of every composite drawable.
#pragma once

#include "graphics/IDrawable.h"

namespace Vorlake::JuceVorlakeLib
{

class TextDrawable : public IDrawable
{
public:
    enum LayoutMode
    {
        kSingleLine = 0,
        kMultiLine = 1,
        kFitted = 2
    };
    enum CaseMode
    {
        kAsWritten = 0,
        kUpperCase = 1,
        kLowerCase = 2,
        kTitleCase = 3
    };
    enum RotationStyle
    {
        kAboutCentre = 0,
        kAboutTopLeft = 1
    };

    explicit TextDrawable(std::string inName = {}) : IDrawable(std::move(inName)) {}

    // "text-drawable".
    const DeclarativeUI::AttributesTable& GetAttributes() const override;
    void Paint(juce::Graphics& ioGraphics) const override;
    // prefix + "text", "text-font", "text-fontsize", "text-color" ... and, when
    // asked, the bounds prefix + "text-x", "text-y", "text-w", "text-h".
    void InitFromXML(const XmlNode* inNode, const XmlNode* inStyleNode, const DeclarativeUI::BasicShared& inShared,
                     std::string_view inPrefix, bool inReadBounds) override;

    // A number (C syntax, non-zero: the flags; 0: none) or one or two of the
    // letters l r j t b c. Throws for anything else, naming the drawable.
    static int GetJustificationFromAttribute(const std::string& inText, const std::string& inDrawableName);

    // The font to draw with: effective font at the scaled size, with the
    // character spacing and underline applied.
    juce::Font GetFont() const;
    // The effective text with the case mode applied.
    std::string GetDisplayText() const;
    static std::string ApplyCase(std::string inText, int inCaseMode);
    // Lays the text out in the draw bounds as Paint does.
    void LayoutText(juce::GlyphArrangement& ioGlyphs, const std::string& inText, bool inAllowEllipsis) const;
    // The box of the laid-out text, whitespace included; empty for an empty text.
    juce::Rectangle<float> MeasureText(const std::string& inText, bool inAllowEllipsis) const;
    // Empty text, no size or a transparent colour.
    bool HasNothingToDraw() const;

    // Effective values and their setters (which notify the repaint handler).
    const std::string& GetText() const;
    void SetText(const std::string& inText);
    bool GetEllipsize() const;
    void SetEllipsize(bool inEllipsize);
    // The effective font as set (without size, spacing or underline).
    const juce::Font& GetBaseFont() const;
    void SetFont(const juce::Font& inFont);
    // Rendered points.
    float GetFontSize() const;
    void SetFontSize(float inRenderedSize);
    bool GetUnderline() const;
    void SetUnderline(bool inUnderline);
    bool GetFlipHorizontally() const;
    void SetFlipHorizontally(bool inFlip);
    float GetCharSpacing() const;
    void SetCharSpacing(float inSpacing);
    juce::Colour GetTextColour() const;
    void SetTextColour(juce::Colour inColour);
    bool GetGlow() const;
    void SetGlow(bool inGlow);
    int GetJustification() const;
    void SetJustification(int inFlags);
    int GetCaseMode() const;
    void SetCaseMode(int inMode);
    // Radians.
    float GetRotation() const;
    void SetRotation(float inRadians);
    int GetRotationStyle() const;
    void SetRotationStyle(int inStyle);
    int GetLayoutMode() const;
    void SetLayoutMode(int inMode);
    int GetFittedMaxLines() const;
    void SetFittedMaxLines(int inLines);
    float GetFittedMaxAmount() const;
    void SetFittedMaxAmount(float inAmount);
    bool GetAutoReduceFontSize() const;
    void SetAutoReduceFontSize(bool inReduce);

    // Whether ellipsize is set on this drawable itself and to what.
    std::optional<bool> GetOwnEllipsize() const { return mEllipsize; }

private:
    std::optional<std::string> mText;
    std::optional<bool> mEllipsize;
    std::optional<juce::Font> mFont;
    std::optional<float> mFontSize;
    std::optional<bool> mUnderline;
    std::optional<bool> mFlipHorizontally;
    std::optional<float> mCharSpacing;
    std::optional<juce::Colour> mColour;
    std::optional<bool> mGlow;
    std::optional<int> mJustification;
    std::optional<int> mCaseMode;
    std::optional<float> mRotation;
    std::optional<int> mRotationStyle;
    std::optional<int> mLayoutMode;
    std::optional<int> mFittedMaxLines;
    std::optional<float> mFittedMaxAmount;
    std::optional<bool> mAutoReduceFontSize;
};

} // namespace Vorlake::JuceVorlakeLib
