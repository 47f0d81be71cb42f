/*
 * Builds two cooperating widgets from XML: a panel that paints itself over everything but
 * highlighted spots, and a container that puts a highlight on one control. Create reads the
 * attributes and registers the container with the overlay, UpdateAfterChildrenLoading then finds
 * the control and binds the region, and InitAfterAllGUILoaded finally looks up the label, so these
 * steps must run in that order. Afterwards parameter changes enter through UpdateViewFromModel,
 * which refreshes background, Edit button, control, label and signal from the four roles and the
 * region. Mouse events feed one hover flag, which affects the Edit button's visibility. Overlay
 * and container hold plain pointers to each other, and each destructor clears the other's side.
 */
#include "widgets/containers/HighlightContainer.h"

#include "DeclarativeUI/Builder/ControllerExtensions.h"
#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/SShared.h"
#include "DeclarativeUI/XMLUtils.h"
#include "graphics/AColour.h"
#include "graphics/AFont.h"
#include "widgets/sliders/features/SliderFeatures.h"

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/StringUtils.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

namespace
{
// Where a declaration error is reported from, the same on every build.
constexpr const char* kOverlaySource = "jucevorlakelib/src/widgets/HighlightOverlay";
constexpr const char* kContainerSource = "jucevorlakelib/src/widgets/HighlightContainer";

// Used per coordinate, in the order x, y, width, height, wherever the wished value is -1.
constexpr int kDefaultEditBounds[4] = {6, 6, 24, 34};
// Stands for "no region" when both ends carry it. It is written and compared as the same exact
// float, so no tolerance is needed.
constexpr float kNoRegion = -1.0f;

// Rounds half up: alpha 255 gives 127.5 and so 128, which turns 0xFFFFFF00 into 0x80FFFF00.
juce::Colour HalfAlpha(juce::Colour inColour)
{
    return inColour.withAlpha(static_cast<juce::uint8>(std::min(255L, std::lround(inColour.getAlpha() * 0.5))));
}

// Deletes the matches and puts nothing in their place: "Cutoff bg" without " bg" becomes "Cutoff".
// inSearched must not be empty, because an empty match erases nothing and the search would never
// advance.
std::string ReplaceEvery(std::string inText, const std::string& inSearched)
{
    // The search goes on at the position of the erased text, so a match that directly followed it
    // is found as well.
    for (std::size_t at = inText.find(inSearched); at != std::string::npos; at = inText.find(inSearched, at))
        inText.erase(at, inSearched.size());
    return inText;
}

bool HasChildElement(const XmlNode& inNode, const char* inName)
{
    return inNode.first_node(inName) != nullptr;
}

// A button's caption colour while off, through its own slot (state colours follow).
void SetButtonTextColour(Button& ioButton, juce::Colour inColour)
{
    RegistryEntry entry;
    if (!ioButton.GetSlot("SetTextColorInactive", entry))
        return;
    // Eight hex digits and the terminator need nine characters. The alpha comes first, as in
    // "80FFFF00".
    char text[16];
    std::snprintf(text, sizeof(text), "%08X", static_cast<unsigned>(inColour.getARGB()));
    // The cast must name exactly the function type stored in the entry, since boost::any_cast
    // throws on any other type.
    boost::any_cast<SlotFunction<void(const std::string&)>>(entry.mValue)(text);
}
} // namespace

// -- Overlay ---------------------------------------------------------------------------------

HighlightOverlay::HighlightOverlay(const std::string& inName) : OpenGLRenderedSmartComponent(inName)
{
    // Sets aside capacity only; more containers than this still fit, at the price of a
    // reallocation.
    mContainers.reserve(300);
}

HighlightOverlay::~HighlightOverlay()
{
    // DetachOverlay just clears the container's pointer and does not call back into
    // RemoveContainer, so the list stays unchanged during the loop. Without this step a container
    // destroyed later would call RemoveContainer on a dead overlay.
    for (HighlightContainer* container : mContainers)
        container->DetachOverlay();
}

std::unique_ptr<SmartComponent> HighlightOverlay::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                         const std::string& inName)
{
    // Containers find the overlay by its name in the shared component map, so a differently named
    // one is refused here.
    if (inName != kName)
        throw CException(MakeMessage("highlight_overlay", ": must be named ", kName), kOverlaySource, __LINE__);
    SShared& shared = ioBuilder.GetShared();
    auto overlay = std::make_unique<HighlightOverlay>(inName);
    const std::string leds =
        shared.ExpandConstants(XMLUtils::GetStringAttribute("leds", &inNode, shared.GetStyleNode(inNode), ""));
    // Splits at commas and skips empty pieces, without trimming spaces. For "A,,B" start goes 0,
    // 2, 3, 5 and the names are "A" and "B"; in "A, B" the second name keeps its leading space.
    std::size_t start = 0;
    while (start < leds.size())
    {
        // Without a further comma find returns npos, which min turns into the end of the text, so
        // the last name is taken like the others.
        const std::size_t comma = std::min(leds.find(',', start), leds.size());
        if (comma > start)
            overlay->mLedNames.push_back(leds.substr(start, comma - start));
        start = comma + 1;
    }
    return overlay;
}

// Stores a plain pointer without taking ownership or looking for duplicates. The container must
// call RemoveContainer before it dies, as its destructor does.
void HighlightOverlay::AddContainer(HighlightContainer* inContainer)
{
    mContainers.push_back(inContainer);
}

void HighlightOverlay::RemoveContainer(HighlightContainer* inContainer)
{
    std::erase(mContainers, inContainer);
}

// The LED names are resolved here and not in Create because the components they refer to may be
// built after the overlay. Every call appends to mLeds, so a second call would list the LEDs
// twice.
void HighlightOverlay::InitAfterAllGUILoaded(SShared& ioShared)
{
    for (const std::string& name : mLedNames)
        mLeds.push_back(&ioShared.GetRequiredComponent(name, "highlight_overlay", {}));
}

void HighlightOverlay::SubtractHighlightedAreas(juce::RectangleList<int>& ioArea) const
{
    // A container without a region stays covered like the rest of the editor. The bounds are
    // converted because the container can sit at another level of the component tree than the
    // overlay.
    for (const HighlightContainer* container : mContainers)
        if (container->HasRegion() && container->isShowing())
            ioArea.subtract(getLocalArea(container, container->getLocalBounds()));
    for (const SmartComponent* led : mLeds)
        if (led->isShowing())
            ioArea.subtract(getLocalArea(led, led->getLocalBounds()));
}

void HighlightOverlay::PaintContent(juce::Graphics& ioGraphics)
{
    // With an empty size the list stays empty and nothing is filled. The holes must be cut before
    // filling: the rectangles that remain do not overlap, so a translucent background colour is
    // laid down once per pixel.
    juce::RectangleList<int> area;
    if (getWidth() > 0 && getHeight() > 0)
        area.add(getLocalBounds());
    SubtractHighlightedAreas(area);
    ioGraphics.setColour(GetBackground().GetColour());
    for (const juce::Rectangle<int>& rectangle : area)
        ioGraphics.fillRect(rectangle);
}

void HighlightOverlay::OpenComponent()
{
    // The panel has to lie above its siblings while open, or they would be painted over the
    // dimming.
    setAlwaysOnTop(true);
    setVisible(true);
}

void HighlightOverlay::CloseComponent()
{
    setAlwaysOnTop(false);
    setVisible(false);
}

// -- Container -------------------------------------------------------------------------------

const std::vector<std::string>& HighlightContainer::RoleNames()
{
    // The order must match ParamIndex, whose values index the entries built from this list. The
    // static is created on first use, so the constructor can already hand it to a base class.
    static const std::vector<std::string> names{"highlight-on", "highlight-edit", "highlight-hover",
                                                "highlighted-region"};
    return names;
}

HighlightContainer::HighlightContainer(const std::string& inName, IViewControllerGenerator* inGenerator,
                                       const ParametersAttributes& inRecord)
    : SmartComponent(inName), ViewControlledWithParamList(inGenerator, this, RoleNames(), inRecord),
      ISmartComponentListener(inName), mEditButton(inName + " Edit", true)
{
    // The region role is not required here: the knob method takes it from the control later, and
    // the other methods treat a missing one as "no region".
    CheckRequiredParameter(kOn);
    CheckRequiredParameter(kEdit);
    CheckRequiredParameter(kHover);
    try
    {
        mEditButton.SetFont(AFont::GetInstance()->GetFont("Vorlake.ttf"), false);
    }
    catch (const std::exception& error)
    {
        // The button still works in the default font; the log tells the GUI
        // author why its glyph shows as another character. Let out, the error
        // would refuse the whole editor's build over one glyph font.
        CLog::Write("gui", kLogError, "HighlightContainer ", inName, ": Edit button icon font: ", error.what());
    }
    // The glyph is a single character code, passed on as UTF-8 text.
    mEditButton.SetText(juce::String::charToString(kEditGlyph).toStdString());
    ApplyEditButtonColours();
}

HighlightContainer::~HighlightContainer()
{
    // mOverlay is null if building failed before registration or if the overlay went first.
    if (mOverlay != nullptr)
        mOverlay->RemoveContainer(this);
    // Walks a copy, so that removing this listener cannot disturb the list being iterated.
    for (SmartComponent* watched :
         std::vector<SmartComponent*>(GetWatchedComponents().begin(), GetWatchedComponents().end()))
        watched->RemoveListener(this);
    // The button is a member and is destroyed before the base class destructor runs, so the base
    // must drop its pointer to it now.
    ForgetSmartChild(&mEditButton);
    mHasHighlightSignal.reset();
    // The desktop would otherwise keep sending mouse events to a destroyed object.
    if (mGlobalListener)
        juce::Desktop::getInstance().removeGlobalMouseListener(this);
}

std::unique_ptr<SmartComponent> HighlightContainer::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                           const std::string& inName)
{
    SShared& shared = ioBuilder.GetShared();
    const XmlNode* style = shared.GetStyleNode(inNode);
    // The bindings come from the element when it lists its parameters itself,
    // else from its style. Without a style there is no other node to read:
    // the element stands in rather than a missing node being dereferenced,
    // and an element without bindings then fails the required-role check.
    const XmlNode* bindings = HasChildElement(inNode, "multiple_params") || style == nullptr ? &inNode : style;
    const ParametersAttributes record = ReadParametersAttributes(bindings, inName, shared);
    auto container = std::make_unique<HighlightContainer>(inName, &ioBuilder, record);
    // An attribute that is present wins even when its value is empty; the default applies only
    // when it is absent from both element and style.
    const auto text = [&](const char* inAttribute, const std::string& inDefault) {
        const XmlAttribute* attribute = XMLUtils::GetAttribute(inAttribute, &inNode, style);
        return attribute != nullptr ? shared.ExpandConstants(std::string(XmlValue(attribute))) : inDefault;
    };
    // The comp name must be set first because the label's default is built from it: "Cutoff bg"
    // gives the comp "Cutoff" and the label "Cutoff Text".
    container->mCompName = text("comp", ReplaceEvery(inName, " bg"));
    container->mLabelName = text("label", container->mCompName + " Text");
    container->InitFromXml(inNode, style, inName, shared);
    return container;
}

// Reads the appearance and registers with the overlay. Unknown method words throw, so a typing
// error stops the build and is not silently replaced by a default.
void HighlightContainer::InitFromXml(const XmlNode& inNode, const XmlNode* inStyleNode, const std::string& inName,
                                     SShared& ioShared)
{
    const auto colour = [&](const char* inAttribute, juce::Colour inDefault) {
        return AColour::GetOptionalColourAttribute(inAttribute, &inNode, inStyleNode, inDefault, ioShared);
    };
    const auto word = [&](const char* inAttribute) {
        return ioShared.ExpandConstants(XMLUtils::GetStringAttribute(inAttribute, &inNode, inStyleNode, ""));
    };
    mHighlightColour = colour("highlight-color", mHighlightColour);
    // The button's colours derive from the highlight colour, and the constructor could only use
    // the default one.
    ApplyEditButtonColours();
    mHighlightedBgColour = colour("highlighted-bg-color", mHighlightedBgColour);

    const std::string method = word("highlight-method");
    if (method.empty() || method == "knob")
        mHighlightMethod = Method::kKnob;
    else if (method == "border")
        mHighlightMethod = Method::kBorder;
    else if (method == "none")
        mHighlightMethod = Method::kNone;
    else
        throw CException(MakeMessage(inName, ": highlight-method unknown: ", method), kContainerSource, __LINE__);
    const std::string labelMethod = word("label-highlight-method");
    if (labelMethod.empty() || labelMethod == "text-colour")
        mLabelHighlightMethod = LabelMethod::kTextColour;
    else if (labelMethod == "toggle")
        mLabelHighlightMethod = LabelMethod::kToggle;
    else if (labelMethod == "open-close")
        mLabelHighlightMethod = LabelMethod::kOpenClose;
    else
        throw CException(MakeMessage(inName, ": highlight-method unknown: ", labelMethod), kContainerSource, __LINE__);
    mHoverOnly =
        XMLUtils::GetBoolAttributeOrConstant("hover-only", &inNode, inStyleNode, false, ioShared.mDoubleConstants);
    const auto bound = [&](const char* inAttribute) {
        return XMLUtils::GetAttributeWithMax<int>(inAttribute, &inNode, inStyleNode, -1, ioShared.mDoubleConstants,
                                                  2147483647);
    };
    // An absent attribute stays -1 and is replaced by its default when the bounds are applied.
    // While the container has no size the values are just stored.
    SetEditButtonBounds(bound("enable-x"), bound("enable-y"), bound("enable-w"), bound("enable-h"));

    SmartComponent* found = nullptr;
    // The first name that yields a component wins, so the alternative name counts only when the
    // main one is missing. The overlay must already be in the component map when a container is
    // built.
    for (const char* name : {HighlightOverlay::kName, HighlightOverlay::kAlternativeName})
        if (const auto it = ioShared.mComponents.find(name); found == nullptr && it != ioShared.mComponents.end())
            found = it->second;
    if (found == nullptr)
        throw CException(
            MakeMessage("highlightcontainer", ": can't find component ", "\"", HighlightOverlay::kName, "\""),
            kContainerSource, __LINE__);
    auto* overlay = dynamic_cast<HighlightOverlay*>(found);
    if (overlay == nullptr)
        throw CException(MakeMessage("highlightcontainer", ": component ", "\"", HighlightOverlay::kName, "\"",
                                     " doesn't have the right type."),
                         kContainerSource, __LINE__);
    // Registration comes last, after everything in this method that can throw. Pointer and list
    // entry are set together, which the two destructors rely on.
    mOverlay = overlay;
    mOverlay->AddContainer(this);
}

// Gives the caption the full highlight colour while on, opaque white on hover and half the
// highlight's alpha while off. It has to run again whenever mHighlightColour changes or the button
// has been loaded.
void HighlightContainer::ApplyEditButtonColours()
{
    ToggleAttribute toggle;
    toggle.mTextColorActive = mHighlightColour.getARGB();
    toggle.mTextColorHover = 0xFFFFFFFFu;
    toggle.mBgActiveColor = kUnsetArgb;
    toggle.mBorderActiveColor = kUnsetArgb;
    toggle.mBorderHoverColor = kUnsetArgb;
    toggle.mHoverActiveColor = kUnsetArgb;
    mEditButton.SetToggleAttributes(toggle);
    // The off colour: the button takes its look's text colour as it when its
    // children are loaded, and the slot sets it afterwards.
    const juce::Colour off = HalfAlpha(mHighlightColour);
    mEditButton.SetLookColour(kTextColour, kNormalLook, off);
    SetButtonTextColour(mEditButton, off);
}

// Stores the wished bounds with their -1 marks and applies them once the container has a size. For
// example (-1, -1, 30, -1) places the button at 6, 6 with size 30 by 34, with a font height of
// 40.8 and a text area of (-15, -17, 60, 68).
void HighlightContainer::SetEditButtonBounds(int inX, int inY, int inW, int inH)
{
    mEditButtonBounds = {inX, inY, inW, inH};
    // The values are kept in mEditButtonBounds, so a later call from resized or
    // UpdateAfterChildrenLoading can apply them.
    if (getWidth() < 1 || getHeight() < 1)
        return;
    std::array<int, 4> b = mEditButtonBounds;
    for (std::size_t i = 0; i < b.size(); ++i)
        if (b[i] == -1)
            b[i] = kDefaultEditBounds[i];
    mEditButton.setBounds(b[0], b[1], b[2], b[3]);
    // The glyph's point size is 1.2 times the button's height.
    mEditButton.SetFont(mEditButton.GetTextFont().withPointHeight(1.2f * static_cast<float>(b[3])), true);
    // The text area is twice the button's size and centred on it, which leaves room for a glyph
    // taller than the button.
    mEditButton.GetTextDrawable().SetBounds(
        juce::Rectangle<float>(static_cast<float>(-b[2] / 2), static_cast<float>(-b[3] / 2),
                               static_cast<float>(std::max(2 * b[2], 0)), static_cast<float>(std::max(2 * b[3], 0))));
    repaint(mEditButton.getBounds());
}

void HighlightContainer::resized()
{
    SmartComponent::resized();
    // mComp is null until the children are loaded, and UpdateAfterChildrenLoading places the
    // button itself at that point.
    if (mComp != nullptr)
        SetEditButtonBounds(mEditButtonBounds[0], mEditButtonBounds[1], mEditButtonBounds[2], mEditButtonBounds[3]);
}

// -- States ----------------------------------------------------------------------------------

bool HighlightContainer::IsBound(ParamIndex inIndex) const
{
    const auto& entries = GetEntries();
    // The entries may be fewer than the roles, so the index is checked before the controller is
    // looked at.
    return static_cast<std::size_t>(inIndex) < entries.size() &&
           entries[static_cast<std::size_t>(inIndex)].mController != nullptr;
}

// An unbound role reads as 0 and therefore as switched off, which spares the callers a test of
// their own.
float HighlightContainer::RoleValue(ParamIndex inIndex) const
{
    return IsBound(inIndex) ? GetEntries()[static_cast<std::size_t>(inIndex)].mController->GetNormalizedValue() : 0.0f;
}

// Every way of failing gives (-1, -1): no binding, a controller that holds no data, or fewer than
// the eight bytes of two floats. Bytes beyond the first eight are ignored.
std::pair<float, float> HighlightContainer::GetRegion() const
{
    if (!IsBound(kRegion))
        return {kNoRegion, kNoRegion};
    const auto* data = dynamic_cast<const IDataParameterController*>(GetEntries()[kRegion].mController.get());
    if (data == nullptr)
        return {kNoRegion, kNoRegion};
    const std::vector<std::uint8_t> bytes = data->GetData();
    if (bytes.size() < 2 * sizeof(float))
        return {kNoRegion, kNoRegion};
    float values[2];
    // Copied and not cast, because a byte buffer guarantees no alignment for floats.
    std::memcpy(values, bytes.data(), sizeof(values));
    return {values[0], values[1]};
}

bool HighlightContainer::HasRegion() const
{
    const auto [start, end] = GetRegion();
    // One end at -1 is not enough to mean "none": (-1, 0.5) counts as a region.
    return start != kNoRegion || end != kNoRegion;
}

// Hover alone is enough. Otherwise the On switch is needed, and with hover-only the Edit switch
// too: On = 1, Edit = 0 and Hover = 0 is active normally but not with hover-only.
bool HighlightContainer::IsHighlightActive() const
{
    if (RoleValue(kHover) > 0.5f)
        return true;
    return RoleValue(kOn) > 0.5f && (!mHoverOnly || RoleValue(kEdit) > 0.5f);
}

// Writes the same two-float layout that GetRegion reads. It does nothing without a bound data
// controller, so callers need not check first.
void HighlightContainer::WriteRegion(float inStart, float inEnd)
{
    if (!IsBound(kRegion))
        return;
    auto* data = dynamic_cast<IDataParameterController*>(GetEntries()[kRegion].mController.get());
    if (data == nullptr)
        return;
    const float values[2] = {inStart, inEnd};
    IBoundParameterController& controller = *GetEntries()[kRegion].mController;
    // Begin and end enclose the write so that it forms one complete edit; both must be reached
    // once the edit is started.
    controller.BeginEdit();
    data->SetData(values, sizeof(values), true);
    controller.EndEdit();
}

void HighlightContainer::RemoveHighlight()
{
    WriteRegion(kNoRegion, kNoRegion);
    repaint();
}

// -- Parameters ------------------------------------------------------------------------------

void HighlightContainer::UpdateViewFromModel(int inParamId)
{
    // -1 marks a role without a parameter, see the padding in UpdateAfterChildrenLoading, and must
    // not match one of those.
    if (inParamId == -1)
        return;
    const auto is = [&](ParamIndex inIndex) { return IsBound(inIndex) && GetParamIdFromIdx(inIndex) == inParamId; };
    if (is(kRegion))
    {
        UpdateBackground();
        UpdateEditButtonVisibility();
        // The toggle follows the stored region, so the next click on the button does the opposite
        // of what the region shows: it removes an existing one or creates a missing one.
        mEditButton.SetToggleState(HasRegion());
        ApplyHighlight();
        UpdateHasHighlight();
    }
    else if (is(kOn) || is(kHover))
    {
        // Changing a switch drops the hover, so without a region the Edit button hides until a
        // mouse event sets the flag again.
        mHovered = false;
        UpdateBackground();
        UpdateEditButtonVisibility();
        ApplyHighlight();
        UpdateHasHighlight();
    }
    else if (is(kEdit))
    {
        mHovered = false;
        UpdateBackground();
        UpdateEditButtonVisibility();
        // The Edit switch takes part in IsHighlightActive only with hover-only; otherwise the look
        // of control and label cannot have changed.
        if (mHoverOnly)
            ApplyHighlight();
        UpdateHasHighlight();
    }
}

// Darkens the backdrop while the Hover switch is on and a region exists, and otherwise makes it
// fully transparent.
void HighlightContainer::UpdateBackground()
{
    const bool dark = RoleValue(kHover) > 0.0f && HasRegion();
    SetBackgroundColour(dark ? mHighlightedBgColour : juce::Colour(0x00000000u));
    const int mask = dark ? 0 : 15;
    if (GetRoundedCorners() != mask)
        SetRoundedCorners(mask);
    repaint();
}

void HighlightContainer::UpdateEditButtonVisibility()
{
    // With a region the button stays visible in edit mode so that the highlight can be removed.
    // Without one it appears only under the mouse, as an offer to create one.
    mEditButton.setVisible(IsHighlightActive() && RoleValue(kEdit) > 0.5f && (HasRegion() || mHovered));
    repaint();
}

// Raises the signal on changes only. The condition is narrower than IsShown: with On = 1, Edit = 0
// and Hover = 0 a highlight can be shown while this value is false.
void HighlightContainer::UpdateHasHighlight()
{
    const bool value = HasRegion() && ((IsHighlightActive() && RoleValue(kEdit) > 0.5f) ||
                                       (IsBound(kHover) && RoleValue(kHover) != 0.0f));
    if (value == mHasHighlight)
        return;
    // Stored before the signal goes out, so a receiver that asks GetHasHighlight gets the new
    // value. The value is tracked even while no signal has been registered.
    mHasHighlight = value;
    if (mHasHighlightSignal)
        (*mHasHighlightSignal)(value ? 1 : 0);
}

// mLabel must not be null here; both callers check or set it first. A button takes the colour
// through its slot for the off state, another component directly.
void HighlightContainer::ApplyLabelColour(bool inShown)
{
    const juce::Colour colour = inShown ? mHighlightColour : mLabelColour;
    if (auto* button = dynamic_cast<Button*>(mLabel))
        SetButtonTextColour(*button, colour);
    else
        mLabel->SetTextColour(colour);
}

// Brings control and label in line with IsShown, restoring the remembered colours when the
// highlight goes. It may run before the control or the label is known and then skips that part;
// with the knob method it leaves the control alone.
void HighlightContainer::ApplyHighlight()
{
    const bool shown = IsShown();
    if (mHighlightMethod == Method::kBorder && mComp != nullptr)
    {
        mComp->SetBorderColour(shown ? mHighlightColour : mCompBorderColour);
        mComp->repaint();
    }
    if (mLabel == nullptr)
        return;
    switch (mLabelHighlightMethod)
    {
        case LabelMethod::kTextColour:
            ApplyLabelColour(shown);
            break;
        case LabelMethod::kToggle:
            if (auto* button = dynamic_cast<Button*>(mLabel))
                button->SetToggleState(shown);
            break;
        case LabelMethod::kOpenClose:
            mLabel->OpenOrClose(shown ? 1 : 0);
            break;
    }
    mLabel->repaint();
}

// -- Building --------------------------------------------------------------------------------

void HighlightContainer::ListenToDescendants(SmartComponent& ioComponent)
{
    for (int i = 0; i < ioComponent.GetNumNamedChildren(); ++i)
        if (SmartComponent* child = ioComponent.GetNamedChildAt(i))
        {
            child->AddListener(this);
            ListenToDescendants(*child);
        }
}

// Connects the container to its loaded children. The control comes first because the
// method-specific setup needs it, and the region must be bound before the final refresh reads it.
void HighlightContainer::UpdateAfterChildrenLoading()
{
    mComp = FindChild(mCompName, true);
    if (mComp == nullptr)
        throw CException(MakeMessage("HighlightContainer: can't find component '", mCompName, "'"), kContainerSource,
                         __LINE__);
    if (mHighlightMethod == Method::kKnob)
    {
        mHighlightable = dynamic_cast<Highlightable*>(mComp);
        if (mHighlightable == nullptr)
            throw CException(MakeMessage("HighlightContainer: comp '", mCompName, "' is not highlightable."),
                             kContainerSource, __LINE__);
        // The knob owns the region parameter, so its id replaces whatever the XML gave for that
        // role. The list is brought to four entries first: ids 10, 11, 12 become 10, 11, 12, -1,
        // and with a knob id of 57 then 10, 11, 12, 57.
        std::vector<int> ids(mParameterIds.begin(), mParameterIds.end());
        ids.resize(RoleNames().size(), -1);
        ids[kRegion] = mHighlightable->GetHighlightParamId();
        ReplaceParamIds(ids);
        mParameterIds.assign(ids.begin(), ids.end());
    }
    else if (mHighlightMethod == Method::kBorder)
    {
        // The colour remembered here is what ApplyHighlight restores when the highlight goes. A
        // control without a border gets one now, with the unset colour as its resting state, so
        // that later only the colour has to change.
        if (mComp->GetBorderEnabled())
            mCompBorderColour = mComp->GetBorder().GetColour();
        else
        {
            mComp->SetBorderEnabled(true);
            if (mComp->GetBorder().GetThickness() == 0.0f)
                mComp->GetBorder().SetThickness(2.0f);
            mComp->SetBorderColour(juce::Colour(kUnsetColour));
            mCompBorderColour = juce::Colour(kUnsetColour);
        }
    }
    SetEditButtonBounds(mEditButtonBounds[0], mEditButtonBounds[1], mEditButtonBounds[2], mEditButtonBounds[3]);
    mEditButton.SetRenderContext(GetRenderContext());
    mEditButton.UpdateAfterChildrenLoading();
    // Repeated after the button's own loading, which can take the caption colour from its look.
    ApplyEditButtonColours();
    // Adds the button without making it visible; UpdateEditButtonVisibility decides that.
    addChildComponent(mEditButton);
    AddSmartChild(&mEditButton);
    // Comes after the button has been added, so that the walk can reach it too.
    ListenToDescendants(*this);
    // The control, the button and the signal start from the current values,
    // whatever the method: with the region handled for "knob" only, a
    // "border" or "none" container whose region was set before the editor
    // opened would show no highlight, its Edit button would stay off, and
    // the next click would write a new region over the one stored instead
    // of removing it (the preset's highlight changed without the user
    // asking), with "HasHighlight" silent until a switch moved.
    if (IsBound(kRegion))
        UpdateViewFromModel(GetParamIdFromIdx(kRegion));
    else
        UpdateEditButtonVisibility();
}

// The label can sit anywhere in the editor and is therefore looked up only when everything is
// loaded. Unlike the control it is optional: an empty or unknown name leaves mLabel null, and the
// highlight works without it.
void HighlightContainer::InitAfterAllGUILoaded(SShared& ioShared)
{
    if (mLabelName.empty())
        return;
    const auto it = ioShared.mComponents.find(mLabelName);
    if (it == ioShared.mComponents.end() || it->second == nullptr)
        return;
    mLabel = it->second;
    // The original colour has to be read before the highlight is applied, or the highlight colour
    // would be remembered as the one to restore.
    if (dynamic_cast<Button*>(mLabel) != nullptr)
        mLabelColour = mLabel->GetLookColour(kTextColour, kNormalLook);
    else
        mLabelColour = mLabel->GetTextDrawable().GetTextColour();
    ApplyLabelColour(IsShown());
}

bool HighlightContainer::RegisterSignalImpl(const std::string& inName)
{
    if (inName == "HasHighlight")
    {
        // Created on first request and reused afterwards, so a repeated registration keeps the
        // signal already handed out.
        if (!mHasHighlightSignal)
            mHasHighlightSignal = std::make_unique<SignalOf<void(int)>>();
        RegisterSignal<void(int)>(inName, mHasHighlightSignal.get());
        return true;
    }
    return SmartComponent::RegisterSignalImpl(inName);
}

bool HighlightContainer::RegisterSlotImpl(const std::string& inName)
{
    if (inName == "RemoveHighlight")
    {
        RegisterSlot<void()>(inName, [this] { RemoveHighlight(); });
        return true;
    }
    return SmartComponent::RegisterSlotImpl(inName);
}

// -- Edit button and hover -------------------------------------------------------------------

void HighlightContainer::onSmartComponentClicked(SmartComponent* inComponent, const juce::MouseEvent& /*inEvent*/)
{
    // The container listens to all its named descendants, so clicks on the control arrive here as
    // well and must be ignored.
    if (inComponent != &mEditButton)
        return;
    // The toggle state is taken as the one after the click: off means the user wants the highlight
    // gone, on means a new one.
    if (!mEditButton.GetToggleState())
    {
        RemoveHighlight();
        return;
    }
    if (mHighlightMethod == Method::kKnob)
    {
        // The knob chooses its own default region, whereas the other methods start with the full
        // range from 0 to 1.
        if (mHighlightable != nullptr)
            mHighlightable->AddDefaultHighlight();
        return;
    }
    WriteRegion(0.0f, 1.0f);
    repaint();
}

// Leaves out a border of one pixel: at a width of 10 the x positions 1 to 8 count as inside. At a
// width or height of 2 or less nothing does.
bool HighlightContainer::InsideShrunkBounds(const juce::MouseEvent& inEvent)
{
    const juce::Point<int> p = inEvent.getEventRelativeTo(this).getPosition();
    return p.x >= 1 && p.y >= 1 && p.x < 1 + std::max(getWidth() - 2, 0) && p.y < 1 + std::max(getHeight() - 2, 0);
}

// Both bounds tests take the event in the container's own coordinates: as a
// global mouse listener the container hears events of any component, whose
// raw positions are relative to that component and would say "inside" or
// "outside" about the wrong rectangle.
bool HighlightContainer::InsideBounds(const juce::MouseEvent& inEvent)
{
    const juce::Point<int> p = inEvent.getEventRelativeTo(this).getPosition();
    return p.x >= 0 && p.y >= 0 && p.x < getWidth() && p.y < getHeight();
}

void HighlightContainer::OnMouseEnter(SmartComponent* /*inComponent*/, const juce::MouseEvent& /*inEvent*/)
{
    SetHovered(true);
}

// Leaving a descendant need not mean leaving the container, so the position decides. If the mouse
// is now directly on another highlight container, this one gives up the hover even where the two
// overlap.
void HighlightContainer::OnMouseExit(SmartComponent* /*inComponent*/, const juce::MouseEvent& inEvent)
{
    juce::Component* under = juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse();
    const auto* other = dynamic_cast<const HighlightContainer*>(under);
    if (other != nullptr && other != this)
    {
        SetHovered(false);
        return;
    }
    SetHovered(InsideShrunkBounds(inEvent));
}

void HighlightContainer::SetHovered(bool inHovered)
{
    if (mHovered == inHovered)
        return;
    mHovered = inHovered;
    // The global listener runs during a hover because events over the children go to them and not
    // to the container. mGlobalListener keeps adding and removing in pairs.
    if (inHovered && !mGlobalListener)
    {
        juce::Desktop::getInstance().addGlobalMouseListener(this);
        mGlobalListener = true;
    }
    else if (!inHovered && mGlobalListener)
    {
        juce::Desktop::getInstance().removeGlobalMouseListener(this);
        mGlobalListener = false;
    }
    UpdateEditButtonVisibility();
}

// Events heard as a global listener reach the SmartComponent handlers only
// when they are the container's own, so they raise no signal of it.
void HighlightContainer::mouseMove(const juce::MouseEvent& inEvent)
{
    if (inEvent.eventComponent == this)
        SmartComponent::mouseMove(inEvent);
}

void HighlightContainer::mouseEnter(const juce::MouseEvent& inEvent)
{
    // While hovered, the event may come from a foreign component through the global listener, so
    // the position is tested. Otherwise the entry itself starts the hover.
    SetHovered(mHovered ? InsideBounds(inEvent) : true);
    if (inEvent.eventComponent == this)
        SmartComponent::mouseEnter(inEvent);
}

void HighlightContainer::mouseExit(const juce::MouseEvent& inEvent)
{
    // Moving onto a child also counts as an exit for JUCE. At (5, 5) in a container of 100 by 40
    // the hover therefore stays, and at x = 100 it ends.
    SetHovered(mHovered ? InsideBounds(inEvent) : InsideShrunkBounds(inEvent));
    if (inEvent.eventComponent == this)
        SmartComponent::mouseExit(inEvent);
}

void HighlightContainer::mouseDown(const juce::MouseEvent& inEvent)
{
    if (inEvent.eventComponent == this)
        SmartComponent::mouseDown(inEvent);
}

void HighlightContainer::mouseDrag(const juce::MouseEvent& inEvent)
{
    if (inEvent.eventComponent == this)
        SmartComponent::mouseDrag(inEvent);
}

void HighlightContainer::mouseUp(const juce::MouseEvent& inEvent)
{
    if (inEvent.eventComponent == this)
        SmartComponent::mouseUp(inEvent);
}

void HighlightContainer::mouseDoubleClick(const juce::MouseEvent& inEvent)
{
    if (inEvent.eventComponent == this)
        SmartComponent::mouseDoubleClick(inEvent);
}

void HighlightContainer::mouseWheelMove(const juce::MouseEvent& inEvent, const juce::MouseWheelDetails& inWheel)
{
    // JUCE's default handler passes the wheel on to the parent, so a foreign event heard globally
    // must not be forwarded from here.
    if (inEvent.eventComponent == this)
        juce::Component::mouseWheelMove(inEvent, inWheel);
}

// Makes the two element names known to the builder, so it has to run before a layout using them is
// built.
void RegisterHighlightWidgets()
{
    // Adapts the three-argument Create functions to the builder's signature and leaves the
    // children flag as the builder set it.
    const auto creator = [](auto inCreate) {
        return [inCreate](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle,
                          bool& /*ioChildren*/) { return inCreate(ioBuilder, inNode, inTitle); };
    };
    UIBuilder::RegisterWidgetCreator("highlight_overlay", creator(&HighlightOverlay::Create));
    UIBuilder::RegisterWidgetCreator("highlightcontainer", creator(&HighlightContainer::Create));
}

} // namespace Vorlake::JuceVorlakeLib
