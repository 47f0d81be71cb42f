// The authors' zone picker ("tuto_zones_selection"): a transparent layer over
// the editor's main viewport on which the rectangular zones of a tutorial
// step are drawn, moved and resized with the mouse, numbered 1 to 9 and
// deleted through a context menu. All but the zones is darkened and every
// zone is framed in red; the tutorial editor reads and writes the zone list.
#pragma once

#include "Tutorials/TutorialFile.h"

#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/SmartComponent.h"

#include "basictools/XmlTools.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
class ZoomableComponent;

namespace DeclarativeUI
{
class SShared;
class UIBuilder;
} // namespace DeclarativeUI

namespace Tutorials
{

class TutoZoneSelection : public DeclarativeUI::SmartComponent, public DeclarativeUI::ISmartComponentListener
{
public:
    // What a press or a drag does to the active zone.
    enum DragMode
    {
        kNoDrag = 0,
        kMove = 1,
        kRightEdge = 2,
        kBottomEdge = 3,
        kTopEdge = 4,
        kLeftEdge = 5
    };
    // The context menu's item ids.
    static constexpr int kMenuDelete = 1;
    static constexpr int kMenuNoId = 2;
    static constexpr int kMenuFirstId = 3;

    // What the render thread draws: a copy made on the message thread.
    struct RenderGeometry
    {
        std::vector<juce::Rectangle<int>> mDimAreas;
        std::vector<juce::Rectangle<int>> mFrames;
        int mWidth = 0;
        int mHeight = 0;
    };

    explicit TutoZoneSelection(const std::string& inTitle);
    ~TutoZoneSelection() override;

    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inTitle);
    // The first picker registered in the build context, or null.
    static TutoZoneSelection* FindIn(DeclarativeUI::SShared& inShared);

    // The zones in the coordinates of the viewport's content; the editor
    // edits them in place and then calls Redraw.
    std::vector<TutoZone>& GetZones() { return mZones; }
    const std::vector<TutoZone>& GetZones() const { return mZones; }
    void SetZones(std::vector<TutoZone> inZones);
    // Publishes the geometry for the next frame and repaints.
    void Redraw();

    ZoomableComponent* GetViewport() const { return mViewport; }
    void SetViewport(ZoomableComponent* inViewport) { mViewport = inViewport; }
    // The vertical view position of the viewport's content (0 without one).
    int GetScrollOffset() const;
    int GetDragMode() const { return mDragMode; }
    bool IsDrawing() const { return mDrawing; }
    RenderGeometry TakeRenderCopy() const;

    // juce::Component
    void mouseMove(const juce::MouseEvent& inEvent) override;
    void mouseDown(const juce::MouseEvent& inEvent) override;
    void mouseDrag(const juce::MouseEvent& inEvent) override;
    void mouseUp(const juce::MouseEvent& inEvent) override;
    void mouseWheelMove(const juce::MouseEvent& inEvent, const juce::MouseWheelDetails& inWheel) override;
    void resized() override;
    // SmartComponent
    void PaintContent(juce::Graphics& ioGraphics) override;
    void RenderOpenGLContent() override;

private:
    struct Hit
    {
        int mZone = -1;
        int mMode = kNoDrag;
    };
    // The first zone (in list order) with a region at the point; a press
    // tests inner, right, bottom, top, left, a hover inner, right, bottom,
    // left, top.
    Hit HitTestZones(juce::Point<int> inPoint, bool inForPress);
    // The inside of a zone (its edge bands left out), in view coordinates.
    juce::Rectangle<int> InnerArea(std::size_t inZone);
    void ShowZoneMenu(std::size_t inZone);
    void SetCursorFor(int inMode);
    // The area that is darkened before the zones are cut out of it.
    juce::Rectangle<int> VisibleArea() const;
    RenderGeometry ComputeGeometry() const;

    ZoomableComponent* mViewport = nullptr;
    juce::Point<int> mMouseDownPos;
    bool mDrawing = false;
    bool mLeftPress = false;
    int mLastDragDx = 0;
    int mLastDragDy = 0;
    std::vector<TutoZone> mZones;
    // An index rather than a pointer: the editor replaces the list at will.
    int mActiveZone = -1;
    int mDragMode = kNoDrag;

    mutable std::mutex mRenderLock;
    RenderGeometry mRenderCopy;
};

void RegisterTutoZoneSelection();

} // namespace Tutorials
} // namespace Vorlake::JuceVorlakeLib
