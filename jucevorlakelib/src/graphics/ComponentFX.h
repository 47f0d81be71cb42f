// Shadows declared on a widget node (fx1, fx2 ...) and the shadow description
// that slider views read under their own prefixes. Effects paint into any
// juce::Graphics at one of three moments of the owner's painting.
#pragma once

#include "basictools/XmlTools.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
namespace DeclarativeUI
{
class BasicShared;
class SmartComponent;
} // namespace DeclarativeUI

struct ShadowEffect
{
    bool mEnabled = false;
    juce::Colour mColour{0xFF000000u};
    float mRadius = 0.0f;
    juce::Point<int> mOffset;
    bool mInner = false;

    // prefix + "shadow", "shadow-color", "shadow-radius", "shadow-offset"; absent
    // attributes keep their values (except the on/off switch, false when absent).
    static void ReadFromXml(ShadowEffect& ioEffect, const XmlNode* inNode, const XmlNode* inStyleNode,
                            const DeclarativeUI::BasicShared& inContext, std::string_view inPrefix);
    static void CreateDropFromXml(ShadowEffect& ioEffect, const XmlNode* inNode, const XmlNode* inStyleNode,
                                  const DeclarativeUI::BasicShared& inContext, std::string_view inPrefix);
    static void CreateInnerFromXml(ShadowEffect& ioEffect, const XmlNode* inNode, const XmlNode* inStyleNode,
                                   const DeclarativeUI::BasicShared& inContext, std::string_view inPrefix);

    // Whether the shadow shows at a display scale: switched on, a colour with
    // some alpha and a radius of a whole pixel or more once scaled. What the
    // drawing operations below test before they draw anything.
    bool IsDrawnAt(float inScale) const;

    // Draws the shadow of the path at a display scale (radius and offset scale).
    static void DrawForPath(const ShadowEffect& inEffect, juce::Graphics& ioGraphics, const juce::Path& inPath,
                            float inScale);
    static void DrawForRectangle(const ShadowEffect& inEffect, juce::Graphics& ioGraphics,
                                 juce::Rectangle<float> inRectangle, float inScale);
    static void DrawForEllipse(const ShadowEffect& inEffect, juce::Graphics& ioGraphics,
                               juce::Rectangle<float> inBounds, float inScale);
};

class IComponentFX : public juce::ComponentListener
{
public:
    IComponentFX(DeclarativeUI::SmartComponent& inOwner, int inLayer);
    ~IComponentFX() override;

    // Paints the effect; inArea is the owner's painted area in its own coordinates.
    void Paint(juce::Graphics& ioGraphics, juce::Rectangle<int> inArea);
    void componentMovedOrResized(juce::Component& inComponent, bool inWasMoved, bool inWasResized) override;

    // The rectangle the effect paints into, in the owner's parent coordinates.
    virtual juce::Rectangle<int> GetEffectBounds() const = 0;
    virtual std::string_view GetName() const = 0;
    virtual void Render(juce::Graphics& ioGraphics, juce::Rectangle<int> inArea) = 0;
    virtual void CopyToImpl(IComponentFX& ioTarget) const = 0;

    int GetLayer() const { return mLayer; }
    bool IsEnabled() const { return mEnabled; }
    void SetEnabled(bool inEnabled);
    void SetUseCache(bool inUseCache);
    void DropCache() { mCachedImage = {}; }

protected:
    DeclarativeUI::SmartComponent& mOwner;
    int mLayer;
    bool mEnabled = true;
    bool mUseCache = true;
    juce::Image mCachedImage;

    friend struct ComponentFXStack;
};

class ComponentDropShadow : public IComponentFX
{
public:
    ComponentDropShadow(DeclarativeUI::SmartComponent& inOwner, const ShadowEffect& inShadow);
    juce::Rectangle<int> GetEffectBounds() const override;
    std::string_view GetName() const override { return "drop-shadow"; }
    void Render(juce::Graphics& ioGraphics, juce::Rectangle<int> inArea) override;
    void CopyToImpl(IComponentFX& ioTarget) const override;

    ShadowEffect mShadow;
    bool mAllowApproximation = true;
};

class ComponentInnerShadow : public IComponentFX
{
public:
    ComponentInnerShadow(DeclarativeUI::SmartComponent& inOwner, const ShadowEffect& inShadow, bool inOverChildren);
    juce::Rectangle<int> GetEffectBounds() const override;
    std::string_view GetName() const override { return "inner-shadow"; }
    void Render(juce::Graphics& ioGraphics, juce::Rectangle<int> inArea) override;
    void CopyToImpl(IComponentFX& ioTarget) const override;

    ShadowEffect mShadow;
    bool mAllowApproximation = true;
};

// Shades a border ring from both of its edges with one colour, radius and offset.
class ComponentDualInnerShadow : public IComponentFX
{
public:
    ComponentDualInnerShadow(DeclarativeUI::SmartComponent& inOwner, const ShadowEffect& inShadow, bool inOverChildren);
    juce::Rectangle<int> GetEffectBounds() const override;
    std::string_view GetName() const override;
    void Render(juce::Graphics& ioGraphics, juce::Rectangle<int> inArea) override;
    void CopyToImpl(IComponentFX& ioTarget) const override;

    ShadowEffect mRimShadow;
    ShadowEffect mInnerShadow;
    bool mAllowApproximation = true;
};

// The list owns its effects: each is made for one component (a copy makes new
// ones) and nothing else holds it, so left unowned every component with an
// effect, and every rebuild of the editor, would leak them.
using ComponentFXList = std::vector<std::unique_ptr<IComponentFX>>;

// A colour attribute with its hover- and disable- variants; the owner's state
// picks one (a variant whose attribute was absent is never used).
struct StateColour
{
    juce::Colour mNormal;
    juce::Colour mHover;
    bool mHasHover = false;
    juce::Colour mDisabled;
    bool mHasDisabled = false;
    juce::Component* mOwner = nullptr;
};

struct ComponentFXStack
{
    // The effects of fx1, fx2 ... (the first missing number ends the list);
    // null when fx1 is absent or empty. Unknown types throw.
    static std::unique_ptr<ComponentFXList> Create(DeclarativeUI::SmartComponent& inOwner, const XmlNode* inNode,
                                                   const XmlNode* inStyleNode,
                                                   const DeclarativeUI::BasicShared& inContext);
    // One effect from the attributes under inPrefix ("fxN-").
    static std::unique_ptr<IComponentFX> CreateDropShadow(DeclarativeUI::SmartComponent& inOwner,
                                                          const std::string& inPrefix, const XmlNode* inNode,
                                                          const XmlNode* inStyleNode,
                                                          const DeclarativeUI::BasicShared& inContext);
    static std::unique_ptr<IComponentFX> CreateInnerShadow(DeclarativeUI::SmartComponent& inOwner,
                                                           const std::string& inPrefix, const XmlNode* inNode,
                                                           const XmlNode* inStyleNode,
                                                           const DeclarativeUI::BasicShared& inContext);
    static std::unique_ptr<IComponentFX> CreateDualInnerShadow(DeclarativeUI::SmartComponent& inOwner,
                                                               const std::string& inPrefix, const XmlNode* inNode,
                                                               const XmlNode* inStyleNode,
                                                               const DeclarativeUI::BasicShared& inContext);
    // Normal colour from the attribute (unchanged when absent), hover from
    // "hover-" + name, disabled from "disable-" + name.
    static void ReadStateColour(StateColour& ioColour, const std::string& inName, const XmlNode* inNode,
                                const XmlNode* inStyleNode, const DeclarativeUI::BasicShared& inContext,
                                juce::Component* inOwner);
    // Appends copies of every effect to the list, owned by the target.
    static void CopyTo(const ComponentFXList& inSource, DeclarativeUI::SmartComponent& inTarget,
                       std::unique_ptr<ComponentFXList>& ioTargetList);
    // The union of the owner's bounds and every effect's bounds.
    static juce::Rectangle<int> GetPaintedBounds(const DeclarativeUI::SmartComponent& inOwner,
                                                 const ComponentFXList* inList);
    // Paints the enabled effects of one layer.
    static void PaintLayer(const ComponentFXList* inList, int inLayer, juce::Graphics& ioGraphics,
                           juce::Rectangle<int> inArea);
};

} // namespace Vorlake::JuceVorlakeLib
