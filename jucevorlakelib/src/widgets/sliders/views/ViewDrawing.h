// Drawing pieces the vector slider views share: colour tests, the shadows a
// view casts under the shapes it fills (each allowed on all shapes, on the
// value's shapes only or on the background's only) and their attribute rows.
#pragma once

#include "DeclarativeUI/SmartComponent.h"
#include "graphics/ComponentFX.h"
#include "widgets/sliders/ISlider.h"
#include "widgets/sliders/SliderReading.h"

#include <juce_graphics/juce_graphics.h>

#include <string>
#include <string_view>

namespace Vorlake::JuceVorlakeLib::ViewDrawing
{

inline bool IsUnset(juce::Colour inColour)
{
    return inColour.getARGB() == DeclarativeUI::SmartComponent::kUnsetColour;
}

// The overlay painted over the base; the overlay alone over a transparent base.
inline juce::Colour Over(juce::Colour inBase, juce::Colour inOverlay)
{
    return inBase.getAlpha() == 0 ? inOverlay : inBase.overlaidWith(inOverlay);
}

// The parameter the mix-ins pick for a mouse move over the view, asked while
// the view's own hover state is inNeutral so that only the mix-ins answer.
inline int ParamPickedOnMove(ISlider& ioView, const juce::MouseEvent& inEvent, int& ioHoverState, int inNeutral)
{
    int chosen = ioView.GetMainParamId();
    const int saved = ioHoverState;
    ioHoverState = inNeutral;
    ioView.OnMouseEvent(ISlider::kMouseMove, inEvent, chosen);
    ioHoverState = saved;
    return chosen;
}

// The colour's alpha times a factor, rounded and at most 255.
juce::Colour ScaleAlpha(juce::Colour inColour, float inFactor);

enum ShadowPosition
{
    kShadowAll = 0,
    kShadowForeground = 1,
    kShadowBackground = 2,
};

// "all", "foreground" or "background"; anything else throws
// inOwner + ": unknown " + inWhat + " : '" + text + "'".
int ParseShadowPosition(const std::string& inText, std::string_view inOwner, std::string_view inWhat);

// The inner and drop shadows of a prefix (prefix + "inner-shadow"... and
// prefix + "drop-shadow"...) with their positions (prefix +
// "inner-shadow-position" and prefix + "drop-shadow-position", "all" when
// absent); a position error names inOwner and inWhat.
void ReadShadowPair(const SliderReading::Reader& inReader, const std::string& inPrefix, std::string_view inOwner,
                    std::string_view inWhat, ShadowEffect& ioInner, int& outInnerPosition, ShadowEffect& ioDrop,
                    int& outDropPosition);

// A shadow with the place it is allowed on.
struct PlacedShadow
{
    const ShadowEffect& mEffect;
    int mPosition;
};

// Each shadow, in order, whose position allows a shape of this kind, for the
// path at the render scale: nothing when it is off, transparent or its scaled
// radius is below one pixel.
void DrawShadows(juce::Graphics& ioGraphics, std::initializer_list<PlacedShadow> inShadows, const juce::Path& inPath,
                 bool inForeground, float inScale);

// The rows prefix + "shadow", "shadow-color", "shadow-radius" and
// "shadow-offset" ("x,y") of one shadow of a view; they only store, the
// shadow shows at the next repaint.
template <class Holder, class Access>
void AddShadowRows(DeclarativeUI::AttributesTable& ioTable, const std::string& inPrefix, Access inEffect)
{
    using K = DeclarativeUI::AttributeKind;
    using DeclarativeUI::AttributeValue;
    SliderReading::AddRow<Holder, bool>(
        ioTable, inPrefix + "shadow", K::Bool, false, [inEffect](Holder & h) -> auto& { return inEffect(h).mEnabled; },
        false);
    SliderReading::AddRow<Holder, juce::Colour>(
        ioTable, inPrefix + "shadow-color", K::Colour,
        juce::Colour(0xFF000000u), [inEffect](Holder & h) -> auto& { return inEffect(h).mColour; }, false);
    SliderReading::AddRow<Holder, float>(
        ioTable, inPrefix + "shadow-radius", K::Double,
        0.0f, [inEffect](Holder & h) -> auto& { return inEffect(h).mRadius; }, false);
    DeclarativeUI::AttributeAccessor& offset = ioTable.AddAttribute(inPrefix + "shadow-offset");
    offset.mKind = K::String;
    offset.mDefault = AttributeValue(std::string());
    offset.mFlags = DeclarativeUI::AttributeAccessor::kWritable;
    offset.mGetter = [inEffect](const DeclarativeUI::AttributesHolder& inHolder) {
        const ShadowEffect& e = inEffect(const_cast<Holder&>(dynamic_cast<const Holder&>(inHolder)));
        return AttributeValue(std::to_string(e.mOffset.x) + "," + std::to_string(e.mOffset.y));
    };
    offset.mSetter = [inEffect](DeclarativeUI::AttributesHolder& ioHolder, const AttributeValue& inValue) {
        Holder& holder = dynamic_cast<Holder&>(ioHolder);
        inEffect(holder).mOffset = SliderReading::ParseShadowOffset(static_cast<const std::string&>(inValue));
    };
}

// The row of a shadow position ("all", "foreground", "background" as text);
// like the views' other rows, a new value repaints the view.
template <class Holder>
void AddShadowPositionRow(DeclarativeUI::AttributesTable& ioTable, const std::string& inName, int Holder::*inMember,
                          std::string_view inWhat)
{
    SliderReading::AddRow<Holder, int>(
        ioTable, inName, DeclarativeUI::AttributeKind::Int, 0, [inMember](Holder & h) -> auto& { return h.*inMember; })
        .mParser = [what = std::string(inWhat)](const std::string& inText, const std::string& inOwner) {
        return DeclarativeUI::AttributeValue(ParseShadowPosition(inText, inOwner, what));
    };
}

} // namespace Vorlake::JuceVorlakeLib::ViewDrawing
