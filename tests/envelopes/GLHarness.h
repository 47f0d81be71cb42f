// An OpenGL context on a desktop window (Mesa's software renderer under the
// shared Xvfb) that renders one widget's OpenGL content into a frame buffer
// with a depth and stencil buffer (stencil fills clip as in the editor, whose
// context asks for a stencil bit) and reads it back as an image, top row first.
#pragma once

#include "basictools/Resources.h"
#include "graphics/RenderContext.h"

#include "DeclarativeUI/SmartComponent.h"
#include "tests/support/GLThreadJob.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <functional>

namespace envtest
{
class GLHarness
{
public:
    // Widgets that paint into component textures on the render thread need
    // the message thread: their harness serves the loop.
    explicit GLHarness(MessageLoop inLoop = MessageLoop::kHeld) : mLoop(inLoop)
    {
        mWindow.setSize(64, 64);
        mWindow.addToDesktop(0);
        mWindow.setVisible(true);
        mContext.setComponentPaintingEnabled(false);
        mContext.attachTo(mWindow);
        mRenderContext.SetOpenGLContext(&mContext);
        // The programs come from the resource search, as in the editor; the
        // source resources join it only when no folder of the test has them.
        std::string folder;
        if (!Vorlake::Resources::GetInstance()->FindFile("shaders/common/Texture/fragment.glsl", folder, false))
            Vorlake::Resources::GetInstance()->AddNewResourcesPath(KYV_RESOURCE_DIR);
    }
    ~GLHarness()
    {
        OnGLThread([this] { mRenderContext.ReleaseShaderPrograms(); });
        mContext.detach();
        mWindow.removeFromDesktop();
    }
    GLHarness(const GLHarness&) = delete;
    GLHarness& operator=(const GLHarness&) = delete;

    Vorlake::JuceVorlakeLib::RenderContext& Context() { return mRenderContext; }
    juce::OpenGLContext& GL() { return mContext; }
    // The stencil bits of the last render's frame buffer (0 when it has none).
    int StencilBits() const { return mStencilBits; }

    bool OnGLThread(std::function<void()> inJob) { return RunOnGLThread(mContext, std::move(inJob), mLoop); }

    // The widget's OpenGL content over a clear colour, written as NAME.png
    // into KYV_PNG_DIR when that is set. With inWholeTree the view's
    // traversal runs from the widget, so OpenGL children draw too.
    juce::Image Render(Vorlake::JuceVorlakeLib::DeclarativeUI::SmartComponent& ioWidget, juce::Colour inClear,
                       const std::string& inName, bool inWholeTree = false)
    {
        using namespace juce::gl;
        const int w = ioWidget.getWidth();
        const int h = ioWidget.getHeight();
        juce::Image image(juce::Image::ARGB, w, h, true);
        const bool ran = OnGLThread([&] {
            juce::OpenGLFrameBuffer target;
            if (!target.initialise(mContext, w, h))
                return;
            target.makeCurrentRenderingTarget();
            GLuint depthStencil = 0;
            glGenRenderbuffers(1, &depthStencil);
            glBindRenderbuffer(GL_RENDERBUFFER, depthStencil);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthStencil);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthStencil);
            mStencilBits = 0;
            if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE)
                glGetIntegerv(GL_STENCIL_BITS, &mStencilBits);
            glViewport(0, 0, w, h);
            glClearColor(inClear.getFloatRed(), inClear.getFloatGreen(), inClear.getFloatBlue(), 1.0f);
            glClearStencil(0);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            if (inWholeTree)
                ioWidget.RenderOpenGL({0, 0});
            else
                ioWidget.RenderOpenGLContent();
            glFinish();
            std::vector<juce::PixelARGB> pixels(static_cast<std::size_t>(w * h));
            target.readPixels(pixels.data(), {0, 0, w, h});
            juce::Image::BitmapData data(image, juce::Image::BitmapData::writeOnly);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                {
                    auto p = pixels[static_cast<std::size_t>(y * w + x)];
                    p.unpremultiply();
                    data.setPixelColour(x, h - 1 - y, juce::Colour(p.getNativeARGB()).withAlpha(1.0f));
                }
            target.releaseAsRenderingTarget();
            glDeleteRenderbuffers(1, &depthStencil);
            target.release();
        });
        EXPECT_TRUE(ran) << "the OpenGL context did not run the render of " << inName;
        if (const char* dir = std::getenv("KYV_PNG_DIR"))
        {
            juce::File file(juce::String(dir) + "/" + inName + ".png");
            file.deleteFile();
            juce::FileOutputStream out(file);
            juce::PNGImageFormat().writeImageToStream(image, out);
        }
        return image;
    }

private:
    MessageLoop mLoop;
    juce::Component mWindow;
    juce::OpenGLContext mContext;
    Vorlake::JuceVorlakeLib::RenderContext mRenderContext;
    GLint mStencilBits = 0;
};
} // namespace envtest
