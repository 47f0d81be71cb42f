// A component whose whole painted content (its own and its children's) is
// drawn into an OpenGL texture and composited into the editor during the
// view's OpenGL frame. The texture is the component's cached image: repaint
// requests only mark regions dirty, and each frame paints the dirty regions
// again on the rendering thread, then draws the texture as one quad.
//
// Popups, overlays, tooltips and modulation editors build on it; the tag
// "opengl-smartcomponent" makes a bare one that holds XML children.
#pragma once

#include "DeclarativeUI/SmartComponent.h"

#include <juce_opengl/juce_opengl.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

namespace Vorlake::JuceVorlakeLib
{

class OpenGLRenderedSmartComponent : public DeclarativeUI::SmartComponent
{
public:
    // The texture of the component, installed as its cached image while an
    // OpenGL context exists.
    class CachedTexture : public juce::CachedComponentImage
    {
    public:
        explicit CachedTexture(OpenGLRenderedSmartComponent& ioOwner);
        ~CachedTexture() override;
        CachedTexture(const CachedTexture&) = delete;
        CachedTexture& operator=(const CachedTexture&) = delete;

        // Normal painting contributes nothing: the content is in the composite.
        void paint(juce::Graphics& /*ioGraphics*/) override {}
        bool invalidateAll() override;
        bool invalidate(const juce::Rectangle<int>& inArea) override;
        void releaseResources() override;

        // Render thread: paints the dirty regions at inScale pixels per
        // component unit and returns the texture name; -1 without a current
        // context or frame buffer.
        int Render(float inScale);
        bool EnsureFrameBuffer(float inScale, juce::OpenGLContext& ioContext);

        // What is still to be painted, in component coordinates.
        juce::RectangleList<int> GetDirtyRegion() const;
        // Render thread: the frame buffer's size in device pixels (0 x 0 before the first render).
        juce::Point<int> GetFrameBufferSize() const { return {mWidth, mHeight}; }
        juce::OpenGLFrameBuffer* GetFrameBuffer() const { return mFrameBuffer.get(); }
        // Render thread: regions painted by the last Render, in device pixels.
        const juce::RectangleList<int>& GetLastPaintedRegion() const { return mLastPainted; }

    private:
        void ReleaseFrameBuffer();

        // Repaint requests (message thread) and renders (render thread) meet
        // only here: the render thread takes the region out under the lock.
        mutable std::mutex mDirtyLock;
        juce::RectangleList<int> mDirty;
        OpenGLRenderedSmartComponent& mOwner;
        std::unique_ptr<juce::OpenGLFrameBuffer> mFrameBuffer;
        int mWidth = 0;
        int mHeight = 0;
        juce::RectangleList<int> mLastPainted;
    };

    explicit OpenGLRenderedSmartComponent(const std::string& inName);
    ~OpenGLRenderedSmartComponent() override;
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const std::string& inName);

    // The view's frame: the under hook, the texture, the over hook.
    void RenderOpenGLContent() override;
    // Only the component's own frame: its children are inside the texture.
    void RenderOpenGL(juce::Point<int> inOrigin) override;
    // Context created: children first, then a new texture.
    void PropagateToChildrenA() override { OpenGLContextCreated(); }
    // Context closing: own texture first, then the children.
    void PropagateToChildrenB() override { OpenGLContextClosing(); }
    void OpenGLContextCreated();
    void OpenGLContextClosing();
    void LayoutChildren() override;
    // RegisterOpenGLUse and UsesOpenGL keep their base answers (this
    // component flags the tree as holding OpenGL content): while the texture
    // is installed its normal paint draws nothing, and a snapshot taken by a
    // cached ancestor (a blur, a cached rendering) shows the component only
    // through the OpenGL composite that those answers switch on.

    // Drawing before and after the texture is composited; each starts from an
    // identity projection that is restored afterwards.
    virtual void RenderOverTexture() {}
    virtual void RenderUnderTexture() {}

    // Installs the texture (null removes it, deleting the previous one) and
    // repaints. From another thread the installation is handed to the
    // message thread; frames stop using the previous texture at once.
    void SetCachedTexture(CachedTexture* inTexture);
    CachedTexture* GetCachedTexture() const { return mCachedTexture.load(); }
    // The size the render thread paints at: published by every layout.
    juce::Point<int> GetPublishedSize() const { return {mPublishedWidth.load(), mPublishedHeight.load()}; }

    // The render thread paints components under the message-manager lock.
    // While the view detaches its OpenGL context (the message thread then
    // waits for the render thread) no frame may wait for that lock: the view
    // suspends those paints around the detach.
    static void SuspendTexturePaints(bool inSuspend);

private:
    void PublishSize();

    std::atomic<CachedTexture*> mCachedTexture{nullptr};
    std::atomic<int> mPublishedWidth{0};
    std::atomic<int> mPublishedHeight{0};
};

void RegisterOpenGLRenderedSmartComponent();

} // namespace Vorlake::JuceVorlakeLib
