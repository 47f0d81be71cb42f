// The composed sliders of the view CurveSlopeSlider, tag block B.
#include "widgets/sliders/SliderComposerImpl.h"

namespace Vorlake::JuceVorlakeLib
{
KYV_SLIDER_TAGS_B(KYV_SLIDER_INSTANTIATE, CurveSlopeSlider)
} // namespace Vorlake::JuceVorlakeLib
