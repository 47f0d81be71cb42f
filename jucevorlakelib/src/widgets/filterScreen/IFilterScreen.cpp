/*
 * Paints a caller's drawing with a glow in three steps: into the effect's first buffer, from there
 * through the vertical blur into the second, and from there through the horizontal blur onto the
 * current target. The buffers stay in the effect between calls and are made again after a size
 * change or a release. Each blur step loads its shader, then sets the uniforms, then draws the
 * quad, and the default shader is put back afterwards. A separate helper drains and logs pending
 * OpenGL errors.
 */
#include "IFilterScreen.h"

#include "basictools/Log.h"

using namespace juce::gl;

namespace Vorlake::JuceVorlakeLib
{
namespace
{
void ReleaseTarget(GLDraw::FrameTarget& ioTarget)
{
    if (ioTarget.frameBuffer != nullptr)
        ioTarget.frameBuffer->release();
    ioTarget.frameBuffer.reset();
    ioTarget.width = ioTarget.height = 0;
}

bool EnsureTarget(GLDraw::FrameTarget& ioTarget, juce::OpenGLContext& inContext, juce::Rectangle<float> inBounds)
{
    // An existing buffer is kept whatever its size, so the caller must release the targets first
    // when the bounds change size.
    if (ioTarget.frameBuffer != nullptr)
        return false;
    ioTarget.width = int(inBounds.getWidth());
    ioTarget.height = int(inBounds.getHeight());
    ioTarget.frameBuffer = std::make_unique<juce::OpenGLFrameBuffer>();
    ioTarget.frameBuffer->initialise(inContext, ioTarget.width, ioTarget.height);
    return true;
}

void SetBlurUniforms(RenderContext& inContext, const BlurGlowEffect& inEffect, const char* inSizeName, float inSize)
{
    juce::OpenGLShaderProgram* program = inContext.GetCurrentProgram();
    if (program == nullptr)
        return;
    program->setUniform(inSizeName, inSize);
    // Texture unit 0 is OpenGL's default active unit, the one TexturedQuad's bind then goes to.
    program->setUniform("sourceTexture", 0);
    // Scaled so that the blur keeps its apparent width on dense displays: a sigma of 8 at scale 2
    // is sent as 16.
    program->setUniform("sigma", inContext.GetScaleFactor() * inEffect.sigma);
    program->setUniform("glowMultiplier", inEffect.glowMultiplier);
}

void TexturedQuad(GLuint inTexture, float inX, float inY, float inW, float inH)
{
    glColor4f(1, 1, 1, 1);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, inTexture);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(inX, inY);
    glTexCoord2f(0, 1);
    glVertex2f(inX, inY + inH);
    glTexCoord2f(1, 1);
    glVertex2f(inX + inW, inY + inH);
    glTexCoord2f(1, 0);
    glVertex2f(inX + inW, inY);
    glEnd();
    glDisable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
}
} // namespace

void BlurGlowEffect::ReleaseTargets()
{
    ReleaseTarget(firstTarget);
    ReleaseTarget(secondTarget);
}

void IFilterScreen::ApplyBlurGlow(BlurGlowEffect& ioEffect, RenderContext* inContext, juce::Rectangle<float> inBounds,
                                  GLDraw::DrawCallback inDraw)
{
    GLDraw::DrawCallback draw = std::move(inDraw);
    if (inContext == nullptr || inContext->GetOpenGLContext() == nullptr)
        return;
    juce::OpenGLContext& gl = *inContext->GetOpenGLContext();
    // Only the size is compared, so moving the bounds keeps the buffers.
    if (inBounds.getWidth() != ioEffect.lastBounds.getWidth() ||
        inBounds.getHeight() != ioEffect.lastBounds.getHeight())
        ioEffect.ReleaseTargets();

    EnsureTarget(ioEffect.firstTarget, gl, inBounds);
    GLDraw::RenderToFrameBuffer(&ioEffect.firstTarget, draw, juce::Colours::transparentBlack, true);

    EnsureTarget(ioEffect.secondTarget, gl, inBounds);
    const float w = inBounds.getWidth();
    const float h = inBounds.getHeight();
    GLDraw::RenderToFrameBuffer(
        &ioEffect.secondTarget,
        [&] {
            // The buffer covers just the bounds, so this pass draws from 0,0; the bounds' position
            // enters only in the final quad.
            glOrtho(0, w, 0, h, -1, 1);
            inContext->LoadShaderProgram("common/ConvoBlurY");
            SetBlurUniforms(*inContext, ioEffect, "height", h);
            TexturedQuad(ioEffect.firstTarget.frameBuffer->getTextureID(), 0, 0, w, h);
            inContext->LoadShaderProgram("common/Default");
        },
        juce::Colours::transparentBlack, true);

    // The horizontal pass draws with the caller's blending.
    inContext->LoadShaderProgram("common/ConvoBlurX");
    SetBlurUniforms(*inContext, ioEffect, "width", w);
    TexturedQuad(ioEffect.secondTarget.frameBuffer->getTextureID(), inBounds.getX(), inBounds.getY(), w, h);
    inContext->LoadShaderProgram("common/Default");
    ioEffect.lastBounds = inBounds;
}

const char* IFilterScreen::GLErrorName(unsigned inCode)
{
    switch (inCode)
    {
        case 1280:
            return "GL_INVALID_ENUM";
        case 1281:
            return "GL_INVALID_VALUE";
        case 1282:
            return "GL_INVALID_OPERATION";
        case 1285:
            return "GL_OUT_OF_MEMORY";
        default:
            return "Unknown error";
    }
}

int IFilterScreen::CheckGLError(const char* inFile, int inLine)
{
    int count = 0;
    // glGetError hands back and clears one error flag per call, hence the loop until none is left.
    // It needs a current OpenGL context.
    for (GLenum code = glGetError(); code != GL_NO_ERROR; code = glGetError())
    {
        ++count;
        CLog::Write("gui", kLogWarning, "[OpenGL Error] ", unsigned(code), ": ", GLErrorName(code), " at ",
                    LogFileBaseName(inFile), ": ", inLine);
    }
    return count;
}
} // namespace Vorlake::JuceVorlakeLib
