// Wrappers that decorate exactly one child: the shadower paints a soft drop
// shadow under the child's rectangle (following the child's visibility and,
// for a button, its on/off state), the glower a glow along the child's outline.
// Distances are given in pixels of the design size and kept relative to the
// wrapper's height once the children are loaded, so resizing the wrapper
// scales the effect.
#pragma once

#include "DeclarativeUI/SmartComponent.h"

#include "basictools/XmlTools.h"

#include <memory>
#include <string>

namespace Vorlake::JuceVorlakeLib
{
namespace DeclarativeUI
{
class UIBuilder;
}

class Shadower : public DeclarativeUI::SmartComponent, public DeclarativeUI::ISmartComponentListener
{
public:
    Shadower(const std::string& inName, float inOffsetX, float inOffsetY, float inRadius, float inAlpha,
             bool inClipShadow);
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);

    void UpdateAfterChildrenLoading() override;
    void PaintContent(juce::Graphics& ioGraphics) override;

    void OnToggleStateChanged(DeclarativeUI::SmartComponent* inComponent) override;
    void OnResized(DeclarativeUI::SmartComponent* inComponent) override;
    void OnMoved(DeclarativeUI::SmartComponent* inComponent) override;
    void OnShownChanged(DeclarativeUI::SmartComponent* inComponent, bool inShown) override;

    // The shadow as it is painted at the current height.
    juce::DropShadow GetDropShadow() const;
    bool IsShadowVisible() const { return mShadowVisible; }
    // The distances as stored: relative to the height once the children are loaded.
    float GetOffsetX() const { return mOffsetX; }
    float GetOffsetY() const { return mOffsetY; }
    float GetRadius() const { return mRadius; }
    float GetAlpha() const { return mAlpha; }

    int mToggleMode = 1;

private:
    // Whether the shadow shows for the child's state now.
    bool ComputeShadowVisible(DeclarativeUI::SmartComponent& inChild) const;

    bool mShadowVisible = true;
    float mOffsetX;
    float mOffsetY;
    float mRadius;
    float mAlpha;
    bool mClipShadow;
};

class Glower : public DeclarativeUI::SmartComponent
{
public:
    explicit Glower(const std::string& inName) : SmartComponent(inName) {}
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);

    void UpdateAfterChildrenLoading() override;
    void PaintContent(juce::Graphics& ioGraphics) override;
    // The outline the glow follows, in the glower's coordinates.
    juce::Path GetGlowOutline() const;

    float mGlowThickness = 0.0f;
    juce::Colour mGlowColour;
};

void RegisterDecoratorWidgets();

} // namespace Vorlake::JuceVorlakeLib
