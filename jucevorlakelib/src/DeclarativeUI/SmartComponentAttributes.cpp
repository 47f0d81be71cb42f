// The common XML attributes of every widget node, read in one pass, and the
// attribute table through which slots and tools read and write them by name.
#include "DeclarativeUI/SShared.h"
#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeUI/XMLUtils.h"

#include "ALookAndFeel.h"
#include "VorlakeImageManager.h"
#include "graphics/AColour.h"
#include "graphics/DrawableImage.h"
#include "graphics/DrawableLine.h"

#include "basictools/Exception.h"
#include "basictools/StringUtils.h"
#include "basictools/XmlReader.h"

#include <cstdlib>

namespace Vorlake::JuceVorlakeLib::DeclarativeUI
{

namespace
{
// Matches the lower-case ending only, so "icon.SVG" is sized by ReadGeometry as an ordinary image.
// The length test has to come first: size() is unsigned, and subtracting 4 from a shorter text
// would wrap round.
bool EndsWithSvg(const std::string& inText)
{
    return inText.size() >= 4 && inText.compare(inText.size() - 4, 4, ".svg") == 0;
}

// Keeps empty items and spaces: "1,,2" gives three items, "4," gives two, and an empty text gives
// one empty item. The result is therefore never empty, and callers can check for an exact item
// count before indexing.
std::vector<std::string> SplitAtCommas(const std::string& inText)
{
    std::vector<std::string> items;
    std::string current;
    for (char c : inText)
    {
        if (c == ',')
        {
            items.push_back(current);
            current.clear();
        }
        else
            current += c;
    }
    items.push_back(current);
    return items;
}

// Accepts one optional sign followed by at least one digit, so "-12" passes while "", "-" and " 5"
// fail. It stands before std::atoi, which would turn text that is no number into 0 without
// complaint.
bool IsIntegerText(const std::string& inText)
{
    std::size_t i = 0;
    if (i < inText.size() && (inText[i] == '-' || inText[i] == '+'))
        ++i;
    if (i == inText.size())
        return false;
    for (; i < inText.size(); ++i)
        if (inText[i] < '0' || inText[i] > '9')
            return false;
    return true;
}

// The reader of one component node.
class Pass
{
public:
    // The pass keeps references to the component and the shared state, so it must not outlive
    // them. The title is copied from the component's name once, here, and serves the error
    // messages.
    Pass(const XmlNode* inNode, SmartComponent& ioComponent, SShared& ioShared, bool inPlace)
        : mNode(inNode), mComponent(ioComponent), mShared(ioShared), mStyle(ioShared.GetStyleNode(inNode)),
          mTitle(ioComponent.getName().toStdString()), mPlace(inPlace)
    {
    }

    // Looks at the node and its style together and gives null when neither has the attribute. The
    // readers below go through the same pair, so a style can supply whatever the node leaves out.
    const XmlAttribute* Find(std::string_view inName) const { return XMLUtils::GetAttribute(inName, mNode, mStyle); }
    bool Has(std::string_view inName) const { return Find(inName) != nullptr; }
    // Expands constants in the value. A missing attribute and an empty one both come back as an
    // empty string, which is why callers ask Has() first.
    std::string Text(std::string_view inName) const
    {
        const XmlAttribute* attribute = Find(inName);
        return attribute != nullptr ? mShared.ExpandConstants(std::string(XmlValue(attribute))) : std::string();
    }
    // The value as written, with no constants expanded. It serves error messages, which then show
    // what the XML says, and the test for the literal word "scale".
    std::string Raw(std::string_view inName) const
    {
        const XmlAttribute* attribute = Find(inName);
        return attribute != nullptr ? std::string(XmlValue(attribute)) : std::string();
    }
    // Evaluates against the constant table as it stands at this moment. PW, PXE, FILL and the like
    // must therefore be set before an attribute that uses them is read.
    double Expression(std::string_view inName) const
    {
        return XMLUtils::Detail::Evaluate(Find(inName), mShared.mDoubleConstants);
    }
    double ExpressionText(const std::string& inText) const
    {
        return ArithmeticExpression::Evaluate(inText, mShared.mDoubleConstants);
    }
    bool Bool(std::string_view inName, bool inDefault) const
    {
        return XMLUtils::GetBoolAttribute(inName, mNode, mStyle, inDefault);
    }
    // Unlike Bool(), this also hands over the numeric constants, so the attribute may refer to one
    // of them.
    bool BoolConst(std::string_view inName, bool inDefault) const
    {
        return XMLUtils::GetBoolAttributeOrConstant(inName, mNode, mStyle, inDefault, mShared.mDoubleConstants);
    }
    template <typename T>
    T Number(std::string_view inName, T inDefault) const
    {
        return XMLUtils::GetAttributeWithMax<T>(inName, mNode, mStyle, inDefault, mShared.mDoubleConstants);
    }
    // A name absent from the table reads as 0 and raises no error.
    double Constant(std::string_view inName) const
    {
        const double* value = mShared.mDoubleConstants.Find(inName);
        return value != nullptr ? *value : 0.0;
    }
    // Writes into the shared table, not into this pass. The value stays visible to whatever is
    // read next with the same SShared until it is overwritten or erased.
    void Set(std::string_view inName, double inValue) { mShared.mDoubleConstants.Assign(inName, inValue); }
    std::string Context() const { return mTitle; }
    [[noreturn]] void Required(std::string_view inName) const { XMLUtils::ThrowRequiredAttribute(inName, mTitle); }

    void Run();

private:
    void ReadGeometry();
    void ReadPlacementFlags();
    void ReadFitting();

    const XmlNode* mNode;
    SmartComponent& mComponent;
    SShared& mShared;
    // May be null when the node has no style; Run() tests it before looking for child nodes in it.
    const XmlNode* mStyle;
    std::string mTitle;
    // When false, the component keeps its present bounds and the position and size attributes are
    // not read.
    bool mPlace;
};

// The order of the steps matters. Parent and sibling variables come first because the geometry
// expressions use them. Geometry comes next because the regions, margins and text fitting below
// need the component's size. The variables that describe this component are erased near the end.
void Pass::Run()
{
    juce::Component* parent = mComponent.getParentComponent();
    if (parent != nullptr)
    {
        Set("PW", parent->getWidth());
        Set("PH", parent->getHeight());
        auto* smartParent = dynamic_cast<SmartComponent*>(parent);
        if (smartParent != nullptr && smartParent->GetNumNamedChildren() > 0)
        {
            const SmartComponent* previous = nullptr;
            // The sibling is found by the last child name its parent recorded, and the first
            // record with that name is taken. A recorded name without a matching record is an
            // error, since offsets would have nothing to start from.
            for (const auto& record : smartParent->GetChildRecords())
                if (record.mName == smartParent->GetLastChildName())
                {
                    previous = record.mChild.get();
                    break;
                }
            if (previous == nullptr)
                KYV_THROW("Error when getting previous component of component ", mTitle);
            // These bounds are relative to the shared parent, the same space as x and y. A sibling
            // at x 10 with width 25 gives PXB 10, PXE 35 and PXC 22, as the halving is done in
            // integers.
            const juce::Rectangle<int> b = previous->getBounds();
            Set("PXB", b.getX());
            Set("PXE", b.getRight());
            Set("PXC", b.getX() + b.getWidth() / 2);
            Set("PYB", b.getY());
            Set("PYE", b.getBottom());
            Set("PYC", b.getY() + b.getHeight() / 2);
        }
        // A flex item's sizes and margins may be written over the variables
        // just set.
        if (smartParent != nullptr && smartParent->IsFlexContainer())
            mComponent.ReadFlexItemAttributes(mNode, mStyle, mShared);
    }
    // Also sets THIS_W and THIS_H, which the expressions below may use until they are erased.
    ReadGeometry();

    // Looks: the hover look makes the component repaint on mouse enter and exit.
    mComponent.UpdateReferenceBounds();
    mComponent.InitFromXML(mNode, mStyle, mShared, "", false);
    // "hover-color" and "hover-bg-image" start with this prefix too, so either one alone is enough
    // to read the hover look and turn the repainting on.
    if (XMLUtils::HasAttributeWithPrefix("hover-", mNode, mStyle))
    {
        mComponent.GetLook(SmartComponent::kHoverLook).InitFromXML(mNode, mStyle, mShared, "hover-", false);
        mComponent.SetRepaintOnMouseActivity(true);
    }
    if (XMLUtils::HasAttributeWithPrefix("disable-", mNode, mStyle))
        mComponent.GetLook(SmartComponent::kDisabledLook).InitFromXML(mNode, mStyle, mShared, "disable-", false);

    if (Has("excluded-region"))
    {
        // Constants are expanded before the split, so a single constant may hold the whole list.
        // Spaces are kept, so centring needs exactly "c" between the commas.
        const std::vector<std::string> items = SplitAtCommas(Text("excluded-region"));
        if (items.size() != 4)
            KYV_THROW("Excluded region must explicit x, y, w & h coordinates for component ", mTitle);
        const double width = mComponent.getWidth();
        const double height = mComponent.getHeight();
        const double w = ExpressionText(items[2]);
        const double h = ExpressionText(items[3]);
        // "c" centres the region on this axis: in a component 200 wide, a region of width 50
        // starts at (200 - 50) * 0.5 = 75.
        const double x = items[0] == "c" ? (width - w) * 0.5 : ExpressionText(items[0]);
        const double y = items[1] == "c" ? (height - h) * 0.5 : ExpressionText(items[1]);
        // Stored as fractions of the component's size, not pixels. The region above becomes x
        // 0.375 and width 0.25, which still fit after the component is resized.
        mComponent.mExcludedRegion = {static_cast<float>(x / width), static_cast<float>(y / height),
                                      static_cast<float>(w / width), static_cast<float>(h / height)};
    }
    if (Has("extend-painting-bounds-by"))
    {
        const std::vector<std::string> items =
            mShared.GetStringListAttribute("extend-painting-bounds-by", mNode, mStyle, ",");
        if (items.size() != 4)
            KYV_THROW("Extended painting bounds must explicit l, t, r & b offsets for component ", mTitle);
        const double l = ExpressionText(items[0]);
        const double t = ExpressionText(items[1]);
        const double r = ExpressionText(items[2]);
        const double b = ExpressionText(items[3]);
        const double width = mComponent.getWidth();
        const double height = mComponent.getHeight();
        // Fractions again, as x, y, width and height. With l and r both 10 on a width of 100, x is
        // -0.1 and the width 1.2: it must grow by both offsets, because the origin has already
        // moved left by one of them.
        mComponent.mPaintingExtension = {-l / width, -t / height, 1.0 + (l + r) / width, 1.0 + (t + b) / height};
    }
    // The member has the opposite sense to the attribute: alpha-hit-test="0" sets it to true.
    if (Has("alpha-hit-test"))
        mComponent.mAlphaHitTestOff = !Bool("alpha-hit-test", true);
    // Read from the raw text as a plain number, so constants and expressions do not work in this
    // attribute.
    if (Has("alpha-hit-test-threshold"))
        mComponent.mAlphaHitTestThreshold = static_cast<float>(ParseDoubleLikeStrtod(Raw("alpha-hit-test-threshold")));
    // Clicks are turned off only by an explicit false value. "allow-click-on-children" counts only
    // in that case and decides whether the children still receive them.
    if (Has("intercept-mouse") && !BoolConst("intercept-mouse", true))
        mComponent.setInterceptsMouseClicks(false, BoolConst("allow-click-on-children", false));

    // "hover-bg-image" wins when both spellings are present.
    const std::string hoverImageName = Has("hover-bg-image") ? "hover-bg-image" : "bg-image-hover";
    if (Has(hoverImageName))
    {
        const std::string raw = Raw(hoverImageName);
        // Loads into the slot that ReadGeometry fills with the normal background, so this has to
        // run after it for the hover image to take that place.
        if (!mComponent.LoadNamedImage("bg-image-hover", Text(hoverImageName), true))
            KYV_THROW("Can't find background image hover ", raw, " for component ", mTitle);
    }
    mComponent.mBackgroundImageCorners = BoolConst("bg-image-corners", false);
    const float marginX = Number<float>("bg-image-margin-x", 0.0f);
    const float marginY = Number<float>("bg-image-margin-y", 0.0f);
    // A margin as large as the component or larger is ignored and the member keeps its earlier
    // value: on a width of 40, a margin of 39 is taken and 40 is not. The vertical margin follows
    // the same rule.
    if (marginX < static_cast<float>(mComponent.getWidth()))
        mComponent.mBackgroundImageMarginX = marginX;
    if (marginY < static_cast<float>(mComponent.getHeight()))
        mComponent.mBackgroundImageMarginY = marginY;

    const auto colour = [&](std::string_view inName) { return AColour::ColourFromAttribute(Find(inName), mShared); };
    // This colour and the disabled ones below act on the hover and disabled looks after their
    // prefixed attributes have been read, so they come later than a colour given there.
    if (Has("hover-color"))
        mComponent.SetLookColour(SmartComponent::kBackgroundColour, SmartComponent::kHoverLook, colour("hover-color"));
    if (Has("bg-disable-color"))
        mComponent.SetLookColour(SmartComponent::kBackgroundColour, SmartComponent::kDisabledLook,
                                 colour("bg-disable-color"));
    if (Has("text-disable-color"))
        mComponent.SetLookColour(SmartComponent::kTextColour, SmartComponent::kDisabledLook,
                                 colour("text-disable-color"));
    if (Has("border-disable-color"))
        mComponent.SetLookColour(SmartComponent::kBorderColour, SmartComponent::kDisabledLook,
                                 colour("border-disable-color"));
    if (Has("disable-color"))
        mComponent.mDisableColour = colour("disable-color");
    if (Has("opengl-overlay-color"))
        mComponent.mOpenGLOverlayColour = colour("opengl-overlay-color");
    if (const XmlAttribute* disable = Find("disable"))
        mComponent.setEnabled(!XMLUtils::ParseBoolAttributeWithConstants(
            disable, XmlName(mNode), mShared.mDoubleConstants, mShared.mStringConstants, mShared.UsesBraceSyntax()));
    if (Has("react-to-mouse-when-disabled"))
        mComponent.mReactToMouseWhenDisabled = BoolConst("react-to-mouse-when-disabled", false);
    // Any component may send its click on the press; buttons read the option
    // again with their own default.
    if (Has("istrigonmousedown"))
        mComponent.SetClickOnMouseDown(BoolConst("istrigonmousedown", false));
    if (Has("url"))
        mComponent.SetURL(Text("url"));
    // Read without a Has() test, so a missing attribute puts the rotation back to 0. The tooltip
    // delay, offsets and side below also return to their defaults on every read, whereas the
    // guarded fields keep what they held.
    mComponent.SetRotation(Number<float>("rotate", 0.0f));

    if (Has("tooltip"))
        mComponent.mTooltip = Text("tooltip");
    mComponent.mTooltipDelayMs = Number<int>("tooltip-delay-ms", 350);
    mComponent.mTooltipOffsetX = Number<int>("tooltip-offset-x", 1);
    mComponent.mTooltipOffsetXLeft = Number<int>("tooltip-offset-x-left", 1);
    mComponent.mTooltipOffsetY = Number<int>("tooltip-offset-y", 1);
    mComponent.mTooltipOnLeft = BoolConst("tooltip-on-left", false);
    if (Has("tooltip-container"))
    {
        // The container must already be registered under this name when the node is read; a name
        // that appears only later in the reading order is an error.
        const std::string name = Text("tooltip-container");
        const auto found = mShared.mComponents.find(name);
        if (found == mShared.mComponents.end())
            KYV_THROW("The tooltip container ", name, " has not been found.");
        mComponent.mTooltipContainer = found->second;
    }
    // Evaluated as an expression, and any result above 0 closes the component. A result of 0
    // leaves it as it is and does not open it again.
    if (Has("hide") && Expression("hide") > 0.0)
        mComponent.CloseComponent();
    mComponent.mClipChildren = Bool("clip-children", false);
    if (mComponent.mClipChildren && Has("excluded-region"))
        KYV_THROW(mTitle, ": excluded-region and clip-children are incompatible");
    mComponent.mClipInsideBorders = Bool("clip-inside-borders", false);
    mComponent.setBroughtToFrontOnMouseClick(Bool("bring-to-front-on-click", false));
    if (mShared.mHosted)
    {
        // The two hosted options can only close or disable. A false value does not undo what
        // "hide" or "disable" did above.
        if (Bool("hide-if-hosted", false))
            mComponent.CloseComponent();
        if (Bool("disable-if-hosted", false))
            mComponent.setEnabled(false);
    }
    if (BoolConst("bg-noise", false))
    {
        mComponent.mBackgroundNoise = true;
        // The texture is required only once the noise is switched on; without "bg-noise" the other
        // noise attributes are not looked at.
        const std::string texture = XMLUtils::GetRequiredAttribute(mShared, "bg-noise-texture", mNode, mStyle);
        mComponent.LoadNamedImage("bg-noise-texture", texture, true);
        mComponent.mNoiseAlpha = Number<float>("bg-noise-alpha", 1.0f);
    }
    // Has to follow the main InitFromXML, because the fitting looks at the component's text, its
    // ellipsis setting and whether it is multiline.
    ReadFitting();

    if (Has("popup-position"))
    {
        const std::vector<std::string> items = SplitAtCommas(Text("popup-position"));
        if (items.size() != 2)
            KYV_THROW("Poupup position must be defined as a string \"x,y\" for component ", mTitle);
        // A space counts as a wrong character: "10,20" is accepted, but "10, 20" leaves " 20" as
        // its second item and is refused.
        if (!IsIntegerText(items[0]) || !IsIntegerText(items[1]))
            KYV_THROW("x and y position for popup must be integers for component ", mTitle);
        mComponent.mPopupPosition = {std::atoi(items[0].c_str()), std::atoi(items[1].c_str())};
    }

    // The node's own child wins, and the style's is used only when the node has none.
    const XmlNode* lookAndFeel = mNode->first_node("lookandfeel");
    if (lookAndFeel == nullptr && mStyle != nullptr)
        lookAndFeel = mStyle->first_node("lookandfeel");
    if (lookAndFeel != nullptr)
        mComponent.SetOwnLookAndFeel(lookAndFeel, mShared);
    // An empty stack is dropped, so a component without effects has none installed by this step.
    if (auto effects = ComponentFXStack::Create(mComponent, mNode, mStyle, mShared); effects && !effects->empty())
        mComponent.SetComponentFX(std::move(effects));
    mComponent.ReadExtraAttributes(mNode, mStyle, mShared);

    // ReadExtraAttributes is the last step here that can use this component's size under these
    // names. Erasing them keeps the values from reaching expressions of nodes read afterwards.
    mShared.mDoubleConstants.Erase("THIS_W");
    mShared.mDoubleConstants.Erase("THIS_H");

    // Taken from the node alone; a "graphics" child in the style is not looked at.
    if (const XmlNode* graphics = mNode->first_node("graphics"))
    {
        // The drawables lie inside this component, so for them the parent size is the component's
        // own. The sibling variables and FILL describe the space outside it and are erased, so
        // that no drawable is placed by them. The outer values are not put back afterwards.
        Set("PW", mComponent.getWidth());
        Set("PH", mComponent.getHeight());
        for (const char* name : {"PXB", "PXE", "PXC", "PYB", "PYE", "PYC", "FILL"})
            mShared.mDoubleConstants.Erase(name);
        mComponent.ReadExtraDrawables(graphics, mShared);
    }
}

// Works in doubles and cuts to whole pixels only at the end. Default sizes come from the image,
// the component or the previous sibling; position comes next, then width, then height, since each
// may depend on what was worked out before it.
void Pass::ReadGeometry()
{
    // -1 marks a value that nothing has supplied yet; the tests for required attributes below rely
    // on it.
    double x = -1;
    double y = -1;
    double width = -1;
    double height = -1;
    double defaultWidth = -1;
    double defaultHeight = -1;
    if (Has("bg-image"))
    {
        const std::string raw = Raw("bg-image");
        const std::string path = Text("bg-image");
        if (!mComponent.LoadNamedImage("bg-image", path, true))
            KYV_THROW("Can't find background image ", raw, " for component ", mTitle);
        // The normal image also fills the hover slot, so a component without a hover image of its
        // own has the same picture there.
        mComponent.LoadNamedImage("bg-image-hover", path, true);
        if (EndsWithSvg(path))
        {
            // A vector image has no pixel size, so its drawing bounds give the default. If no
            // drawable is found the defaults stay at -1, and w and h must then be given.
            if (juce::Drawable* drawable =
                    VorlakeImageManager::GetInstance()->GetDrawable(mComponent.GetNamedImagePath("bg-image")))
            {
                defaultWidth = drawable->getDrawableBounds().getWidth();
                defaultHeight = drawable->getDrawableBounds().getHeight();
            }
        }
        else
        {
            int w = 0;
            int h = 0;
            if (mComponent.GetNamedImageSize("bg-image", w, h))
            {
                defaultWidth = w;
                defaultHeight = h;
            }
        }
    }
    else
    {
        // Without an image the present size is the default. For a new component that is 0 by 0,
        // which passes the -1 tests below and is stopped by the checks for a size of zero or less.
        defaultWidth = mComponent.getWidth();
        defaultHeight = mComponent.getHeight();
    }
    // The image has been loaded by now, so a pass that does not place the component still
    // refreshes it. THIS_W and THIS_H are set here too, because the rest of Run() expects them.
    if (!mPlace)
    {
        ReadPlacementFlags();
        Set("THIS_W", mComponent.getWidth());
        Set("THIS_H", mComponent.getHeight());
        mComponent.UpdateReferenceBounds();
        return;
    }

    const bool offsetX = Has("offset-x");
    const bool offsetY = Has("offset-y");
    if (offsetX)
    {
        // Offsets count from the end of the previous sibling. With PXB 10, PXE 35 and
        // offset-x="5", x is 40, and without offset-y the top lines up with the sibling's. With
        // offset-y alone the component goes below it, at the same left edge.
        x = Constant("PXE") + Expression("offset-x");
        y = offsetY ? Constant("PYE") + Expression("offset-y") : Constant("PYB");
    }
    else if (offsetY)
    {
        x = Constant("PXB");
        y = Constant("PYE") + Expression("offset-y");
    }
    if (offsetX || offsetY)
    {
        // An offset component takes the sibling's size by default, in place of the image's. A
        // "scale" below then uses this ratio as well.
        defaultWidth = Constant("PXE") - Constant("PXB");
        defaultHeight = Constant("PYE") - Constant("PYB");
    }
    // Centring applies only when neither a position nor an offset is given on that axis. Until the
    // size is known, x or y then holds the centre, not the edge.
    const bool centreX = !offsetX && !Has("x") && Has("center-x");
    const bool centreY = !offsetY && !Has("y") && Has("center-y");
    if (centreX)
        x = Expression("center-x");
    if (centreY)
        y = Expression("center-y");
    // An explicit position replaces the one worked out from an offset, though the default size
    // taken from the sibling remains.
    if (Has("x"))
        x = Expression("x");
    else if (x == -1)
        Required("x");
    if (Has("y"))
        y = Expression("y");
    else if (y == -1)
        Required("y");

    const double parentW = Constant("PW");
    const double parentH = Constant("PH");
    // FILL is the room left for the width. In a parent 300 wide, x 40 leaves 260; centred on 100
    // it is 2 * min(100, 200) = 200, the widest that stays inside on both sides. It must be set
    // before "w" is evaluated.
    Set("FILL", centreX ? 2.0 * std::min(x, parentW - x) : parentW - x);
    const bool widthScale = Raw("w") == "scale";
    if (!Has("w"))
    {
        if (defaultWidth == -1)
            Required("w");
        width = defaultWidth;
    }
    else if (!widthScale)
        width = Expression("w");

    // FILL now changes its meaning to the room left for the height, so "w" must already have been
    // read.
    Set("FILL", centreY ? 2.0 * std::min(y, parentH - y) : parentH - y);
    const auto needImageSize = [&] {
        // Both sizes must be above zero, as either may be the divisor in the scaling below.
        if (!(defaultWidth > 0 && defaultHeight > 0))
            KYV_THROW(mTitle, ": 'scale' is available only when using an image to deduce the size.");
    };
    if (!Has("h"))
    {
        if (defaultHeight == -1)
            Required("h");
        height = defaultHeight;
    }
    else if (Raw("h") == "scale")
    {
        // Each scaled side is worked out from the other, so one of them has to be given.
        if (widthScale)
            KYV_THROW(mTitle, ": can't use 'scale' for both w and h.");
        needImageSize();
        // Keeps the proportions: defaults of 200 by 100 with a width of 50 give 50 * 100 / 200 =
        // 25.
        height = width * defaultHeight / defaultWidth;
    }
    else
        height = Expression("h");

    // Checked before the scaled width is worked out, since that width is derived from this height.
    if (height <= 0)
        KYV_THROW("Height is negative or null for component ", mTitle, " (h=", FormatFixed(height), ")");
    if (widthScale)
    {
        needImageSize();
        width = defaultWidth * height / defaultHeight;
    }
    if (width <= 0)
        KYV_THROW("Width is negative or null for component ", mTitle, " (w=", FormatFixed(width), ")");
    // The width is final at last, so the centre can be turned into the left edge: centre 100 with
    // width 200 gives 0.
    if (centreX)
        x -= width / 2;
    if (centreY)
        y -= height / 2;

    // Must come before the bounds check, because "check-bounds" on this very node can switch it
    // off.
    ReadPlacementFlags();

    const juce::Component* parent = mComponent.getParentComponent();
    // Checking needs the shared switch, the component's own switch and a parent. It uses the uncut
    // values: x 100.4 with width 200 fails in a parent 300 wide, although the cut bounds would
    // fit.
    if (mShared.mCheckBounds && mComponent.mCheckBounds && parent != nullptr)
    {
        if (x < 0)
            KYV_THROW("Position X is negative for component ", mTitle, " (x=", FormatFixed(x), ")");
        if (y < 0)
            KYV_THROW("Position Y is negative for component ", mTitle, " (y=", FormatFixed(y), ")");
        if (x + width > parent->getWidth())
            KYV_THROW("Horizontal Bounds Failure: ", mTitle, " (x:", FormatFixed(x), ",w:", FormatFixed(width),
                      ",right:", FormatFixed(x + width), ")", " Parent : ", parent->getName().toStdString(),
                      " (w:", parent->getWidth(), ")", "\n");
        if (y + height > parent->getHeight())
            KYV_THROW("Vertical Bounds Failure: ", mTitle, " (y:", FormatFixed(y), ",h:", FormatFixed(height),
                      ",bot:", FormatFixed(y + height), ")", " Parent : ", parent->getName().toStdString(),
                      " (h:", parent->getHeight(), ")", "\n");
    }
    // Each value is cut toward zero by itself: x 10.7 with width 20.6 becomes 10 and 20, so the
    // right edge is 30.
    const juce::Rectangle<int> bounds(static_cast<int>(x), static_cast<int>(y), static_cast<int>(width),
                                      static_cast<int>(height));
    // Stored before setBounds, which may call the component's resize and move handlers at once;
    // they then already find the new value.
    mComponent.mXmlBounds = bounds;
    mComponent.setBounds(bounds);
    Set("THIS_W", mComponent.getWidth());
    Set("THIS_H", mComponent.getHeight());
    mComponent.UpdateReferenceBounds();
}

// Called whether or not the component is placed. A flag whose attribute is missing keeps its
// present value.
void Pass::ReadPlacementFlags()
{
    if (Has("check-bounds"))
        mComponent.mCheckBounds = Bool("check-bounds", true);
    if (Has("should-save-bounds"))
        mComponent.SetShouldSaveBounds(Bool("should-save-bounds", true));

    if (Has("is-resizing") || Has("using-desktop-scale") || Has("using-scale"))
    {
        // Given with either of the others and not turned off, "using-scale"
        // holds: a node that asks for scaling gets the render scale's.
        const bool usingScale = BoolConst("using-scale", true);
        const bool usingDesktopScale = Bool("using-desktop-scale", false);
        if (usingScale && usingDesktopScale)
            KYV_THROW(mTitle, ": Can't use both 'using-scale' and 'using-desktop-scale'");
        // "is-resizing" decides only when both scales are off: with using-scale="0",
        // is-resizing="1" gives kProportional, and a value of 0 or less, or none, gives kFixed.
        if (usingScale)
            mComponent.SetScaleMode(SmartComponent::kUsingScale);
        else if (usingDesktopScale)
            mComponent.SetScaleMode(SmartComponent::kUsingDesktopScale);
        else
            mComponent.SetScaleMode(Has("is-resizing") && Expression("is-resizing") > 0.0
                                        ? SmartComponent::kProportional
                                        : SmartComponent::kFixed);
    }
    if (Has("save-buffer-to-image"))
        mComponent.setBufferedToImage(Bool("save-buffer-to-image", false));
    if (Has("is-opaque"))
        mComponent.setOpaque(Bool("is-opaque", false));
}

// At most one direction may be fitted, and turning one on clears the other's flag. With neither
// attribute on, both flags stay as they were.
void Pass::ReadFitting()
{
    const bool fitHeight = BoolConst("fit-height-to-text", false);
    const bool fitWidth = BoolConst("fit-width-to-text", false);
    if (fitHeight && fitWidth)
        KYV_THROW(mTitle, ": fit-height-to-text and fit-width-to-text are incompatible");
    if (fitHeight)
    {
        // A height fitted to the whole text would still show it cut short.
        if (mComponent.GetTextDrawable().GetEllipsize())
            KYV_THROW(mTitle, ": fit-height-to-text=\"1\" is not compatible with ellipsize=\"1\"");
        mComponent.mFitHeightToText = true;
        mComponent.mFitWidthToText = false;
        // The flag is set for single-line text too, but the padding is read and the height fitted
        // here only when the text is multiline.
        if (mComponent.IsTextMultiline())
        {
            mComponent.mFitToTextMargin = Number<int>("padding-for-fit-to-text", 0);
            mComponent.FitHeightToText(mComponent.GetText(), 0);
        }
    }
    if (fitWidth)
    {
        if (mComponent.IsTextMultiline())
            KYV_THROW(mTitle, ": fit-width-to-text and text-multiline are incompatible");
        mComponent.mFitWidthToText = true;
        mComponent.mFitHeightToText = false;
        mComponent.mFitToTextMargin = Number<int>("padding-for-fit-to-text", 0);
        mComponent.FitWidthToText();
    }
}
} // namespace

void SmartComponent::GetSmartComponentAttribute(const XmlNode* inNode, SmartComponent* ioComponent, SShared& ioShared,
                                                bool inPlace)
{
    // A null node or component is passed over silently, with no error.
    if (inNode == nullptr || ioComponent == nullptr)
        return;
    Pass(inNode, *ioComponent, ioShared, inPlace).Run();
    // Runs after the common pass, when THIS_W and THIS_H are already erased. If the node had a
    // "graphics" child, PW and PH now hold this component's own size.
    ioComponent->ReadSpecificAttributes(*inNode, ioShared.GetStyleNode(*inNode), ioShared);
}

// Fills a local record and stores it in one go at the end, so an unknown alignment throws and
// leaves the earlier mFlexItem untouched.
void SmartComponent::ReadFlexItemAttributes(const XmlNode* inNode, const XmlNode* inStyleNode, SShared& ioShared)
{
    const auto number = [&](std::string_view inName, int inDefault) {
        return XMLUtils::GetAttributeWithMax<int>(inName, inNode, inStyleNode, inDefault, ioShared.mDoubleConstants);
    };
    FlexItemRecord record;
    const std::string align =
        ioShared.ExpandConstants(XMLUtils::GetStringAttribute("align-self", inNode, inStyleNode, "auto-align"));
    // The position in this table is the stored value, "center" being 3 for example, so reordering
    // the names changes what mAlignSelf means.
    static const char* const kAlignments[] = {"auto-align", "flex-start", "flex-end", "center", "stretch"};
    record.mAlignSelf = -1;
    for (int i = 0; i < 5; ++i)
        if (align == kAlignments[i])
            record.mAlignSelf = i;
    if (record.mAlignSelf < 0)
        KYV_THROW(align, ": '", align, "' doesn't exist.");
    record.mOrder = number("flex-order", 0);
    // The flex factor and the two maximum sizes default to -1, so that a missing attribute differs
    // from a written 0.
    record.mFlex = number("flex", -1);
    record.mMinWidth = number("min-width", 0);
    record.mMaxWidth = number("max-width", -1);
    record.mMinHeight = number("min-height", 0);
    record.mMaxHeight = number("max-height", -1);
    record.mMarginLeft = number("flex-margin-left", 0);
    record.mMarginRight = number("flex-margin-right", 0);
    record.mMarginTop = number("flex-margin-top", 0);
    record.mMarginBottom = number("flex-margin-bottom", 0);
    record.mForceScaleResize = XMLUtils::GetBoolAttributeOrConstant("force-scale-resize", inNode, inStyleNode, true,
                                                                    ioShared.mDoubleConstants);
    mFlexItem = record;
}

// The look and feel in force until now is passed to the new one, which then reads its own settings
// from the node.
void SmartComponent::SetOwnLookAndFeel(const XmlNode* inNode, SShared& ioShared)
{
    auto lookAndFeel = std::make_unique<BaseLookAndFeel>(getName().toStdString(), getLookAndFeel());
    lookAndFeel->InitFromXML(inNode, ioShared);
    // JUCE does not take ownership of a look and feel, so mOwnLookAndFeel must keep it alive while
    // the component uses it. The component is switched to the new one before the assignment
    // releases the one held earlier.
    setLookAndFeel(lookAndFeel.get());
    mOwnLookAndFeel = std::move(lookAndFeel);
}

// Adds the drawables in the order of the XML. If one of them throws, those before it have already
// been added.
void SmartComponent::ReadExtraDrawables(const XmlNode* inGraphics, SShared& ioShared)
{
    const juce::Rectangle<float> reference(0.0f, 0.0f, static_cast<float>(getWidth()), static_cast<float>(getHeight()));
    for (const XmlNode* child = inGraphics->first_node(); child != nullptr; child = child->next_sibling())
    {
        // Comments and text between the elements are nodes too in rapidxml and have to be skipped.
        if (child->type() != rapidxml::node_element)
            continue;
        // Looked up on the element itself, so a title given only in its style does not count.
        const XmlAttribute* title = FindXmlAttribute(child, "title");
        if (title == nullptr)
            XMLUtils::ThrowRequiredAttribute("title", {});
        const std::string name = ioShared.ExpandConstants(std::string(XmlValue(title)));
        const std::string_view element = XmlName(child);
        std::unique_ptr<IDrawable> drawable;
        if (element == "drawable")
            drawable = std::make_unique<ADrawable>(name);
        else if (element == "line")
            drawable = std::make_unique<DrawableLine>(name);
        else if (element == "drawable-image")
            drawable = std::make_unique<DrawableImage>(name);
        else
            KYV_THROW("Unknown drawable type : ", element, " for drawable ", name);
        // The bounds are set before the attributes are read, so they are already known to the
        // drawable during InitFromXML.
        drawable->SetReferenceBounds(reference);
        drawable->InitFromXML(child, ioShared.GetStyleNode(child), ioShared, "", true);
        // Ownership passes to the component here; the local pointer is empty afterwards.
        AddExtraDrawable(std::move(drawable));
    }
}

} // namespace Vorlake::JuceVorlakeLib::DeclarativeUI
