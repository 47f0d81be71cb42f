// The soft glow of the filter response screens: the curve is rendered into an
// off-screen buffer, blurred vertically into a second one, then blurred
// horizontally while it is drawn, brightened by a glow factor.
#pragma once

#include "graphics/GLDraw.h"
#include "graphics/RenderContext.h"

namespace Vorlake::JuceVorlakeLib
{
struct BlurGlowEffect
{
    BlurGlowEffect() = default;
    BlurGlowEffect(const BlurGlowEffect&) = delete;
    BlurGlowEffect& operator=(const BlurGlowEffect&) = delete;
    ~BlurGlowEffect() { ReleaseTargets(); }

    void ReleaseTargets();

    float sigma = 0.0f;
    float glowMultiplier = 1.0f;
    GLDraw::FrameTarget firstTarget;
    GLDraw::FrameTarget secondTarget;
    juce::Rectangle<float> lastBounds;
};

class IFilterScreen
{
public:
    // Paints the callback's content blurred and glowing at the bounds; without a
    // render context only the callback is released.
    static void ApplyBlurGlow(BlurGlowEffect& ioEffect, RenderContext* inContext, juce::Rectangle<float> inBounds,
                              GLDraw::DrawCallback inDraw);
    // Logs every pending OpenGL error; returns how many there were.
    static int CheckGLError(const char* inFile = __builtin_FILE(), int inLine = __builtin_LINE());
    static const char* GLErrorName(unsigned inCode);
};
} // namespace Vorlake::JuceVorlakeLib
