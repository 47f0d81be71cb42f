// The composed sliders of the view SlidingKnob, tag block B.
#include "widgets/sliders/SliderComposerImpl.h"

namespace Vorlake::JuceVorlakeLib
{
KYV_SLIDER_TAGS_B(KYV_SLIDER_INSTANTIATE, SlidingKnob)
} // namespace Vorlake::JuceVorlakeLib
