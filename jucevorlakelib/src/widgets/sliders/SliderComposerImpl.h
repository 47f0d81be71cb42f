// The members of the composed slider, included only by the composer units
// that instantiate it. Each hook is found by name: a mix-in without a hook
// takes no part in that operation.
#pragma once

#include "widgets/sliders/SliderComposer.h"
#include "widgets/sliders/SliderReading.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <concepts>

namespace Vorlake::JuceVorlakeLib
{
namespace ComposerHooks
{
// These concepts ask only whether the call compiles. A hook that is renamed, or whose parameters
// no longer fit, raises no error: the mix-in silently drops out of that operation.
template <class M>
concept HasPaint = requires(M& m, juce::Graphics& g)
{
    m.Paint(g);
};
template <class M>
concept HasHitTest = requires(M& m)
{
    {
        m.HitTest(0, 0)
        } -> std::convertible_to<bool>;
};
// The id is passed as a modifiable int, so a hook can change which parameter the event is for.
template <class M>
concept HasMouseEvent = requires(M& m, const juce::MouseEvent& e, int& id)
{
    {
        m.OnMouseEvent(0, e, id)
        } -> std::convertible_to<bool>;
};
template <class M>
concept HasMouseWheel = requires(M& m, const juce::MouseEvent& e, const juce::MouseWheelDetails& w, int& id)
{
    {
        m.OnMouseWheel(e, w, id)
        } -> std::convertible_to<bool>;
};
template <class M>
concept HasSensitivity = requires(M& m, const juce::MouseEvent& e)
{
    {
        m.GetDragSensitivity(e, 0)
        } -> std::convertible_to<float>;
};
// The return type must be SliderNewValue itself. A hook that returns a reference to one, or a type
// that merely converts to it, is not found.
template <class M>
concept HasNewValue = requires(M& m)
{
    {
        m.ComputeNewValue(0.0f, 0.0f, 0)
        } -> std::same_as<SliderNewValue>;
};
template <class M>
concept HasUpdate = requires(M& m)
{
    m.UpdateViewFromModel(0);
};
template <class M>
concept HasTooltipEntries = requires(M& m, std::vector<ParamTooltipInfo>& e)
{
    m.GetTooltipEntries(e);
};
template <class M>
concept HasGhost = requires(M& m)
{
    m.OnGhostValue(0, 0.0f);
};
template <class M>
concept HasEndGesture = requires(M& m)
{
    m.EndGesture();
};
template <class M>
concept HasFocusChange = requires(M& m)
{
    m.OnFocusChange();
};
// Called on the type, without an object, so the hook must be static. The table it fills is shared
// by all sliders of the same composition.
template <class M>
concept HasAddAttributes = requires(DeclarativeUI::AttributesTable& t)
{
    M::AddAttributes(t);
};
template <class M>
concept HasSetAttributes = requires(M& m, const XmlNode& n, const std::string& s, DeclarativeUI::SShared& sh,
                                    const DeclarativeUI::ParametersAttributes& r)
{
    m.SetAttributes(n, s, sh, r);
};

// A hook's answer that would freeze or corrupt a drag (zero, not a number,
// infinite) counts as no answer.
inline bool UsableSensitivity(float inValue)
{
    // Negative values pass, so a hook may reverse the direction of a drag.
    return std::isfinite(inValue) && inValue != 0.0f;
}
} // namespace ComposerHooks

// The view is constructed first, then the mix-ins in list order. They get no arguments here; what
// they need from the node reaches them later, through SetAttributes.
template <class View, class Tag, class... Mixins>
SliderComposer<View, Tag, Mixins...>::SliderComposer(const std::string& inName, const ISliderAttribute& inAttributes,
                                                     DeclarativeUI::IViewControllerGenerator* inGenerator,
                                                     const std::vector<int>& inParamIds)
    : View(inName, inAttributes, inGenerator, inParamIds), Mixins()...
{
}

// The mix-ins go in reverse order, then the view, as for any bases.
template <class View, class Tag, class... Mixins>
SliderComposer<View, Tag, Mixins...>::~SliderComposer() = default;

template <class View, class Tag, class... Mixins>
std::unique_ptr<ISlider>
SliderComposer<View, Tag, Mixins...>::Create(const XmlNode& inNode, const std::string& inName,
                                             DeclarativeUI::IViewControllerGenerator* inGenerator,
                                             DeclarativeUI::SShared& ioShared)
{
    DeclarativeUI::ParametersAttributes record = DeclarativeUI::ReadParametersAttributes(&inNode, inName, ioShared);
    std::vector<int> ids;
    // Fills ids as well as reordering the record, so it has to run before the constructor, which
    // takes the ids.
    PutMainParamFirst(record, ids);
    ISliderAttribute options;
    ISlider::GetSliderAttribute(inNode, ioShared, options);
    // Owned here until it is complete: a failure in any later step destroys it,
    // and with it every registration it made.
    auto slider = std::make_unique<SliderComposer>(inName, options, inGenerator, ids);
    BindComposedSlider(*slider, inNode, inName, ioShared, record);
    // A plain ISlider already has its options from GetSliderAttribute; only a derived view has
    // attributes of its own to read.
    if constexpr (!std::is_same_v<View, ISlider>)
        slider->View::SetViewAttributes(inNode, ioShared);
    (
        [&] {
            // The fold runs one lambda per mix-in, in list order, and the same pattern serves the
            // other hooks below. The cast selects that mix-in's base, so hooks of the same name in
            // several mix-ins are not ambiguous.
            if constexpr (ComposerHooks::HasSetAttributes<Mixins>)
                static_cast<Mixins&>(*slider).SetAttributes(inNode, inName, ioShared, record);
        }(),
        ...);
    // Comes last, so the first refresh finds the view and the mix-ins with their attributes read.
    // front() relies on PutMainParamFirst having left at least one id, the main parameter's.
    slider->UpdateViewFromModel(ids.front());
    return slider;
}

template <class View, class Tag, class... Mixins>
ISlider& SliderComposer<View, Tag, Mixins...>::GetSlider()
{
    return *this;
}

template <class View, class Tag, class... Mixins>
const ISlider& SliderComposer<View, Tag, Mixins...>::GetSlider() const
{
    return *this;
}

template <class View, class Tag, class... Mixins>
bool SliderComposer<View, Tag, Mixins...>::hitTest(int inX, int inY)
{
    // With this flag set every point counts as a hit, and neither the view nor a mix-in is asked.
    if (this->mAlphaHitTestOff)
        return true;
    bool result = View::hitTest(inX, inY);
    (
        [&] {
            // The hook stands left of "&&" so that it runs even when the result is already false.
            // One refusal is enough to miss; a mix-in cannot win back a point the view refused.
            if constexpr (ComposerHooks::HasHitTest<Mixins>)
                result = static_cast<Mixins&>(*this).HitTest(inX, inY) && result;
        }(),
        ...);
    return result;
}

template <class View, class Tag, class... Mixins>
void SliderComposer<View, Tag, Mixins...>::PaintContent(juce::Graphics& ioGraphics)
{
    // Display mode 1 leaves out the view's own drawing but not the mix-ins'. They paint after the
    // view and so over it, later ones over earlier ones.
    if (this->mDisplayMode != 1)
        View::PaintContent(ioGraphics);
    (
        [&] {
            if constexpr (ComposerHooks::HasPaint<Mixins>)
                static_cast<Mixins&>(*this).Paint(ioGraphics);
        }(),
        ...);
}

template <class View, class Tag, class... Mixins>
juce::Point<int> SliderComposer<View, Tag, Mixins...>::GetTooltipPosition() const
{
    // Marks "no position". The loop does not stop at an answer, so the last mix-in that gives one
    // wins, unlike the mouse hooks, where the first wins.
    const juce::Point<int> none(INT_MAX, INT_MAX);
    juce::Point<int> position = none;
    (
        [&] {
            // No concept guards this call, so each mix-in must have a const GetTooltipPosition,
            // its own or inherited. The qualified name prevents virtual dispatch, which could lead
            // back into this override and recurse.
            const juce::Point<int> answer = static_cast<const Mixins&>(*this).Mixins::GetTooltipPosition();
            if (answer != none)
                position = answer;
        }(),
        ...);
    return position != none ? position : View::GetTooltipPosition();
}

template <class View, class Tag, class... Mixins>
bool SliderComposer<View, Tag, Mixins...>::OnMouseEvent(int inKind, const juce::MouseEvent& inEvent, int& ioParamId)
{
    // When the features do not handle the mouse, the event goes straight to the view.
    if (this->FeaturesHandleMouse())
    {
        bool taken = false;
        (
            [&] {
                // The first mix-in to take the event ends the search. One that declines may still
                // have changed ioParamId, and the next mix-in and the view then see the changed
                // id.
                if constexpr (ComposerHooks::HasMouseEvent<Mixins>)
                    if (!taken)
                        taken = static_cast<Mixins&>(*this).OnMouseEvent(inKind, inEvent, ioParamId);
            }(),
            ...);
        if (taken)
            return true;
    }
    return View::OnMouseEvent(inKind, inEvent, ioParamId);
}

template <class View, class Tag, class... Mixins>
bool SliderComposer<View, Tag, Mixins...>::OnMouseWheel(const juce::MouseEvent& inEvent,
                                                        const juce::MouseWheelDetails& inWheel, int& ioParamId)
{
    // Works as for mouse events, but without asking FeaturesHandleMouse: the mix-ins see the wheel
    // first in any case.
    bool taken = false;
    (
        [&] {
            if constexpr (ComposerHooks::HasMouseWheel<Mixins>)
                if (!taken)
                    taken = static_cast<Mixins&>(*this).OnMouseWheel(inEvent, inWheel, ioParamId);
        }(),
        ...);
    return taken || View::OnMouseWheel(inEvent, inWheel, ioParamId);
}

template <class View, class Tag, class... Mixins>
float SliderComposer<View, Tag, Mixins...>::GetDragSensitivity(const juce::MouseEvent& inEvent, int inParamId)
{
    // The view is not asked here. If no mix-in gives a usable answer, the caller receives
    // kNoSensitivity and has to deal with it.
    float answer = ISlider::kNoSensitivity;
    (
        [&] {
            if constexpr (ComposerHooks::HasSensitivity<Mixins>)
                if (answer == ISlider::kNoSensitivity)
                {
                    const float s = static_cast<Mixins&>(*this).GetDragSensitivity(inEvent, inParamId);
                    // An unusable answer leaves the marker in place, so the next mix-in is asked:
                    // a hook returning 0 does not block those after it.
                    if (s != ISlider::kNoSensitivity && ComposerHooks::UsableSensitivity(s))
                        answer = s;
                }
        }(),
        ...);
    return answer;
}

template <class View, class Tag, class... Mixins>
SliderNewValue SliderComposer<View, Tag, Mixins...>::ComputeNewValue(float inValue, float inDelta, int inParamId)
{
    // Stays empty until a proposal is accepted. With mix-ins proposing -1, 0.3 and 0.7, the first
    // declines, 0.3 is kept and the third is never asked.
    std::optional<SliderNewValue> answer;
    (
        [&] {
            if constexpr (ComposerHooks::HasNewValue<Mixins>)
                if (!answer)
                {
                    // A hook declines by returning exactly -1 as the value, so -1 cannot be
                    // proposed as a real one.
                    const SliderNewValue proposal =
                        static_cast<Mixins&>(*this).ComputeNewValue(inValue, inDelta, inParamId);
                    // A value that is not a number would be written to the
                    // parameter as it is (clamping keeps it not a number) and
                    // stored with the preset; an infinite one becomes one
                    // through "value-wrap". Either counts as no answer.
                    if (proposal.mValue != -1.0f && std::isfinite(proposal.mValue))
                        answer = proposal;
                }
        }(),
        ...);
    return answer ? *answer : View::ComputeNewValue(inValue, inDelta, inParamId);
}

template <class View, class Tag, class... Mixins>
std::string_view SliderComposer<View, Tag, Mixins...>::GetViewName() const
{
    return SliderViewName<View>::kName;
}

template <class View, class Tag, class... Mixins>
std::string_view SliderComposer<View, Tag, Mixins...>::GetTypeName() const
{
    return Tag::kTypeName;
}

template <class View, class Tag, class... Mixins>
DeclarativeUI::AttributesTable SliderComposer<View, Tag, Mixins...>::BuildAttributes(const SliderComposer& inSlider)
{
    using namespace DeclarativeUI;
    // The qualified call is essential: a virtual one would come back to this class's GetAttributes
    // while its static table is still being built.
    AttributesTable table = SliderReading::CopyTable(inSlider.View::GetAttributes(), SliderViewName<View>::kName);
    AttributeAccessor type;
    type.mKind = AttributeKind::String;
    type.mDefault = AttributeValue(&Tag::kTypeName);
    type.mGetter = [](const AttributesHolder&) { return AttributeValue(&Tag::kTypeName); };
    // The type is fixed by the template arguments, so a write is accepted and ignored.
    type.mSetter = [](AttributesHolder&, const AttributeValue&) {};
    type.mFlags = AttributeAccessor::kNotCopied;
    table.AddAttribute("type") = type;
    (
        [&] {
            // Runs after the view's rows and "type" are in, so a hook finds them already in the
            // table.
            if constexpr (ComposerHooks::HasAddAttributes<Mixins>)
                Mixins::AddAttributes(table);
        }(),
        ...);
    return table;
}

template <class View, class Tag, class... Mixins>
const DeclarativeUI::AttributesTable& SliderComposer<View, Tag, Mixins...>::GetAttributes() const
{
    // Built in a local table and published whole: a build that throws leaves
    // no table, and the next call builds it again.
    static const DeclarativeUI::AttributesTable table = BuildAttributes(*this);
    return table;
}

template <class View, class Tag, class... Mixins>
void SliderComposer<View, Tag, Mixins...>::UpdateViewFromModel(int inParamId)
{
    // The view goes first, so a mix-in's hook runs against a view that has already been refreshed.
    View::UpdateViewFromModel(inParamId);
    (
        [&] {
            if constexpr (ComposerHooks::HasUpdate<Mixins>)
                static_cast<Mixins&>(*this).UpdateViewFromModel(inParamId);
        }(),
        ...);
}

template <class View, class Tag, class... Mixins>
void SliderComposer<View, Tag, Mixins...>::SetGhostValue(int inParamId, float inValue)
{
    // Stored first, so that the mix-ins' steps (a repaint) see the new value.
    View::SetGhostValue(inParamId, inValue);
    (
        [&] {
            if constexpr (ComposerHooks::HasGhost<Mixins>)
                static_cast<Mixins&>(*this).OnGhostValue(inParamId, inValue);
        }(),
        ...);
}

// The focus moving onto the slider, off it, into a component inside it or out
// of one: the toolkit tells each of these through a different call, and only
// together do they cover every change of where the focus sits.
template <class View, class Tag, class... Mixins>
void SliderComposer<View, Tag, Mixins...>::NotifyFocusChange()
{
    (
        [&] {
            // The hook is told neither the cause nor the direction, so a mix-in has to find out
            // for itself where the focus now sits.
            if constexpr (ComposerHooks::HasFocusChange<Mixins>)
                static_cast<Mixins&>(*this).OnFocusChange();
        }(),
        ...);
}

template <class View, class Tag, class... Mixins>
void SliderComposer<View, Tag, Mixins...>::focusGained(juce::Component::FocusChangeType inCause)
{
    // The view handles the change before the mix-ins hear of it; the two handlers below keep the
    // same order.
    View::focusGained(inCause);
    NotifyFocusChange();
}

template <class View, class Tag, class... Mixins>
void SliderComposer<View, Tag, Mixins...>::focusLost(juce::Component::FocusChangeType inCause)
{
    View::focusLost(inCause);
    NotifyFocusChange();
}

template <class View, class Tag, class... Mixins>
void SliderComposer<View, Tag, Mixins...>::focusOfChildComponentChanged(juce::Component::FocusChangeType inCause)
{
    View::focusOfChildComponentChanged(inCause);
    NotifyFocusChange();
}

template <class View, class Tag, class... Mixins>
void SliderComposer<View, Tag, Mixins...>::EndFeatureGestures()
{
    (
        [&] {
            // No check is made whether a gesture is running, so EndGesture is also called on
            // mix-ins with nothing in progress. The view is not called here.
            if constexpr (ComposerHooks::HasEndGesture<Mixins>)
                static_cast<Mixins&>(*this).EndGesture();
        }(),
        ...);
}

template <class View, class Tag, class... Mixins>
void SliderComposer<View, Tag, Mixins...>::GetTooltipEntries(std::vector<ParamTooltipInfo>& ioEntries)
{
    // The view's entries come first; the hooks then get the same list and can add to it or change
    // what is there.
    View::GetTooltipEntries(ioEntries);
    (
        [&] {
            if constexpr (ComposerHooks::HasTooltipEntries<Mixins>)
                static_cast<Mixins&>(*this).GetTooltipEntries(ioEntries);
        }(),
        ...);
    // The first line of the current parameter is marked; marks the hooks set
    // stay.
    if (this->mCurrentParamId != -1)
    {
        // Searched after the hooks have run, so a line added by a mix-in can be the one marked.
        // Only the first match is: with entries for 4, 7 and 7 and the current id 7, the second
        // line is highlighted.
        const auto current = std::find_if(ioEntries.begin(), ioEntries.end(), [this](const ParamTooltipInfo& inEntry) {
            return inEntry.mParamId == this->mCurrentParamId;
        });
        // A current parameter without a line in the tooltip adds no mark.
        if (current != ioEntries.end())
            current->mHighlighted = true;
    }
}

template <class View, class Tag, class... Mixins>
void SliderComposer<View, Tag, Mixins...>::OnParameterMappingChanged(int inIndex, int inParamId)
{
    // Goes to the view alone. There is no hook for this call, so a mix-in that declares a method
    // of the same name is not reached from here.
    View::OnParameterMappingChanged(inIndex, inParamId);
}

// Takes the same parameters as KYV_SLIDER_EXTERN, so both fit the same tag list; Type is not used
// in the expansion. The mix-ins travel as __VA_ARGS__ and must match those of the extern
// declaration, otherwise a different class is instantiated and the declared one stays undefined at
// link time.
#define KYV_SLIDER_INSTANTIATE(V, Tag, Type, ...) template class SliderComposer<V, SliderTags::Tag, __VA_ARGS__>;

} // namespace Vorlake::JuceVorlakeLib
