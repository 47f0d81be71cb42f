// The composed sliders of the view SoftImageKnob, tag block B.
#include "widgets/sliders/SliderComposerImpl.h"

namespace Vorlake::JuceVorlakeLib
{
KYV_SLIDER_TAGS_B(KYV_SLIDER_INSTANTIATE, SoftImageKnob)
} // namespace Vorlake::JuceVorlakeLib
