// An OpenGL context on a desktop window (Mesa's software renderer under the
// shared Xvfb) that renders one widget's OpenGL content into a frame buffer
// and reads it back as an image, top row first.
#pragma once

#include "graphics/RenderContext.h"
#include "graphics/ShaderLibrary.h"

#include "DeclarativeUI/SmartComponent.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <cstdlib>
#include <functional>

namespace envtest
{
class GLHarness
{
public:
    GLHarness()
    {
        mWindow.setSize(64, 64);
        mWindow.addToDesktop(0);
        mWindow.setVisible(true);
        mContext.setComponentPaintingEnabled(false);
        mContext.attachTo(mWindow);
        mRenderContext.SetOpenGLContext(&mContext);
        mRenderContext.SetShaderLibrary(
            Vorlake::JuceVorlakeLib::ShaderLibrary::FromFolder(std::string(KYV_RESOURCE_DIR) + "shaders/"));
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

    bool OnGLThread(std::function<void()> inJob)
    {
        std::atomic<bool> done{false};
        mContext.executeOnGLThread(
            [&](juce::OpenGLContext&) {
                inJob();
                done = true;
            },
            false);
        for (int i = 0; i < 500 && !done; ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
        return done;
    }

    // The widget's OpenGL content over a clear colour, written as NAME.png
    // into KYV_PNG_DIR when that is set.
    juce::Image Render(Vorlake::JuceVorlakeLib::DeclarativeUI::SmartComponent& ioWidget, juce::Colour inClear,
                       const std::string& inName)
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
            glViewport(0, 0, w, h);
            glClearColor(inClear.getFloatRed(), inClear.getFloatGreen(), inClear.getFloatBlue(), 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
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
            target.release();
        });
        EXPECT_TRUE(ran) << "the OpenGL context did not run the job";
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
    juce::Component mWindow;
    juce::OpenGLContext mContext;
    Vorlake::JuceVorlakeLib::RenderContext mRenderContext;
};
} // namespace envtest
