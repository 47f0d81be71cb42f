// Registers the envelope and curve editors with the UI builder's widget factory.
#pragma once

namespace Vorlake::JuceVorlakeLib::Envelopes
{
void RegisterEnvelopeWidgets();
}
