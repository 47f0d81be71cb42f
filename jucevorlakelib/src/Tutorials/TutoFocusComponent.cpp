/*
 * Dims the whole editor except the places a tutorial step points at, frames those places, and
 * draws their badges and tooltips. ShowStep, SetFocusedComponents, listener callbacks and the
 * viewport's scroll signal lead to UpdateFocus, which rebuilds the bright areas, the outline and
 * the dark areas from the zones and watched components. PublishGeometry then copies the result
 * under a mutex, and RenderUnderTexture draws from that copy alone, while hitTest and PaintContent
 * read the members directly. A hidden overlay only marks its geometry dirty, and visibilityChanged
 * computes it when the overlay appears.
 */
#include "Tutorials/TutoFocusComponent.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/SignalConnector.h"
#include "DeclarativeUI/XMLUtils.h"
#include "graphics/AColour.h"
#include "graphics/AFont.h"
#include "graphics/GLDraw.h"
#include "widgets/toplevel/ATopLevelComponent.h"
#include "widgets/zoomable/VorlakeViewport.h"
#include "widgets/zoomable/ZoomableComponent.h"

#include "basictools/Exception.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace Vorlake::JuceVorlakeLib::Tutorials
{
using DeclarativeUI::SmartComponent;
using DeclarativeUI::UIBuilder;

namespace
{
// Rounds away from the centre so that no scaled pixel is lost. An area from x = 3 to 8 at scale
// 1.5 covers 4.5 to 12 and becomes 4 to 12.
juce::Rectangle<int> ScaledOutward(juce::Rectangle<int> inArea, float inScale)
{
    return inArea.toFloat().transformedBy(juce::AffineTransform::scale(inScale)).getSmallestIntegerContainer();
}

// Halves move away from zero on both sides, 2.5 to 3 and -2.5 to -3, so a distance upward and the
// same distance downward round to the same length.
int RoundHalfAway(float inValue)
{
    return static_cast<int>(std::lround(inValue));
}

// The extra pixel makes rectangles that merely share an edge count as touching, since intersects
// wants a real overlap. A member ending at x = 10 grows to 11 and meets one starting at 10, but
// not one starting at 11. Rectangles that meet only at a corner pass too, which is how they get
// into one group.
bool Grown(const juce::Rectangle<int>& inMember, const juce::Rectangle<int>& inOther)
{
    if (inMember.getWidth() <= 0 || inMember.getHeight() <= 0)
        return false;
    return inMember.expanded(1).intersects(inOther);
}

// The order is clockwise on screen and TraceGroup counts on it: adding 1 modulo 4 turns right,
// adding 3 turns left.
enum Direction
{
    kRight,
    kDown,
    kLeft,
    kUp
};

// The walk around one group; false when it does not close within the bound.
bool TraceGroup(const std::vector<juce::Rectangle<int>>& inGroup, juce::Path& ioPath)
{
    // Starts at the bottom-left corner of the leftmost rectangle and goes up. No member lies
    // further left, so this edge is on the outside of the group. The group must not be empty,
    // because inGroup[start] is read unchecked.
    std::size_t start = 0;
    for (std::size_t i = 1; i < inGroup.size(); ++i)
        if (inGroup[i].getX() < inGroup[start].getX())
            start = i;
    const juce::Point<int> origin = inGroup[start].getBottomLeft();
    juce::Path path;
    path.startNewSubPath(origin.toFloat());
    std::size_t current = start;
    juce::Point<int> point = origin;
    Direction direction = kUp;
    // A walk that does not come back to its start (rectangles that touch
    // only at a corner) ends after this many steps and the rectangles are
    // framed one by one: unbounded, it would never end and the editor hang.
    const std::size_t bound = 8 * inGroup.size();
    for (std::size_t step = 0; step < bound; ++step)
    {
        // Without a neighbour in the way, the walk goes to the end of the current rectangle's
        // edge. A lone rectangle takes four steps: up, right, down, left, and back at the origin.
        const juce::Rectangle<int>& rect = inGroup[current];
        juce::Point<int> next;
        switch (direction)
        {
            case kRight:
                next = rect.getTopRight();
                break;
            case kDown:
                next = rect.getBottomRight();
                break;
            case kLeft:
                next = rect.getBottomLeft();
                break;
            case kUp:
                next = rect.getTopLeft();
                break;
        }
        // Looks for the nearest other rectangle whose edge crosses the path before the corner or
        // exactly at it. The first hit may lie on the corner itself; later ones replace it only
        // when strictly nearer, so among equals the first in the list stays.
        std::size_t across = current;
        for (std::size_t i = 0; i < inGroup.size(); ++i)
        {
            if (i == current)
                continue;
            const juce::Rectangle<int>& other = inGroup[i];
            switch (direction)
            {
                case kRight:
                    if (other.getY() <= point.y && other.getBottom() >= point.y && other.getX() > point.x &&
                        other.getX() <= next.x && (across == current || other.getX() < next.x))
                        next = {other.getX(), point.y}, across = i;
                    break;
                case kDown:
                    if (other.getX() <= point.x && other.getRight() >= point.x && other.getY() > point.y &&
                        other.getY() <= next.y && (across == current || other.getY() < next.y))
                        next = {point.x, other.getY()}, across = i;
                    break;
                case kLeft:
                    if (other.getY() <= point.y && other.getBottom() >= point.y && other.getRight() < point.x &&
                        other.getRight() >= next.x && (across == current || other.getRight() > next.x))
                        next = {other.getRight(), point.y}, across = i;
                    break;
                case kUp:
                    if (other.getX() <= point.x && other.getRight() >= point.x && other.getBottom() < point.y &&
                        other.getBottom() >= next.y && (across == current || other.getBottom() > next.y))
                        next = {point.x, other.getBottom()}, across = i;
                    break;
            }
        }
        if (across == current)
            direction = static_cast<Direction>((direction + 1) % 4);
        else
        {
            // The walk moves over to the rectangle it met. If that one sticks out on the left-hand
            // side of the travel direction, the walk turns left to go around it; otherwise it goes
            // straight on along its edge. Example: going right along y = 0 and meeting a rectangle
            // whose top is at -5 gives (0 + 3) % 4, which is up.
            const juce::Rectangle<int>& other = inGroup[across];
            bool beyond = false;
            switch (direction)
            {
                case kRight:
                    beyond = other.getY() < point.y;
                    break;
                case kDown:
                    beyond = other.getRight() > point.x;
                    break;
                case kLeft:
                    beyond = other.getBottom() > point.y;
                    break;
                case kUp:
                    beyond = other.getX() < point.x;
                    break;
            }
            if (beyond)
                direction = static_cast<Direction>((direction + 3) % 4);
            current = across;
        }
        // A neighbour met right where the walk stands changes the direction but not the point, so
        // no zero-length line is added.
        if (next != point)
            path.lineTo(next.toFloat());
        point = next;
        if (point == origin)
        {
            // The path reaches ioPath only once it is closed. When the bound runs out ioPath is
            // untouched, and the caller can add plain rectangles without half an outline left
            // behind.
            path.closeSubPath();
            ioPath.addPath(path);
            return true;
        }
    }
    return false;
}
} // namespace

// Trims an area near the overlay's border so that its frame does not sit on the very edge. In an
// overlay 200 wide, an area from 0 to 200 first loses 4 on the left (dx = 4, w = 196), then 4 on
// the right (w = 192), and is stored as 4 to 196. Empty input adds nothing.
void AddFocusArea(juce::RectangleList<int>& ioAreas, juce::Rectangle<int> inArea, int inWidth, int inHeight)
{
    const int x = inArea.getX();
    const int y = inArea.getY();
    int w = inArea.getWidth();
    int h = inArea.getHeight();
    if (w <= 0 || h <= 0)
        return;
    const int dx = std::max(0, 4 - x);
    const int dy = std::max(0, 4 - y);
    w -= dx;
    h -= dy;
    if (x + w >= inWidth - 4)
        w -= 4;
    if (y + h >= inHeight - 4)
        h -= 4;
    // Checked again because the trimming can use up a small area: one 4 wide at x = 0 has no width
    // left.
    if (w <= 0 || h <= 0)
        return;
    ioAreas.add(juce::Rectangle<int>(x + dx, y + dy, w, h));
}

// Sorts the rectangles into groups that touch and outlines each group as one shape, so
// neighbouring areas share a frame with no line between them. The search stops at the first group
// that fits, so no rectangle is put in two groups and outlined twice.
juce::Path TraceRectangleOutline(const juce::RectangleList<int>& inAreas)
{
    std::vector<std::vector<juce::Rectangle<int>>> groups;
    for (const juce::Rectangle<int>& rect : inAreas)
    {
        if (rect.isEmpty())
            continue;
        bool joined = false;
        for (auto& group : groups)
            if (std::any_of(group.begin(), group.end(),
                            [&](const juce::Rectangle<int>& inMember) { return Grown(inMember, rect); }))
            {
                group.push_back(rect);
                joined = true;
                break;
            }
        if (!joined)
            groups.push_back({rect});
    }
    juce::Path path;
    for (const auto& group : groups)
        if (!TraceGroup(group, path))
            for (const juce::Rectangle<int>& rect : group)
                path.addRectangle(rect.toFloat());
    return path;
}

// -- TutoFocusComponent ----------------------------------------------------------------------------

TutoFocusComponent::TutoFocusComponent(const std::string& inTitle, UIBuilder* inBuilder)
    : OpenGLRenderedSmartComponent(inTitle), ISmartComponentListener(inTitle + "_Listener"), mBuilder(inBuilder)
{
    // The signal's int is not used: UpdateFocus reads the scroll position from the viewport
    // itself.
    RegisterSlot<void(int)>("ViewportScrolled", [this](int) { UpdateFocus(); });
    // Painted with the editor in software: the dark layer then lies over
    // everything drawn before it, whichever way the editor composes. Drawn in
    // the view's OpenGL frame, it would lie under the widgets the toolkit
    // paints over that frame: nothing would be dimmed, and the step's zone
    // would not stand out from the rest of the editor.
    SetOpenGLRendered(false);
    UpdateFocus();
}

TutoFocusComponent::~TutoFocusComponent()
{
    for (juce::Component* component : mFocusedComponents)
        Listen(component, false);
    for (juce::Component* component : mTopLevelComponents)
        Listen(component, false);
}

// Builds the overlay from its XML node, each attribute being looked up with the node and its
// style. A viewport name that finds nothing, or whose signal can't be connected, throws, and the
// unique_ptr then frees the half-configured overlay. A missing focus-color, or one that expands to
// nothing, leaves the colour as constructed.
std::unique_ptr<SmartComponent> TutoFocusComponent::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                           const std::string& inTitle)
{
    auto overlay = std::make_unique<TutoFocusComponent>(inTitle, &ioBuilder);
    auto& shared = ioBuilder.GetShared();
    const XmlNode* style = shared.GetStyleNode(inNode);
    if (const XmlAttribute* colour = DeclarativeUI::XMLUtils::GetAttribute("focus-color", &inNode, style))
    {
        const std::string text = shared.ExpandConstants(std::string(XmlValue(colour)));
        if (!text.empty())
            overlay->mFocusColour = AColour::ParseColourExpression(shared, text);
    }
    if (const XmlAttribute* viewport = DeclarativeUI::XMLUtils::GetAttribute("viewport", &inNode, style))
    {
        const std::string name = shared.ExpandConstants(std::string(XmlValue(viewport)));
        // Through the builder, so that a viewport on a page still waiting to be
        // built is built now rather than failing the whole editor's open.
        SmartComponent* found = ioBuilder.FindComponent(name);
        if (found == nullptr)
            throw CException(inTitle + ": viewport comp " + name + " not found.",
                             "jucevorlakelib/src/Tutorials/TutoFocusComponent", __LINE__);
        // A component that is found but is no ZoomableComponent raises no error: mViewport stays
        // as it was, and the overlay follows no scrolling.
        if (auto* zoomable = dynamic_cast<ZoomableComponent*>(found))
        {
            overlay->mViewport = zoomable;
            DeclarativeUI::SignalConnector connector(zoomable, overlay.get());
            if (!connector.Connect("IsScrolling", "ViewportScrolled"))
                throw CException(inTitle + ": can't connect to signal IsScrolling of zoomable " + name,
                                 "jucevorlakelib/src/Tutorials/TutoFocusComponent", __LINE__);
        }
    }
    return overlay;
}

// Plain JUCE components have no such listener list and are passed over, so they can be focused,
// but their moves and visibility changes do not reach the overlay by themselves.
void TutoFocusComponent::Listen(juce::Component* inComponent, bool inListen)
{
    if (auto* smart = dynamic_cast<SmartComponent*>(inComponent))
    {
        if (inListen)
            smart->AddListener(this);
        else
            smart->RemoveListener(this);
    }
}

void TutoFocusComponent::WatchTopLevelComponents()
{
    SmartComponent* root = mBuilder != nullptr ? mBuilder->GetRootComponent() : nullptr;
    if (root == nullptr)
        return;
    std::function<void(juce::Component&)> walk = [&](juce::Component& inComponent) {
        for (juce::Component* child : inComponent.getChildren())
        {
            // The insert result guards the registration: a second call to this method listens only
            // to components that were not known before. The walk goes on below a match, so nested
            // top-level components are found too.
            if (dynamic_cast<DeclarativeUI::ATopLevelComponent*>(child) != nullptr &&
                mTopLevelComponents.insert(child).second)
                Listen(child, true);
            walk(*child);
        }
    };
    walk(*root);
}

// Replaces the whole focused set: the old components are unsubscribed before the set is cleared,
// as afterwards nothing would tell which ones they were. Components already watched as top-level
// are kept out of the set, since UpdateFocus adds their areas from its own list.
void TutoFocusComponent::SetFocusedComponents(const std::set<juce::Component*>& inComponents)
{
    for (juce::Component* component : mFocusedComponents)
        Listen(component, false);
    mFocusedComponents.clear();
    for (juce::Component* component : inComponents)
        if (mTopLevelComponents.count(component) == 0)
            mFocusedComponents.insert(component);
    for (juce::Component* component : inComponents)
        Listen(component, true);
    UpdateFocus();
}

void TutoFocusComponent::ShowStep(const std::vector<TutoZone>& inZones, const TooltipMap& inTooltips)
{
    const float scale = GetRenderScale();
    SmartComponent* root = mBuilder != nullptr ? mBuilder->GetRootComponent() : nullptr;
    mZones = inZones;
    for (TutoZone& zone : mZones)
    {
        // mArea stays in unscaled units and is the source for each rescale. mScaledArea is its
        // scaled copy, which for zones without a parent also carries the scroll. mShownArea is
        // what remains on screen after shifting and cutting.
        zone.mScaledArea = ScaledOutward(zone.mArea, scale);
        zone.mShownArea = zone.mScaledArea;
        zone.mParent = nullptr;
        if (!zone.mParentName.empty() && root != nullptr)
        {
            // Depth-first search by name in which a child is tested before its own descendants and
            // the first match wins. When nothing matches, mParent stays null and
            // PlaceParentedZones skips the zone, which is then shown at its scaled place without a
            // scroll shift.
            std::function<juce::Component*(juce::Component&)> find = [&](juce::Component& inComponent) {
                for (juce::Component* child : inComponent.getChildren())
                {
                    if (child->getName().toStdString() == zone.mParentName)
                        return child;
                    if (juce::Component* found = find(*child))
                        return found;
                }
                // The cast gives this return the same type as the others; a bare nullptr would
                // make the lambda's deduced return type ambiguous.
                return static_cast<juce::Component*>(nullptr);
            };
            zone.mParent = root->getName().toStdString() == zone.mParentName ? root : find(*root);
        }
    }
    // The zones are scaled here at the current scale: recorded, the next
    // RescaleZones does not scale them again. Without it the first move or
    // resize after a step shown at a scale other than the last would put
    // the scrolled zones back at their unscrolled place while the recorded
    // scroll stays, and the step would light up the wrong controls.
    mLastScale = scale;
    // The zones have just been taken from mArea and contain no scroll yet. With 0 recorded,
    // UpdateFocus applies the full position: scrolled by 120, a zone without a parent moves up by
    // 120.
    mRecordedScrollY = 0;
    UpdateFocus();
    repaint();
    mTooltips = inTooltips;
    for (auto it = mTooltips.begin(); it != mTooltips.end(); ++it)
        for (TutoTooltip& tooltip : it.value())
            tooltip.mShownArea = ScaledOutward(tooltip.mArea, scale);
}

juce::Rectangle<int> TutoFocusComponent::InOverlay(const juce::Component& inComponent) const
{
    return getLocalArea(&inComponent, inComponent.getLocalBounds());
}

void TutoFocusComponent::RescaleZones(bool inForce)
{
    const float scale = GetRenderScale();
    // At an unchanged scale the zones must be left alone, because mScaledArea may already hold a
    // scroll shift that scaling from mArea would throw away. Starting from mArea rather than from
    // the last result also keeps rounding from adding up over several changes.
    if (!inForce && scale == mLastScale)
        return;
    for (TutoZone& zone : mZones)
        zone.mScaledArea = ScaledOutward(zone.mArea, scale);
    for (auto it = mTooltips.begin(); it != mTooltips.end(); ++it)
        for (TutoTooltip& tooltip : it.value())
            tooltip.mShownArea = ScaledOutward(tooltip.mArea, scale);
    mLastScale = scale;
}

void TutoFocusComponent::MarkDirty()
{
    // Rescaling comes first, since UpdateFocus works from the scaled areas. While the overlay is
    // hidden the dirty flag outlives this call and visibilityChanged picks it up.
    RescaleZones(false);
    mGeometryDirty = true;
    UpdateFocus();
    repaint();
}

int TutoFocusComponent::AutoPlacedY(const TutoZone& inZone, const TutoTooltip& inTooltip) const
{
    // Half a badge above the zone, or half a badge below it when there is no
    // room above.
    const int gap = static_cast<int>(0.5f * mBadgeSize);
    // With a badge of 40 the gap is 20. A tooltip 30 high over a zone at y = 100 goes to 50; for a
    // zone at y = 40 the result is -10, so it goes 20 below the zone instead.
    const int above = inZone.mShownArea.getY() - gap - inTooltip.mShownArea.getHeight();
    return above >= 0 ? above : inZone.mShownArea.getBottom() + gap;
}

// Fits zones to their parent. Under a zoomable parent a zone moves with the scroll, if asked, and
// is cut at the visible top; under another parent it sits at its scaled offset from that parent's
// top. Both kinds are cut at the parent's bottom. The result is written over mShownArea, so the
// caller has to reset it before the next pass.
void TutoFocusComponent::PlaceParentedZones(std::vector<TutoZone>& ioZones, bool inShiftWithScroll)
{
    const float scale = GetRenderScale();
    for (TutoZone& zone : ioZones)
    {
        if (zone.mParentName.empty() || zone.mParent == nullptr)
            continue;
        juce::Component& parent = *zone.mParent;
        int limit = 0;
        if (auto* zoomable = dynamic_cast<ZoomableComponent*>(&parent))
        {
            SmartComponent* content = zoomable->GetAttached();
            if (content == nullptr)
                continue;
            const int cy = -zoomable->GetViewport().getViewPositionY();
            if (inShiftWithScroll)
                zone.mShownArea.setY(zone.mShownArea.getY() + cy);
            const juce::Rectangle<int> visible = InOverlay(parent);
            if (zone.mShownArea.getY() < visible.getY())
            {
                // Example: a zone at y = 80, 50 high, under a visible top of 100 loses 20 and
                // becomes y = 100, height 30. One scrolled out completely ends with height 0,
                // which AddFocusArea drops.
                const int cut = visible.getY() - zone.mShownArea.getY();
                zone.mShownArea.setY(visible.getY());
                zone.mShownArea.setHeight(std::max(0, zone.mShownArea.getHeight() - cut));
            }
            limit = visible.getBottom();
        }
        else
        {
            const juce::Rectangle<int> bounds = InOverlay(parent);
            zone.mShownArea.setY(RoundHalfAway(scale * static_cast<float>(zone.mOffsetY)) + bounds.getY());
            limit = bounds.getBottom();
        }
        if (limit < zone.mShownArea.getBottom())
            zone.mShownArea.setHeight(std::max(0, limit - zone.mShownArea.getY()));
        if (zone.mId.empty())
            continue;
        const auto tips = mTooltips.find(zone.mId);
        if (tips == mTooltips.end())
            continue;
        for (TutoTooltip& tooltip : tips.value())
        {
            // Marks the tooltip as placed through its zone, so that UpdateFocus leaves it out of
            // its own scroll shift and does not move it twice.
            tooltip.mParentName = zone.mParentName;
            if (!tooltip.mAutoPlace)
            {
                // d is how far the tooltip starts above its zone, negative when below. Above, it
                // keeps its distance to the zone's top. Below, it follows the bottom edge: with
                // the zone at 200, cut from 50 to 30 high, and d = -60, the tooltip goes to 200 -
                // 20 + 60 = 240, still 10 under the zone.
                const int d = RoundHalfAway(scale * static_cast<float>(zone.mArea.getY() - tooltip.mArea.getY()));
                tooltip.mShownArea.setY(d >= 0 ? zone.mShownArea.getY() - d
                                               : zone.mShownArea.getY() +
                                                     (zone.mShownArea.getHeight() - zone.mScaledArea.getHeight()) - d);
            }
            else
                tooltip.mShownArea.setY(AutoPlacedY(zone, tooltip));
        }
    }
}

void TutoFocusComponent::UpdateFocus()
{
    // Hidden, nothing is computed, but the change is marked here for every
    // caller: a step shown while the overlay is hidden (the runtime's step
    // display calls no one else) would otherwise come up dark all over with
    // no bright zone, and the overlay would take the clicks meant for the
    // control the step asks for, leaving the user stuck in the step.
    if (!isVisible())
    {
        mGeometryDirty = true;
        return;
    }
    mGeometryDirty = false;
    const float scale = GetRenderScale();
    mBadgeSize = 40.0f * scale;
    mTooltipFontSize = 40.0f * scale * 0.85f;
    mFocusAreas.clear();
    const int width = getWidth();
    const int height = getHeight();

    std::vector<TutoZone> highlighted;
    for (juce::Component* component : mFocusedComponents)
    {
        auto* smart = dynamic_cast<SmartComponent*>(component);
        // For a SmartComponent the requested visibility counts, because CanChangeVisibility brings
        // us here while the change is still under way.
        if (smart != nullptr ? !smart->GetRequestedVisible() : !component->isVisible())
            continue;
        TutoZone zone;
        zone.mScaledArea = zone.mShownArea = InOverlay(*component);
        const std::string name = component->getName().toStdString();
        const auto cached = mViewportOfComponent.find(name);
        if (cached != mViewportOfComponent.end())
            zone.mParent = cached->second;
        else if (mViewport != nullptr && mViewport->isParentOf(component))
            zone.mParent = mViewportOfComponent[name] = mViewport;
        if (zone.mParent != nullptr)
            zone.mParentName = zone.mParent->getName().toStdString();
        highlighted.push_back(std::move(zone));
    }
    // Highlighted components already sit where they are shown (no scroll
    // shift): the viewport's top and bottom edges cut them.
    PlaceParentedZones(highlighted, false);
    for (const TutoZone& zone : highlighted)
        AddFocusArea(mFocusAreas, zone.mShownArea, width, height);

    // Worked out afresh on each pass. While a top-level component is visible, hitTest keeps the
    // hovered zone it has and PaintContent draws the badge of that zone only.
    mHoverLocked = false;
    std::vector<juce::Rectangle<int>> topLevel;
    for (juce::Component* component : mTopLevelComponents)
    {
        auto* smart = dynamic_cast<SmartComponent*>(component);
        if (smart != nullptr ? !smart->GetRequestedVisible() : !component->isVisible())
            continue;
        topLevel.push_back(InOverlay(*component));
        mTooltipShown = true;
        mHoverLocked = true;
    }
    for (const juce::Rectangle<int>& area : topLevel)
        AddFocusArea(mFocusAreas, area, width, height);

    // Parented zones start again from their scaled place, because PlaceParentedZones shifts and
    // cuts in place: applied to its last result, it would add the scroll twice and leave a cut
    // zone short after scrolling back.
    for (TutoZone& zone : mZones)
        if (!zone.mParentName.empty())
            zone.mShownArea = zone.mScaledArea;
    PlaceParentedZones(mZones, true);

    int scrollY = 0;
    if (mViewport != nullptr && mViewport->GetAttached() != nullptr)
        scrollY = mViewport->GetViewport().getViewPositionY();
    for (TutoZone& zone : mZones)
        if (zone.mParentName.empty())
        {
            // Only the difference since the last pass is applied. Recorded 100 and now 130 moves
            // the zone up by 30; an unchanged scroll moves it by 0, so repeated calls do no harm.
            // This needs mRecordedScrollY to be updated after both loops, not between them.
            zone.mScaledArea.setY(zone.mScaledArea.getY() + mRecordedScrollY - scrollY);
            zone.mShownArea = zone.mScaledArea;
        }
    for (auto it = mTooltips.begin(); it != mTooltips.end(); ++it)
        for (TutoTooltip& tooltip : it.value())
            if (tooltip.mParentName.empty())
                tooltip.mShownArea.setY(tooltip.mShownArea.getY() + mRecordedScrollY - scrollY);
    for (const TutoZone& zone : mZones)
        AddFocusArea(mFocusAreas, zone.mParentName.empty() ? zone.mScaledArea : zone.mShownArea, width, height);

    mFocusAreas.consolidate();
    mOutlinePath = TraceRectangleOutline(mFocusAreas).createPathWithRoundedCorners(5.0f);
    mOutline.clear();
    GLDraw::FlattenPath(mOutlinePath, mOutline);

    // Added after the outline is traced: the tabs stay bright and clickable but get no frame.
    if (mSidePanelTabs != nullptr)
        mFocusAreas.add(InOverlay(*mSidePanelTabs));

    mDimAreas.clear();
    if (width > 0 && height > 0)
    {
        mDimAreas.add(getLocalBounds());
        for (const juce::Rectangle<int>& area : mFocusAreas)
        {
            if (mDimAreas.isEmpty())
                break;
            mDimAreas.subtract(area);
        }
        // The hovered zone's tooltips are cut out of the dark layer but not added to mFocusAreas,
        // so they show undimmed while clicks on them still stop at the overlay.
        if (mTooltipShown)
            if (const auto tips = mTooltips.find(mHoveredZoneId); tips != mTooltips.end())
                for (const TutoTooltip& tooltip : tips->second)
                    mDimAreas.subtract(tooltip.mShownArea);
    }
    mRecordedScrollY = scrollY;
    PublishGeometry();
    repaint(GetBoundsWithEffects() - getPosition());
}

// The copy is filled before the lock is taken and only moved in under it, so the render thread
// waits no longer than the move.
void TutoFocusComponent::PublishGeometry()
{
    RenderGeometry copy;
    copy.mDimAreas.assign(mDimAreas.begin(), mDimAreas.end());
    copy.mOutline = mOutline;
    copy.mDimColour = mDimColour;
    copy.mFocusColour = mFocusColour;
    copy.mWidth = getWidth();
    copy.mHeight = getHeight();
    const std::lock_guard<std::mutex> guard(mRenderLock);
    mRenderCopy = std::move(copy);
}

TutoFocusComponent::RenderGeometry TutoFocusComponent::TakeRenderCopy() const
{
    // Returned by value: the guard holds until the copy is made, and drawing then runs without the
    // lock.
    const std::lock_guard<std::mutex> guard(mRenderLock);
    return mRenderCopy;
}

void TutoFocusComponent::RenderUnderTexture()
{
    // The render thread never computes geometry, not even when it is marked
    // dirty: UpdateFocus here would rebuild the focus areas, the dim areas
    // and the outline while the message thread reads them in hitTest and
    // PaintContent, and ask the components for their places off the message
    // thread; a vector reallocated under its reader crashes the editor. It
    // draws the last copy the message thread published; a geometry marked
    // dirty is recomputed there (MarkDirty, visibilityChanged) before the
    // next copy.
    const RenderGeometry geometry = TakeRenderCopy();
    if (geometry.mWidth <= 0 || geometry.mHeight <= 0)
        return;
    using namespace juce::gl;
    GLDraw::DrawDimmedOverlay(geometry.mWidth, geometry.mHeight, geometry.mDimColour, geometry.mDimAreas, [&geometry] {
        glColor4f(geometry.mFocusColour.getFloatRed(), geometry.mFocusColour.getFloatGreen(),
                  geometry.mFocusColour.getFloatBlue(), geometry.mFocusColour.getFloatAlpha());
        glLineWidth(2.0f);
        for (const auto& line : geometry.mOutline)
        {
            // One strip for each line of the outline; a single strip would join separate frames
            // with a stray stroke.
            glBegin(GL_LINE_STRIP);
            for (const juce::Point<float>& point : line)
                glVertex2f(point.x, point.y);
            glEnd();
        }
    });
}

// Lays the text out at the tooltip's width to find the height it needs. A tooltip with a fixed
// place keeps its position and width; an auto-placed one takes the zone's left edge and width.
// hitTest calls this for the zone under the mouse before that zone's tooltips are shown.
void TutoFocusComponent::LayoutTooltips(const TutoZone& inZone)
{
    const auto tips = mTooltips.find(inZone.mId);
    if (tips == mTooltips.end())
        return;
    const juce::Font font = mFont.withPointHeight(std::max(1.0f, mTooltipFontSize));
    for (TutoTooltip& tooltip : tips.value())
    {
        const juce::Rectangle<int>& base = tooltip.mAutoPlace ? inZone.mShownArea : tooltip.mShownArea;
        juce::GlyphArrangement glyphs;
        glyphs.addJustifiedText(font, juce::String::fromUTF8(tooltip.mText.c_str()), 0.0f, 0.0f,
                                static_cast<float>(std::max(1, base.getWidth())), juce::Justification::centred);
        tooltip.mShownArea.setHeight(static_cast<int>(glyphs.getBoundingBox(0, -1, true).getHeight()));
        if (tooltip.mAutoPlace)
        {
            tooltip.mShownArea.setX(inZone.mShownArea.getX());
            tooltip.mShownArea.setWidth(inZone.mShownArea.getWidth());
            int y = AutoPlacedY(inZone, tooltip);
            // Kept on the overlay when the zone leaves no room below it either:
            // the part past the overlay's edge is cut off, and the step's
            // text would be left unreadable.
            y = std::max(0, std::min(y, getHeight() - tooltip.mShownArea.getHeight()));
            // The outer max has the last word: a tooltip taller than the overlay starts at 0 and
            // shows its beginning.
            tooltip.mShownArea.setY(y);
        }
    }
}

// Besides answering JUCE, this tracks the hovered zone. Returning false lets the mouse through to
// the control underneath, true keeps it on the overlay. Where zones overlap, the last one in the
// list wins unless the hover is locked.
bool TutoFocusComponent::hitTest(int inX, int inY)
{
    const juce::Point<int> point(inX, inY);
    std::string candidate = mHoveredZoneId;
    bool hovered = false;
    for (const TutoZone& zone : mZones)
    {
        if (mTooltips.find(zone.mId) == mTooltips.end() || !zone.mShownArea.contains(point))
            continue;
        hovered = true;
        if (!mHoverLocked || zone.mId == mHoveredZoneId)
        {
            candidate = zone.mId;
            LayoutTooltips(zone);
        }
    }
    // JUCE asks for hit tests on mouse moves, so the geometry is rebuilt only when the hover state
    // differs from the stored one.
    if (hovered != mTooltipShown || candidate != mHoveredZoneId)
    {
        mTooltipShown = hovered;
        mHoveredZoneId = candidate;
        UpdateFocus();
    }
    if (mFocusAreas.containsPoint(point))
        return false;
    if (mViewport != nullptr)
    {
        const juce::ScrollBar& bar = mViewport->GetViewport().getVerticalScrollBar();
        // The scroll bar may lie in the dimmed part, yet it has to stay usable so that the user
        // can bring a zone into view.
        if (bar.isVisible() && getLocalArea(&bar, bar.getLocalBounds()).contains(point))
            return false;
    }
    return true;
}

// The overlay covers the scrolled content and would swallow the wheel, so the event is handed on,
// converted to the receiver's coordinates. Without an attached content it goes to the parent.
void TutoFocusComponent::mouseWheelMove(const juce::MouseEvent& inEvent, const juce::MouseWheelDetails& inWheel)
{
    if (mViewport != nullptr && mViewport->GetAttached() != nullptr)
    {
        SmartComponent* content = mViewport->GetAttached();
        content->mouseWheelMove(inEvent.getEventRelativeTo(content), inWheel);
        return;
    }
    if (juce::Component* parent = getParentComponent())
        parent->mouseWheelMove(inEvent.getEventRelativeTo(parent), inWheel);
}

void TutoFocusComponent::visibilityChanged()
{
    OpenGLRenderedSmartComponent::visibilityChanged();
    mRecordedScrollY = 0;
    // The keyboard takes the dim colour while the overlay is visible and its own one back
    // afterwards. Its pointer and colour are stored together in UpdateAfterChildrenLoading, so no
    // unread colour is restored here.
    if (mKeyboard != nullptr)
        mKeyboard->SetBackgroundColour(isVisible() ? mDimColour : mKeyboardColour);
    if (isVisible() && mGeometryDirty)
        UpdateFocus();
}

void TutoFocusComponent::UpdateAfterChildrenLoading()
{
    OpenGLRenderedSmartComponent::UpdateAfterChildrenLoading();
    if (mBuilder != nullptr)
    {
        auto& components = mBuilder->GetShared().mComponents;
        if (const auto side = components.find("SidePanel Tabs Container"); side != components.end())
        {
            mSidePanelTabs = side->second;
            mSidePanelTabs->AddListener(this);
        }
        if (const auto keyboard = components.find("Keyboard"); keyboard != components.end())
        {
            mKeyboard = keyboard->second;
            mKeyboardColour = mKeyboard->GetBackground().GetColour();
        }
    }
    try
    {
        mFont = AFont::GetInstance()->GetFont(mFontName);
    }
    catch (const std::exception&)
    {
        // The registry's fallback: the font file is not shipped.
        mFont = juce::Font();
    }
    // Picks text that can be read on the focus colour. getBrightness gives the largest of red,
    // green and blue, so pure yellow yields 1 and black text, a middle grey about 0.5 and white
    // text.
    mTextColour = mFocusColour.getBrightness() > 0.9f ? juce::Colours::black : juce::Colours::white;
}

void TutoFocusComponent::LayoutChildren()
{
    OpenGLRenderedSmartComponent::LayoutChildren();
    mRecordedScrollY = 0;
    MarkDirty();
}

juce::Rectangle<float> TutoFocusComponent::BadgeArea(const juce::Rectangle<int>& inZone) const
{
    // Outside the zone, over the dimmed editor, as the product asked: so
    // that it hides nothing the step points at. Above the zone's top-left
    // corner, or below its bottom-left one when the zone starts at the top;
    // inside the corner only when neither fits.
    const int badge = static_cast<int>(std::ceil(mBadgeSize));
    // The inner max keeps the upper bound from dropping below 0 in an overlay narrower than a
    // badge; std::clamp is undefined when its bounds are reversed.
    const int x = std::clamp(inZone.getX(), 0, std::max(0, getWidth() - badge));
    int y = inZone.getY() - kBadgeGap - badge;
    if (y < 0)
        y = inZone.getBottom() + kBadgeGap;
    if (y + badge > getHeight())
        y = inZone.getY() - 3;
    return {static_cast<float>(x), static_cast<float>(y), mBadgeSize, mBadgeSize};
}

void TutoFocusComponent::PaintContent(juce::Graphics& ioGraphics)
{
    // Without an OpenGL context (software rendering, snapshots) the dark
    // layer and the outline are painted here.
    if (GetCachedTexture() == nullptr)
    {
        ioGraphics.setColour(mDimColour);
        for (const juce::Rectangle<int>& area : mDimAreas)
            ioGraphics.fillRect(area);
        ioGraphics.setColour(mFocusColour);
        ioGraphics.strokePath(mOutlinePath, juce::PathStrokeType(2.0f));
    }
    const int badge = static_cast<int>(mBadgeSize);
    for (const TutoZone& zone : mZones)
    {
        // A zone cut down to a badge's height or less, for instance by scrolling, gets no badge,
        // nor does one without an id or, while the hover is locked, one that isn't hovered.
        if (zone.mId.empty() || (mHoverLocked && zone.mId != mHoveredZoneId) || zone.mShownArea.getHeight() <= badge)
            continue;
        const juce::Rectangle<float> square = BadgeArea(zone.mShownArea);
        ioGraphics.setColour(mFocusColour);
        ioGraphics.fillRoundedRectangle(square, 4.0f);
        ioGraphics.setColour(mTextColour);
        ioGraphics.setFont(mFont.withPointHeight(std::max(1.0f, mBadgeSize)));
        ioGraphics.drawFittedText(juce::String::fromUTF8(zone.mId.c_str()), square.toNearestInt(),
                                  juce::Justification::centred, 1, 0.0f);
    }
    // Tooltips are painted after the badges and so lie over them.
    if (!mTooltipShown)
        return;
    const auto tips = mTooltips.find(mHoveredZoneId);
    if (tips == mTooltips.end())
        return;
    for (const TutoTooltip& tooltip : tips->second)
    {
        ioGraphics.setColour(mFocusColour);
        ioGraphics.fillRoundedRectangle(tooltip.mShownArea.toFloat(), 4.0f);
        ioGraphics.setColour(mTextColour);
        ioGraphics.setFont(mFont.withPointHeight(std::max(1.0f, mTooltipFontSize)));
        ioGraphics.drawFittedText(juce::String::fromUTF8(tooltip.mText.c_str()), tooltip.mShownArea,
                                  juce::Justification::centred, 5, 0.0f);
    }
}

void TutoFocusComponent::OnResized(SmartComponent* inComponent)
{
    if (inComponent != mSidePanelTabs)
        return;
    mRecordedScrollY = 0;
    MarkDirty();
}

void TutoFocusComponent::OnMoved(SmartComponent* /*inComponent*/)
{
    MarkDirty();
}

bool TutoFocusComponent::CanChangeVisibility(SmartComponent* /*inComponent*/, bool /*inVisible*/)
{
    // The overlay is painted with the editor and nothing else recomputes it
    // while it is shown: the geometry follows the requested visibility (which
    // the component has stored already) at once, so that a component that
    // appears is bright and takes its clicks, and a popup that closes leaves
    // no bright hole that lets clicks through to the editor.
    MarkDirty();
    // The overlay only watches: it never vetoes a visibility change.
    return true;
}

void TutoFocusComponent::OnSmartComponentDeleted(SmartComponent* inComponent)
{
    // These sets hold plain pointers that UpdateFocus dereferences, so a deleted component has to
    // leave them before the next pass. Erasing one that isn't there does nothing.
    mFocusedComponents.erase(inComponent);
    mTopLevelComponents.erase(inComponent);
    if (inComponent == mSidePanelTabs)
        mSidePanelTabs = nullptr;
    if (inComponent == mKeyboard)
        mKeyboard = nullptr;
    // erase returns the following entry, so the loop never steps on from an erased iterator.
    // Several names can map to the same viewport, hence no stop at the first match.
    for (auto it = mViewportOfComponent.begin(); it != mViewportOfComponent.end();)
        it = it->second == inComponent ? mViewportOfComponent.erase(it) : std::next(it);
}

} // namespace Vorlake::JuceVorlakeLib::Tutorials
