// Software compositing of OpenGL output: what a render call draws is read
// back from the frame buffer and drawn into a software graphics context.
// Component snapshots (cached images) use it for the OpenGL content of a
// widget and for the view's OpenGL background.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace Vorlake::JuceVorlakeLib
{
class RenderContext;
namespace DeclarativeUI
{
// With the context's OpenGL context current (made current here when it is
// not): the component's area is pushed, depth and colour are cleared, the
// render call draws with the component at the bottom of the frame buffer
// (its argument: the root height), the frame buffer is read back and the
// clipped section is drawn into ioGraphics, flipped upright.
void CompositeOpenGLInto(juce::Graphics& ioGraphics, RenderContext& ioContext, const juce::Component& inComponent,
                         const std::function<void(int inRootHeight)>& inRender);
// The display that holds the component's top-left corner on screen, or null.
// The toolkit answers the nearest display for a point outside all of them,
// whose size and density say nothing of where the component is.
const juce::Displays::Display* DisplayHoldingTopLeft(const juce::Component& inComponent);
} // namespace DeclarativeUI
} // namespace Vorlake::JuceVorlakeLib
