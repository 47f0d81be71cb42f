// The composed sliders of the view CurveSlopeSlider, tag block A.
#include "widgets/sliders/SliderComposerImpl.h"

namespace Vorlake::JuceVorlakeLib
{
KYV_SLIDER_TAGS_A(KYV_SLIDER_INSTANTIATE, CurveSlopeSlider)
} // namespace Vorlake::JuceVorlakeLib
