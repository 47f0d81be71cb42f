// A viewport over one of the widget's XML children (the attached component)
// that the user zooms by dragging, with two optional zoom buttons and a reset
// on control + double click. It can stretch the attached component to its
// width, follow the attached component's height or width, keep headers pinned
// to an edge while the content scrolls, scroll while something is dragged
// near its edges, and it tells others when it scrolls ("IsScrolling").
#pragma once

#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/SmartComponent.h"
#include "widgets/zoomable/VorlakeViewport.h"

#include <juce_events/juce_events.h>

#include <memory>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
namespace DeclarativeUI
{
class UIBuilder;
}
class ZoomableHeader;

class ZoomableComponent : public DeclarativeUI::SmartComponent,
                          public DeclarativeUI::ISmartComponentListener,
                          public juce::MultiTimer,
                          public VorlakeViewport::IListener
{
public:
    enum Axis
    {
        kVertical = 0,
        kHorizontal = 1
    };
    enum TimerId
    {
        kScrollTimer = 0,
        kAutoScrollTimer = 1
    };
    static constexpr int kScrollQuietMs = 500;

    ZoomableComponent(const std::string& inName, const std::string& inAttachedName, bool inZooming, bool inStretchWidth,
                      bool inButtonCombos, bool inUseKeyboard);
    ~ZoomableComponent() override;
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);
    void ReadAttributes(const XmlNode& inNode, DeclarativeUI::SShared& ioShared);

    virtual void ScrollBy(int inAxis, int inDelta);
    virtual void AutoScroll(int inX, int inY, int inDistanceFromEdge, int inMaxSpeed);
    void UpdateLayout();
    void StartAutoScroll(int inY);
    void ZoomAround(int inAxis, double inFactor, juce::Point<int> inAnchor);
    void SetScrollbarWidth(int inWidth);
    // The thumb or background colour of both bars.
    void SetScrollbarColour(int inColourId, juce::Colour inColour);

    void UpdateAfterChildrenLoading() override;
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared) override;
    void LayoutChildren() override;
    void RefreshLayout() override;
    // The attached component is told, then the viewport, the children and the
    // scroll bars are laid out for the new scale.
    void NotifyScaleChanged() override;
    void NotifyShownChanged(bool inShown) override;
    // The attached component sits in the viewport, out of the child list the
    // base traversals walk: context creation and closing and the OpenGL pass
    // reach it from here.
    void PropagateToChildrenA() override;
    void PropagateToChildrenB() override;
    void RenderOpenGL(juce::Point<int> inOrigin) override;
    const DeclarativeUI::AttributesTable& GetAttributes() const override;
    void setVisible(bool inVisible) override;
    void mouseDown(const juce::MouseEvent& inEvent) override;
    void mouseDrag(const juce::MouseEvent& inEvent) override;
    void mouseUp(const juce::MouseEvent& inEvent) override;
    void mouseDoubleClick(const juce::MouseEvent& inEvent) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void OnResized(DeclarativeUI::SmartComponent* inComponent) override;
    void OnViewportAreaChanged(const juce::Rectangle<int>& inNewArea) override;
    void timerCallback(int inTimerId) override;

    VorlakeViewport& GetViewport() { return *mViewport; }
    DeclarativeUI::SmartComponent* GetAttached() const { return mAttached; }
    void AddHeader(ZoomableHeader* inHeader) { mHeaders.push_back(inHeader); }
    bool IsScrolling() const { return mScrolling; }
    int GetAutoScrollStep() const { return mAutoScrollStep; }
    float GetScrollProportionX() const { return mScrollProportionX; }
    float GetScrollProportionY() const { return mScrollProportionY; }
    bool GetAllowVerticalBar() const { return mShowVerticalBar; }
    bool GetAllowHorizontalBar() const { return mShowHorizontalBar; }

private:
    void SetViewPositionProportionately(double inX, double inY);
    // x moves by (anchor - x) x inGrowth and the width is scaled by inFactor.
    // A drag gives its growth itself: taken back from 1 + growth it lost a
    // bit, and 20 % of a 50-pixel lever came out as 9 pixels, not 10.
    void ZoomHorizontally(double inGrowth, double inFactor, int inAnchorX);
    void StoreScrollProportions();

    std::unique_ptr<VorlakeViewport> mViewport;
    std::string mAttachedName;
    DeclarativeUI::SmartComponent* mAttached = nullptr;
    bool mZooming = true;
    bool mZoomDragActive = false;
    bool mStretchWidth = false;
    juce::Point<float> mMouseDownScreen;
    int mLastMouseX = -1;
    int mLastMouseY = -1;
    int mDefaultScrollX = 0;
    int mDefaultScrollY = 0;
    float mScrollProportionX = 0.0f;
    float mScrollProportionY = 0.0f;
    bool mResizeOnlyOnScaleChange = false;
    float mLastRenderScale = 0.0f;
    int mAutoScrollStep = 0;
    DeclarativeUI::SmartComponent* mZoomInButton = nullptr;
    DeclarativeUI::SmartComponent* mZoomOutButton = nullptr;
    bool mButtonCombos = true;
    bool mScrollXOnDrag = true;
    bool mUseKeyboard = true;
    bool mForceScrollToEnd = false;
    double mAspectRatio = -1.0;
    double mLastAspectRatio = -1.0;
    double mUnscaledScrollbarWidth = 5.0;
    bool mScrolling = false;
    bool mAdaptHeight = false;
    int mMaxHeight = 0;
    bool mAdaptWidth = false;
    int mMaxWidth = 0;
    bool mShowVerticalBar = true;
    bool mShowHorizontalBar = true;
    DeclarativeUI::SignalOf<void(int)> mIsScrolling;
    std::vector<ZoomableHeader*> mHeaders;

    friend class ZoomableHeader;
};

// A child of a zoomable component pinned to one edge of its viewport: a top
// or bottom header follows the horizontal scrolling only, a left or right
// one the vertical scrolling only.
class ZoomableHeader : public DeclarativeUI::SmartComponent, public VorlakeViewport::IListener
{
public:
    enum Edge
    {
        kTop = 1,
        kBottom = 2,
        kLeft = 4,
        kRight = 8
    };
    ZoomableHeader(const std::string& inName, int inEdge) : SmartComponent(inName), mFixedEdge(inEdge) {}
    ~ZoomableHeader() override;
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared) override;
    void OnViewportAreaChanged(const juce::Rectangle<int>& inNewArea) override;
    int GetFixedEdge() const { return mFixedEdge; }

private:
    int mPositionX = 0;
    int mPositionY = 0;
    int mFixedEdge = kTop;
    ZoomableComponent* mZoomable = nullptr;

    friend class ZoomableComponent;
};

} // namespace Vorlake::JuceVorlakeLib
