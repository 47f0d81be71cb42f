// The composed sliders of the view SoftKnob, tag block B.
#include "widgets/sliders/SliderComposerImpl.h"

namespace Vorlake::JuceVorlakeLib
{
KYV_SLIDER_TAGS_B(KYV_SLIDER_INSTANTIATE, SoftKnob)
} // namespace Vorlake::JuceVorlakeLib
