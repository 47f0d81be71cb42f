// The OpenGL state that the components of one editor view share: the view's
// OpenGL context, the scales, the stacks of areas components render into, the
// shader programs by name and an offscreen image that OpenGL output is read
// back into for software compositing.
//
// The view creates it and attaches it to its tree; components reach it through
// their own pointer or their ancestors'. Operations that make GL calls run with
// the view's OpenGL context current. The message thread hands state to the
// render thread only as a copy taken under the context lock (TakeRenderCopy).
#pragma once

#include "graphics/ShaderLibrary.h"

#include <juce_opengl/juce_opengl.h>

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

namespace Vorlake::JuceVorlakeLib
{
class RenderContext
{
public:
    RenderContext();
    virtual ~RenderContext();
    RenderContext(const RenderContext&) = delete;
    RenderContext& operator=(const RenderContext&) = delete;

    // The render scale that components answer (GetRenderScale).
    float GetScaleFactor() const { return mRenderScale; }
    void SetScaleFactor(float inScale) { mRenderScale = inScale; }
    float GetDesktopScale() const { return mDesktopScale; }
    void SetDesktopScale(float inScale) { mDesktopScale = inScale; }
    float GetPixelScale() const { return mPixelScale; }
    void SetPixelScale(float inScale) { mPixelScale = inScale; }

    juce::OpenGLContext* GetOpenGLContext() const { return mGLContext; }
    void SetOpenGLContext(juce::OpenGLContext* inContext) { mGLContext = inContext; }
    juce::Component* GetRootComponent() const { return mRootComponent; }
    void SetRootComponent(juce::Component* inRoot) { mRootComponent = inRoot; }
    bool IsOpenGLActive() const { return mOpenGLActive; }
    void SetOpenGLActive(bool inActive) { mOpenGLActive = inActive; }

    // Seconds of frames drawn so far, set by each frame on the render thread:
    // drawables animate by this clock.
    float GetAnimationTime() const { return mAnimationTime.load(); }
    void SetAnimationTime(float inSeconds) { mAnimationTime.store(inSeconds); }

    // The transform of the component being rendered.
    const juce::AffineTransform& GetTransform() const { return mTransform; }
    void SetTransform(const juce::AffineTransform& inTransform) { mTransform = inTransform; }
    // The current transform followed by the given one.
    void AddTransform(const juce::AffineTransform& inTransform) { mTransform = mTransform.followedBy(inTransform); }

    // -- Areas ------------------------------------------------------------------------
    // Pushes a component's area (scaled to pixels, returned in ioArea) and its
    // intersection with the clip area below it ((0,0,0,0) when they do not meet).
    void PushRenderArea(juce::Rectangle<int>& ioArea);
    void PopRenderArea();
    // The top areas become the scissor box and the viewport.
    void ApplyRenderArea() const;
    const std::deque<juce::Rectangle<int>>& GetClipStack() const { return mClipStack; }
    const std::deque<juce::Rectangle<int>>& GetViewportStack() const { return mViewportStack; }

    // -- Offscreen image --------------------------------------------------------------
    // Grows the image to the scaled view size (never shrinks while OpenGL is
    // on); releases it while OpenGL is off.
    void ResizeOffscreenImage();
    // Clears the image and reads the frame buffer's lower-left part into it.
    void ReadBackFramebuffer();
    const juce::Image& GetOffscreenImage() const { return mOffscreenImage; }

    // -- Shader programs ----------------------------------------------------------------
    // Makes the named program current: nothing happens when it is current
    // already; on first use it is compiled from the shader resources. False
    // when there is no OpenGL context or the program is not available; a
    // program that does not compile or link is logged at error level in "gui"
    // with its files and program 0 (the fixed pipeline) is used instead.
    bool LoadShaderProgram(const std::string& inName);
    juce::OpenGLShaderProgram* GetCurrentProgram() const { return mCurrentProgram; }
    const std::string& GetCurrentProgramName() const { return mCurrentName; }
    // Replaces the programs' source (by default the "shaders/" resource folder).
    void SetShaderLibrary(std::unique_ptr<ShaderLibrary> inLibrary);
    ShaderLibrary* GetShaderLibrary() const { return mShaders.get(); }
    // Deletes the compiled programs; called with the context current, before it closes.
    void ReleaseShaderPrograms();

    // -- Hand-over to the render thread ---------------------------------------------------
    // What the render thread may read: a copy made under the context lock.
    struct RenderCopy
    {
        float mRenderScale = 1.0f;
        float mDesktopScale = 1.0f;
        float mPixelScale = 1.0f;
        bool mOpenGLActive = false;
        juce::AffineTransform mTransform;
        int mRootWidth = 0;
        int mRootHeight = 0;
    };
    // Message thread: publishes the current settings for the render thread.
    void PublishRenderCopy();
    // Render thread: the last published settings.
    RenderCopy TakeRenderCopy() const;

private:
    juce::Component* mRootComponent = nullptr;
    juce::OpenGLContext* mGLContext = nullptr;
    juce::AffineTransform mTransform;
    juce::Image mOffscreenImage;
    std::unique_ptr<juce::Image::BitmapData> mOffscreenPixels;
    std::deque<juce::Rectangle<int>> mClipStack;
    std::deque<juce::Rectangle<int>> mViewportStack;
    std::unique_ptr<ShaderLibrary> mShaders;
    std::string mShaderFolder;
    juce::OpenGLShaderProgram* mCurrentProgram = nullptr;
    std::string mCurrentName;
    float mRenderScale = 1.0f;
    float mDesktopScale = 1.0f;
    float mPixelScale = 1.0f;
    bool mOpenGLActive = false;
    std::atomic<float> mAnimationTime{0.0f};
    mutable std::mutex mCopyLock;
    RenderCopy mRenderCopy;
};
} // namespace Vorlake::JuceVorlakeLib
