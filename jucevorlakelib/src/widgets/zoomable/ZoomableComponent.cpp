#include "widgets/zoomable/ZoomableComponent.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/XMLUtils.h"
#include "graphics/RenderContext.h"
#include "widgets/Button.h"
#include "widgets/sliders/SliderReading.h"

#include "basictools/Exception.h"

#include <algorithm>
#include <stdexcept>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

namespace
{
// A range of 0 (the attached component no larger than the viewport, as the
// shipped roll is) gives 0: 0 / 0 would be NaN, and the next layout would
// place the attached component at no defined position.
float Proportion(int inPosition, int inRange)
{
    return inRange != 0 ? static_cast<float>(inPosition) / static_cast<float>(inRange) : 0.0f;
}
} // namespace

ZoomableComponent::ZoomableComponent(const std::string& inName, const std::string& inAttachedName, bool inZooming,
                                     bool inStretchWidth, bool inButtonCombos, bool inUseKeyboard)
    : SmartComponent(inName), ISmartComponentListener(inName + "_Listener"),
      mViewport(std::make_unique<VorlakeViewport>(inName + "Viewport")), mAttachedName(inAttachedName),
      mZooming(inZooming), mStretchWidth(inStretchWidth), mButtonCombos(inButtonCombos), mUseKeyboard(inUseKeyboard)
{
    SetCachedImageInUse(false, false);
    RegisterSignal<void(int)>("IsScrolling", &mIsScrolling);
    RegisterSlot<void(int)>("ChildDraggedY", [this](int inY) { StartAutoScroll(inY); });
    RegisterSlot<void()>("ScrollToTopLeft", [this] { mViewport->setViewPosition(0, 0); });
    RegisterSlot<void()>("ScrollToBottomRight", [this] { SetViewPositionProportionately(1.0, 1.0); });
    RegisterSlot<void(double, double)>("ScrollToProportion", [this](double inX, double inY) {
        SetViewPositionProportionately(std::clamp(inX, 0.0, 1.0), std::clamp(inY, 0.0, 1.0));
    });
    mViewport->AddViewportListener(this);
    mViewport->setWantsKeyboardFocus(inUseKeyboard);
}

ZoomableComponent::~ZoomableComponent()
{
    stopTimer(kScrollTimer);
    stopTimer(kAutoScrollTimer);
    for (ZoomableHeader* header : mHeaders)
        header->mZoomable = nullptr;
    mViewport->RemoveViewportListener(this);
    // The attached component and the headers belong to the layout records.
    mViewport->setViewedComponent(nullptr, false);
    mViewport.reset();
}

std::unique_ptr<SmartComponent> ZoomableComponent::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                          const std::string& inName)
{
    SShared& shared = ioBuilder.GetShared();
    const SliderReading::Reader r(inNode, shared);
    const std::string attached = XMLUtils::GetRequiredAttribute(shared, "attached_comp", &inNode, r.mStyle, inName);
    if (const auto controller = r.Text("controller_comp"); controller && !controller->empty())
        throw CException("Zoomable " + inName + " uses deprecated attribute " + "controller_comp",
                         "jucevorlakelib/src/widgets/ZoomableComponent", 646);
    const bool zooming = r.Bool("zooming", true);
    const bool stretch = r.Bool("stretch-width", false);
    const bool adaptHeight = r.Bool("adapt-to-children-height", false);
    const bool adaptWidth = r.Bool("adapt-to-children-width", false);
    if (adaptHeight && adaptWidth)
        throw CException(inName + " : A zoomable comp can't adapt to children both width and height.",
                         "jucevorlakelib/src/widgets/ZoomableComponent", 655);
    const bool combos = r.Bool("button-combos", true);
    const bool keyboard = r.Bool("use-keyboard", true);
    auto zoomable = std::make_unique<ZoomableComponent>(inName, attached, zooming, stretch, combos, keyboard);
    zoomable->mAdaptHeight = adaptHeight;
    zoomable->mAdaptWidth = adaptWidth;
    zoomable->ReadAttributes(inNode, shared);
    return zoomable;
}

void ZoomableComponent::ReadAttributes(const XmlNode& inNode, SShared& ioShared)
{
    const SliderReading::Reader r(inNode, ioShared);
    mScrollXOnDrag = r.Bool("scroll-x-on-drag", true);
    const std::string bars = r.Text("show-scrollbar", {});
    if (bars == "vertical")
        mShowHorizontalBar = false;
    else if (bars == "horizontal")
        mShowVerticalBar = false;
    else if (!bars.empty())
        mShowVerticalBar = mShowHorizontalBar = r.Bool("show-scrollbar", true);
    const bool withoutBar = r.Bool("scroll-without-bar", true);
    mViewport->setScrollBarsShown(mShowVerticalBar, mShowHorizontalBar, withoutBar, withoutBar && mScrollXOnDrag);
    mViewport->getVerticalScrollBar().setAutoHide(r.Bool("v-scrollbar-autohide", true));
    mViewport->getHorizontalScrollBar().setAutoHide(r.Bool("h-scrollbar-autohide", true));
    for (const auto& [attribute, id] : {std::pair{"scrollbar-color", juce::ScrollBar::thumbColourId},
                                        std::pair{"scrollbar-bg-color", juce::ScrollBar::backgroundColourId}})
        if (r.Has(attribute))
            SetScrollbarColour(id, r.Colour(attribute, {}));
    SetScrollbarWidth(r.Int("scrollbar-width", 0));
    mMaxHeight = r.Int("max-height", 0);
    mMaxWidth = r.Int("max-width", 0);
    mDefaultScrollX = r.Int("default-scroll-x", 0);
    mDefaultScrollY = r.Int("default-scroll-y", 0);
    mForceScrollToEnd = r.Bool("force-scroll-to-end", false);
    mResizeOnlyOnScaleChange = r.Bool("resize-comp-only-on-scale-factor-changed", false);
}

void ZoomableComponent::RefreshLayout()
{
    // Only the content in the viewport is refreshed, then the own size.
    if (mAttached != nullptr)
        mAttached->RefreshLayout();
    UpdateLayout();
}

void ZoomableComponent::NotifyScaleChanged()
{
    SmartComponent::NotifyScaleChanged();
    // A host's new content scale resizes no component, so no resize lays
    // the zoomable out for it: its bars would keep the old scale's thickness
    // and an adapting zoomable the size of the old scale (a wrong size, its
    // content cut or padded, until some later resize).
    // Laid out again only for a scale it was not laid out at: the
    // notification also comes at every attach of the editor, and a layout
    // there puts the view back at its stored proportions, so the library's
    // list left its chosen row at each opening.
    if (GetRenderScale() == mLastRenderScale)
        return;
    LayoutChildren();
    UpdateLayout();
}

void ZoomableComponent::NotifyShownChanged(bool inShown)
{
    // The base tells the visible named children, the attached component
    // among them when it is visible; a hidden one is told here.
    SmartComponent::NotifyShownChanged(inShown);
    if (mAttached != nullptr && !mAttached->isVisible())
        mAttached->NotifyShownChanged(inShown);
    if (inShown)
        UpdateLayout();
}

void ZoomableComponent::PropagateToChildrenA()
{
    SmartComponent::PropagateToChildrenA();
    if (mAttached != nullptr)
        mAttached->PropagateToChildrenA();
}

void ZoomableComponent::PropagateToChildrenB()
{
    SmartComponent::PropagateToChildrenB();
    if (mAttached != nullptr)
        mAttached->PropagateToChildrenB();
}

void ZoomableComponent::RenderOpenGL(juce::Point<int> inOrigin)
{
    RenderContext* context = GetRenderContext();
    if (context == nullptr)
        return;
    const int rootHeight = RenderRootHeight(*context);
    // Everything inside draws clipped to the zoomable component's own area
    // (bottom-up coordinates of the render target).
    juce::Rectangle<int> own(inOrigin.x, rootHeight - getHeight() - inOrigin.y, getWidth(), getHeight());
    if (rootHeight >= 0)
        context->PushRenderArea(own);
    // A hidden attached component is skipped as the hidden children are: it
    // is no longer a child, and drawn here it would show on screen what the
    // program hid (the software paint never draws it).
    if (mAttached != nullptr && mAttached->isVisible())
        RenderChildOpenGL(*mAttached, getLocalArea(mAttached, mAttached->getLocalBounds()), inOrigin, rootHeight);
    for (juce::Component* component : getChildren())
        if (auto* child = dynamic_cast<SmartComponent*>(component); child != nullptr && child->isVisible())
            RenderChildOpenGL(*child, child->getBounds(), inOrigin, rootHeight);
    if (rootHeight >= 0)
        context->PopRenderArea();
}

const AttributesTable& ZoomableComponent::GetAttributes() const
{
    static const AttributesTable table = [this] {
        AttributesTable t = SliderReading::CopyTable(SmartComponent::GetAttributes(), "zoomablecomponent");
        AttributeAccessor& width = t.AddAttribute("scrollbar-width");
        width.mKind = AttributeKind::Int;
        width.mDefault = AttributeValue(0);
        width.mGetter = [](const AttributesHolder& inHolder) {
            const auto& z = dynamic_cast<const ZoomableComponent&>(inHolder);
            return AttributeValue(static_cast<int>(z.GetRenderScale() * z.mUnscaledScrollbarWidth));
        };
        width.mSetter = [](AttributesHolder& ioHolder, const AttributeValue& inValue) {
            dynamic_cast<ZoomableComponent&>(ioHolder).SetScrollbarWidth(
                static_cast<int>(static_cast<std::int64_t>(inValue)));
        };
        width.mFlags = AttributeAccessor::kWritable;
        for (const auto& [name, id] : {std::pair{"scrollbar-color", juce::ScrollBar::thumbColourId},
                                       std::pair{"scrollbar-bg-color", juce::ScrollBar::backgroundColourId}})
        {
            AttributeAccessor& colour = t.AddAttribute(name);
            colour.mKind = AttributeKind::Colour;
            colour.mDefault = AttributeValue(juce::Colour());
            colour.mGetter = [id = id](const AttributesHolder& inHolder) {
                const auto& z = dynamic_cast<const ZoomableComponent&>(inHolder);
                return AttributeValue(z.mViewport->getVerticalScrollBar().findColour(id));
            };
            colour.mSetter = [id = id](AttributesHolder& ioHolder, const AttributeValue& inValue) {
                auto& z = dynamic_cast<ZoomableComponent&>(ioHolder);
                z.SetScrollbarColour(id, static_cast<juce::Colour>(inValue));
            };
            colour.mFlags = AttributeAccessor::kWritable;
        }
        KYV_SLIDER_ROW(ZoomableComponent, t, "zooming", AttributeKind::Bool, bool, true, mZooming);
        KYV_SLIDER_ROW(ZoomableComponent, t, "stretch-width", AttributeKind::Bool, bool, false, mStretchWidth);
        KYV_SLIDER_ROW(ZoomableComponent, t, "adapt-to-children-height", AttributeKind::Bool, bool, false,
                       mAdaptHeight);
        KYV_SLIDER_ROW(ZoomableComponent, t, "adapt-to-children-width", AttributeKind::Bool, bool, false, mAdaptWidth);
        KYV_SLIDER_ROW(ZoomableComponent, t, "scroll-x-on-drag", AttributeKind::Bool, bool, true, mScrollXOnDrag);
        return t;
    }();
    return table;
}

void ZoomableComponent::SetScrollbarColour(int inColourId, juce::Colour inColour)
{
    mViewport->getVerticalScrollBar().setColour(inColourId, inColour);
    mViewport->getHorizontalScrollBar().setColour(inColourId, inColour);
}

void ZoomableComponent::SetScrollbarWidth(int inWidth)
{
    // 0 or less leaves the thickness to the look-and-feel, also to a later one.
    mViewport->setScrollBarThickness(std::max(inWidth, 0));
    mUnscaledScrollbarWidth = static_cast<double>(inWidth) / GetRenderScale();
}

void ZoomableComponent::UpdateAfterChildrenLoading()
{
    SmartComponent* attached = FindChild(mAttachedName, false);
    if (attached == nullptr)
        throw CException("ZoomableComponent " + getName().toStdString() + " : undefined attached_comp " + mAttachedName,
                         "Vorlake::JuceVorlakeLib::ZoomableComponent::UpdateAfterChildrenLoading", 58);
    const int index = getIndexOfChildComponent(attached);
    removeChildComponent(attached);
    mViewport->setViewedComponent(attached, false);
    mViewport->setVisible(true);
    addChildComponent(mViewport.get(), index);
    mAttached = attached;
    for (const char* name : {"h_zoom_in", "h_zoom_out"})
        if (auto* button = dynamic_cast<JuceVorlakeLib::Button*>(FindChild(name, false)))
        {
            button->toFront(false);
            button->AddListener(this);
            (std::string_view(name) == "h_zoom_in" ? mZoomInButton : mZoomOutButton) = button;
        }
}

void ZoomableComponent::InitAfterAllGUILoaded(SShared& /*ioShared*/)
{
    mViewport->setViewPosition(mDefaultScrollX, mDefaultScrollY);
}

void ZoomableComponent::SetViewPositionProportionately(double inX, double inY)
{
    mViewport->setViewPositionProportionately(inX, inY);
}

void ZoomableComponent::LayoutChildren()
{
    const float scale = GetRenderScale();
    const int w = getWidth();
    const int h = getHeight();
    // The viewport takes the new size before the children are laid out. The
    // attached component's own layout reads its parent, the viewport's
    // content area: sized after it, a playlist that went from 100 % to 200 %
    // was laid out at the old width and showed its songs half the column
    // wide, and a list scrolled to its chosen row against the old height.
    mViewport->setBounds(0, 0, w, h);
    if (!(mResizeOnlyOnScaleChange && scale == mLastRenderScale))
        SmartComponent::LayoutChildren();
    mLastRenderScale = scale;
    // The own look follows every resize, also when the children keep theirs.
    UpdateReferenceBounds();
    const int thickness = static_cast<int>(scale * mUnscaledScrollbarWidth);
    mViewport->setScrollBarThickness(std::max(thickness, 0));
    if (mForceScrollToEnd)
        SetViewPositionProportionately(w, h);
    else
        SetViewPositionProportionately(-mScrollProportionX, -mScrollProportionY);

    std::optional<VorlakeViewport::BarPlacement> vertical;
    std::optional<VorlakeViewport::BarPlacement> horizontal;
    for (ZoomableHeader* header : mHeaders)
    {
        const int vh = mViewport->getHeight();
        const int vw = mViewport->getWidth();
        switch (header->GetFixedEdge())
        {
            case ZoomableHeader::kTop:
                vertical = VorlakeViewport::BarPlacement{header->getHeight(), vh - header->getHeight()};
                break;
            case ZoomableHeader::kBottom:
                vertical = VorlakeViewport::BarPlacement{0, vh - header->getHeight()};
                break;
            case ZoomableHeader::kLeft:
                horizontal = VorlakeViewport::BarPlacement{header->getWidth(), vw - header->getWidth()};
                break;
            default:
                horizontal = VorlakeViewport::BarPlacement{0, vw - header->getWidth()};
                break;
        }
    }
    if (vertical)
        mViewport->SetVerticalBarPlacement(vertical);
    if (horizontal)
        mViewport->SetHorizontalBarPlacement(horizontal);

    if ((mStretchWidth || mAdaptHeight) && mAttached != nullptr)
    {
        // A component of no height has no ratio (0 / 0 is not a number, and
        // the height taken from it below would be undefined): it keeps the
        // last one and is still stretched to the width.
        if (mStretchWidth && mAttached->getHeight() > 0)
        {
            const double ratio = static_cast<double>(mAttached->getWidth()) / mAttached->getHeight();
            if (mLastAspectRatio == -1.0 || mLastAspectRatio != ratio)
                mAspectRatio = mLastAspectRatio = ratio;
        }
        int aw = w;
        if (mShowVerticalBar && mShowHorizontalBar)
            aw -= mViewport->getScrollBarThickness();
        // Adapting the height without stretching has no ratio (-1): the
        // attached component then keeps the own height instead of the
        // negative one the ratio would give it, which the toolkit makes 0:
        // the zoomable would follow it to height 0 at its first layout and
        // its whole content would vanish from the page.
        int ah = mAspectRatio > 0.0 ? static_cast<int>(aw / mAspectRatio) : h;
        if (std::abs(ah - h) <= 2)
            ah = h;
        mAttached->setSize(aw, ah);
        if (mForceScrollToEnd)
            SetViewPositionProportionately(aw, ah);
        if (mAttached->getHeight() > 0)
            mLastAspectRatio = static_cast<double>(mAttached->getWidth()) / mAttached->getHeight();
        UpdateLayout();
    }
    // The base layout put the headers back where the file has them.
    for (ZoomableHeader* header : mHeaders)
        header->OnViewportAreaChanged(mViewport->getViewArea());
}

void ZoomableComponent::UpdateLayout()
{
    if (mAttached == nullptr)
        return;
    const float scale = GetRenderScale();
    // The file forbids both flags, the attribute table does not: set together,
    // the width would follow the attached component that the layout narrows
    // by the scroll bar, and shrink on every pass. The height alone applies.
    if (mAdaptHeight)
    {
        const int h = std::min(static_cast<int>(scale * mMaxHeight), mAttached->getHeight());
        if (h == getHeight())
            return;
        if (SmartComponent* parent = GetSmartParent())
            parent->RepaintChildArea(*this, getX(), getY(), getWidth(), h);
        SetComponentHeight(h);
    }
    else if (mAdaptWidth)
    {
        const int w = std::min(static_cast<int>(scale * mMaxWidth), mAttached->getWidth());
        if (w == getWidth())
            return;
        if (SmartComponent* parent = GetSmartParent())
            parent->RepaintChildArea(*this, getX(), getY(), w, getHeight());
        SetComponentWidth(w);
    }
}

void ZoomableComponent::setVisible(bool inVisible)
{
    SmartComponent::setVisible(inVisible);
    UpdateLayout();
}

void ZoomableComponent::mouseDown(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseDown(inEvent);
    mMouseDownScreen = inEvent.source.getScreenPosition();
    const juce::Point<int> p = inEvent.getScreenPosition();
    mLastMouseX = p.x;
    mLastMouseY = p.y;
    if (mZooming && (!mButtonCombos || inEvent.mods.isCtrlDown()))
    {
        inEvent.source.enableUnboundedMouseMovement(true);
        mZoomDragActive = true;
    }
}

void ZoomableComponent::ZoomHorizontally(double inGrowth, double inFactor, int inAnchorX)
{
    if (mAttached == nullptr)
        return;
    const juce::Rectangle<int> b = mAttached->getBounds();
    const int x = b.getX() - static_cast<int>((inAnchorX - b.getX()) * inGrowth);
    const int width = std::max(static_cast<int>(b.getWidth() * inFactor), getWidth());
    mAttached->setBounds(x, b.getY(), width, b.getHeight());
}

void ZoomableComponent::ZoomAround(int inAxis, double inFactor, juce::Point<int> inAnchor)
{
    if (mAttached == nullptr)
        return;
    if (inAxis == kHorizontal)
    {
        ZoomHorizontally(inFactor - 1.0, inFactor, inAnchor.x);
        return;
    }
    const juce::Rectangle<int> b = mAttached->getBounds();
    const int y = b.getY() - static_cast<int>((inAnchor.y - b.getY()) * (inFactor - 1.0));
    const int height = std::max(static_cast<int>(b.getHeight() * inFactor), getHeight());
    mAttached->setBounds(b.getX(), y, b.getWidth(), height);
}

void ZoomableComponent::mouseDrag(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseDrag(inEvent);
    const juce::Point<int> p = inEvent.getScreenPosition();
    const bool shift = inEvent.mods.isShiftDown();
    if (mZoomDragActive && mAttached != nullptr)
    {
        const int dy = p.y - mLastMouseY;
        const juce::Point<int> anchor = inEvent.getMouseDownPosition();
        // A zero size would turn the drag into an infinite factor.
        if (mButtonCombos && shift)
        {
            if (mAttached->getHeight() > 0)
                ZoomAround(kVertical, static_cast<double>(dy) / mAttached->getHeight() + 1.0, anchor);
        }
        else if (getHeight() > 0)
        {
            const double f = static_cast<double>(dy) / getHeight();
            ZoomHorizontally(f, f + 1.0, anchor.x);
        }
    }
    if (mScrollXOnDrag && (!mZoomDragActive || !mButtonCombos) && !shift)
        mViewport->setViewPosition(mViewport->getViewPositionX() + mLastMouseX - p.x, mViewport->getViewPositionY());
    mLastMouseX = p.x;
    mLastMouseY = p.y;
}

void ZoomableComponent::mouseUp(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseUp(inEvent);
    if (mZoomDragActive)
    {
        EndUnboundedDrag(inEvent, mMouseDownScreen.toInt());
        mZoomDragActive = false;
    }
    stopTimer(kAutoScrollTimer);
}

void ZoomableComponent::mouseDoubleClick(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseDoubleClick(inEvent);
    if (inEvent.mods.isCtrlDown() && mZooming && mAttached != nullptr)
        mAttached->setBounds(0, 0, getWidth(), getHeight());
}

void ZoomableComponent::onSmartComponentClicked(SmartComponent* inComponent, const juce::MouseEvent& inEvent)
{
    if (inComponent == nullptr || (inComponent != mZoomInButton && inComponent != mZoomOutButton))
        return;
    const int anchor = inEvent.getEventRelativeTo(this).getMouseDownX();
    const double factor = inComponent == mZoomInButton ? 1.1 : 0.9;
    ZoomHorizontally(factor - 1.0, factor, anchor);
}

void ZoomableComponent::OnResized(SmartComponent* /*inComponent*/)
{
    UpdateLayout();
}

void ZoomableComponent::StoreScrollProportions()
{
    if (mAttached == nullptr)
        return;
    mScrollProportionX = Proportion(mAttached->getX(), mAttached->getWidth() - mViewport->getWidth());
    mScrollProportionY = Proportion(mAttached->getY(), mAttached->getHeight() - mViewport->getHeight());
}

void ZoomableComponent::ScrollBy(int inAxis, int inDelta)
{
    if (mAttached == nullptr)
        return;
    if (inAxis == kVertical)
        mAttached->setTopLeftPosition(mAttached->getX(), std::max(std::min(mAttached->getY() + inDelta, 0),
                                                                  getHeight() - mAttached->getHeight()));
    else
        mAttached->setTopLeftPosition(
            std::max(std::min(mAttached->getX() + inDelta, 0), getWidth() - mAttached->getWidth()), mAttached->getY());
    StoreScrollProportions();
}

void ZoomableComponent::AutoScroll(int inX, int inY, int inDistanceFromEdge, int inMaxSpeed)
{
    mViewport->autoScroll(inX - mViewport->getViewPositionX(), inY - mViewport->getViewPositionY(), inDistanceFromEdge,
                          inMaxSpeed);
}

void ZoomableComponent::StartAutoScroll(int inY)
{
    const bool running = mAutoScrollStep != 0;
    if (!running && inY < 10)
    {
        mAutoScrollStep = -10;
        startTimer(kAutoScrollTimer, 500);
    }
    else if (!running && inY > getHeight() - 10)
    {
        mAutoScrollStep = 10;
        startTimer(kAutoScrollTimer, 500);
    }
    else if (running)
    {
        mAutoScrollStep = 0;
        stopTimer(kAutoScrollTimer);
    }
}

void ZoomableComponent::OnViewportAreaChanged(const juce::Rectangle<int>& inNewArea)
{
    // The area of a view that shows the content unscrolled at the component's
    // own size is no scroll (layout passes report it). The position counts
    // too: by its size alone every scroll of a view without bars (whose
    // visible area always has the component's size) would go unreported.
    if (inNewArea == getLocalBounds() || mAttached == nullptr)
        return;
    StoreScrollProportions();
    startTimer(kScrollTimer, kScrollQuietMs);
    mIsScrolling(1);
    mScrolling = true;
}

void ZoomableComponent::timerCallback(int inTimerId)
{
    Guarded("ZoomableComponent::timerCallback", [this, inTimerId] {
        if (inTimerId == kScrollTimer)
        {
            if (mScrolling)
            {
                mIsScrolling(0);
                mScrolling = false;
            }
            stopTimer(kScrollTimer);
            return;
        }
        stopTimer(kAutoScrollTimer);
        const juce::Point<int> before = mViewport->getViewPosition();
        mViewport->setViewPosition(before.x, before.y + mAutoScrollStep);
        if (mViewport->getViewPosition() != before)
            startTimer(kAutoScrollTimer, 20);
    });
}

// -- Header ------------------------------------------------------------------------------------------

ZoomableHeader::~ZoomableHeader()
{
    if (mZoomable != nullptr)
    {
        mZoomable->GetViewport().RemoveViewportListener(this);
        auto& headers = mZoomable->mHeaders;
        headers.erase(std::remove(headers.begin(), headers.end(), this), headers.end());
    }
}

std::unique_ptr<SmartComponent> ZoomableHeader::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                       const std::string& inName)
{
    if (inNode.first_attribute("fixed-edge") == nullptr)
        throw CException(inName + " : A zoomable header must have fixed-edge attribute.",
                         "jucevorlakelib/src/widgets/ZoomableComponent", 744);
    const SliderReading::Reader r(inNode, ioBuilder.GetShared());
    const std::string edge = r.Text("fixed-edge", {});
    const int value = edge == "top"      ? kTop
                      : edge == "bottom" ? kBottom
                      : edge == "left"   ? kLeft
                      : edge == "right"  ? kRight
                                         : 0;
    if (value == 0)
        throw CException(inName + " : zoomable header fixed-edge attribute should be one of \"top\", \"bottom\", "
                                  "\"left\", \"right\".",
                         "jucevorlakelib/src/widgets/ZoomableComponent", 762);
    return std::make_unique<ZoomableHeader>(inName, value);
}

void ZoomableHeader::InitAfterAllGUILoaded(SShared& /*ioShared*/)
{
    auto* zoomable = dynamic_cast<ZoomableComponent*>(getParentComponent());
    if (zoomable == nullptr)
        throw std::runtime_error("Parent of ZoomableHeader should be a ZoomableComponent");
    mZoomable = zoomable;
    setVisible(true);
    zoomable->GetViewport().addAndMakeVisible(this);
    zoomable->GetViewport().AddViewportListener(this);
    zoomable->AddHeader(this);
    mPositionX = mXmlBounds.getX();
    mPositionY = mXmlBounds.getY();
    OnViewportAreaChanged(zoomable->GetViewport().getViewArea());
}

void ZoomableHeader::OnViewportAreaChanged(const juce::Rectangle<int>& /*inNewArea*/)
{
    if (mZoomable == nullptr)
        return;
    VorlakeViewport& viewport = mZoomable->GetViewport();
    const float s = GetRenderScale();
    const int t = viewport.getScrollBarThickness();
    const bool vAllowed = viewport.isVerticalScrollBarShown();
    const bool hAllowed = viewport.isHorizontalScrollBarShown();
    const bool vOnRight = viewport.isVerticalScrollbarOnTheRight();
    const bool hAtBottom = viewport.isHorizontalScrollbarAtBottom();
    const int x = static_cast<int>(static_cast<float>(mPositionX) * s);
    const int y = static_cast<int>(static_cast<float>(mPositionY) * s);
    const int hOffset = viewport.getViewPositionX();
    const int vOffset = viewport.getViewPositionY();
    juce::Point<int> at;
    switch (mFixedEdge)
    {
        case kTop:
            at = {x - hOffset, hAllowed && !hAtBottom ? t : y};
            break;
        case kBottom:
            at = {x - hOffset, y - (hAllowed && hAtBottom ? t : 0)};
            break;
        case kLeft:
            at = {vAllowed && !vOnRight ? t : x, y - vOffset};
            break;
        default:
            at = {x - (vAllowed && vOnRight ? t : 0), y - vOffset};
            break;
    }
    setBounds(at.x, at.y, static_cast<int>(static_cast<float>(mXmlBounds.getWidth()) * s),
              static_cast<int>(static_cast<float>(mXmlBounds.getHeight()) * s));
}

} // namespace Vorlake::JuceVorlakeLib
