/*
 * Turns the XML attributes of one filter list element into a SmartFilledSettings record. Read sets
 * up a SettingsReader over the element and its style, then takes the attributes in turn, each
 * through the reader for its kind: evaluated number, flag, colour, expanded text or raw text. An
 * attribute left out gives the fallback passed in its call, or leaves the field's header
 * initialiser where the assignment is conditional. Values are checked as they are read, so the
 * first refused one throws and the caller never receives a half-filled record.
 */
#include "PresetBrowser/SmartFilledSettings.h"

#include "DeclarativeUI/SShared.h"
#include "DeclarativeUI/XMLUtils.h"
#include "NameValidator.h"
#include "graphics/AColour.h"
#include "graphics/TextDrawable.h"

#include "basictools/Exception.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

namespace
{
// The readers of one element and its style, in the kinds the record knows.
class SettingsReader
{
public:
    // The style is looked up once and serves every later lookup. The reader keeps references to
    // the node and the shared state, so it must not outlive either.
    SettingsReader(const XmlNode& inNode, SShared& ioShared)
        : mNode(inNode), mShared(ioShared), mStyle(ioShared.GetStyleNode(inNode))
    {
    }

    // The other lookups all come through here, so each kind of reader has the same idea of what
    // counts as given.
    const XmlAttribute* Find(std::string_view inName) const { return XMLUtils::GetAttribute(inName, &mNode, mStyle); }
    bool Has(std::string_view inName) const { return Find(inName) != nullptr; }

    double Number(std::string_view inName, double inDefault) const
    {
        // Only a written value is evaluated; the default is returned untouched.
        const XmlAttribute* attribute = Find(inName);
        return attribute != nullptr ? XMLUtils::Detail::Evaluate(attribute, mShared.mDoubleConstants) : inDefault;
    }
    int Int(std::string_view inName, int inDefault) const
    {
        // The 0.0 handed to Number is never the result, since Has has already found the attribute.
        return Has(inName) ? TruncateToInt(inName, Number(inName, 0.0)) : inDefault;
    }
    float Float(std::string_view inName, float inDefault) const
    {
        // A float default passes through double and back without change, so 0.6f returns as
        // exactly 0.6f.
        return static_cast<float>(Number(inName, inDefault));
    }
    // "Number; true when greater than 0."
    bool Positive(std::string_view inName) const { return Number(inName, 0.0) > 0.0; }
    bool Bool(std::string_view inName, bool inDefault) const
    {
        const XmlAttribute* attribute = Find(inName);
        if (attribute == nullptr)
            return inDefault;
        // The last argument is true from syntax version 2 on, so the parser is called differently
        // for older layouts.
        return XMLUtils::ParseBoolAttributeWithConstants(attribute, inName, mShared.mDoubleConstants,
                                                         mShared.mStringConstants, mShared.GetSyntaxVersion() >= 2);
    }
    std::uint32_t Colour(std::string_view inName) const
    {
        const XmlAttribute* attribute = Find(inName);
        // A colour written as transparent white gives the same value as one left out; the record
        // cannot tell them apart.
        return attribute != nullptr ? AColour::ColourFromAttribute(attribute, mShared).getARGB() : kUnsetArgb;
    }
    std::string Text(std::string_view inName, std::string_view inDefault) const
    {
        const XmlAttribute* attribute = Find(inName);
        // Constants are expanded in the written text only, never in the default.
        return attribute != nullptr ? mShared.ExpandConstants(std::string(XmlValue(attribute)))
                                    : std::string(inDefault);
    }
    std::string Raw(std::string_view inName) const
    {
        const XmlAttribute* attribute = Find(inName);
        // A missing attribute and an empty one both give an empty string; a caller that needs the
        // difference asks Has first.
        return attribute != nullptr ? std::string(XmlValue(attribute)) : std::string();
    }
    std::string NodeName() const { return std::string(XmlName(&mNode)); }
    const XmlNode& Node() const { return mNode; }

private:
    const XmlNode& mNode;
    SShared& mShared;
    const XmlNode* mStyle;
};

// A plain decimal integer (no expression); anything else is refused by name:
// read up to its first stray character, a mistyped "1O" or "2*5" would cut
// every name the list shows to one or two characters without a word.
int DecimalText(const SettingsReader& inReader, std::string_view inName, int inDefault)
{
    // Absence is settled before the text is read, because Raw cannot report it.
    if (!inReader.Has(inName))
        return inDefault;
    const std::string text = inReader.Raw(inName);
    if (IsIntegerText(text))
    {
        // strtoll reports overflow through errno but does not clear it on success, so an ERANGE
        // left by an earlier call would refuse a good number.
        errno = 0;
        const long long value = std::strtoll(text.c_str(), nullptr, 10);
        // A long long holds more than an int: 3000000000 parses without ERANGE, yet is above
        // INT_MAX and goes on to the throw.
        if (errno != ERANGE && value >= INT_MIN && value <= INT_MAX)
            return static_cast<int>(value);
    }
    // Reached by text that is no integer and by an integer that does not fit an int.
    KYV_THROW(inReader.NodeName(), ": Attribute (", inName, ") must be a whole decimal number, not '", text, "'");
}
} // namespace

SmartFilledSettings SmartFilledSettings::Read(const XmlNode& inNode, SShared& ioShared)
{
    const SettingsReader r(inNode, ioShared);
    SmartFilledSettings s;
    // 0, written or left out, selects the flow layout. A negative value is
    // refused by name: it would lay out as 0, but as the paging step it
    // leaves "DisableNext" and "HideSeeAll" at 0 for every count, so the
    // list's next and see-all buttons would show and page nothing.
    s.mElemByRow = r.Int("elem-by-row", 0);
    if (s.mElemByRow < 0)
        KYV_THROW(r.NodeName(), ": Attribute (elem-by-row) must be 0 or more, not ", s.mElemByRow);
    s.mMaxRows = r.Int("max-rows", 0);
    // A negative count is no number of rows: the list would take its paged
    // form (paging arrows live) and still show every entry.
    if (s.mMaxRows < 0)
        KYV_THROW(r.NodeName(), ": Attribute (max-rows) must be 0 or more, not ", s.mMaxRows);
    s.mPadding = r.Int("padding", 0);
    s.mBottomPadding = r.Bool("bottom-padding", false);
    s.mItemActiveColour = r.Colour("item-active-color");
    s.mTextColourActive = r.Colour("text-color-active");
    s.mBorderColourActive = r.Colour("border-color-active");
    s.mBorderHoverColour = r.Colour("border-hover-color");
    s.mTextColourHover = r.Colour("text-color-hover");
    s.mItemHoverColour = r.Colour("item-hover-color");
    s.mHoverActiveColour = r.Colour("hover-active-color");
    s.mItemDisableColour = r.Colour("item-disable-color");
    s.mItemBgDisableColour = r.Colour("item-bg-disable-color");
    s.mItemBorderDisableColour = r.Colour("item-border-disable-color");
    s.mDefaultSelected = r.Text("default-selected", "");
    // Without this test a missing height would quietly become 0; with it, the 0 passed below is
    // never used.
    if (!r.Has("item-h"))
        XMLUtils::ThrowRequiredAttribute("item-h", {});
    s.mItemHeight = r.Int("item-h", 0);
    s.mItemBgColour = r.Colour("item-bg-color");
    s.mTitleTextColour = r.Colour("title-text-color");
    s.mTitleTextSelectedColour = r.Colour("title-text-selected-color");
    // The raw text, compared as written.
    const std::string notMatching = r.Raw("not-matching");
    // The match is exact: "Hide", an unknown word or no attribute at all leaves the initial
    // kObscure.
    if (notMatching == "hide")
        s.mNotMatching = NotMatchingMode::kHide;
    else if (notMatching == "obscure")
        s.mNotMatching = NotMatchingMode::kObscure;
    else if (notMatching == "show")
        s.mNotMatching = NotMatchingMode::kShow;
    s.mMultipleSelection = r.Bool("multiple-selection", true);
    s.mMultipleSelectionUsingCommand = r.Bool("multiple-selection-using-command", true);
    s.mEnableIcon = r.Bool("enable-icon", false);
    // Unlike the other numbers here, this one takes no expression: "2*5" is 10 for padding but
    // throws for this attribute.
    s.mCharsBeforeEllipsis = DecimalText(r, "nb-char-before-ellipsize", 0);
    s.mBgImageOn = r.Text("item-bg-img-on", "");
    s.mBgImageOff = r.Text("item-bg-img-off", "");
    s.mBgImageOnHover = r.Text("item-bg-img-on-hover", "");
    s.mBgImageOffHover = r.Text("item-bg-img-off-hover", "");
    s.mBgImageDisable = r.Text("item-bg-img-disable", "");
    s.mLastElement = r.Positive("last-element");
    // The name is read whenever last-element is written, even as 0, which leaves the flag false.
    // Without last-element, a written last-element-name is ignored.
    if (r.Has("last-element"))
        s.mLastElementName = r.Text("last-element-name", "");
    s.mDynamicWidth = r.Bool("dynamic-width", false);
    s.mTitleOutOfElement = r.Bool("display-title-out-of-element", false);
    s.mTitleBounds = r.Text("title-bounds", "");
    s.mTitleFontSizeRatio = r.Float("title-fontsize-ratio", 1.0f);
    // The test keeps the centred default of the record; the converter sees only a value that was
    // written.
    if (r.Has("title-justification"))
        s.mTitleJustification =
            TextDrawable::GetJustificationFromAttribute(r.Text("title-justification", ""), r.NodeName());
    s.mElementResize = r.Bool("element-resize", false);
    s.mElementBounds = r.Text("element-bounds", "");
    s.mImagePath = r.Text("image-path", "");
    // This fallback overwrites the initialiser in the header, so the two must change together.
    s.mImageType = r.Text("image-type", "png");
    // Evaluated as a number and not parsed as a flag: 0.5 turns the separator on, 0 or -1 leaves
    // it off.
    s.mSeparator = r.Positive("separator");
    s.mSeparatorColour = r.Colour("separator-color");
    s.mCross = r.Positive("cross");
    s.mHighlightAlpha = r.Float("highlight-alpha", 0.6f);
    s.mPreviewPanel = r.Bool("preview-panel", false);
    s.mCloseOnClick = r.Bool("close-on-click", true);
    s.mIsTitleButton = r.Bool("is-title-button", false);
    s.mAdaptToChildrenWidth = r.Bool("adapt-to-children-width", false);
    s.mItemRoundedCornersSize = r.Int("item-rounded-corners-size", 0);
    s.mItemBorderThickness = r.Int("item-border-thickness", 0);
    // Gets the element itself, not the reader, so the lookup of icon attributes is up to Button.
    s.mIcon = Button::GetIconAttribute(r.Node(), ioShared);
    return s;
}

} // namespace Vorlake::JuceVorlakeLib
