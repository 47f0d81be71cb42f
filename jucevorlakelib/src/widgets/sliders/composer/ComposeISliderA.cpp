// The composed sliders of the view ISlider, tag block A.
#include "widgets/sliders/SliderComposerImpl.h"

namespace Vorlake::JuceVorlakeLib
{
KYV_SLIDER_TAGS_A(KYV_SLIDER_INSTANTIATE, ISlider)
} // namespace Vorlake::JuceVorlakeLib
