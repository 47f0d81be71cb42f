// The base of every popup, dialog and floating panel: it lives hidden inside
// its parent and, when opened, lies over the parent's other children behind an
// overlay panel that takes the clicks beside it (transparent, or darkening the
// parent). It is centred or placed against a reference component, takes the
// keyboard focus and gives it back when it closes. Escape, a click on the
// overlay or the owner's own buttons close it, as its options say.
//
// AWindow adds a painted title bar, a title and a close button.
//
// Message thread only.
#pragma once

#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/ReferencePosition.h"
#include "widgets/display/OpenGLRenderedSmartComponent.h"

#include <memory>
#include <string>

namespace Vorlake::JuceVorlakeLib
{
class Button;
}

namespace Vorlake::JuceVorlakeLib::DeclarativeUI
{

class AccessibilityLayersManager;

class ATopLevelComponent : public OpenGLRenderedSmartComponent, public ReferencePositionHandler
{
public:
    // Option bits.
    static constexpr int kCloseOnClick = 1;
    static constexpr int kCloseOnEscape = 2;
    static constexpr int kDarkeningParent = 8;
    static constexpr int kCenterOnOpening = 16;
    static constexpr int kCaptureAllKeys = 32;

    ATopLevelComponent(const std::string& inTitle, int inOptions);
    ~ATopLevelComponent() override;

    int GetOptions() const { return mOptions; }
    void SetOptions(int inOptions) { mOptions = inOptions; }

    bool keyPressed(const juce::KeyPress& inKey) override;
    void UpdateAfterChildrenLoading() override;
    void InitAfterAllGUILoaded(SShared& ioShared) override;
    void LayoutChildren() override;
    void OpenComponent() override;
    void CloseComponent() override;
    // Reads the option, darkening, reference and overlay attributes of the node.
    virtual void InitFromXml(const XmlNode& inNode, const std::string& inName, SShared& ioShared);

    // Places the component against its reference, or centred in its parent.
    void UpdatePosition();
    // The reference the next placement uses, until the next close.
    void SetReferencePosition(const std::string& inName);

    // What the component watches (its overlay, its parent, the focus owner).
    virtual void OnWatchedClicked(SmartComponent* inComponent, const juce::MouseEvent& inEvent);
    virtual void OnWatchedResized(SmartComponent* inComponent);
    virtual void OnWatchedDeleted(SmartComponent* inComponent);

    SmartComponent& GetTransparentPanel() { return *mTransparentPanel; }
    SmartComponent* GetParentSmartComponent() const { return mParentComponent; }
    SmartComponent* GetFocusOwner() const { return mFocusOwner; }
    juce::Colour GetDarkeningColour() const { return mDarkeningColour; }
    bool IsTransparentOverlayDisabled() const { return mDisableTransparentOverlay; }
    // Factory-made components start closed; the popups of other classes
    // decide for themselves.
    void SetStartsClosed(bool inClosed) { mStartsClosed = inClosed; }

protected:
    bool RegisterSignalImpl(const std::string& inName) override;
    bool RegisterSlotImpl(const std::string& inName) override;
    // Routes the component's clicks, resizes and deletion to the On... hooks.
    void Watch(SmartComponent* inComponent);
    void Unwatch(SmartComponent* inComponent);

private:
    class Watcher;

    std::unique_ptr<SignalOf<void()>> mOpenFinished;
    std::unique_ptr<SmartComponent> mTransparentPanel;
    std::unique_ptr<Watcher> mWatcher;
    SmartComponent* mParentComponent = nullptr;
    SmartComponent* mFocusOwner = nullptr;
    AccessibilityLayersManager* mAccessibilityLayers = nullptr;
    int mOptions;
    juce::Colour mDarkeningColour{juce::Colours::black.withAlpha(static_cast<juce::uint8>(128))};
    bool mDisableTransparentOverlay = false;
    bool mStartsClosed = false;
    ReferencePosition mXmlReferencePosition;
    // The file's placement as the build put it in force (explicit
    // coordinates taken as fractions of the parent): what a close restores.
    ReferencePosition mOpeningReferencePosition;
};

struct WindowAttribute
{
    std::string title;
    int titleHeight = 26;
    bool showCloseButton = true;
    juce::Colour titleBgColour;
    juce::Colour titleTextColour;
    juce::Colour closeButtonHoverColour{SmartComponent::kUnsetColour};
    juce::Colour titleSeparatorColour;
    float titleTextX = -1.0f;
    int closeButtonSize = 0;
};

class AWindow : public ATopLevelComponent
{
public:
    AWindow(const std::string& inName, const WindowAttribute& inAttributes);
    ~AWindow() override;

    // Fails through the required-attribute reader when "window-title" is missing.
    static void GetWindowAttribute(const XmlNode& inNode, const std::string& inName, SShared& ioShared,
                                   WindowAttribute& outAttributes);

    void UpdateAfterChildrenLoading() override;
    void PaintContent(juce::Graphics& ioGraphics) override;
    void OnWatchedClicked(SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;

    Button& GetCloseButton() { return *mCloseButton; }
    int GetCloseButtonSide() const { return mCloseButtonSide; }
    float GetTitleRatio() const { return mTitleRatio; }
    const std::string& GetTitle() const { return mTitle; }

private:
    std::string mTitle;
    int mTitleHeight;
    float mTitleRatio = 0.0f;
    bool mShowCloseButton;
    int mCloseButtonSide;
    // Owned here until the children are loaded, then by the window's named children.
    std::unique_ptr<Button> mOwnedCloseButton;
    Button* mCloseButton = nullptr;
    float mTitleTextX;
    juce::Colour mTitleBgColour;
    juce::Colour mTitleTextColour;
    juce::Colour mTitleSeparatorColour;
};

} // namespace Vorlake::JuceVorlakeLib::DeclarativeUI
