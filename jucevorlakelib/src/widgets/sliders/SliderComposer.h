// The composed slider: one view joined with the feature mix-ins of one tag.
// Every (view, tag) pair is instantiated explicitly in the composer units
// (composer/); everything else sees only the extern declarations below, so the
// template is compiled once per pair.
#pragma once

#include "widgets/sliders/SliderTags.h"

#include <memory>

namespace Vorlake::JuceVorlakeLib
{

template <class View, class Tag, class... Mixins>
class SliderComposer final : public View, public Mixins...
{
public:
    SliderComposer(const std::string& inName, const ISliderAttribute& inAttributes,
                   DeclarativeUI::IViewControllerGenerator* inGenerator, const std::vector<int>& inParamIds);
    ~SliderComposer() override;

    // Builds the slider from its node; every failure is an exception and
    // leaves nothing behind.
    static std::unique_ptr<ISlider> Create(const XmlNode& inNode, const std::string& inName,
                                           DeclarativeUI::IViewControllerGenerator* inGenerator,
                                           DeclarativeUI::SShared& ioShared);

    ISlider& GetSlider() override;
    const ISlider& GetSlider() const override;

    bool hitTest(int inX, int inY) override;
    void PaintContent(juce::Graphics& ioGraphics) override;
    juce::Point<int> GetTooltipPosition() const override;
    bool OnMouseEvent(int inKind, const juce::MouseEvent& inEvent, int& ioParamId) override;
    bool OnMouseWheel(const juce::MouseEvent& inEvent, const juce::MouseWheelDetails& inWheel, int& ioParamId) override;
    float GetDragSensitivity(const juce::MouseEvent& inEvent, int inParamId) override;
    SliderNewValue ComputeNewValue(float inValue, float inDelta, int inParamId) override;
    std::string_view GetViewName() const override;
    std::string_view GetTypeName() const override;
    const DeclarativeUI::AttributesTable& GetAttributes() const override;
    void UpdateViewFromModel(int inParamId) override;
    void SetGhostValue(int inParamId, float inValue) override;
    void GetTooltipEntries(std::vector<ParamTooltipInfo>& ioEntries) override;
    void OnParameterMappingChanged(int inIndex, int inParamId) override;
    void EndFeatureGestures() override;
    void focusGained(juce::Component::FocusChangeType inCause) override;
    void focusLost(juce::Component::FocusChangeType inCause) override;
    void focusOfChildComponentChanged(juce::Component::FocusChangeType inCause) override;

    // The table built from the view's, the read-only "type" and the mix-ins'.
    static DeclarativeUI::AttributesTable BuildAttributes(const SliderComposer& inSlider);

private:
    void NotifyFocusChange();
};

// The main parameter first: a node whose "param" is not the first entry of
// its list gets it inserted in front, with an empty title, so titles and ids
// stay parallel.
void PutMainParamFirst(DeclarativeUI::ParametersAttributes& ioRecord, std::vector<int>& outIds);

// The binding steps of a new slider: the node's macro parameter and tooltip
// options, its parameters' MIDI learn and its parameter tooltip. The slider
// undoes the registrations when it is destroyed.
void BindComposedSlider(ISlider& ioSlider, const XmlNode& inNode, const std::string& inName,
                        DeclarativeUI::SShared& ioShared, const DeclarativeUI::ParametersAttributes& inRecord);

#define KYV_SLIDER_EXTERN(V, Tag, Type, ...) extern template class SliderComposer<V, SliderTags::Tag, __VA_ARGS__>;
#define KYV_SLIDER_EXTERN_VIEW(View, Name) KYV_SLIDER_TAGS(KYV_SLIDER_EXTERN, View)
KYV_SLIDER_VIEWS(KYV_SLIDER_EXTERN_VIEW)
#undef KYV_SLIDER_EXTERN_VIEW
#undef KYV_SLIDER_EXTERN

} // namespace Vorlake::JuceVorlakeLib
