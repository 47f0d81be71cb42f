/*
 * Lays out and draws one text with its font, colour, letter case, justification, rotation and
 * glow. The property getters return the own value, else an inherited one, else a default; the
 * attribute table and InitFromXML are two ways to fill those properties. Paint and MeasureText
 * both go through LayoutText, so a measured size comes from the same font, case and layout mode as
 * the drawn text. LayoutText places the glyphs in the draw bounds, which must therefore be set
 * before either is called. Rotation, mirroring and glow are added by Paint alone.
 */
#include "graphics/TextDrawable.h"

#include "graphics/AFont.h"
#include "graphics/DrawableReading.h"
#include "graphics/TextLayout.h"

#include "basictools/Exception.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <set>

namespace Vorlake::JuceVorlakeLib
{
using DeclarativeUI::AttributeKind;
using DeclarativeUI::AttributesTable;
using DeclarativeUI::AttributeValue;

namespace
{
// Pi / 180: InitFromXML multiplies by it, because the rotation is kept in radians.
constexpr float kDegreesToRadians = 0.017453294f;
constexpr float kDefaultFontSize = 14.0f;
// The value of juce::Justification::centred: horizontallyCentred (4) plus verticallyCentred (32).
// It has to agree with what GetJustificationFromAttribute returns for "c".
constexpr int kCentred = 36;

// A single static font, because GetBaseFont hands out a reference to it when no drawable in the
// chain has a font; a temporary would be gone by then. Its height hardly matters for drawing, as
// GetFont replaces it.
const juce::Font& DefaultFont()
{
    static const juce::Font font(kDefaultFontSize);
    return font;
}

// Keeps a computed font height positive and bounded. Shrinking text into a box of width 0, for
// example, computes a height of 0, which becomes 0.1.
float ClampHeight(float inHeight)
{
    return std::clamp(inHeight, 0.1f, 10000.0f);
}

// Lines of a fitted layout: the distinct tops of its glyphs.
int CountLines(const juce::GlyphArrangement& inGlyphs, const juce::Font& inFont)
{
    // Glyphs of one line share a baseline and so collapse into one entry of the set. With an
    // ascent of 11, baselines at 20 and 34 give the tops 9 and 23, hence two lines. An empty
    // arrangement counts 0.
    std::set<int> tops;
    for (const juce::PositionedGlyph& glyph : inGlyphs)
        tops.insert(static_cast<int>(glyph.getBaselineY() - inFont.getAscent()));
    return static_cast<int>(tops.size());
}

std::string Quoted(const std::string& inText)
{
    return "\"" + inText + "\".";
}

// A bool row over a mode property: true selects the mode, false the plain one.
template <int Mode>
void AddModeRow(AttributesTable& ioTable, const char* inName, int (TextDrawable::*inGet)() const,
                void (TextDrawable::*inSet)(int))
{
    // Several rows may share one property, which makes their modes exclusive: setting
    // "text-fitted" to true replaces the mode that "text-multiline" had selected, and the latter
    // then reads false. The mode is a template argument, so the lambdas need to capture only the
    // member pointers.
    DrawableRows::Add<TextDrawable>(
        ioTable, inName, AttributeKind::Bool, false,
        [inGet](const TextDrawable& inD) { return AttributeValue((inD.*inGet)() == Mode); },
        [inSet](TextDrawable& ioD, const AttributeValue& inV) { (ioD.*inSet)(static_cast<bool>(inV) ? Mode : 0); });
}

// A row over a plain getter and setter pair. T is the setter's type, not the table's: a Double row
// for a float property casts the value down on its way to the setter.
template <typename T>
void AddRow(AttributesTable& ioTable, const char* inName, AttributeKind inKind, AttributeValue inDefault,
            T (TextDrawable::*inGet)() const, void (TextDrawable::*inSet)(T))
{
    DrawableRows::Add<TextDrawable>(
        ioTable, inName, inKind, std::move(inDefault),
        [inGet](const TextDrawable& inD) { return AttributeValue((inD.*inGet)()); },
        [inSet](TextDrawable& ioD, const AttributeValue& inV) { (ioD.*inSet)(static_cast<T>(inV)); });
}
} // namespace

const AttributesTable& TextDrawable::GetAttributes() const
{
    // Built once, on the first call, and shared by all text drawables; the rows therefore get the
    // drawable passed in rather than holding on to one.
    static const AttributesTable table = [] {
        AttributesTable result("text-drawable");
        DrawableRows::Add<TextDrawable>(
            result, "text", AttributeKind::String, std::string(),
            [](const TextDrawable& inD) { return AttributeValue(inD.GetText()); },
            [](TextDrawable& ioD, const AttributeValue& inV) { ioD.SetText(static_cast<const std::string&>(inV)); });
        AddRow<bool>(result, "text-ellipsize", AttributeKind::Bool, false, &TextDrawable::GetEllipsize,
                     &TextDrawable::SetEllipsize);
        // The attribute is a font name while the property is a juce::Font, so AFont translates in
        // both directions. The row reads the base font, without the size, spacing and underline
        // that GetFont adds, since those have rows of their own.
        DrawableRows::Add<TextDrawable>(
            result, "text-font", AttributeKind::String, std::string("<Sans-Serif>"),
            [](const TextDrawable& inD) {
                return AttributeValue(AFont::GetInstance()->GetFontName(inD.GetBaseFont()));
            },
            [](TextDrawable& ioD, const AttributeValue& inV) {
                ioD.SetFont(AFont::GetInstance()->GetFont(static_cast<const std::string&>(inV)));
            });
        AddRow<float>(result, "text-fontsize", AttributeKind::Double, 14.0, &TextDrawable::GetFontSize,
                      &TextDrawable::SetFontSize);
        DrawableRows::Add<TextDrawable>(
            result, "text-color", AttributeKind::Colour, juce::Colour(0x00FFFFFFu),
            [](const TextDrawable& inD) { return AttributeValue(inD.GetTextColour()); },
            [](TextDrawable& ioD, const AttributeValue& inV) { ioD.SetTextColour(static_cast<juce::Colour>(inV)); });
        // The value is an int of JUCE flags, but the text form may also be letters such as "tl",
        // hence the extra parser argument. The drawable's name goes along for the error message.
        DrawableRows::Add<TextDrawable>(
            result, "text-justify", AttributeKind::Int, kCentred,
            [](const TextDrawable& inD) { return AttributeValue(inD.GetJustification()); },
            [](TextDrawable& ioD, const AttributeValue& inV) { ioD.SetJustification(static_cast<int>(inV)); },
            [](const std::string& inText, const std::string& inName) {
                return AttributeValue(GetJustificationFromAttribute(inText, inName));
            });
        AddRow<float>(result, "text-rotate", AttributeKind::Double, 0.0, &TextDrawable::GetRotation,
                      &TextDrawable::SetRotation);
        AddRow<int>(result, "text-rotate-style", AttributeKind::Int, 0, &TextDrawable::GetRotationStyle,
                    &TextDrawable::SetRotationStyle);
        // Both rows work on the layout mode. With neither true the text is laid out as a single
        // line.
        AddModeRow<kMultiLine>(result, "text-multiline", &TextDrawable::GetLayoutMode, &TextDrawable::SetLayoutMode);
        AddModeRow<kFitted>(result, "text-fitted", &TextDrawable::GetLayoutMode, &TextDrawable::SetLayoutMode);
        AddRow<int>(result, "text-fitted-max-lines", AttributeKind::Int, 1000, &TextDrawable::GetFittedMaxLines,
                    &TextDrawable::SetFittedMaxLines);
        AddRow<float>(result, "text-fitted-max-amount", AttributeKind::Double, 0.0, &TextDrawable::GetFittedMaxAmount,
                      &TextDrawable::SetFittedMaxAmount);
        AddRow<bool>(result, "text-auto-reduce-fontsize", AttributeKind::Bool, false,
                     &TextDrawable::GetAutoReduceFontSize, &TextDrawable::SetAutoReduceFontSize);
        AddModeRow<kUpperCase>(result, "text-uppercase", &TextDrawable::GetCaseMode, &TextDrawable::SetCaseMode);
        AddModeRow<kLowerCase>(result, "text-lowercase", &TextDrawable::GetCaseMode, &TextDrawable::SetCaseMode);
        AddModeRow<kTitleCase>(result, "text-titlecase", &TextDrawable::GetCaseMode, &TextDrawable::SetCaseMode);
        AddRow<float>(result, "text-char-spacing", AttributeKind::Double, 0.0, &TextDrawable::GetCharSpacing,
                      &TextDrawable::SetCharSpacing);
        AddRow<bool>(result, "text-glow", AttributeKind::Bool, false, &TextDrawable::GetGlow, &TextDrawable::SetGlow);
        AddRow<bool>(result, "text-underline", AttributeKind::Bool, false, &TextDrawable::GetUnderline,
                     &TextDrawable::SetUnderline);
        AddRow<bool>(result, "text-flip-horizontally", AttributeKind::Bool, false, &TextDrawable::GetFlipHorizontally,
                     &TextDrawable::SetFlipHorizontally);
        return result;
    }();
    return table;
}

void TextDrawable::InitFromXML(const XmlNode* inNode, const XmlNode* inStyleNode,
                               const DeclarativeUI::BasicShared& inShared, std::string_view inPrefix, bool inReadBounds)
{
    using namespace DrawableReading;
    // The properties assigned directly from a reader are replaced even when the attribute is
    // absent, which unsets them and lets the inherited value show. Those guarded by an if below
    // keep what they had.
    mText = ReadText("text", inPrefix, inNode, inStyleNode, inShared);
    mEllipsize = ReadBool("text-ellipsize", inPrefix, inNode, inStyleNode, inShared);
    // An absent or empty name leaves the present font in place, so AFont is asked only for a real
    // name.
    if (const auto font = ReadText("text-font", inPrefix, inNode, inStyleNode, inShared); font && !font->empty())
        mFont = AFont::GetInstance()->GetFont(*font);
    mFontSize = ReadFloat("text-fontsize", inPrefix, inNode, inStyleNode, inShared);
    mColour = ReadColour("text-color", inPrefix, inNode, inStyleNode, inShared);
    if (const auto justify = ReadText("text-justify", inPrefix, inNode, inStyleNode, inShared);
        justify && !justify->empty())
        mJustification = GetJustificationFromAttribute(*justify, "");
    // The attribute is in degrees, the property in radians: 90 is stored as about 1.5708. An
    // absent attribute must stay unset rather than become 0, or it would hide an inherited
    // rotation.
    const std::optional<float> degrees = ReadFloat("text-rotate", inPrefix, inNode, inStyleNode, inShared);
    mRotation = degrees ? std::optional<float>(*degrees * kDegreesToRadians) : std::nullopt;
    if (const auto style = ReadText("text-rotate-style", inPrefix, inNode, inStyleNode, inShared);
        style && !style->empty())
    {
        // Only these two spellings are accepted, in lower case; other text raises an error instead
        // of falling back to the centre.
        if (*style == "left")
            mRotationStyle = kAboutTopLeft;
        else if (*style == "center")
            mRotationStyle = kAboutCentre;
        else
            KYV_THROW("[TextDrawable] Invalid rotation type attribute: ", *style);
    }
    const std::optional<bool> multiLine = ReadBool("text-multiline", inPrefix, inNode, inStyleNode, inShared);
    const std::optional<bool> fitted = ReadBool("text-fitted", inPrefix, inNode, inStyleNode, inShared);
    if (multiLine.value_or(false) && fitted.value_or(false))
        KYV_THROW("[TextDrawable] Attributes ", "text-multiline", " and ", "text-fitted", " are exclusive.");
    // One attribute that is present is enough to give this drawable its own mode. A lone
    // "text-multiline" of false therefore stores kSingleLine and overrides a parent's kMultiLine,
    // whereas leaving out both attributes leaves the mode untouched.
    if (multiLine || fitted)
        mLayoutMode = multiLine.value_or(false) ? kMultiLine : (fitted.value_or(false) ? kFitted : kSingleLine);
    mFittedMaxLines = ReadInt("text-fitted-max-lines", inPrefix, inNode, inStyleNode, inShared);
    mFittedMaxAmount = ReadFloat("text-fitted-max-amount", inPrefix, inNode, inStyleNode, inShared);
    mAutoReduceFontSize = ReadBool("text-auto-reduce-fontsize", inPrefix, inNode, inStyleNode, inShared);
    const std::optional<bool> upper = ReadBool("text-uppercase", inPrefix, inNode, inStyleNode, inShared);
    const std::optional<bool> lower = ReadBool("text-lowercase", inPrefix, inNode, inStyleNode, inShared);
    const std::optional<bool> title = ReadBool("text-titlecase", inPrefix, inNode, inStyleNode, inShared);
    if (upper || lower || title)
    {
        // Only true values count towards the conflict: upper true with lower false gives 1 and
        // passes, upper and title both true give 2 and raise the error.
        const int count = int(upper.value_or(false)) + int(lower.value_or(false)) + int(title.value_or(false));
        if (count > 1)
            KYV_THROW("[TextDrawable] Attributes ", "text-uppercase", " and ", "text-lowercase", " and ",
                      "text-titlecase", " are exclusive.");
        // If the attributes that are present are all false, kAsWritten is stored as an own value,
        // which switches off a case mode inherited from a parent.
        mCaseMode = upper.value_or(false)   ? kUpperCase
                    : lower.value_or(false) ? kLowerCase
                    : title.value_or(false) ? kTitleCase
                                            : kAsWritten;
    }
    mCharSpacing = ReadFloat("text-char-spacing", inPrefix, inNode, inStyleNode, inShared);
    mGlow = ReadBool("text-glow", inPrefix, inNode, inStyleNode, inShared);
    mUnderline = ReadBool("text-underline", inPrefix, inNode, inStyleNode, inShared);
    mFlipHorizontally = ReadBool("text-flip-horizontally", inPrefix, inNode, inStyleNode, inShared);
    // The bounds attributes carry an additional "text-": with the prefix "a-" they are looked up
    // under "a-text-". The joined string is a temporary that lives until the call returns, long
    // enough for a string view on it.
    if (inReadBounds)
        ReadBoundsFromXML(inNode, inStyleNode, inShared, std::string(inPrefix) + "text-");
}

// Turns a justification attribute into JUCE flags, from either a number or one or two letters, and
// throws on other input. Upper and lower case letters are equal and their order is free.
int TextDrawable::GetJustificationFromAttribute(const std::string& inText, const std::string& inDrawableName)
{
    char* end = nullptr;
    // Base 0 accepts decimal, octal and hexadecimal, so "36" and "0x24" both return 36. If no
    // digits were consumed, end still points at the start and the letters are tried.
    const long number = std::strtol(inText.c_str(), &end, 0);
    if (end != inText.c_str())
        return static_cast<int>(number);
    // Two letters suffice, one for each axis.
    if (inText.empty() || inText.size() > 2)
        KYV_THROW("Bad justification type for drawable ", inDrawableName, ": ", Quoted(inText));
    int flags = 0;
    int horizontal = 0;
    int vertical = 0;
    for (const char character : inText)
    {
        switch (std::tolower(static_cast<unsigned char>(character)))
        {
            case 'l':
                flags |= juce::Justification::left, ++horizontal;
                break;
            case 'r':
                flags |= juce::Justification::right, ++horizontal;
                break;
            case 'j':
                flags |= juce::Justification::horizontallyJustified, ++horizontal;
                break;
            case 't':
                flags |= juce::Justification::top, ++vertical;
                break;
            case 'b':
                flags |= juce::Justification::bottom, ++vertical;
                break;
            // Sets no flag and counts for neither axis; the axis left without a letter is centred
            // after the loop. So "c" and "cc" both give 36.
            case 'c':
                break;
            default:
                KYV_THROW("Unknown justification flag '", std::string(1, character), "' for drawable ", inDrawableName,
                          ": ", Quoted(inText));
        }
    }
    // Counted by letter, not by flag, so a repeated "ll" is refused just like "lr".
    if (horizontal > 1)
        KYV_THROW("2 horizontal flags in justification type for drawable ", inDrawableName, ": ", Quoted(inText));
    if (vertical > 1)
        KYV_THROW("2 vertical flags in justification type for drawable ", inDrawableName, ": ", Quoted(inText));
    // An axis without a letter is centred: "r" becomes right (2) plus verticallyCentred (32), 34,
    // while "tl" names both axes and stays at 8 + 1 = 9.
    if (horizontal == 0)
        flags |= juce::Justification::horizontallyCentred;
    if (vertical == 0)
        flags |= juce::Justification::verticallyCentred;
    return flags;
}

juce::Font TextDrawable::GetFont() const
{
    // GetFontSize is a point size, so withPointHeight converts it. The getHeight value that
    // LayoutText works with later is JUCE's own font height, a different measure.
    juce::Font font = GetBaseFont().withPointHeight(GetFontSize());
    if (const float spacing = GetCharSpacing(); spacing != 0)
        font.setExtraKerningFactor(spacing);
    if (GetUnderline())
        font.setUnderline(true);
    return font;
}

std::string TextDrawable::ApplyCase(std::string inText, int inCaseMode)
{
    // Byte by byte with the C locale's rules: only ASCII letters change.
    const auto upper = [](char inC) { return static_cast<char>(std::toupper(static_cast<unsigned char>(inC))); };
    // The cast to unsigned char is required: bytes of UTF-8 sequences can be negative as char, and
    // passing such a value to tolower or toupper is undefined.
    const auto lower = [](char inC) { return static_cast<char>(std::tolower(static_cast<unsigned char>(inC))); };
    if (inCaseMode == kUpperCase)
        std::transform(inText.begin(), inText.end(), inText.begin(), upper);
    else if (inCaseMode == kLowerCase)
        std::transform(inText.begin(), inText.end(), inText.begin(), lower);
    else if (inCaseMode == kTitleCase)
    {
        // A word starts at the beginning and after whitespace only: "hELLO wORLD" becomes "Hello
        // World", but "lo-fi" becomes "Lo-fi". Letters inside a word are lowered, not kept.
        bool wordStart = true;
        for (char& character : inText)
        {
            character = wordStart ? upper(character) : lower(character);
            wordStart = std::isspace(static_cast<unsigned char>(character)) != 0;
        }
    }
    return inText;
}

std::string TextDrawable::GetDisplayText() const
{
    return ApplyCase(GetText(), GetCaseMode());
}

// Appends the glyphs of the text, placed in the draw bounds, to ioGlyphs. It applies the case mode
// itself, so callers pass the text as written. The font is a local copy: shrinking it here leaves
// the font size property as it is.
void TextDrawable::LayoutText(juce::GlyphArrangement& ioGlyphs, const std::string& inText, bool inAllowEllipsis) const
{
    juce::Font font = GetFont();
    const juce::Rectangle<float> box = GetDrawBounds();
    const juce::Justification justification(GetJustification());
    const bool ellipsis = GetEllipsize() && inAllowEllipsis;
    const juce::String text = juce::String::fromUTF8(ApplyCase(inText, GetCaseMode()).c_str());
    switch (GetLayoutMode())
    {
        case kMultiLine:
            TextLayout::LayoutWrapped(ioGlyphs, font, text, box, justification, ellipsis);
            return;
        case kFitted:
        {
            // The ellipsis flag plays no part in fitted mode; only the line limit and the minimum
            // horizontal scale steer addFittedText.
            const int maxLines = GetFittedMaxLines();
            const float minScale = GetFittedMaxAmount();
            const auto fit = [&] {
                ioGlyphs.addFittedText(font, text, box.getX(), box.getY(), box.getWidth(), box.getHeight(),
                                       justification, maxLines, minScale);
            };
            fit();
            // The toolkit squeezes or cuts text that does not fit; shrink it
            // instead while it still needs more lines than allowed.
            while (CountLines(ioGlyphs, font) > maxLines && font.getHeight() > 8.0f)
            {
                // Without this the next attempt would be added to the previous one and counted
                // with it. It empties the whole arrangement, so in this mode the caller should
                // pass one without other glyphs. From a height of 14 the loop makes about 60
                // attempts before it reaches 8 and accepts the result.
                ioGlyphs.clear();
                font.setHeight(ClampHeight(font.getHeight() - 0.1f));
                fit();
            }
            return;
        }
        default:
        {
            if (GetAutoReduceFontSize())
            {
                // Text width grows in proportion to the font height, so one division finds the
                // fitting size: 200 wide at height 14 in a box of 100 gives 7. Text that already
                // fits is not enlarged.
                const float natural = font.getStringWidthFloat(text);
                if (natural > box.getWidth())
                    font.setHeight(ClampHeight(font.getHeight() * box.getWidth() / natural));
            }
            // The line is first built at the origin and then moved into the box. Remembering the
            // start index limits the move to the glyphs added here, whatever ioGlyphs held before.
            const int first = ioGlyphs.getNumGlyphs();
            ioGlyphs.addCurtailedLineOfText(font, text, 0.0f, 0.0f, box.getWidth(), ellipsis);
            ioGlyphs.justifyGlyphs(first, ioGlyphs.getNumGlyphs() - first, box.getX(), box.getY(), box.getWidth(),
                                   box.getHeight(), justification);
            return;
        }
    }
}

juce::Rectangle<float> TextDrawable::MeasureText(const std::string& inText, bool inAllowEllipsis) const
{
    if (inText.empty())
        return {};
    juce::GlyphArrangement glyphs;
    LayoutText(glyphs, inText, inAllowEllipsis);
    // From glyph 0 with a count of -1 for the whole arrangement; true includes whitespace, so
    // trailing spaces contribute to the width. Rotation and mirroring are not reflected.
    return glyphs.getBoundingBox(0, -1, true);
}

bool TextDrawable::HasNothingToDraw() const
{
    // The negated comparison treats NaN like a size of 0. Paint relies on this test to skip the
    // layout altogether.
    return GetText().empty() || !(GetFontSize() > 0) || GetTextColour().getAlpha() == 0;
}

void TextDrawable::Paint(juce::Graphics& ioGraphics) const
{
    if (HasNothingToDraw())
        return;
    // Undoes the transforms and the colour set below when Paint returns, so they do not leak into
    // what is drawn next.
    juce::Graphics::ScopedSaveState state(ioGraphics);
    const juce::Rectangle<float> box = GetDrawBounds();
    if (const float rotation = GetRotation(); rotation != 0)
    {
        // The box may turn about its top left corner or its centre; styles other than
        // kAboutTopLeft use the centre.
        const juce::Point<float> pivot = GetRotationStyle() == kAboutTopLeft ? box.getTopLeft() : box.getCentre();
        ioGraphics.addTransform(juce::AffineTransform::rotation(rotation, pivot.x, pivot.y));
    }
    // JUCE applies the transform added last to the coordinates first, so the text is mirrored
    // before it is rotated. Swapping the two steps would change the picture when both are set.
    if (GetFlipHorizontally())
        ioGraphics.addTransform(juce::AffineTransform::scale(-1.0f, 1.0f).translated(box.getWidth(), 0.0f));
    juce::GlyphArrangement glyphs;
    LayoutText(glyphs, GetText(), true);
    const juce::Colour colour = GetTextColour();
    // Drawn before the text so that it lies beneath it. The glow has a tenth of the text's alpha,
    // 255 giving 26, and a radius of half the box height. The cast to uint8 selects withAlpha's 0
    // to 255 overload rather than the float one from 0 to 1.
    if (GetGlow())
    {
        juce::Path outline;
        glyphs.createPath(outline);
        const auto alpha =
            static_cast<juce::uint8>(std::min(255, static_cast<int>(std::lround(colour.getAlpha() / 10.0))));
        juce::DropShadow(colour.withAlpha(alpha), static_cast<int>(box.getHeight()) / 2, {})
            .drawForPath(ioGraphics, outline);
    }
    ioGraphics.setColour(colour);
    glyphs.draw(ioGraphics);
}

// -- Properties --------------------------------------------------------------

const std::string& TextDrawable::GetText() const
{
    // Static because the getter returns a reference, which has to outlive the call when no text is
    // set.
    static const std::string kEmpty;
    return Effective(this, &TextDrawable::mText, kEmpty);
}
void TextDrawable::SetText(const std::string& inText)
{
    Assign(mText, inText);
}
bool TextDrawable::GetEllipsize() const
{
    return Effective(this, &TextDrawable::mEllipsize, false);
}
void TextDrawable::SetEllipsize(bool inEllipsize)
{
    Assign(mEllipsize, inEllipsize);
}
const juce::Font& TextDrawable::GetBaseFont() const
{
    return Effective(this, &TextDrawable::mFont, DefaultFont());
}
void TextDrawable::SetFont(const juce::Font& inFont)
{
    Assign(mFont, inFont);
}
float TextDrawable::GetFontSize() const
{
    // The stored size is scaled by the drawable that supplies it, not by this one: 12 set on a
    // parent with a render scale of 2 gives 24 here.
    if (const TextDrawable* supplier = FindSupplier(this, &TextDrawable::mFontSize))
        return *supplier->mFontSize * supplier->GetRenderScale();
    // The default size is a design size too: scaled by the end of the chain.
    const IDrawable* last = this;
    // Climbs to the topmost drawable, which is this one when it has no parent. With a scale of 2
    // there, the default of 14 becomes 28.
    while (last->GetParentDrawable() != nullptr)
        last = last->GetParentDrawable();
    return kDefaultFontSize * last->GetRenderScale();
}
void TextDrawable::SetFontSize(float inRenderedSize)
{
    AssignScaled(mFontSize, inRenderedSize);
}
bool TextDrawable::GetUnderline() const
{
    return Effective(this, &TextDrawable::mUnderline, false);
}
void TextDrawable::SetUnderline(bool inUnderline)
{
    Assign(mUnderline, inUnderline);
}
bool TextDrawable::GetFlipHorizontally() const
{
    return Effective(this, &TextDrawable::mFlipHorizontally, false);
}
void TextDrawable::SetFlipHorizontally(bool inFlip)
{
    Assign(mFlipHorizontally, inFlip);
}
// Not scaled, unlike the font size: GetFont passes it on as JUCE's extra kerning factor, a
// proportion of the font height. 0.1 at a height of 20 widens each gap by 2.
float TextDrawable::GetCharSpacing() const
{
    return Effective(this, &TextDrawable::mCharSpacing, 0.0f);
}
void TextDrawable::SetCharSpacing(float inSpacing)
{
    Assign(mCharSpacing, inSpacing);
}
juce::Colour TextDrawable::GetTextColour() const
{
    return Effective(this, &TextDrawable::mColour, juce::Colour());
}
void TextDrawable::SetTextColour(juce::Colour inColour)
{
    Assign(mColour, inColour);
}
bool TextDrawable::GetGlow() const
{
    return Effective(this, &TextDrawable::mGlow, false);
}
void TextDrawable::SetGlow(bool inGlow)
{
    Assign(mGlow, inGlow);
}
int TextDrawable::GetJustification() const
{
    return Effective(this, &TextDrawable::mJustification, kCentred);
}
void TextDrawable::SetJustification(int inFlags)
{
    Assign(mJustification, inFlags);
}
// Returns a plain int, not the enumerator's type, because AddModeRow takes getters and setters
// over int.
int TextDrawable::GetCaseMode() const
{
    return Effective(this, &TextDrawable::mCaseMode, static_cast<int>(kAsWritten));
}
void TextDrawable::SetCaseMode(int inMode)
{
    Assign(mCaseMode, inMode);
}
// In radians, as juce::AffineTransform::rotation expects in Paint; 0 makes Paint skip the
// transform.
float TextDrawable::GetRotation() const
{
    return Effective(this, &TextDrawable::mRotation, 0.0f);
}
void TextDrawable::SetRotation(float inRadians)
{
    Assign(mRotation, inRadians);
}
int TextDrawable::GetRotationStyle() const
{
    return Effective(this, &TextDrawable::mRotationStyle, static_cast<int>(kAboutCentre));
}
void TextDrawable::SetRotationStyle(int inStyle)
{
    Assign(mRotationStyle, inStyle);
}
int TextDrawable::GetLayoutMode() const
{
    return Effective(this, &TextDrawable::mLayoutMode, static_cast<int>(kSingleLine));
}
void TextDrawable::SetLayoutMode(int inMode)
{
    Assign(mLayoutMode, inMode);
}
int TextDrawable::GetFittedMaxLines() const
{
    return Effective(this, &TextDrawable::mFittedMaxLines, 1000);
}
void TextDrawable::SetFittedMaxLines(int inLines)
{
    Assign(mFittedMaxLines, inLines);
}
float TextDrawable::GetFittedMaxAmount() const
{
    return Effective(this, &TextDrawable::mFittedMaxAmount, 0.0f);
}
void TextDrawable::SetFittedMaxAmount(float inAmount)
{
    Assign(mFittedMaxAmount, inAmount);
}
bool TextDrawable::GetAutoReduceFontSize() const
{
    return Effective(this, &TextDrawable::mAutoReduceFontSize, false);
}
void TextDrawable::SetAutoReduceFontSize(bool inReduce)
{
    Assign(mAutoReduceFontSize, inReduce);
}

} // namespace Vorlake::JuceVorlakeLib
