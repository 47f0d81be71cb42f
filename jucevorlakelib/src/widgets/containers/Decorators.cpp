/*
 * Builds two wrapper widgets that paint an effect around their single child: a drop shadow, or a
 * glow along its outline. Creation reads the sizes in pixels, the step after child loading turns
 * them into fractions of the wrapper's height, and painting multiplies by the current height, so
 * the effect scales with the widget. That middle step also rejects a wrapper without exactly one
 * child. The shadow wrapper listens to its child and keeps the shadow's visibility in step with
 * it.
 */
#include "widgets/containers/Decorators.h"

#include "ALookAndFeel.h"
#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/SShared.h"
#include "DeclarativeUI/XMLUtils.h"
#include "graphics/AColour.h"
#include "widgets/Button.h"

#include "basictools/Exception.h"

#include <cmath>
#include <limits>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

namespace
{
// Where a declaration error is reported from, the same on every build.
constexpr const char* kShadowerSource = "jucevorlakelib/src/widgets/Shadower";
constexpr const char* kGlowerSource = "jucevorlakelib/src/widgets/Glower";

constexpr float kNoLimit = std::numeric_limits<float>::max();

// The one SmartComponent child of a wrapper, or null when it has none or several.
SmartComponent* OnlyChild(const SmartComponent& inWrapper)
{
    return inWrapper.GetNumNamedChildren() == 1 ? inWrapper.GetNamedChildAt(0) : nullptr;
}

// A height-relative distance at height inHeight, truncated.
int AtHeight(float inRelative, int inHeight)
{
    // A radius of 4 read at height 64 is kept as 0.0625; at height 32 this gives 2, and at height
    // 8 the 0.5 is cut to 0.
    return static_cast<int>(static_cast<float>(inHeight) * inRelative);
}
} // namespace

// -- Shadower --------------------------------------------------------------------------------

Shadower::Shadower(const std::string& inName, float inOffsetX, float inOffsetY, float inRadius, float inAlpha,
                   bool inClipShadow)
    : SmartComponent(inName), ISmartComponentListener(inName), mOffsetX(inOffsetX), mOffsetY(inOffsetY),
      mRadius(inRadius), mAlpha(inAlpha), mClipShadow(inClipShadow)
{
}

std::unique_ptr<SmartComponent> Shadower::Create(UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inName)
{
    SShared& shared = ioBuilder.GetShared();
    const XmlNode* style = shared.GetStyleNode(inNode);
    const auto number = [&](const char* inAttribute, float inDefault) {
        return XMLUtils::GetAttributeWithMax<float>(inAttribute, &inNode, style, inDefault, shared.mDoubleConstants,
                                                    kNoLimit);
    };
    const float radius = number("radius", 4.0f);
    const float offsetX = number("off-x", 2.0f);
    const float offsetY = number("off-y", 2.0f);
    const float alpha = number("alpha", 0.4f);
    const bool clip =
        XMLUtils::GetBoolAttributeOrConstant("clip-shadow", &inNode, style, false, shared.mDoubleConstants);
    auto shadower = std::make_unique<Shadower>(inName, offsetX, offsetY, radius, alpha, clip);
    // Mode 1 is the default, so a wrapped button has no shadow while it is on; a child that is not
    // a button ignores the mode.
    shadower->mToggleMode =
        XMLUtils::GetAttributeWithMax<int>("toggle-mode", &inNode, style, 1, shared.mDoubleConstants);
    return shadower;
}

void Shadower::UpdateAfterChildrenLoading()
{
    // A wrapper of no height keeps its pixels: divided by 0 they would be
    // infinite, and painting would truncate infinities to integers.
    const float h = static_cast<float>(getHeight());
    if (h > 0.0f)
    {
        // Alpha is left out, as it is no distance. This has to run once per load: a second pass
        // would divide the fractions again.
        mRadius /= h;
        mOffsetX /= h;
        mOffsetY /= h;
    }
    SmartComponent* child = OnlyChild(*this);
    if (child == nullptr)
        throw CException(MakeMessage("Shadower component ", getName().toStdString(), " must have only one child."),
                         kShadowerSource, __LINE__);
    child->AddListener(this);
    // From the child's state now, not only from its next notification: a
    // child loaded hidden, or a button loaded on in mode 1, would otherwise
    // carry a shadow until it first changes: a shadow of a control that is
    // not there, or that shows it pressed when it is not.
    mShadowVisible = ComputeShadowVisible(*child);
}

// A hidden child never has a shadow. For a button, mode 0 ignores the toggle state, mode 1 drops
// the shadow while it is on, and any other value drops it while it is off: mode 2 with the button
// off gives false.
bool Shadower::ComputeShadowVisible(SmartComponent& inChild) const
{
    bool visible = inChild.isVisible();
    if (const auto* button = dynamic_cast<const Button*>(&inChild); button != nullptr && mToggleMode != 0)
    {
        const bool on = button->GetToggleState();
        if (mToggleMode == 1 ? on : !on)
            visible = false;
    }
    return visible;
}

void Shadower::OnToggleStateChanged(SmartComponent* inComponent)
{
    mShadowVisible = ComputeShadowVisible(*inComponent);
    repaint();
}

void Shadower::OnShownChanged(SmartComponent* inComponent, bool /*inShown*/)
{
    // Recomputed rather than taken from the flag passed in: a button shown again while on in mode
    // 1 must still have no shadow. An unchanged result skips the repaint.
    const bool visible = ComputeShadowVisible(*inComponent);
    if (visible == mShadowVisible)
        return;
    mShadowVisible = visible;
    repaint();
}

// The shadow reaches outside the child and is painted by the wrapper, so the wrapper itself has to
// be redrawn when the child's bounds change, here and in OnMoved.
void Shadower::OnResized(SmartComponent* /*inComponent*/)
{
    repaint();
}

void Shadower::OnMoved(SmartComponent* /*inComponent*/)
{
    repaint();
}

juce::DropShadow Shadower::GetDropShadow() const
{
    const int h = getHeight();
    // Clamped before rounding so that the cast stays within 0 to 255; 0.4 becomes 102.
    const juce::uint8 alpha = mAlpha <= 0.0f   ? 0
                              : mAlpha >= 1.0f ? 255
                                               : static_cast<juce::uint8>(std::lround(255.0f * mAlpha));
    const int radius = AtHeight(mRadius, h);
    // juce::DropShadow expects a radius above 0, so one truncated to 0 on a small wrapper is
    // raised to 1. Offsets may be 0 or negative.
    return juce::DropShadow(juce::Colours::black.withAlpha(alpha), radius == 0 ? 1 : radius,
                            {AtHeight(mOffsetX, h), AtHeight(mOffsetY, h)});
}

void Shadower::PaintContent(juce::Graphics& ioGraphics)
{
    SmartComponent::PaintContent(ioGraphics);
    const SmartComponent* child = OnlyChild(*this);
    if (!mShadowVisible || child == nullptr)
        return;
    const juce::Rectangle<int> area = child->getBounds();
    if (mClipShadow)
    {
        // Cutting out the child's rectangle keeps the shadow from showing through a translucent
        // child. The saved state restores the clip region on return.
        juce::Graphics::ScopedSaveState state(ioGraphics);
        ioGraphics.excludeClipRegion(area);
        GetDropShadow().drawForRectangle(ioGraphics, area);
        return;
    }
    GetDropShadow().drawForRectangle(ioGraphics, area);
}

// -- Glower ----------------------------------------------------------------------------------

std::unique_ptr<SmartComponent> Glower::Create(UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inName)
{
    SShared& shared = ioBuilder.GetShared();
    const XmlNode* style = shared.GetStyleNode(inNode);
    auto glower = std::make_unique<Glower>(inName);
    glower->mGlowThickness = XMLUtils::GetRequiredAttributeWithMax<float>("glow-thickness", &inNode, style,
                                                                          shared.mDoubleConstants, inName, kNoLimit);
    glower->mGlowColour = AColour::GetRequiredColourAttribute("glow-color", &inNode, style, shared, inName);
    return glower;
}

void Glower::UpdateAfterChildrenLoading()
{
    // As for the shadower: no division by a height of 0.
    const float h = static_cast<float>(getHeight());
    if (h > 0.0f)
        mGlowThickness /= h;
    if (OnlyChild(*this) == nullptr)
        throw CException(MakeMessage("Glower component ", getName().toStdString(), " must have only one child."),
                         kGlowerSource, __LINE__);
}

juce::Path Glower::GetGlowOutline() const
{
    juce::Path outline;
    const SmartComponent* child = OnlyChild(*this);
    if (child == nullptr)
        return outline;
    const juce::Rectangle<float> area = child->getBounds().toFloat();
    const int mask = child->GetRoundedCorners();
    if (mask == 0)
    {
        outline.addRectangle(area);
        return outline;
    }
    // A corner is rounded when one of its two sides is in the mask
    // (1 top, 2 bottom, 4 left, 8 right).
    const float size = child->GetRoundedCornersSize();
    // Mask 1 rounds both top corners, as it meets 5 and 9 but not 6 and 10; mask 4 rounds both
    // left ones, meeting 5 and 6.
    outline.addRoundedRectangle(area.getX(), area.getY(), area.getWidth(), area.getHeight(), size, size,
                                (mask & 5) != 0, (mask & 9) != 0, (mask & 6) != 0, (mask & 10) != 0);
    return outline;
}

void Glower::PaintContent(juce::Graphics& ioGraphics)
{
    SmartComponent::PaintContent(ioGraphics);
    if (OnlyChild(*this) == nullptr)
        return;
    // The thickness is not truncated as the shadow's distances are: 3 read at height 60 is kept as
    // 0.05 and gives 6 at height 120.
    ALookAndFeel::GetInstance()->StrokePathWithGlow(ioGraphics, GetGlowOutline(), 1.0f,
                                                    static_cast<float>(getHeight()) * mGlowThickness, mGlowColour);
}

void RegisterDecoratorWidgets()
{
    const auto creator = [](auto inCreate) {
        // Adapts a three-argument Create to the four-argument creator. The bool is left as the
        // caller set it, and the function pointer is captured by value because the returned lambda
        // outlives the outer call.
        return [inCreate](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle,
                          bool& /*ioChildren*/) { return inCreate(ioBuilder, inNode, inTitle); };
    };
    UIBuilder::RegisterWidgetCreator("shadower", creator(&Shadower::Create));
    UIBuilder::RegisterWidgetCreator("glower", creator(&Glower::Create));
}

} // namespace Vorlake::JuceVorlakeLib
