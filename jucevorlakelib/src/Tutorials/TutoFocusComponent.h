// The translucent layer over the editor while a tutorial runs: it darkens all
// but the zones and components of the current step, frames them, badges the
// numbered zones and shows their tooltips on hover. Clicks in the bright
// areas reach the components underneath.
#pragma once

#include "Tutorials/TutorialFile.h"

#include "DeclarativeUI/ISmartComponentListener.h"
#include "widgets/display/OpenGLRenderedSmartComponent.h"

#include "basictools/XmlTools.h"

#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
class ZoomableComponent;

namespace DeclarativeUI
{
class UIBuilder;
} // namespace DeclarativeUI

namespace Tutorials
{

// The area left bright for r: 4 pixels kept from the overlay's left and top
// edges, 4 more taken off where it reaches the right or bottom edge, so that
// the outline stays on screen. Nothing for an empty r.
void AddFocusArea(juce::RectangleList<int>& ioAreas, juce::Rectangle<int> inArea, int inWidth, int inHeight);

// One closed sub-path per group of touching rectangles, along the outer edge
// of their union. A walk that does not come back to its start within 8 steps
// per rectangle gives that group one outline per rectangle instead.
juce::Path TraceRectangleOutline(const juce::RectangleList<int>& inAreas);

class TutoFocusComponent : public OpenGLRenderedSmartComponent, public DeclarativeUI::ISmartComponentListener
{
public:
    // What the render thread draws: a copy made on the message thread.
    struct RenderGeometry
    {
        std::vector<juce::Rectangle<int>> mDimAreas;
        std::vector<std::vector<juce::Point<float>>> mOutline;
        juce::Colour mDimColour;
        juce::Colour mFocusColour;
        int mWidth = 0;
        int mHeight = 0;
    };

    TutoFocusComponent(const std::string& inTitle, DeclarativeUI::UIBuilder* inBuilder);
    ~TutoFocusComponent() override;

    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inTitle);

    void WatchTopLevelComponents();
    void SetFocusedComponents(const std::set<juce::Component*>& inComponents);
    // The step's zones and tooltips, scaled and their parents resolved, then
    // a full update.
    void ShowStep(const std::vector<TutoZone>& inZones, const TooltipMap& inTooltips);
    void UpdateFocus();

    const juce::RectangleList<int>& GetFocusAreas() const { return mFocusAreas; }
    const juce::RectangleList<int>& GetDimAreas() const { return mDimAreas; }
    const std::vector<TutoZone>& GetZones() const { return mZones; }
    const TooltipMap& GetTooltips() const { return mTooltips; }
    const std::set<juce::Component*>& GetTopLevelComponents() const { return mTopLevelComponents; }
    float GetBadgeSize() const { return mBadgeSize; }
    // Where the id badge of a zone shown at inZone is drawn.
    juce::Rectangle<float> BadgeArea(const juce::Rectangle<int>& inZone) const;
    // Between a zone's outline and its badge.
    static constexpr int kBadgeGap = 3;
    juce::Colour GetFocusColour() const { return mFocusColour; }
    RenderGeometry TakeRenderCopy() const;

    // juce::Component
    void mouseWheelMove(const juce::MouseEvent& inEvent, const juce::MouseWheelDetails& inWheel) override;
    void visibilityChanged() override;
    bool hitTest(int inX, int inY) override;
    // SmartComponent
    void UpdateAfterChildrenLoading() override;
    void PaintContent(juce::Graphics& ioGraphics) override;
    void LayoutChildren() override;
    void RenderUnderTexture() override;
    // ISmartComponentListener
    void OnResized(DeclarativeUI::SmartComponent* inComponent) override;
    void OnMoved(DeclarativeUI::SmartComponent* inComponent) override;
    bool CanChangeVisibility(DeclarativeUI::SmartComponent* inComponent, bool inVisible) override;
    void OnSmartComponentDeleted(DeclarativeUI::SmartComponent* inComponent) override;

private:
    void RescaleZones(bool inForce);
    void MarkDirty();
    // The y of an autoPlace tooltip of the zone.
    int AutoPlacedY(const TutoZone& inZone, const TutoTooltip& inTooltip) const;
    void PlaceParentedZones(std::vector<TutoZone>& ioZones, bool inShiftWithScroll);
    void LayoutTooltips(const TutoZone& inZone);
    void PublishGeometry();
    juce::Rectangle<int> InOverlay(const juce::Component& inComponent) const;
    void Listen(juce::Component* inComponent, bool inListen);

    juce::Colour mDimColour{static_cast<juce::uint8>(0), 0, 0, static_cast<juce::uint8>(100)};
    juce::Colour mKeyboardColour;
    bool mGeometryDirty = false;
    std::set<juce::Component*> mFocusedComponents;
    std::set<juce::Component*> mTopLevelComponents;
    juce::RectangleList<int> mFocusAreas;
    juce::RectangleList<int> mDimAreas;
    std::vector<TutoZone> mZones;
    std::unordered_map<std::string, juce::Component*> mViewportOfComponent;
    TooltipMap mTooltips;
    std::vector<std::vector<juce::Point<float>>> mOutline;
    juce::Path mOutlinePath;
    float mLastScale = 1.0f;
    juce::Colour mFocusColour{0xFFFFFF00};
    juce::Font mFont;
    juce::Colour mTextColour;
    std::string mFontName = "Inter-Regular.ttf";
    float mBadgeSize = 0.0f;
    float mTooltipFontSize = 0.0f;
    bool mTooltipShown = false;
    bool mHoverLocked = false;
    std::string mHoveredZoneId;
    int mRecordedScrollY = 0;
    DeclarativeUI::SmartComponent* mKeyboard = nullptr;
    DeclarativeUI::SmartComponent* mSidePanelTabs = nullptr;
    ZoomableComponent* mViewport = nullptr;
    DeclarativeUI::UIBuilder* mBuilder = nullptr;

    // The copy the render thread draws from.
    mutable std::mutex mRenderLock;
    RenderGeometry mRenderCopy;
};

} // namespace Tutorials
} // namespace Vorlake::JuceVorlakeLib
