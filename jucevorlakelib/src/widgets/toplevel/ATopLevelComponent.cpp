#include "widgets/toplevel/ATopLevelComponent.h"

#include "ALookAndFeel.h"
#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/XMLUtils.h"
#include "actions/AccessibilityLayers.h"
#include "dialogs/XmlPopups.h"
#include "graphics/AColour.h"
#include "widgets/Button.h"

#include "basictools/Exception.h"
#include "basictools/Log.h"

#include <algorithm>
#include <limits>

namespace Vorlake::JuceVorlakeLib::DeclarativeUI
{

namespace
{
// The overlay behind an open popup: it reports its click when the button goes
// down, so a popup that closes on outside clicks closes on the press.
class TransparentPanel : public SmartComponent
{
public:
    using SmartComponent::SmartComponent;
    void mouseDown(const juce::MouseEvent& inEvent) override
    {
        NotifyListeners(
            [&](ISmartComponentListener& ioListener) { ioListener.onSmartComponentClicked(this, inEvent); });
    }
    void mouseUp(const juce::MouseEvent& /*inEvent*/) override {}
};

bool NoModifier(const juce::KeyPress& inKey)
{
    const juce::ModifierKeys modifiers = inKey.getModifiers();
    return !modifiers.isShiftDown() && !modifiers.isCtrlDown() && !modifiers.isAltDown();
}
} // namespace

class ATopLevelComponent::Watcher : public ISmartComponentListener
{
public:
    explicit Watcher(ATopLevelComponent& ioOwner)
        : ISmartComponentListener(ioOwner.getName().toStdString()), mOwner(ioOwner)
    {
    }
    void onSmartComponentClicked(SmartComponent* inComponent, const juce::MouseEvent& inEvent) override
    {
        mOwner.OnWatchedClicked(inComponent, inEvent);
    }
    void OnResized(SmartComponent* inComponent) override { mOwner.OnWatchedResized(inComponent); }
    void OnSmartComponentDeleted(SmartComponent* inComponent) override { mOwner.OnWatchedDeleted(inComponent); }

private:
    ATopLevelComponent& mOwner;
};

ATopLevelComponent::ATopLevelComponent(const std::string& inTitle, int inOptions)
    : OpenGLRenderedSmartComponent(inTitle),
      mTransparentPanel(std::make_unique<TransparentPanel>(inTitle + "_TransparentPanel")),
      mWatcher(std::make_unique<Watcher>(*this)), mOptions(inOptions)
{
    setWantsKeyboardFocus(true);
    // Popups paint through the ordinary paint pass: they open after the
    // OpenGL context is made, when no texture of theirs exists yet.
    SetOpenGLRendered(false);
    mTransparentPanel->AddListener(mWatcher.get());
}

ATopLevelComponent::~ATopLevelComponent()
{
    // The watcher leaves every component it still watches.
    mWatcher.reset();
}

void ATopLevelComponent::Watch(SmartComponent* inComponent)
{
    if (inComponent != nullptr)
        inComponent->AddListener(mWatcher.get());
}

void ATopLevelComponent::Unwatch(SmartComponent* inComponent)
{
    if (inComponent != nullptr && inComponent != mParentComponent && inComponent != mTransparentPanel.get())
        inComponent->RemoveListener(mWatcher.get());
}

void ATopLevelComponent::InitFromXml(const XmlNode& inNode, const std::string& inName, SShared& ioShared)
{
    const XmlNode* style = ioShared.GetStyleNode(&inNode);
    mOptions = ReadTopLevelOptions(inNode, style, mOptions, ioShared);
    if ((mOptions & kDarkeningParent) != 0 && XMLUtils::GetAttribute("darkening-color", &inNode, style) != nullptr)
        mDarkeningColour =
            AColour::GetOptionalColourAttribute("darkening-color", &inNode, style, mDarkeningColour, ioShared);
    std::vector<std::string> references = ioShared.GetStringListAttribute("rf-container-ref", &inNode, style, ";");
    if (!references.empty())
    {
        mXmlReferencePosition.mContainerRefs = std::move(references);
        mXmlReferencePosition.ReadAttributes(&inNode, style, inName, ioShared);
    }
    mDisableTransparentOverlay =
        ReadTopLevelBool("disable-transparent-overlay", inNode, style, mDisableTransparentOverlay, ioShared);
}

void ATopLevelComponent::UpdateAfterChildrenLoading()
{
    auto* parent = dynamic_cast<SmartComponent*>(getParentComponent());
    if (parent == nullptr)
        KYV_THROW("The parent component of toplevel ", getName().toStdString(), " should be a smartcomponent");
    if (parent != mParentComponent)
    {
        if (mParentComponent != nullptr)
            mParentComponent->RemoveListener(mWatcher.get());
        mParentComponent = parent;
        Watch(parent);
    }
    if (!mDisableTransparentOverlay && mTransparentPanel->getParentComponent() != parent)
    {
        mTransparentPanel->setVisible(false);
        parent->addChildComponent(mTransparentPanel.get(), -1);
        mTransparentPanel->InheritRenderContext();
    }
    if (mStartsClosed)
        setVisible(false);
}

void ATopLevelComponent::InitAfterAllGUILoaded(SShared& ioShared)
{
    auto* shared = dynamic_cast<BuilderShared*>(&ioShared);
    if (shared != nullptr && shared->mBuilder != nullptr)
        mAccessibilityLayers = &shared->mBuilder->GetAccessibilityLayers();
    if (!mXmlReferencePosition.mContainerRefs.empty())
    {
        // A build context without a root (a builder made without one) leaves
        // nothing to search below: the references resolve below the parent
        // instead of below no component, which would end the host.
        SmartComponent* root = shared != nullptr ? shared->mRootComponent : nullptr;
        if (root == nullptr)
            root = mParentComponent;
        if (root != nullptr)
            mXmlReferencePosition.ResolveReferences(*root);
        mReferencePosition = mXmlReferencePosition;
    }
    if (!mReferencePosition.mReferences.empty() && mReferencePosition.mChangeCompPos)
        mReferencePosition.InitRefPosition(*this);
    mOpeningReferencePosition = mReferencePosition;
}

namespace
{
// Places the component against its live reference; false when it has none.
bool PlaceByReference(ATopLevelComponent& ioComponent)
{
    juce::Component* parent = ioComponent.getParentComponent();
    ReferencePosition& position = ioComponent.mReferencePosition;
    if (position.mReferences.empty() || parent == nullptr)
        return false;
    const auto pw = static_cast<float>(parent->getWidth());
    const auto ph = static_cast<float>(parent->getHeight());
    if (!position.mPlaced)
    {
        // With no alignment the popup sits above its reference, left edges
        // aligned, as it opened: it follows the reference without jumping to
        // a centred place at the first re-layout.
        if (position.mAlignment == ReferencePosition::kNoAlignment)
        {
            const auto it = position.mReferences.find(position.mReferenceName);
            if (it != position.mReferences.end() && it->second != nullptr)
            {
                const juce::Point<int> origin = parent->getLocalPoint(it->second, juce::Point<int>());
                position.mRelativeX = static_cast<float>(origin.x);
                position.mRelativeY = static_cast<float>(origin.y - ioComponent.getHeight());
            }
        }
        else
            position.ComputeAlignedPosition(ioComponent);
        // A parent of no width or height keeps the pixels: the fraction
        // would be infinite or NaN, and its conversion back to a pixel
        // position undefined.
        if (pw > 0.0f)
            position.mRelativeX /= pw;
        if (ph > 0.0f)
            position.mRelativeY /= ph;
    }
    if (position.mChangeCompPos)
        ioComponent.setBounds(static_cast<int>(pw * position.mRelativeX), static_cast<int>(ph * position.mRelativeY),
                              ioComponent.getWidth(), ioComponent.getHeight());
    return true;
}

void CentreInParent(ATopLevelComponent& ioComponent)
{
    SmartComponent* parent = ioComponent.GetParentSmartComponent();
    if ((ioComponent.GetOptions() & ATopLevelComponent::kCenterOnOpening) == 0 || parent == nullptr)
        return;
    ioComponent.setBounds(parent->getWidth() / 2 - ioComponent.getWidth() / 2,
                          parent->getHeight() / 2 - ioComponent.getHeight() / 2, ioComponent.getWidth(),
                          ioComponent.getHeight());
    SmartComponent& panel = ioComponent.GetTransparentPanel();
    panel.setBounds(panel.getX(), panel.getY(), parent->getWidth(), parent->getHeight());
}
} // namespace

void ATopLevelComponent::UpdatePosition()
{
    // A reference placement wins; otherwise a component asked to centre is
    // centred whenever it is placed (a layout while closed included).
    if (!PlaceByReference(*this))
        CentreInParent(*this);
}

void ATopLevelComponent::OpenComponent()
{
    if (mParentComponent == nullptr)
        return;
    // A re-run of the opening (a layout of the open popup) keeps the focus
    // owner it had: the popup itself, or one of its children, has the focus
    // now, and taking it as the owner would hand the focus back to the hidden
    // popup at close, where the user's keys then go to nothing on screen.
    auto* focused = dynamic_cast<SmartComponent*>(juce::Component::getCurrentlyFocusedComponent());
    if (focused != nullptr && focused != this && !isParentOf(focused) && focused != mFocusOwner)
    {
        Unwatch(mFocusOwner);
        mFocusOwner = focused;
        Watch(mFocusOwner);
    }
    mTransparentPanel->setBounds(mTransparentPanel->getX(), mTransparentPanel->getY(), mParentComponent->getWidth(),
                                 mParentComponent->getHeight());
    mTransparentPanel->SetBackgroundColour((mOptions & kDarkeningParent) != 0 ? mDarkeningColour
                                                                              : juce::Colour(0x00FFFFFFu));
    mTransparentPanel->repaint();
    if (mTransparentPanel->getParentComponent() != nullptr)
        mTransparentPanel->setVisible(true);
    setVisible(true);
    UpdatePosition();
    if (mTransparentPanel->getParentComponent() != nullptr)
        mTransparentPanel->toFront(false);
    setAlwaysOnTop(true);
    toFront(false);
    grabKeyboardFocus();
    if (mOpenFinished)
        (*mOpenFinished)();
}

void ATopLevelComponent::CloseComponent()
{
    mTransparentPanel->setVisible(false);
    setAlwaysOnTop(false);
    if (mFocusOwner != nullptr)
    {
        SmartComponent* owner = mFocusOwner;
        Unwatch(owner);
        mFocusOwner = nullptr;
        owner->grabKeyboardFocus();
    }
    else if (mAccessibilityLayers != nullptr)
    {
        if (SmartComponent* first = mAccessibilityLayers->GetLayerComponent(true))
            first->grabKeyboardFocus();
    }
    setVisible(false);
    // The file's placement is in force again: an owner that places the
    // component in code does so at every opening. As the build set it up:
    // the file's own copy has its explicit coordinates still in pixels and
    // unmarked, and would open the popup above its reference instead.
    mReferencePosition = mOpeningReferencePosition;
}

void ATopLevelComponent::LayoutChildren()
{
    OpenGLRenderedSmartComponent::LayoutChildren();
    bool shown = false;
    if (isOnDesktop())
    {
        const juce::ComponentPeer* peer = getPeer();
        shown = isVisible() && peer != nullptr && !peer->isMinimised();
    }
    else
        shown = isShowing();
    if (shown)
        OpenComponent();
    else
        UpdatePosition();
}

bool ATopLevelComponent::keyPressed(const juce::KeyPress& inKey)
{
    if (inKey.getKeyCode() == juce::KeyPress::escapeKey && NoModifier(inKey) && (mOptions & kCloseOnEscape) != 0)
    {
        CloseComponent();
        return true;
    }
    const bool used = OpenGLRenderedSmartComponent::keyPressed(inKey);
    return (mOptions & kCaptureAllKeys) != 0 || used;
}

void ATopLevelComponent::OnWatchedClicked(SmartComponent* inComponent, const juce::MouseEvent&)
{
    if (inComponent != mTransparentPanel.get())
        return;
    CLog::Write("gui", kLogInfo, "Click on transparent panel ", mTransparentPanel->getName().toStdString());
    if ((mOptions & kCloseOnClick) != 0)
        CloseComponent();
}

void ATopLevelComponent::OnWatchedResized(SmartComponent* inComponent)
{
    if (inComponent != nullptr && inComponent == mParentComponent)
        UpdatePosition();
}

void ATopLevelComponent::OnWatchedDeleted(SmartComponent* inComponent)
{
    if (inComponent == nullptr)
        return;
    if (inComponent == mParentComponent)
        mParentComponent = nullptr;
    else if (inComponent == mFocusOwner)
        mFocusOwner = nullptr;
}

void ATopLevelComponent::SetReferencePosition(const std::string& inName)
{
    mReferencePosition.mReferenceName = inName;
    // The computation starts from the coordinates as read. The last placement
    // left fractions of the parent's size there; taken again as pixels they
    // would count as an explicit position and the popup would open in the
    // parent's top-left corner, away from the new reference, at every change
    // after the first.
    mReferencePosition.mRelativeX = mXmlReferencePosition.mRelativeX;
    mReferencePosition.mRelativeY = mXmlReferencePosition.mRelativeY;
    mReferencePosition.mPlaced = mXmlReferencePosition.mPlaced;
    try
    {
        mReferencePosition.InitRefPosition(*this);
    }
    catch (const std::exception& error)
    {
        CLog::Write("[ATopLevelComponent]", kLogError, "Can not set the reference position: ", error.what());
        return;
    }
    UpdatePosition();
}

bool ATopLevelComponent::RegisterSignalImpl(const std::string& inName)
{
    if (inName == "OpenFinished")
    {
        if (!mOpenFinished)
            mOpenFinished = std::make_unique<SignalOf<void()>>();
        RegisterSignal<void()>(inName, mOpenFinished.get());
        return true;
    }
    return OpenGLRenderedSmartComponent::RegisterSignalImpl(inName);
}

bool ATopLevelComponent::RegisterSlotImpl(const std::string& inName)
{
    if (inName == "SetReferencePosition")
    {
        RegisterSlot<void(const std::string&)>(inName,
                                               [this](const std::string& inText) { SetReferencePosition(inText); });
        return true;
    }
    return OpenGLRenderedSmartComponent::RegisterSlotImpl(inName);
}

// -- Window ---------------------------------------------------------------------------------

AWindow::AWindow(const std::string& inName, const WindowAttribute& inAttributes)
    : ATopLevelComponent(inName, kCenterOnOpening), mTitle(inAttributes.title), mTitleHeight(inAttributes.titleHeight),
      mShowCloseButton(inAttributes.showCloseButton),
      mCloseButtonSide(inAttributes.closeButtonSize != 0 ? inAttributes.closeButtonSize
                                                         : std::max(inAttributes.titleHeight - 10, 40)),
      mTitleTextX(inAttributes.titleTextX), mTitleBgColour(inAttributes.titleBgColour),
      mTitleTextColour(inAttributes.titleTextColour), mTitleSeparatorColour(inAttributes.titleSeparatorColour)
{
    mOwnedCloseButton = std::make_unique<Button>(inName + "_Close", false);
    mCloseButton = mOwnedCloseButton.get();
    mCloseButton->setSize(mCloseButtonSide, mCloseButtonSide);
    mCloseButton->SetStateTextColours(mTitleTextColour.getARGB(), mTitleTextColour.getARGB());
    mCloseButton->SetTextColour(mTitleTextColour);
    // A cross that is drawn at all may take its own colour under the mouse.
    if (mTitleTextColour.getAlpha() != 0)
        mCloseButton->SetHoverTextColour(inAttributes.closeButtonHoverColour.getARGB());
    // The cross is a glyph of the product's own font ("Vorlake.ttf"); the
    // toolkit's stand-in for a missing font would draw an empty box.
    if (auto* lookAndFeel = dynamic_cast<ALookAndFeel*>(&getLookAndFeel()))
        mCloseButton->SetFont(lookAndFeel->GetGlyphFont(), false);
    mCloseButton->SetText(juce::String::charToString(static_cast<juce::juce_wchar>(0xE905)).toStdString());
    mCloseButton->setVisible(mShowCloseButton);
    addChildComponent(mCloseButton);
    Watch(mCloseButton);
    SetBackgroundColour(AColour::GetInstance()->GetColour("window-bg"));
    RegisterSlot<void(int)>("CloseOrOpenCloseButton", [this](int inValue) {
        mShowCloseButton = inValue == 0;
        mCloseButton->setVisible(mShowCloseButton);
    });
}

AWindow::~AWindow()
{
    Unwatch(mCloseButton);
}

void AWindow::GetWindowAttribute(const XmlNode& inNode, const std::string& /*inName*/, SShared& ioShared,
                                 WindowAttribute& outAttributes)
{
    const XmlNode* style = ioShared.GetStyleNode(&inNode);
    const AColour& colours = *AColour::GetInstance();
    outAttributes.title = XMLUtils::GetRequiredAttribute(ioShared, "window-title", &inNode, style);
    outAttributes.titleHeight =
        XMLUtils::GetAttributeWithMax<int>("title-height", &inNode, style, 26, ioShared.mDoubleConstants);
    outAttributes.showCloseButton = ReadTopLevelBool("show-close-button", inNode, style, true, ioShared);
    outAttributes.titleBgColour = AColour::GetOptionalColourAttribute("title-bg-color", &inNode, style,
                                                                      colours.GetColour("window-title-bg"), ioShared);
    outAttributes.titleTextColour = AColour::GetOptionalColourAttribute(
        "title-text-color", &inNode, style, colours.GetColour("window-title-text"), ioShared);
    outAttributes.closeButtonHoverColour = AColour::GetOptionalColourAttribute(
        "close-button-hover-color", &inNode, style, juce::Colour(SmartComponent::kUnsetColour), ioShared);
    outAttributes.titleSeparatorColour = AColour::GetOptionalColourAttribute(
        "title-separator-color", &inNode, style, colours.GetColour("window-title-text-inactive"), ioShared);
    outAttributes.titleTextX =
        XMLUtils::GetAttributeWithMax<float>("title-text-x", &inNode, style, -1.0f, ioShared.mDoubleConstants);
    outAttributes.closeButtonSize =
        XMLUtils::GetAttributeWithMax<int>("close-button-size", &inNode, style, 0, ioShared.mDoubleConstants);
}

void AWindow::UpdateAfterChildrenLoading()
{
    ATopLevelComponent::UpdateAfterChildrenLoading();
    mCloseButton->InheritRenderContext();
    mCloseButton->setVisible(mShowCloseButton);
    mCloseButton->SetFont(mCloseButton->GetTextFont().withHeight(GetTextFont().getHeight()), true);
    mCloseButton->mAlphaHitTestOff = true;
    const int s = mCloseButtonSide;
    const int margin = (mTitleHeight - s) / 2;
    mCloseButton->setBounds(getWidth() - s - margin, margin, s, s);
    if (mOwnedCloseButton)
        AddSmartChild(mOwnedCloseButton.release());
    // A window with no height yet keeps no title bar: the ratio of a zero
    // height is infinite (or not a number), and the bar's height computed from
    // it in PaintContent would be an undefined conversion to pixels.
    if (getHeight() > 0)
        mTitleRatio = static_cast<float>(mTitleHeight) / static_cast<float>(getHeight());
}

void AWindow::PaintContent(juce::Graphics& ioGraphics)
{
    ATopLevelComponent::PaintContent(ioGraphics);
    const float barHeight = static_cast<float>(getHeight()) * mTitleRatio;
    const int h = static_cast<int>(barHeight);
    ioGraphics.setColour(mTitleBgColour);
    ioGraphics.fillRect(0, 0, getWidth(), h);
    if (mTitleSeparatorColour.getAlpha() != 0)
    {
        ioGraphics.setColour(mTitleSeparatorColour);
        ioGraphics.fillRect(16.0f, barHeight, static_cast<float>(getWidth() - 32), 1.0f);
    }
    ioGraphics.setColour(mTitleTextColour);
    ioGraphics.setFont(GetTextFont());
    if (mTitleTextX < 0.0f)
        ioGraphics.drawText(mTitle, 0, 0, getWidth(), h, juce::Justification::centred, false);
    else
    {
        const int x = static_cast<int>(GetRenderScale() * mTitleTextX);
        ioGraphics.drawText(mTitle, x, 0, getWidth() - x, h, juce::Justification::centredLeft, false);
    }
}

void AWindow::OnWatchedClicked(SmartComponent* inComponent, const juce::MouseEvent& inEvent)
{
    if (inComponent != nullptr && inComponent == mCloseButton)
    {
        CloseComponent();
        return;
    }
    ATopLevelComponent::OnWatchedClicked(inComponent, inEvent);
}

} // namespace Vorlake::JuceVorlakeLib::DeclarativeUI
