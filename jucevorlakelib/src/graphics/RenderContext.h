// The OpenGL state that the components of one editor view share: the view's
// OpenGL context, the scales, the stacks of areas components render into, the
// shader programs and textures by name and an offscreen image that OpenGL
// output is read back into for software compositing.
//
// The view creates it and attaches it to its tree; components reach it through
// their own pointer or their ancestors'. Operations that make GL calls run with
// the view's OpenGL context current. The message thread hands state to the
// render thread only as a copy taken under the context lock (TakeRenderCopy).
#pragma once

#include "graphics/ShaderTranslation.h"

#include <juce_opengl/juce_opengl.h>

#include <atomic>
#include <deque>
#include <functional>
#include <map>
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
    // What OpenGL widgets multiply their line widths by; 1 unless the view
    // sets another.
    float GetLineFactor() const { return mLineFactor; }
    void SetLineFactor(float inFactor) { mLineFactor = inFactor; }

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

    // -- Builds and continuous frames ------------------------------------------------
    // 1 while views are being built into this context's tree (a slot's views
    // into the editor); the view's frames skip the tree meanwhile. Whoever
    // sets it puts back the value it found.
    int GetViewBuildFlag() const { return mViewBuildFlag.load(); }
    void SetViewBuildFlag(int inFlag) { mViewBuildFlag.store(inFlag); }
    // Whether the tree must be drawn at the frame rate, whatever its widgets
    // repaint. The owner (the view) gives the test and is told every answer,
    // on which it starts or stops its frames. Message thread.
    using ContinuousRepaintTest = std::function<bool()>;
    using ContinuousRepaintSwitch = std::function<void(bool)>;
    void SetContinuousRepaintHooks(ContinuousRepaintTest inTest, ContinuousRepaintSwitch inSwitch);
    // Asks the test again (after the tree changed) and tells the owner.
    bool RecomputeContinuousRepaint();
    bool MustRepaintContinuously() const { return mContinuousRepaint; }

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
    // Selects the named program. An empty name or the name selected last does
    // nothing; "common/Default" selects program 0, the fixed pipeline. Any
    // other name is built on first use from the shader resources
    // GetShaderPath(name, "vertex.glsl") and GetShaderPath(name,
    // "fragment.glsl"), translated to the context's shading language, and kept
    // under its name even when it fails, so it is built (and its failure
    // logged, in "gui" at error level with its files) once. A program that
    // failed selects program 0. False when there is no OpenGL context or the
    // program failed; GetCurrentProgram is null while program 0 is selected.
    bool LoadShaderProgram(const std::string& inName);
    juce::OpenGLShaderProgram* GetCurrentProgram() const { return mCurrentProgram; }
    const std::string& GetCurrentProgramName() const { return mCurrentProgramName; }
    // The build error of the last program that failed; empty when none did.
    const std::string& GetLastShaderError() const { return mLastShaderError; }
    // The path of a program's file: "shaders/NAME/FILE" in the resource folder
    // that holds it (a missing file is logged by the search); empty when no
    // resource folder has it. A name may contain folders.
    static std::string GetShaderPath(const std::string& inName, const std::string& inFileName);
    // The shading language of the current context (a context must be
    // current); one that reports no version is taken as the compatibility
    // language. Leaves no GL error behind.
    static ShadingLanguage CurrentShadingLanguage();
    // Deletes the compiled programs; called with the context current, before
    // it closes. The next selection of any name builds it again.
    void ReleaseShaderPrograms();

    // -- Textures ---------------------------------------------------------------------
    // The texture kept under inKey, made from inImage on first use (a context
    // must be current); the image of a later call with the same key is not
    // uploaded again. Null for an invalid image.
    juce::OpenGLTexture* GetTexture(const std::string& inKey, const juce::Image& inImage);
    std::size_t GetTextureCount() const { return mTextures.size(); }
    // Releases every texture and empties the map; the context must be current.
    void ReleaseTextures();

    // -- Hand-over to the render thread ---------------------------------------------------
    // What the render thread may read: a copy made under the context lock.
    struct RenderCopy
    {
        float mRenderScale = 1.0f;
        float mDesktopScale = 1.0f;
        float mPixelScale = 1.0f;
        float mLineFactor = 1.0f;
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
    struct ShaderProgram
    {
        std::unique_ptr<juce::OpenGLShaderProgram> program;
        bool linked = false;
    };
    std::map<std::string, ShaderProgram> mShaderPrograms;
    juce::OpenGLShaderProgram* mCurrentProgram = nullptr;
    std::string mCurrentProgramName;
    std::string mLastShaderError;
    std::map<std::string, std::unique_ptr<juce::OpenGLTexture>> mTextures;
    float mRenderScale = 1.0f;
    float mDesktopScale = 1.0f;
    float mPixelScale = 1.0f;
    float mLineFactor = 1.0f;
    bool mOpenGLActive = false;
    std::atomic<float> mAnimationTime{0.0f};
    std::atomic<int> mViewBuildFlag{0};
    bool mContinuousRepaint = false;
    ContinuousRepaintTest mContinuousRepaintTest;
    ContinuousRepaintSwitch mContinuousRepaintSwitch;
    mutable std::mutex mCopyLock;
    RenderCopy mRenderCopy;
};
} // namespace Vorlake::JuceVorlakeLib
