/*
 * Lets the user draw, move, resize, number and delete zones with the mouse, and shows them as red
 * frames in a darkened view. Zones are stored in the coordinates of the scrolled content while
 * mouse events arrive in view coordinates, so hit tests and drawing subtract the vertical scroll
 * offset and a newly drawn zone adds it. A press picks a zone and a drag mode, drags change that
 * zone step by step, and the release ends the gesture. Changes end in Redraw, which copies the
 * geometry under a lock for the render thread; without an OpenGL context PaintContent draws the
 * same geometry itself.
 */
#include "Tutorials/TutoZoneSelection.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/SignalConnector.h"
#include "DeclarativeUI/XMLUtils.h"
#include "graphics/GLDraw.h"
#include "graphics/RenderContext.h"
#include "widgets/PopupMenuProvider.h"
#include "widgets/zoomable/VorlakeViewport.h"
#include "widgets/zoomable/ZoomableComponent.h"

#include "basictools/Exception.h"
#include "basictools/Log.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <mutex>

namespace Vorlake::JuceVorlakeLib::Tutorials
{
using DeclarativeUI::SmartComponent;
using DeclarativeUI::UIBuilder;

namespace
{
constexpr const char* kSource = "jucevorlakelib/src/Tutorials/TutoZoneSelection";
// The picker dims what lies outside the zones as the tutorial overlay does.
const juce::Colour kDimColour(static_cast<juce::uint8>(0), 0, 0, static_cast<juce::uint8>(125));

// Left and top rounded down, right and bottom up.
juce::Rectangle<int> Outward(juce::Rectangle<float> inArea)
{
    return inArea.getSmallestIntegerContainer();
}

// Maps a drag mode to its cursor. Mode kNoDrag, which HitTestZones returns when nothing is hit,
// falls to the default and gives the normal arrow.
juce::MouseCursor CursorOf(int inMode)
{
    switch (inMode)
    {
        case TutoZoneSelection::kMove:
            return juce::MouseCursor::DraggingHandCursor;
        case TutoZoneSelection::kRightEdge:
            return juce::MouseCursor::RightEdgeResizeCursor;
        case TutoZoneSelection::kBottomEdge:
            return juce::MouseCursor::BottomEdgeResizeCursor;
        case TutoZoneSelection::kTopEdge:
            return juce::MouseCursor::TopEdgeResizeCursor;
        case TutoZoneSelection::kLeftEdge:
            return juce::MouseCursor::LeftEdgeResizeCursor;
        default:
            return juce::MouseCursor::NormalCursor;
    }
}
} // namespace

TutoZoneSelection::TutoZoneSelection(const std::string& inTitle)
    : SmartComponent(inTitle), ISmartComponentListener(inTitle)
{
    // The viewport's scrolling needs nothing here: the offset is read at
    // every event and every redraw.
    RegisterSlot<void(int)>("ViewportScrolled", [](int) {});
    // The layer takes clicks itself but its children do not, so each press within it reaches the
    // mouse handlers below.
    SetOpenGLRendered(true);
    setInterceptsMouseClicks(true, false);
}

TutoZoneSelection::~TutoZoneSelection() = default;

// Builds the picker and, if a "viewport" attribute is given, ties it to that component. A name
// that is not in the component map ends the build with an exception, while a component of another
// type only logs a warning and leaves mViewport null, so the picker then works with a scroll
// offset of 0.
std::unique_ptr<SmartComponent> TutoZoneSelection::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                          const std::string& inTitle)
{
    auto picker = std::make_unique<TutoZoneSelection>(inTitle);
    auto& shared = ioBuilder.GetShared();
    const XmlNode* style = shared.GetStyleNode(inNode);
    if (const XmlAttribute* viewport = DeclarativeUI::XMLUtils::GetAttribute("viewport", &inNode, style))
    {
        const std::string name = shared.ExpandConstants(std::string(XmlValue(viewport)));
        const auto it = shared.mComponents.find(name);
        if (it == shared.mComponents.end() || it->second == nullptr)
            throw CException(inTitle + ": viewport comp " + name + " not found.", kSource, __LINE__);
        if (auto* zoomable = dynamic_cast<ZoomableComponent*>(it->second))
        {
            picker->mViewport = zoomable;
            DeclarativeUI::SignalConnector connector(zoomable, picker.get());
            if (!connector.Connect("IsScrolling", "ViewportScrolled"))
                throw CException(inTitle + ": can't connect to signal IsScrolling of zoomable " +
                                     zoomable->getName().toStdString(),
                                 kSource, __LINE__);
        }
        else
            CLog::Write("common", kLogWarning, "The main viewport of this plugin is not a zoomable component.");
    }
    return picker;
}

// A null entry in the map does no harm here, since dynamic_cast of a null pointer gives null.
TutoZoneSelection* TutoZoneSelection::FindIn(DeclarativeUI::SShared& inShared)
{
    for (const auto& entry : inShared.mComponents)
        if (auto* picker = dynamic_cast<TutoZoneSelection*>(entry.second))
            return picker;
    return nullptr;
}

// The active index and the drag mode refer to the old list, so both are dropped before the new
// zones are shown; a drag still under way then has no effect.
void TutoZoneSelection::SetZones(std::vector<TutoZone> inZones)
{
    mZones = std::move(inZones);
    mActiveZone = -1;
    mDragMode = kNoDrag;
    Redraw();
}

int TutoZoneSelection::GetScrollOffset() const
{
    // A viewport without attached content has nothing to scroll, so the offset is 0 just as
    // without a viewport.
    if (mViewport == nullptr || mViewport->GetAttached() == nullptr)
        return 0;
    return mViewport->GetViewport().getViewPositionY();
}

juce::Rectangle<int> TutoZoneSelection::InnerArea(std::size_t inZone)
{
    const juce::Rectangle<int>& a = mZones[inZone].mScaledArea;
    // Only the top and bottom are trimmed, by 5 pixels each; the inside keeps the full width. With
    // a zone at (100, 200) sized 80 x 60 and an offset of 50 this gives (100, 155) sized 80 x 50.
    // A zone of height 10 or less has an empty inside and can only be caught by its edges.
    return {a.getX(), a.getY() - GetScrollOffset() + 5, a.getWidth(), std::max(0, a.getHeight() - 10)};
}

// Tests each zone against its inside and four bands 10 pixels thick, centred on the edges; the
// first match wins, so the order of the tests decides where regions overlap.
TutoZoneSelection::Hit TutoZoneSelection::HitTestZones(juce::Point<int> inPoint, bool inForPress)
{
    const int s = GetScrollOffset();
    for (std::size_t i = 0; i < mZones.size(); ++i)
    {
        const juce::Rectangle<int>& a = mZones[i].mScaledArea;
        const int x = a.getX();
        const int y = a.getY();
        const int w = a.getWidth();
        const int h = a.getHeight();
        const juce::Rectangle<int> inner = InnerArea(i);
        // For the zone (100, 200, 80, 60) and an offset of 50, this band covers x 175 to 184. A
        // point at (177, 170) is still inside the zone and moves it, while (182, 170) resizes the
        // right edge.
        const juce::Rectangle<int> right(x + w - 5, y - s, 10, h);
        const juce::Rectangle<int> bottom(x, y + h - s - 5, w, 10);
        const juce::Rectangle<int> top(x, y - s - 5, w, 10);
        const juce::Rectangle<int> left(x - 5, y - s, 10, h);
        const int zone = static_cast<int>(i);
        if (inner.contains(inPoint))
            return {zone, kMove};
        if (right.contains(inPoint))
            return {zone, kRightEdge};
        if (bottom.contains(inPoint))
            return {zone, kBottomEdge};
        // Top and left overlap in the corner: with the same numbers, (102, 152) lies in both
        // bands, so a press takes the top edge and a hover shows the left one.
        if (inForPress)
        {
            if (top.contains(inPoint))
                return {zone, kTopEdge};
            if (left.contains(inPoint))
                return {zone, kLeftEdge};
        }
        else
        {
            if (left.contains(inPoint))
                return {zone, kLeftEdge};
            if (top.contains(inPoint))
                return {zone, kTopEdge};
        }
    }
    return {};
}

void TutoZoneSelection::SetCursorFor(int inMode)
{
    setMouseCursor(CursorOf(inMode));
}

void TutoZoneSelection::mouseMove(const juce::MouseEvent& inEvent)
{
    SetCursorFor(HitTestZones(inEvent.getPosition(), false).mMode);
}

// Runs the context menu for one zone and applies the choice. It can remove the zone, so a caller
// must not go on using its index or iterating over the list afterwards.
void TutoZoneSelection::ShowZoneMenu(std::size_t inZone)
{
    juce::PopupMenu menu;
    menu.addItem(kMenuDelete, "Delete");
    juce::PopupMenu ids;
    ids.addItem(kMenuNoId, "None");
    for (int digit = 1; digit <= 9; ++digit)
        ids.addItem(kMenuFirstId + digit - 1, juce::String(digit));
    menu.addSubMenu("Zone ID", ids);
    const int choice = ShowPopupMenu(menu, juce::PopupMenu::Options().withTargetComponent(this));
    // The menu ran modally: the list may have changed meanwhile.
    if (choice == 0 || inZone >= mZones.size())
        return;
    if (choice == kMenuDelete)
    {
        // Erasing shifts the indexes of later zones, so the active index can no longer be relied
        // on and is cleared.
        mZones.erase(mZones.begin() + static_cast<std::ptrdiff_t>(inZone));
        mActiveZone = -1;
    }
    else if (choice == kMenuNoId)
        mZones[inZone].mId.clear();
    else if (choice >= kMenuFirstId && choice < kMenuFirstId + 9)
        mZones[inZone].mId = std::to_string(choice - kMenuFirstId + 1);
    Redraw();
}

// Starts a gesture. A right press inside a zone opens its menu, another button on a zone starts a
// move or resize, and a press that hits nothing records its position as the possible corner of a
// new zone.
void TutoZoneSelection::mouseDown(const juce::MouseEvent& inEvent)
{
    mDragMode = kNoDrag;
    const juce::Point<int> point = inEvent.getPosition();
    // Kept for mouseUp, which cannot tell from the release alone which button had been pressed.
    mLeftPress = !inEvent.mods.isRightButtonDown() && !inEvent.mods.isMiddleButtonDown();
    if (inEvent.mods.isRightButtonDown())
    {
        // Only the inside of a zone opens its menu: an edge band of an
        // earlier zone that overlaps a later one does not hide the later one.
        for (std::size_t i = 0; i < mZones.size(); ++i)
            if (InnerArea(i).contains(point))
            {
                ShowZoneMenu(i);
                // Return at once: the menu may have erased an entry from the list this loop walks
                // through.
                return;
            }
    }
    else
    {
        const Hit hit = HitTestZones(point, true);
        if (hit.mZone >= 0)
        {
            mDragMode = hit.mMode;
            SetCursorFor(hit.mMode);
            mActiveZone = hit.mZone;
            repaint();
            // Leaving here keeps mDrawing untouched, so catching an existing zone does not also
            // begin a new one.
            return;
        }
    }
    mMouseDownPos = point;
    mDrawing = true;
}

// Applies the drag to the active zone. JUCE reports the distance from the start of the drag, so
// each event adds only the difference from the last one: totals of 4 and then 10 move the zone by
// 4 and then by 6. Only mScaledArea changes here, and the index is checked because the list can be
// replaced between events.
void TutoZoneSelection::mouseDrag(const juce::MouseEvent& inEvent)
{
    if (!inEvent.mods.isLeftButtonDown() || mDragMode == kNoDrag || mActiveZone < 0 ||
        static_cast<std::size_t>(mActiveZone) >= mZones.size())
        return;
    const int dx = static_cast<int>(std::lround(inEvent.getDistanceFromDragStartX()));
    const int dy = static_cast<int>(std::lround(inEvent.getDistanceFromDragStartY()));
    juce::Rectangle<int>& area = mZones[static_cast<std::size_t>(mActiveZone)].mScaledArea;
    switch (mDragMode)
    {
        case kMove:
            area.setPosition(area.getX() + dx - mLastDragDx, area.getY() + dy - mLastDragDy);
            mLastDragDx = dx;
            mLastDragDy = dy;
            break;
        // An edge dragged past the opposite one leaves an empty zone rather
        // than a negative size, which could be neither drawn nor hit again.
        case kRightEdge:
            area.setWidth(std::max(0, area.getWidth() + dx - mLastDragDx));
            mLastDragDx = dx;
            break;
        case kBottomEdge:
            area.setHeight(std::max(0, area.getHeight() + dy - mLastDragDy));
            mLastDragDy = dy;
            break;
        case kTopEdge:
        {
            // The top edge moves while the bottom stays: for y 200 and height 60, a step of 15
            // gives y 215 and height 45, with the bottom still at 260.
            const int height = mLastDragDy + area.getHeight() - dy;
            area.setY(area.getY() + dy - mLastDragDy);
            area.setHeight(height < 1 ? 0 : height);
            mLastDragDy = dy;
            break;
        }
        case kLeftEdge:
        {
            // As with the top edge, x and width change by opposite amounts so that the right edge
            // stays in place.
            const int width = mLastDragDx + area.getWidth() - dx;
            area.setX(area.getX() + dx - mLastDragDx);
            area.setWidth(width < 1 ? 0 : width);
            mLastDragDx = dx;
            break;
        }
        default:
            break;
    }
    Redraw();
}

// Ends a left gesture, adding a zone if the press had hit none and the mouse was released
// elsewhere. A click without movement adds nothing.
void TutoZoneSelection::mouseUp(const juce::MouseEvent& inEvent)
{
    // The released button is the pressed one (a release may carry no
    // button flags at all).
    if (!mLeftPress || inEvent.mods.isRightButtonDown() || inEvent.mods.isMiddleButtonDown())
        return;
    const juce::Point<int> release = inEvent.getPosition();
    if (mDragMode == kNoDrag && mDrawing && release != mMouseDownPos)
    {
        const int s = GetScrollOffset();
        const float scale = GetRenderScale();
        // The smaller coordinate of press and release becomes the corner, so a zone can be drawn
        // in any direction. The scroll offset is added to y to go from view to content
        // coordinates.
        const juce::Rectangle<float> drawn(static_cast<float>(std::min(mMouseDownPos.x, release.x)),
                                           static_cast<float>(std::min(mMouseDownPos.y, release.y) + s),
                                           static_cast<float>(std::abs(release.x - mMouseDownPos.x)),
                                           static_cast<float>(std::abs(release.y - mMouseDownPos.y)));
        TutoZone zone;
        if (scale > 0.0f)
        {
            // The unscaled area is rounded outward first and the scaled one is derived from it, so
            // the two match. At scale 1.5, a drawn (10, 10, 30, 15) gives mArea (6, 6, 21, 11) and
            // mScaledArea (9, 9, 32, 17), slightly more than was drawn. The test above keeps the
            // division away from a zero scale.
            zone.mArea = Outward(drawn.transformedBy(juce::AffineTransform::scale(1.0f / scale)));
            zone.mScaledArea = Outward(zone.mArea.toFloat().transformedBy(juce::AffineTransform::scale(scale)));
        }
        mZones.push_back(std::move(zone));
        mDrawing = false;
    }
    mDragMode = kNoDrag;
    // The next drag counts its distance from zero again, so the last totals must not carry over.
    mLastDragDx = 0;
    mLastDragDy = 0;
    SetCursorFor(kNoDrag);
    Redraw();
}

// This layer lies over the content and receives its wheel events, so it hands them on in the
// content's own coordinates, then redraws because the offset may have changed. Without attached
// content the parent gets the event.
void TutoZoneSelection::mouseWheelMove(const juce::MouseEvent& inEvent, const juce::MouseWheelDetails& inWheel)
{
    if (mViewport != nullptr && mViewport->GetAttached() != nullptr)
    {
        SmartComponent* content = mViewport->GetAttached();
        content->mouseWheelMove(inEvent.getEventRelativeTo(content), inWheel);
        Redraw();
        return;
    }
    if (juce::Component* parent = getParentComponent())
        parent->mouseWheelMove(inEvent.getEventRelativeTo(parent), inWheel);
}

void TutoZoneSelection::resized()
{
    SmartComponent::resized();
    Redraw();
}

// The result is in content coordinates, like the zones. A viewport with no content gives an empty
// area, so nothing is darkened.
juce::Rectangle<int> TutoZoneSelection::VisibleArea() const
{
    if (mViewport == nullptr)
        return getLocalBounds();
    if (mViewport->GetAttached() == nullptr)
        return {};
    const VorlakeViewport& viewport = mViewport->GetViewport();
    return {viewport.getViewPositionX(), viewport.getViewPositionY(), viewport.getViewWidth(),
            viewport.getViewHeight()};
}

// Cuts the zones out of the visible area and moves the pieces and frames into view coordinates. At
// offset 50, a zone at y 200 gets its frame at y 150. The pieces in the rectangle list do not
// overlap, so the translucent colour is not laid twice over the same spot.
TutoZoneSelection::RenderGeometry TutoZoneSelection::ComputeGeometry() const
{
    RenderGeometry geometry;
    geometry.mWidth = getWidth();
    geometry.mHeight = getHeight();
    const int s = GetScrollOffset();
    juce::RectangleList<int> dim(VisibleArea());
    for (const TutoZone& zone : mZones)
        dim.subtract(zone.mScaledArea);
    for (const juce::Rectangle<int>& area : dim)
        geometry.mDimAreas.push_back(area.translated(0, -s));
    for (const TutoZone& zone : mZones)
        geometry.mFrames.push_back(zone.mScaledArea.translated(0, -s));
    return geometry;
}

void TutoZoneSelection::Redraw()
{
    // The geometry is computed before the lock is taken, so the render thread waits only for a
    // move. It must be published before the repaint is triggered, or the next frame could show the
    // previous state.
    RenderGeometry geometry = ComputeGeometry();
    {
        const std::lock_guard<std::mutex> guard(mRenderLock);
        mRenderCopy = std::move(geometry);
    }
    TriggerOpenGLRepaint();
    repaint();
}

// Returns by value while the lock is held, so the caller draws from its own copy and Redraw can
// publish a new one meanwhile.
TutoZoneSelection::RenderGeometry TutoZoneSelection::TakeRenderCopy() const
{
    const std::lock_guard<std::mutex> guard(mRenderLock);
    return mRenderCopy;
}

void TutoZoneSelection::RenderOpenGLContent()
{
    // The render thread draws the last copy the message thread published.
    const RenderGeometry geometry = TakeRenderCopy();
    if (geometry.mWidth <= 0 || geometry.mHeight <= 0)
        return;
    using namespace juce::gl;
    GLDraw::DrawDimmedOverlay(geometry.mWidth, geometry.mHeight, kDimColour, geometry.mDimAreas, [&geometry] {
        glColor4f(1.0f, 0.0f, 0.0f, 1.0f);
        glLineWidth(3.0f);
        for (const juce::Rectangle<int>& frame : geometry.mFrames)
        {
            const auto x0 = static_cast<float>(frame.getX());
            const auto y0 = static_cast<float>(frame.getY());
            const auto x1 = static_cast<float>(frame.getRight());
            const auto y1 = static_cast<float>(frame.getBottom());
            // Each row is one line as start and end points: top, bottom, left, right.
            const float edges[4][4] = {{x0, y0, x1, y0}, {x0, y1, x1, y1}, {x0, y0, x0, y1}, {x1, y0, x1, y1}};
            for (const auto& edge : edges)
            {
                glBegin(GL_LINES);
                glVertex2f(edge[0], edge[1]);
                glVertex2f(edge[2], edge[3]);
                glEnd();
            }
        }
    });
}

void TutoZoneSelection::PaintContent(juce::Graphics& ioGraphics)
{
    SmartComponent::PaintContent(ioGraphics);
    // Without an OpenGL context (software rendering, snapshots) the dark
    // layer and the frames are painted here.
    const RenderContext* context = GetRenderContext();
    if (context == nullptr || context->GetOpenGLContext() == nullptr)
    {
        // This reads mZones directly, without the render copy, as painting happens on the message
        // thread.
        const RenderGeometry geometry = ComputeGeometry();
        ioGraphics.setColour(kDimColour);
        for (const juce::Rectangle<int>& area : geometry.mDimAreas)
            ioGraphics.fillRect(area);
        ioGraphics.setColour(juce::Colours::red);
        // The rectangle is one pixel larger on each side and the 3 pixel border runs inward, so
        // the line straddles the zone's edge.
        for (const juce::Rectangle<int>& frame : geometry.mFrames)
            ioGraphics.drawRect(frame.expanded(1), 3);
    }
    // The badge grows with the interface: at a render scale of 1.5 it is 60 pixels wide and high.
    const float side = 40.0f * GetRenderScale();
    const int s = GetScrollOffset();
    for (const TutoZone& zone : mZones)
    {
        if (zone.mId.empty())
            continue;
        // The badge follows the frame when the content scrolls.
        const juce::Rectangle<int> square(zone.mScaledArea.getX(), zone.mScaledArea.getY() - s, static_cast<int>(side),
                                          static_cast<int>(side));
        ioGraphics.setColour(juce::Colours::red);
        ioGraphics.fillRect(square);
        ioGraphics.setColour(juce::Colours::black);
        ioGraphics.setFont(GetTextFont().withPointHeight(std::max(1.0f, side)));
        ioGraphics.drawFittedText(juce::String::fromUTF8(zone.mId.c_str()), square, juce::Justification::centred, 1,
                                  0.0f);
    }
}

void RegisterTutoZoneSelection()
{
    static std::once_flag once;
    // Registration happens once per process, however often this function is called.
    std::call_once(once, [] {
        UIBuilder::RegisterWidgetCreator("tuto_zones_selection", [](UIBuilder& ioBuilder, const XmlNode& inNode,
                                                                    const std::string& inTitle, bool& ioChildren) {
            ioChildren = false;
            std::unique_ptr<DeclarativeUI::SmartComponent> widget =
                TutoZoneSelection::Create(ioBuilder, inNode, inTitle);
            // The builder gets a plain pointer to the picker while ownership goes to the caller
            // through the returned widget.
            ioBuilder.SetTutoZoneSelection(dynamic_cast<TutoZoneSelection*>(widget.get()));
            return widget;
        });
    });
}

} // namespace Vorlake::JuceVorlakeLib::Tutorials
