// What a component paints: its look in the current state, the excluded
// region, effects outside its bounds, clipped children, cached images and the
// look painted over the children. Checked by pixel probes on software paints.
#include "SmartComponentTestSupport.h"

#include "DeclarativeUI/MouseEnterGroup.h"
#include "graphics/RenderContext.h"

#include <functional>

using namespace sctest;

namespace
{
// Uses thresholds rather than equality so that blended edge pixels still pass. The alpha test
// keeps a transparent pixel from counting as red.
bool IsRed(juce::Colour inColour)
{
    return inColour.getRed() > 200 && inColour.getGreen() < 60 && inColour.getBlue() < 60 && inColour.getAlpha() > 200;
}

TEST(SmartComponentPaint, TheExcludedRegionStaysEmpty)
{
    SmartComponent component("K");
    component.setBounds(0, 0, 100, 60);
    component.SetLookColour(SmartComponent::kBackgroundColour, SmartComponent::kNormalLook, juce::Colours::red);
    // The region is given in fractions of the component's size: x runs from 0.25 * 100 = 25 to 75,
    // and y from 0.25 * 60 = 15 to 45. The loops below probe exactly that area in steps of 3.
    component.mExcludedRegion = {0.25f, 0.25f, 0.5f, 0.5f};
    const juce::Image image = Paint(component, "excluded_region");
    for (int y = 15; y < 45; y += 3)
        for (int x = 25; x < 75; x += 3)
            ASSERT_FALSE(IsRed(image.getPixelAt(x, y))) << x << "," << y;
    EXPECT_TRUE(IsRed(image.getPixelAt(5, 5)));
    EXPECT_TRUE(IsRed(image.getPixelAt(95, 55)));
    // One pixel left of the region's edge at x 25, so a region that grew by a pixel would be
    // noticed.
    EXPECT_TRUE(IsRed(image.getPixelAt(24, 30)));
}

TEST(SmartComponentPaint, AHoveredDisabledComponentShowsItsDisabledLook)
{
    SmartComponent component("K");
    component.setBounds(0, 0, 40, 40);
    component.SetLookColour(SmartComponent::kBackgroundColour, SmartComponent::kNormalLook, juce::Colours::red);
    component.SetLookColour(SmartComponent::kBackgroundColour, SmartComponent::kHoverLook, juce::Colours::green);
    component.SetLookColour(SmartComponent::kBackgroundColour, SmartComponent::kDisabledLook, juce::Colours::blue);
    // Gives the hover look without any mouse event. It stays set when the component is disabled
    // below, so the second paint has both states at once and the disabled look has to win.
    component.mForcedHover = true;
    EXPECT_EQ(Paint(component, "hovered").getPixelAt(20, 20), juce::Colours::green);
    component.setEnabled(false);
    EXPECT_EQ(Paint(component, "hovered_disabled").getPixelAt(20, 20), juce::Colours::blue);
    // A look that sets nothing of its own shows the normal look.
    SmartComponent plain("P");
    plain.setBounds(0, 0, 10, 10);
    plain.SetLookColour(SmartComponent::kBackgroundColour, SmartComponent::kNormalLook, juce::Colours::red);
    // The disabled look of this component was given no colour, so the red expected next can come
    // only from the normal look.
    plain.setEnabled(false);
    EXPECT_EQ(Paint(plain, "disabled_inherits").getPixelAt(5, 5), juce::Colours::red);
}

TEST(SmartComponentPaint, ChildrenClipAndEffectsReachOutside)
{
    // A clipping parent cuts its child; a child with a painting extension may
    // paint outside its own bounds (the toolkit clips it to the extended area).
    class Spill : public SmartComponent
    {
    public:
        using SmartComponent::SmartComponent;
        // Paints 10 pixels past every side on purpose. What appears outside the bounds then
        // depends on the clip in force, not on this method.
        void PaintContent(juce::Graphics& ioGraphics) override
        {
            ioGraphics.fillAll(juce::Colours::red);
            ioGraphics.setColour(juce::Colours::red);
            ioGraphics.fillRect(-10, -10, getWidth() + 20, getHeight() + 20);
        }
    };
    // The root's shape is its left half.
    class HalfShape : public SmartComponent
    {
    public:
        using SmartComponent::SmartComponent;
        // Ignores its argument and returns the same half in both cases. For the root of width 100
        // the shape ends at x 50.
        juce::Path GetEffectShape(bool) const override
        {
            juce::Path path;
            path.addRectangle(0.0f, 0.0f, static_cast<float>(getWidth() / 2), static_cast<float>(getHeight()));
            return path;
        }
    };
    HalfShape root("root");
    root.setBounds(0, 0, 100, 100);
    Spill spill("spill");
    spill.setBounds(40, 40, 20, 20);
    root.addAndMakeVisible(spill);
    // The child covers x 40 to 60, so the probe at 35 lies 5 pixels outside it, within the 10 that
    // it tries to spill.
    EXPECT_FALSE(IsRed(Paint(root, "spill_clipped").getPixelAt(35, 50)));
    // Position and size are fractions of the child's 20 by 20 bounds: the offset is -0.5 * 20 =
    // -10 and the size 2.0 * 20 = 40. Starting from (40, 40) this gives the area (30, 30, 40, 40)
    // checked below.
    spill.mPaintingExtension = {-0.5, -0.5, 2.0, 2.0};
    EXPECT_TRUE(IsRed(Paint(root, "spill_extended").getPixelAt(35, 50)));
    EXPECT_EQ(spill.GetBoundsWithEffects(), juce::Rectangle<int>(30, 30, 40, 40));

    // x 55 is inside the child but beyond the root's shape, which ends at 50. It is painted as
    // long as the root does not clip its children.
    EXPECT_TRUE(IsRed(Paint(root, "spill_unclipped").getPixelAt(55, 50)));
    root.mClipChildren = true;
    const juce::Image clipped = Paint(root, "children_clipped");
    // This probe shows that the child is cut at the shape's edge and has not vanished altogether.
    EXPECT_TRUE(IsRed(clipped.getPixelAt(45, 50)));
    EXPECT_FALSE(IsRed(clipped.getPixelAt(55, 50)));
}

TEST(SmartComponentPaint, TheOverComponentPaintsOverItsChildren)
{
    SmartComponentOver over("over");
    over.setBounds(0, 0, 40, 40);
    over.SetLookColour(SmartComponent::kBackgroundColour, SmartComponent::kNormalLook, juce::Colours::red);
    SmartComponent child("child");
    child.setBounds(0, 0, 40, 40);
    // The toolkit leaves out those parts of a parent's own painting that an opaque child covers. A
    // child that is opaque and fills the parent is thus the hardest case for a look painted on
    // top.
    child.setOpaque(true);
    child.SetLookColour(SmartComponent::kBackgroundColour, SmartComponent::kNormalLook, juce::Colours::blue);
    over.addAndMakeVisible(child);
    EXPECT_EQ(Paint(over, "over_children").getPixelAt(20, 20), juce::Colours::red);

    // The same arrangement with a plain component, as the counterpart: there the child's blue
    // stays on top.
    SmartComponent under("under");
    under.setBounds(0, 0, 40, 40);
    under.SetLookColour(SmartComponent::kBackgroundColour, SmartComponent::kNormalLook, juce::Colours::red);
    SmartComponent child2("child");
    child2.setBounds(0, 0, 40, 40);
    child2.SetLookColour(SmartComponent::kBackgroundColour, SmartComponent::kNormalLook, juce::Colours::blue);
    under.addAndMakeVisible(child2);
    EXPECT_EQ(Paint(under, "under_children").getPixelAt(20, 20), juce::Colours::blue);
}

// The disabled overlay and the selection frame cover the normal look's
// shape, even when the disabled look rounds its corners.
TEST(SmartComponentPaint, OverlayAndSelectionFrameKeepTheNormalShape)
{
    SmartComponent component("K");
    component.setBounds(0, 0, 40, 40);
    ADrawable& disabled = component.GetLook(SmartComponent::kDisabledLook);
    disabled.SetRoundedCorners(ADrawable::kAllSides);
    disabled.SetRoundedCornersSize(15.0f);
    component.setEnabled(false);
    // An empty shape would contain no point either, so the corner check that follows means
    // something only once the shape is known to have a width.
    ASSERT_GT(component.GetCurrentDrawable().GetShape().ToPath().getBounds().getWidth(), 0.0f);
    // With a radius of 15 the corner's arc is centred on (15, 15). The point (1, 1) is about 19.8
    // away from it, hence outside the rounded shape.
    ASSERT_FALSE(component.GetCurrentDrawable().GetShape().ToPath().contains(1.0f, 1.0f))
        << "the disabled look is rounded";
    const auto paint = [](const std::function<void(juce::Graphics&)>& inPaint) {
        // The image starts out transparent and nothing else is painted on it, so the alpha values
        // read below come from the one call under test.
        juce::Image image(juce::Image::ARGB, 40, 40, true, juce::SoftwareImageType());
        juce::Graphics g(image);
        inPaint(g);
        return image;
    };
    const juce::Image overlay = paint([&](juce::Graphics& g) { component.PaintDisabledOverlay(g); });
    EXPECT_EQ(overlay.getPixelAt(1, 1).getAlpha(), 212) << "the square corner is covered";
    EXPECT_EQ(overlay.getPixelAt(20, 20).getAlpha(), 212);
    // The component is still disabled, with its rounded look current, so the frame too has to take
    // its shape from the normal look.
    component.SetSelected(true);
    const juce::Image frame = paint([&](juce::Graphics& g) { component.PaintDebugFrame(g); });
    EXPECT_TRUE(IsRed(frame.getPixelAt(0, 0))) << "the frame runs through the square corner";
    // The middle is covered as well, but far more lightly than by the overlay.
    EXPECT_EQ(frame.getPixelAt(20, 20).getAlpha(), 51);
}

TEST(SmartComponentPaint, ACachedImageIsPaintedUntilItIsDirty)
{
    SmartComponent root("root");
    root.setBounds(0, 0, 30, 30);
    root.SetLookColour(SmartComponent::kBackgroundColour, SmartComponent::kNormalLook, juce::Colours::red);
    // From here on the root is painted from its image. The first paint below has to fill that
    // image, as none has been made yet.
    root.SetCachedImageInUse(true, true);
    EXPECT_TRUE(IsRed(Paint(root, "cached_first").getPixelAt(10, 10)));
    // A change does not show while the clean image is in use.
    root.SetLookColour(SmartComponent::kBackgroundColour, SmartComponent::kNormalLook, juce::Colours::blue);
    EXPECT_TRUE(IsRed(Paint(root, "cached_stale").getPixelAt(10, 10)));
    // Asking again while the image is already in use marks it for renewal, and the next paint
    // picks up the blue.
    root.SetCachedImageInUse(true, true);
    EXPECT_EQ(Paint(root, "cached_refreshed").getPixelAt(10, 10), juce::Colours::blue);
}

// A component shown through a zoom of 2 is cached at the display's density:
// the picture has the component's own size in pixels, and the zoom draws it
// over the same area as the component itself.
TEST(SmartComponentPaint, AZoomedComponentIsCachedAtTheDisplaysDensity)
{
    SmartComponent root("root");
    root.setBounds(0, 0, 120, 80);
    SmartComponent child("child");
    child.setBounds(5, 5, 50, 30);
    // The toolkit applies the transform to the position as well as to the size, so (5, 5, 50, 30)
    // ends up at (10, 10) with 100 by 60 pixels.
    child.setTransform(juce::AffineTransform::scale(2.0f));
    ADrawable& look = child.GetLook(SmartComponent::kNormalLook);
    look.SetBackgroundColour(juce::Colours::red);
    look.SetBorderEnabled(true);
    look.SetBorderColour(juce::Colours::blue);
    look.GetBorder().SetThickness(1.0f);
    root.addAndMakeVisible(child);
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForPoint(child.getScreenPosition());
    // The lookup can return null, and the scale is read through this pointer below.
    ASSERT_NE(display, nullptr);
    // Has to be taken before the cached image is switched on, as it is the reference for painting
    // without one.
    const juce::Image direct = Paint(root, "zoomed_direct");
    const juce::Image snapshot = child.RenderToCachedImage();
    // The zoom does not enter the size. At a display scale of 1 the picture is 50 by 30 pixels and
    // is stretched to 100 by 60 when drawn.
    EXPECT_EQ(snapshot.getWidth(), juce::roundToInt(50.0 * display->scale));
    EXPECT_EQ(snapshot.getHeight(), juce::roundToInt(30.0 * display->scale));
    child.SetCachedImageInUse(true, true);
    const juce::Image cached = Paint(root, "zoomed_cached");
    // Without this the comparison could pass by painting the component directly both times.
    ASSERT_TRUE(child.IsCachedImageInUse());
    // The picture covers the zoomed area (10, 10) - (110, 70), no more.
    for (const juce::Point<int> inside : {juce::Point<int>(60, 40), juce::Point<int>(20, 20), {100, 62}})
    {
        EXPECT_TRUE(IsRed(cached.getPixelAt(inside.x, inside.y))) << inside.toString();
        EXPECT_TRUE(IsRed(direct.getPixelAt(inside.x, inside.y))) << inside.toString();
    }
    // The root has no colour of its own, so anything visible here would come from a picture drawn
    // too large or in the wrong place. (60, 74) is just 4 pixels below the lower edge.
    for (const juce::Point<int> outside : {juce::Point<int>(5, 5), juce::Point<int>(115, 75), {60, 74}})
        EXPECT_EQ(cached.getPixelAt(outside.x, outside.y).getAlpha(), 0) << outside.toString();
}

TEST(RenderContextAreas, StacksAndOffscreenImage)
{
    RenderContext context;
    juce::Rectangle<int> first(0, 0, 10, 10);
    juce::Rectangle<int> second(20, 20, 5, 5);
    context.PushRenderArea(first);
    context.PushRenderArea(second);
    EXPECT_EQ(context.GetClipStack()[0], juce::Rectangle<int>(0, 0, 10, 10));
    // A pushed area is cut to the one beneath it. The second starts at (20, 20), past the first
    // one's end at 10, so nothing is left of it.
    EXPECT_EQ(context.GetClipStack()[1], juce::Rectangle<int>(0, 0, 0, 0));
    context.PopRenderArea();
    context.PopRenderArea();
    EXPECT_TRUE(context.GetViewportStack().empty());

    juce::Component view;
    view.setBounds(0, 0, 100, 50);
    context.SetRootComponent(&view);
    context.SetPixelScale(1.5f);
    context.SetOpenGLActive(true);
    context.ResizeOffscreenImage();
    // The size is the root component's times the pixel scale: 100 * 1.5 = 150 and 50 * 1.5 = 75.
    EXPECT_EQ(context.GetOffscreenImage().getBounds(), juce::Rectangle<int>(0, 0, 150, 75));
    view.setSize(10, 10);
    context.ResizeOffscreenImage();
    // The view shrank to 10 by 10, but an image that is already large enough is kept, so its size
    // may exceed what the view needs.
    EXPECT_EQ(context.GetOffscreenImage().getBounds(), juce::Rectangle<int>(0, 0, 150, 75));
    context.SetOpenGLActive(false);
    // Switching OpenGL off is followed by this call before the check; with OpenGL inactive, it
    // leaves no valid image behind.
    context.ResizeOffscreenImage();
    EXPECT_FALSE(context.GetOffscreenImage().isValid());

    // The render thread reads a copy published under the lock.
    context.SetScaleFactor(2.0f);
    context.PublishRenderCopy();
    context.SetScaleFactor(3.0f);
    // The change to 3 came after publishing and must not show. A setter's effect reaches the copy
    // with the next publish.
    EXPECT_EQ(context.TakeRenderCopy().mRenderScale, 2.0f);
    // Taking the copy does not use it up, as this second call shows. The width is the view's 10 at
    // the time of publishing, not the 100 it began with.
    EXPECT_EQ(context.TakeRenderCopy().mRootWidth, 10);
}

} // namespace
