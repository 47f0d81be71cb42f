// The widget base of the declarative UI: a JUCE component that owns its XML
// children in named layout records and places them again whenever it is
// resized, publishes named signals and slots, carries its look in three states
// (normal, hover, disabled), reads the common XML attributes, paints itself
// with cached images, component effects or OpenGL, and reports mouse,
// keyboard, focus, size, visibility and deletion events to its listeners.
//
// Message thread only. Every entry from the toolkit (mouse, keys, focus,
// resized, moved, timers and asynchronous updates of derived widgets) is
// guarded: an exception from a listener, a slot or a setter is logged in "gui"
// and stops that event only, so it never unwinds into the toolkit or the host.
#pragma once

#include "DeclarativeUI/AttributesTable.h"
#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/SignalSignatures.h"
#include "DeclarativeUI/Signals.h"
#include "DeclarativeUI/Slots.h"
#include "graphics/ADrawable.h"
#include "graphics/ComponentFX.h"

#include "basictools/XmlTools.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <climits>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
class BaseLookAndFeel;
class RenderContext;
} // namespace Vorlake::JuceVorlakeLib

namespace Vorlake::JuceVorlakeLib::DeclarativeUI
{

class SShared;
class SmartComponent;
class AccessibilityLayer;

// What a widget's parameter binding adds to its signals and slots: the
// component asks it for names that its own catalogue does not know.
class ISignalSlotRegistration
{
public:
    virtual ~ISignalSlotRegistration() = default;
    virtual bool CreateSignal(SmartComponent& ioComponent, const std::string& inName) = 0;
    virtual bool CreateSlot(SmartComponent& ioComponent, const std::string& inName) = 0;
};

// Properties of a component as an item of a flex container; -1 means not set.
struct FlexItemRecord
{
    int mAlignSelf = 0;
    int mOrder = 0;
    int mFlex = -1;
    int mMinWidth = 0;
    int mMaxWidth = -1;
    int mMinHeight = 0;
    int mMaxHeight = -1;
    int mMarginLeft = -1;
    int mMarginRight = -1;
    int mMarginTop = -1;
    int mMarginBottom = -1;
    bool mForceScaleResize = true;
};

// Opens a url in the user's browser; replaceable so that tests (and hosts
// without a browser) see what would be opened.
using UrlLauncher = std::function<void(const std::string&)>;

class SmartComponent : public juce::Component,
                       public ADrawable,
                       public IDrawable::RepaintHandler,
                       public Slots,
                       public Signals
{
public:
    // The scale modes of a child in its parent's layout.
    enum ScaleMode
    {
        kFixed = 0,
        kProportional = 1,
        kUsingScale = 2,
        kUsingDesktopScale = 3,
    };

    // The signals of the component, in holder order.
    enum SignalId
    {
        kComponentChanged,
        kMouseDown,
        kMouseDownVoid,
        kMouseUpVoid,
        kMouseClick,
        kMouseDoubleClickVoid,
        kMouseHover,
        kIsVisible,
        kIsNotVisible,
        kVisibilityChanged,
        kSwitchToVisible,
        kSwitchToNotVisible,
        kIsShown,
        kEnablementChanged,
        kHeightChanged,
        kWidthChanged,
        kComponentDraggedY,
        kTextChanged,
        kTextChangedVoid,
        kNewTooltipMessage,
        kSignalCount
    };

    // One named child and where it goes when the parent is resized.
    struct LayoutRecord
    {
        std::string mName;
        std::unique_ptr<SmartComponent> mChild;
        double mRelX = 0, mRelY = 0, mRelW = 0, mRelH = 0;
        double mUnscaledX = 0, mUnscaledY = 0, mUnscaledW = 0, mUnscaledH = 0;
    };

    // The colour that means "not set": transparent white.
    static constexpr juce::uint32 kUnsetColour = 0x00FFFFFFu;
    static constexpr const char* kNoImage = "NO_IMAGE";

    explicit SmartComponent(const juce::String& inName = {});
    ~SmartComponent() override;

    // -- Toolkit hooks ------------------------------------------------------------
    bool IsCachedRendering() const override;
    juce::Rectangle<int> GetBoundsWithEffects() const override;
    bool GetChildrenClipPath(juce::Path& outPath) const override;
    void UpdateCachedImages() override;

    // -- Toolkit overrides --------------------------------------------------------
    void mouseMove(const juce::MouseEvent& inEvent) override;
    void mouseEnter(const juce::MouseEvent& inEvent) override;
    void mouseExit(const juce::MouseEvent& inEvent) override;
    void mouseDown(const juce::MouseEvent& inEvent) override;
    void mouseDrag(const juce::MouseEvent& inEvent) override;
    void mouseUp(const juce::MouseEvent& inEvent) override;
    void mouseDoubleClick(const juce::MouseEvent& inEvent) override;
    void setVisible(bool inVisible) override;
    void enablementChanged() override;
    void paint(juce::Graphics& ioGraphics) override;
    void paintOverChildren(juce::Graphics& ioGraphics) override;
    bool keyPressed(const juce::KeyPress& inKey) override;
    void focusGained(FocusChangeType inCause) override;
    void focusLost(FocusChangeType inCause) override;
    // While the keyboard navigation moves the focus from this component
    // (mFocusMoveTarget set), the next and previous components are its
    // target, so that the toolkit's sibling move gives it the focus with the
    // Tab cause; otherwise the toolkit's own traverser.
    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;
    void resized() override;
    void moved() override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    // -- Life cycle hooks -----------------------------------------------------------
    virtual void RenderOpenGL(juce::Point<int> inOrigin);
    // One child's pass of the OpenGL traversal: its area (inBounds in this
    // component's coordinates) pushed and applied around its RenderOpenGL;
    // inRootHeight is RenderRootHeight's answer.
    void RenderChildOpenGL(SmartComponent& ioChild, juce::Rectangle<int> inBounds, juce::Point<int> inOrigin,
                           int inRootHeight);
    // The height of the render target in the render thread's copy; -1 when
    // the context has no root.
    int RenderRootHeight(const RenderContext& inContext) const;
    virtual void UpdateAfterChildrenLoading() {}
    virtual void InitAfterAllGUILoaded(SShared& /*ioShared*/) {}
    virtual void InitAsynchronouslyAtTheEnd() {}
    virtual void PaintContent(juce::Graphics& ioGraphics);
    // The ring of a keyboard focus that came by Tab (see focusGained).
    static constexpr juce::uint32 kKeyboardFocusColour = 0xFF5CE1FF;
    bool IsKeyboardFocusShown() const { return mKeyboardFocusShown; }
    void PaintKeyboardFocusRing(juce::Graphics& ioGraphics) const;
    void ShowKeyboardFocus(bool inShown);
    virtual void PaintDisabledOverlay(juce::Graphics& ioGraphics);
    virtual void PaintDebugFrame(juce::Graphics& ioGraphics);
    virtual void PrepareForPaint() {}
    virtual void RenderOpenGLContent() {}
    // OpenGL context created / about to close: passed to every SmartComponent child.
    virtual void PropagateToChildrenA();
    virtual void PropagateToChildrenB();
    virtual bool IsOpenGLRendered() const { return mOpenGLRendered; }
    virtual void InheritRenderContext();
    virtual void RegisterOpenGLUse();
    virtual void UpdateReferenceBounds();
    virtual void LayoutChildren();
    // Lays the widget out again after its content changed; forwarded to every named child.
    virtual void RefreshLayout();
    // The editor moved to a display of another scale; forwarded to every named
    // child, which re-reads what depends on the display.
    virtual void RefreshForDisplay();
    virtual void NotifyScaleChanged();
    virtual void SetComponentSize(int inWidth, int inHeight);
    // Zoom of the named children: above 0 they keep their design bounds (the
    // unscaled layout values) and are drawn and hit-tested through a uniform
    // scale of it, so text and paths stay sharp at any size; 0 (the default)
    // lays them out by their scale modes. Lays the children out again.
    void SetContentScale(float inScale);
    float GetContentScale() const { return mContentScale; }
    // The scale this component's parent draws it at (1 when none).
    float GetScaleFromParent() const { return mScaleFromParent; }
    virtual void SetComponentHeight(int inHeight);
    virtual void SetComponentWidth(int inWidth);
    virtual int GetAvailableHeight() const;
    // The render context's scale; 1 without a context.
    virtual float GetRenderScale() const;
    // Render thread, inside this component's RenderOpenGL: output pixels per
    // unit of this component (the context's pixel scale times the scale of
    // the transform it is rendered through, the content zoom included); 1
    // without a context. Frame buffers and widths given in pixels follow it.
    float GetOpenGLPixelScale() const;
    virtual juce::Rectangle<int> GetScaledBounds() const;
    virtual void UpdateOnColorChanged() {}
    virtual void OpenComponent() { setVisible(true); }
    virtual void CloseComponent() { setVisible(false); }
    virtual void OpenOrClose(int inValue);
    virtual void CloseOrOpen(int inValue);
    virtual std::string GetCurrentBackgroundImageName() const;
    virtual void SetURL(const std::string& inUrl);
    virtual bool GetShouldSaveBounds() const { return mShouldSaveBounds; }
    virtual void SetShouldSaveBounds(bool inSave) { mShouldSaveBounds = inSave; }
    virtual void NotifyShownChanged(bool inShown);
    virtual void SetComponentAlpha(float inAlpha, bool inRecursive);
    virtual void SetClickOnReturnKey(bool inClick) { mClickOnReturnKey = inClick; }
    // The component's image. inForce redraws it even when it is the image
    // already shown (an OpenGL widget also drops the frames it uploaded).
    virtual void SetBackgroundDrawable(const juce::Image& inImage, bool inForce);
    virtual bool IsHovered() const;
    // Draws the component as hovered whatever the pointer does (simulated input).
    void SetForcedHover(bool inHovered) { mForcedHover = inHovered; }
    bool IsForcedHover() const { return mForcedHover; }
    virtual void AddSmartChild(SmartComponent* inChild);
    virtual void ForgetSmartChild(SmartComponent* inChild);
    virtual SmartComponent* ReleaseSmartChild(const std::string& inName);
    virtual void DeleteSmartChild(SmartComponent* inChild);
    virtual void DeleteAllSmartChildren();
    virtual bool UsesOpenGL() const;
    virtual void SetSizeFromImage(const std::string& inImageName);
    virtual juce::Point<int> GetTooltipPosition() const { return mPopupPosition; }
    virtual void SetAccessibilityTexts(const juce::String& inTitle, const juce::String& inDescription,
                                       const juce::String& inHelp, bool inNotify);
    // Widget classes read their further common attributes here (last step of
    // the common pass).
    virtual void ReadExtraAttributes(const XmlNode* /*inNode*/, const XmlNode* /*inStyleNode*/, SShared& /*ioShared*/)
    {
    }
    // The accessibility press: a Return key press (a click by default).
    virtual void Press();
    // Flex containers answer true; their children read the flex item attributes.
    virtual bool IsFlexContainer() const { return false; }
    // Whether the component's text is laid out on several lines.
    virtual bool IsTextMultiline() const { return GetTextDrawable().GetLayoutMode() == TextDrawable::kMultiLine; }
    // The outline that shadows follow, in local coordinates: the whole shape,
    // or (inner) the part inside the border.
    virtual juce::Path GetEffectShape(bool inInner) const;

    // -- Attributes ---------------------------------------------------------------
    const AttributesTable& GetAttributes() const override;
    // Reads the common attributes of a component node (bounds, looks, flags,
    // layout variables); throws CException with the failing attribute's text.
    // Without inPlace the component keeps its bounds: a node that gives no
    // geometry (a manager that is never drawn in place) still has its looks.
    static void GetSmartComponentAttribute(const XmlNode* inNode, SmartComponent* ioComponent, SShared& ioShared,
                                           bool inPlace = true);
    void ReadFlexItemAttributes(const XmlNode* inNode, const XmlNode* inStyleNode, SShared& ioShared);
    // The attributes of the widget's own class, read last by the generic
    // reading: the bounds are known by then.
    virtual void ReadSpecificAttributes(const XmlNode& /*inNode*/, const XmlNode* /*inStyleNode*/,
                                        SShared& /*ioShared*/)
    {
    }
    // A look-and-feel of the component's own from a "lookandfeel" element.
    void SetOwnLookAndFeel(const XmlNode* inNode, SShared& ioShared);
    // The drawables of a "graphics" child, painted after the text.
    void ReadExtraDrawables(const XmlNode* inGraphics, SShared& ioShared);

    // -- Signals and slots --------------------------------------------------------
    // "BgColor" -> "bg-color"; the last capital of a run that starts a word
    // gets the hyphen ("HTMLText" -> "html-text").
    static std::string ToAttributeName(std::string_view inCamelCase);
    // The signal of that id when somebody asked for it, else null.
    template <class Sig>
    SignalOf<Sig>* GetSignalHolder(SignalId inId) const
    {
        return static_cast<SignalOf<Sig>*>(mSignalHolders[static_cast<std::size_t>(inId)].get());
    }

    // -- Children -----------------------------------------------------------------
    SmartComponent* GetNamedChildAt(int inIndex) const;
    int GetNumNamedChildren() const { return static_cast<int>(mChildRecords.size()); }
    // The named child (records in order, then their subtrees when recursive);
    // logs one info line at the outermost call when nothing is found.
    SmartComponent* FindChild(std::string_view inName, bool inRecursive, int inDepth = 0) const;
    SmartComponent* GetRequiredChild(std::string_view inName, bool inRecursive, const std::string& inMessage = {});
    template <class T>
    T* GetRequiredChildAs(std::string_view inName, bool inRecursive)
    {
        SmartComponent* child = GetRequiredChild(inName, inRecursive);
        if (T* typed = dynamic_cast<T*>(child))
            return typed;
        ThrowWrongChildType(inName);
    }
    std::unique_ptr<SmartComponent> DetachChild(std::string_view inName, bool inRecursive, int inDepth = 0);
    void UpdateLayoutRecord(const SmartComponent* inChild, int inX, int inY, int inWidth, int inHeight);
    // Only one axis of the child's record: its relative and unscaled length
    // (the height with inHeight, else the width). Position and the other
    // dimension keep what the record held.
    void UpdateLayoutRecordLength(const SmartComponent* inChild, bool inHeight, int inLength);
    void UpdateLayoutRecordInParent();
    const std::vector<LayoutRecord>& GetChildRecords() const { return mChildRecords; }
    const std::string& GetLastChildName() const { return mLastChildName; }
    void SetRotation(float inDegrees);
    float GetRotation() const { return mRotation; }
    std::string DescribeForLog(int inX, int inY) const;
    int GetScaleMode() const { return mScaleMode; }
    void SetScaleMode(int inMode) { mScaleMode = inMode; }
    bool GetRequestedVisible() const { return mRequestedVisible; }
    // Runs once, when setVisible is about to show the hidden component: work
    // done there (children made, say) happens off screen, so that what is
    // added costs no repaint and no window-state query of its own.
    void SetBeforeFirstShow(std::function<void()> inHook) { mBeforeFirstShow = std::move(inHook); }
    // The nearest SmartComponent among the ancestors, or null.
    SmartComponent* GetSmartParent() const;
    // Repaints an area of a descendant, given in the coordinates of the
    // descendant's parent (which may be a plain component between the two):
    // at the render scale, grown by the descendant's effect margins.
    void RepaintChildArea(const SmartComponent& inChild, int inX, int inY, int inWidth, int inHeight);

    // -- Text and images ----------------------------------------------------------
    void SetText(const std::string& inText) override;
    void FitHeightToText(const std::string& inText, int inExtra);
    // The font the component's text is drawn with.
    virtual juce::Font GetTextFont() const { return GetTextDrawable().GetFont(); }
    void FitWidthToText();
    bool LoadNamedImage(const std::string& inName, const std::string& inPath, bool inSearch = true);
    bool LoadNamedImageStrip(const std::string& inName, const std::string& inPath);
    bool LoadBackgroundImages(const std::string& inPath);
    void RemoveNamedImage(const std::string& inName) { mNamedImages.erase(inName); }
    // Records a resolved path under a name without loading a bitmap (images
    // drawn from their file, such as svg drawables).
    void SetNamedImagePath(const std::string& inName, const std::string& inPath) { mNamedImages[inName] = inPath; }
    bool HasNamedImage(const std::string& inName) const { return mNamedImages.count(inName) != 0; }
    juce::Image FindNamedImage(const std::string& inName) const;
    bool GetNamedImageSize(const std::string& inName, int& outWidth, int& outHeight) const;
    bool GetNamedImageFrameSize(const std::string& inName, int inFrame, int& outWidth, int& outHeight) const;
    juce::Image GetNamedImageFrame(const std::string& inName, int inFrame) const;
    std::string GetNamedImagePath(const std::string& inName) const;

    // -- Listeners and events -----------------------------------------------------
    void AddListener(ISmartComponentListener* inListener);
    void RemoveListener(ISmartComponentListener* inListener);
    const std::set<ISmartComponentListener*>& GetListeners() const { return mComponentListeners; }
    void LogGuiEvent(const char* inEventName, const juce::MouseEvent& inEvent) const;
    void EndUnboundedDrag(const juce::MouseEvent& inEvent, std::optional<juce::Point<int>> inScreenPoint = {});
    // Runs a toolkit entry: an exception is logged in "gui" (naming the entry
    // and this component) and goes no further. Derived widgets wrap their own
    // timer and asynchronous callbacks with it.
    void Guarded(const char* inEntry, const std::function<void()>& inCall) noexcept;
    // Replaces the url launcher of every component (null: the system browser).
    static void SetUrlLauncher(UrlLauncher inLauncher);
    // Whether a url may be opened: http, https and mailto only.
    static bool IsOpenableUrl(const std::string& inUrl);
    // The toolkit's repaint on mouse enter and exit, remembered (the toolkit
    // has no getter for it).
    void SetRepaintOnMouseActivity(bool inRepaint)
    {
        mRepaintOnMouseActivity = inRepaint;
        setRepaintsOnMouseActivity(inRepaint);
    }
    bool GetRepaintOnMouseActivity() const { return mRepaintOnMouseActivity; }
    void SetClickOnMouseDown(bool inOnDown) { mClickOnMouseDown = inOnDown; }
    bool GetClickOnMouseDown() const { return mClickOnMouseDown; }
    // Off: a click is no longer reported to the listeners' onSmartComponentClicked
    // (a component that handles its own clicks and must not report them twice).
    void SetClickNotification(bool inOn) { mNotifyClicks = inOn; }
    bool GetClickNotification() const { return mNotifyClicks; }
    void SetReactToMouseWhenDisabled(bool inReact) { mReactToMouseWhenDisabled = inReact; }
    bool GetReactToMouseWhenDisabled() const { return mReactToMouseWhenDisabled; }
    // The toolkit's setEnabled, keeping the component's own state: the
    // toolkit's isEnabled folds in the parents, so under a disabled parent it
    // cannot tell a control that is disabled itself.
    void setEnabled(bool inEnabled)
    {
        mDisabledItself = !inEnabled;
        juce::Component::setEnabled(inEnabled);
    }
    bool IsDisabledItself() const { return mDisabledItself; }
    const std::string& GetURL() const { return mUrl; }

    // -- Looks ------------------------------------------------------------------------
    enum LookState
    {
        kNormalLook,
        kHoverLook,
        kDisabledLook
    };
    enum LookColour
    {
        kBackgroundColour,
        kBorderColour,
        kTextColour,
        kForegroundColour
    };
    // One colour of one look; the hover and disabled looks take what they do
    // not set from the normal look. The unset colour clears it.
    void SetLookColour(LookColour inWhich, LookState inState, juce::Colour inColour);
    // The colour in effect (own, else the normal look's); transparent black
    // when none is set.
    juce::Colour GetLookColour(LookColour inWhich, LookState inState) const;
    void SetLookBorderDisplayed(bool inDisplayed);
    void SetLookTextUnderlined(bool inUnderlined);
    // The look of the current state: disabled, else hover, else normal.
    LookState GetCurrentLookState() const;
    virtual ADrawable& GetCurrentDrawable();
    const ADrawable& GetCurrentDrawable() const { return const_cast<SmartComponent*>(this)->GetCurrentDrawable(); }
    ADrawable& GetLook(LookState inState);
    const ADrawable& GetLook(LookState inState) const { return const_cast<SmartComponent*>(this)->GetLook(inState); }
    // The shape of the current look, or the part inside its border.
    juce::Path GetShapePath() const;
    juce::Path GetInnerBorderPath() const;
    // Repaints when a drawable that is shown changed.
    void OnDrawableChanged(IDrawable* inDrawable) override;
    // An independent copy of a drawable of a copyable class (null for null);
    // throws for any other class.
    static std::unique_ptr<IDrawable> CopyDrawable(const IDrawable* inDrawable);
    // Drawables painted after the text (the "graphics" child), in order.
    void AddExtraDrawable(std::unique_ptr<IDrawable> inDrawable);
    const std::vector<std::unique_ptr<IDrawable>>& GetExtraDrawables() const { return mExtraDrawables; }
    // Hands the extra drawables over; the component no longer paints them.
    std::vector<std::unique_ptr<IDrawable>> TakeExtraDrawables();

    // -- Drawing ------------------------------------------------------------------
    void SetRenderContext(RenderContext* inContext) override;
    void SetOpenGLRendered(bool inRendered) { mOpenGLRendered = inRendered; }
    // Switches painting from a cached image of the component on or off; the
    // image is made again at the next paint pass when it is dirty.
    void SetCachedImageInUse(bool inInUse, bool inDirty);
    bool IsCachedImageInUse() const { return mCachedImageValid; }
    // While suspended, the component's tree is left out of OpenGL drawing (a
    // view skips its frames); read on the render thread.
    void SetDrawingSuspended(bool inSuspended) { mDrawingSuspended.store(inSuspended); }
    bool IsDrawingSuspended() const { return mDrawingSuspended.load(); }
    juce::Image RenderToCachedImage();
    void CompositeOpenGLContent(juce::Graphics& ioGraphics);
    void TriggerOpenGLRepaint();
    void CopyLookFrom(const SmartComponent& inSource);
    void SetSelected(bool inSelected)
    {
        mDebugSelected = inSelected;
        repaint();
    }
    // Whether the widget editor's selection tool has this component selected.
    bool IsSelected() const { return mDebugSelected; }
    // The component's own widget behaviour ignores Shift+clicks while set:
    // the debug tool keeps them for its component mover.
    void SetShiftClickReserved(bool inReserved) { mClickFlags[1] = inReserved; }
    bool IsShiftClickReserved() const { return mClickFlags[1]; }
    void SetBuildFlags(int inFlags) { mBuildFlags = inFlags; }
    int GetBuildFlags() const { return mBuildFlags; }
    ComponentFXList* GetComponentFX() const { return mComponentFx.get(); }
    void SetComponentFX(std::unique_ptr<ComponentFXList> inEffects) { mComponentFx = std::move(inEffects); }

    // -- Plain fields read and written by the attribute pass, the table and widgets.
    FlexItemRecord mFlexItem;
    juce::Rectangle<float> mExcludedRegion;
    juce::Rectangle<double> mPaintingExtension;
    juce::Rectangle<int> mXmlBounds;
    juce::Colour mDisableColour{static_cast<juce::uint8>(0x55), static_cast<juce::uint8>(0x55),
                                static_cast<juce::uint8>(0x55), static_cast<juce::uint8>(212)};
    juce::Colour mOpenGLOverlayColour{kUnsetColour};
    bool mBackgroundNoise = false;
    float mNoiseAlpha = 1.0f;
    bool mCheckBounds = true;
    bool mReactToMouseWhenDisabled = false;
    bool mDisabledItself = false;
    bool mAlphaHitTestOff = false;
    float mAlphaHitTestThreshold = 64.0f / 255.0f;
    bool mBackgroundImageCorners = false;
    float mBackgroundImageMarginX = 0.0f;
    float mBackgroundImageMarginY = 0.0f;
    bool mClipChildren = false;
    bool mClipInsideBorders = false;
    bool mFitHeightToText = false;
    bool mFitWidthToText = false;
    int mFitToTextMargin = 0;
    bool mClickFlags[2] = {false, false};
    juce::Point<int> mPopupPosition{INT_MAX, INT_MAX};
    int mTooltipOffsetXLeft = 0;
    int mTooltipOffsetX = 0;
    int mTooltipOffsetY = 0;
    bool mTooltipOnLeft = false;
    int mTooltipDelayMs = 350;
    juce::Component* mTooltipContainer = nullptr;
    bool mTooltipOnlyParamName = false;
    std::string mTooltip;
    bool mForcedHover = false;
    // The parameter binding of the same widget (not owned), or null.
    ISignalSlotRegistration* mViewControlled = nullptr;
    // The keyboard-navigation layer that added the component last (not owned), or null.
    AccessibilityLayer* mAccessibilityLayer = nullptr;
    // The component a Tab or shortcut move under way gives the focus to.
    juce::Component* mFocusMoveTarget = nullptr;
    // The keyboard focus came by the keyboard (Tab): the component draws its
    // focus ring until the focus leaves or the mouse presses it.
    bool mKeyboardFocusShown = false;
    // When the mouse last pressed the component (the millisecond counter).
    juce::uint32 mLastMouseDownMs = 0;

protected:
    // Lazy creation of the catalogue's signals and slots (derived widgets
    // answer their own names first and fall back on these).
    bool RegisterSignalImpl(const std::string& inName) override;
    bool RegisterSlotImpl(const std::string& inName) override;
    virtual bool CreateSignal(const std::string& inName);
    virtual bool CreateSlot(const std::string& inName);
    bool CreateAttributeSlot(const std::string& inName);

    // Emits the signal of that id when it exists.
    void Emit(SignalId inId);
    void Emit(SignalId inId, int inValue);
    void Emit(SignalId inId, const std::string& inValue);

    // Calls every listener over a snapshot of the set, skipping those removed
    // (or destroyed) since the snapshot was taken.
    void NotifyListeners(const std::function<void(ISmartComponentListener&)>& inCall);
    bool IsEnabledForMouse() const { return isEnabled() || mReactToMouseWhenDisabled; }
    void OpenUrlIfAny();
    void SimulateClick();
    static juce::MouseEvent MakeSyntheticMouseEvent(juce::Component& inComponent);

private:
    struct ComponentAccessibilityHandler;
    [[noreturn]] static void ThrowWrongChildType(std::string_view inName);
    void PaintExcluding(juce::Graphics& ioGraphics, const std::function<void()>& inPaint);
    juce::Rectangle<int> GetEffectsArea() const;
    void PaintEffects(juce::Graphics& ioGraphics, int inLayer);

    bool mDebugSelected = false;
    std::unique_ptr<ComponentFXList> mComponentFx;
    bool mCachedImageValid = false;
    bool mCachedImageDirty = false;
    bool mInsideCachedAncestor = false;
    std::atomic<bool> mDrawingSuspended{false};
    juce::Image mCachedImage;
    juce::Image mBackgroundOverride;
    std::string mUrl;
    float mRotation = 0.0f;
    float mContentScale = 0.0f;
    float mScaleFromParent = 1.0f;
    bool mShouldSaveBounds = true;
    bool mOpenGLRendered = false;
    bool mRequestedVisible = true;
    std::function<void()> mBeforeFirstShow;
    std::unordered_map<std::string, std::string> mNamedImages;
    std::unique_ptr<BaseLookAndFeel> mOwnLookAndFeel;
    bool mClickOnReturnKey = true;
    bool mClickOnMouseDown = false;
    bool mNotifyClicks = true;
    std::set<ISmartComponentListener*> mComponentListeners;
    // Listeners removed while a notification walks its snapshot.
    std::set<ISmartComponentListener*>* mRemovedDuringNotification = nullptr;
    std::vector<LayoutRecord> mChildRecords;
    int mScaleMode = kProportional;
    std::string mLastChildName;
    std::array<std::unique_ptr<boost::signals2::signal_base>, kSignalCount> mSignalHolders;
    int mBuildFlags = 0;
    ADrawable mHoverDrawable;
    ADrawable mDisabledDrawable;
    std::vector<std::unique_ptr<IDrawable>> mExtraDrawables;
    bool mRepaintOnMouseActivity = false;

    friend class SmartComponentAttributes;
};

} // namespace Vorlake::JuceVorlakeLib::DeclarativeUI
