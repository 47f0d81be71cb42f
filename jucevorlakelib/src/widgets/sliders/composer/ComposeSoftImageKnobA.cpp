// The composed sliders of the view SoftImageKnob, tag block A.
#include "widgets/sliders/SliderComposerImpl.h"

namespace Vorlake::JuceVorlakeLib
{
KYV_SLIDER_TAGS_A(KYV_SLIDER_INSTANTIATE, SoftImageKnob)
} // namespace Vorlake::JuceVorlakeLib
