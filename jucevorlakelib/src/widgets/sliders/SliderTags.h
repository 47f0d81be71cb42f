// The vocabulary of composed sliders: the nine views with their XML names and
// the 46 feature tags with their XML type strings and feature lists. The lists
// are X-macros so that the tag structs, the extern declarations, the explicit
// instantiations and the dispatch are all generated from this one place.
#pragma once

#include "widgets/sliders/features/SliderFeatures.h"
#include "widgets/sliders/views/ImageSlider.h"
#include "widgets/sliders/views/SoftBar.h"
#include "widgets/sliders/views/SoftKnob.h"
#include "widgets/sliders/views/TextSlider.h"

#include <string>
#include <string_view>

namespace Vorlake::JuceVorlakeLib
{

// X(View, "xml name"), in dispatch order.
#define KYV_SLIDER_VIEWS(X)                                                                                            \
    X(ISlider, "slider")                                                                                               \
    X(SoftBar, "softbar")                                                                                              \
    X(SoftKnob, "softknob")                                                                                            \
    X(SoftImageKnob, "softimageknob")                                                                                  \
    X(SlidingKnob, "slidingknob")                                                                                      \
    X(ImageSlider, "imageslider")                                                                                      \
    X(TextSlider, "textslider")                                                                                        \
    X(ImageTextSlider, "imagetextslider")                                                                              \
    X(CurveSlopeSlider, "curveslopeslider")

// X(View, Tag, "type", features...), in dispatch order, in two halves so the
// instantiations can be spread over translation units.
#define KYV_SLIDER_TAGS_A(X, V)                                                                                        \
    X(V, NoFeature, "", WithNoFeature)                                                                                 \
    X(V, Fader, "fader", WithFader)                                                                                    \
    X(V, Double, "double", WithSecondaryParam)                                                                         \
    X(V, Modulation, "modulation", WithModulationDisplay)                                                              \
    X(V, Feedback, "feedback", WithFeedback)                                                                           \
    X(V, FaderFeedback, "faderfeedback", WithFeedback, WithFader)                                                      \
    X(V, Ghost, "ghost", WithGhost)                                                                                    \
    X(V, GhostFader, "ghostfader", WithGhost, WithFader, WithDiscretization)                                           \
    X(V, Magnetic, "magnetic", WithMagnetism)                                                                          \
    X(V, DoubleMagnetic, "doublemagnetic", WithSecondaryParam, WithMagnetism)                                          \
    X(V, MagneticFader, "magneticfader", WithMagnetism, WithFader)                                                     \
    X(V, MagneticModulation, "magneticmodulation", WithMagnetism, WithModulationDisplay)                               \
    X(V, MagneticModFader, "magneticmodfader", WithMagnetism, WithModulationDisplay, WithFader)                        \
    X(V, HiddenAndVarying, "hiddenandvarying", WithHideOnDefaultValue, WithVaryingColor)                               \
    X(V, MagneticHiddenAndVarying, "magnetichiddenandvarying", WithMagnetism, WithHideOnDefaultValue,                  \
      WithVaryingColor)                                                                                                \
    X(V, MappedSensitivity, "mapped_sensitivity", WithMappedSensitivity)                                               \
    X(V, DoubleAndModulation, "doubleandmod", WithModulationDisplay, WithSecondaryParam)                               \
    X(V, ModulationFader, "modfader", WithModulationDisplay, WithFader)                                                \
    X(V, DoubleModulationFader, "doublemodfader", WithModulationDisplay, WithFader, WithSecondaryParam)                \
    X(V, Constrained, "constrained", WithParamConstrainer)                                                             \
    X(V, CustomReset, "customreset", WithCustomResetValue)                                                             \
    X(V, CustomResetFader, "customresetfader", WithCustomResetValue, WithFader)                                        \
    X(V, Switch, "switch", WithSwitch)

#define KYV_SLIDER_TAGS_B(X, V)                                                                                        \
    X(V, Discretized, "discretized", WithDiscretization)                                                               \
    X(V, DiscretizedMappedSensitivity, "discretizedmappedsensitivity", WithDiscretization, WithMappedSensitivity)      \
    X(V, Highlight, "highlight", WithHighlightedRegion)                                                                \
    X(V, ModulationHighlight, "modulationhighlight", WithModulationDisplay, WithHighlightedRegion)                     \
    X(V, ModulationHighlightDiscretized, "modulationhighlightdiscretized", WithModulationDisplay,                      \
      WithHighlightedRegion, WithDiscretization)                                                                       \
    X(V, MagneticModulationHighlightDiscretized, "magneticmodulationhighlightdiscretized", WithModulationDisplay,      \
      WithHighlightedRegion, WithDiscretization, WithMagnetism)                                                        \
    X(V, MagneticModulationHighlight, "magneticmodulationhighlight", WithMagnetism, WithModulationDisplay,             \
      WithHighlightedRegion)                                                                                           \
    X(V, MouseUpNotifier, "mouseupnotifier", WithNotifyOnMouseUp)                                                      \
    X(V, MagneticSwitch, "magneticswitch", WithMagnetism, WithSwitch)                                                  \
    X(V, MagneticFaderSwitch, "magneticfaderswitch", WithMagnetism, WithFader, WithSwitch)                             \
    X(V, ModulationDiscretized, "modulationdiscretized", WithModulationDisplay, WithDiscretization)                    \
    X(V, MouseDownParam, "mousedownparam", WithMouseDownParam)                                                         \
    X(V, RandomFader, "randomfader", WithFaderRandom)                                                                  \
    X(V, MagneticRandomFader, "magneticrandomfader", WithMagnetism, WithFaderRandom)                                   \
    X(V, RandomFaderAndTooltip, "radomfaderandtooltip", WithFaderRandomAndTooltip)                                     \
    X(V, ParameterSum, "parametersum", WithParamSum)                                                                   \
    X(V, MagneticDiscretized, "magneticdiscretized", WithMagnetism, WithDiscretization)                                \
    X(V, MagneticFeedback, "magneticfeedback", WithMagnetism, WithFeedback)                                            \
    X(V, MagneticHiddenAndVaryingFeedback, "magnetichiddenandvaryingfeedback", WithMagnetism, WithHideOnDefaultValue,  \
      WithVaryingColor, WithFeedback)                                                                                  \
    X(V, ConstrainedFader, "constrainedfader", WithParamConstrainer, WithFader)                                        \
    X(V, MagneticConstrainedFader, "magneticconstrainedfader", WithMagnetism, WithParamConstrainer, WithFader)         \
    X(V, AutoFade, "autofade", WithAutoFade)                                                                           \
    X(V, AutoFold, "autofold", WithAutoFoldFader)

#define KYV_SLIDER_TAGS(X, V) KYV_SLIDER_TAGS_A(X, V) KYV_SLIDER_TAGS_B(X, V)

namespace SliderTags
{
// Each tag carries only its type string, one process-wide constant.
#define KYV_SLIDER_DECLARE_TAG(V, Tag, Type, ...)                                                                      \
    struct Tag                                                                                                         \
    {                                                                                                                  \
        static inline const std::string kTypeName{Type};                                                               \
    };
KYV_SLIDER_TAGS(KYV_SLIDER_DECLARE_TAG, void)
#undef KYV_SLIDER_DECLARE_TAG
} // namespace SliderTags

// The XML name of a view class.
template <class View>
struct SliderViewName;
#define KYV_SLIDER_DECLARE_VIEW(View, Name)                                                                            \
    template <>                                                                                                        \
    struct SliderViewName<View>                                                                                        \
    {                                                                                                                  \
        static inline const std::string kName{Name};                                                                   \
    };
KYV_SLIDER_VIEWS(KYV_SLIDER_DECLARE_VIEW)
#undef KYV_SLIDER_DECLARE_VIEW

} // namespace Vorlake::JuceVorlakeLib
