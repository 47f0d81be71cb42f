// Registers "curve-small-view", "distortion-screen", "graduation",
// "multibandeq" and "syncedtimeruler" with the widget factory.
#pragma once

namespace Vorlake::JuceVorlakeLib
{
void RegisterCurveViewWidgets();
} // namespace Vorlake::JuceVorlakeLib
