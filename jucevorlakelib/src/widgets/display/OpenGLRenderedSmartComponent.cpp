#include "widgets/display/OpenGLRenderedSmartComponent.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "graphics/GLDraw.h"
#include "graphics/RenderContext.h"

#include <cmath>
#include <set>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;
using namespace juce::gl;

namespace
{
// The message-manager locks that render threads wait on, so that a detach
// can abort them; while suspended no new wait starts.
struct PaintLocks
{
    std::mutex mLock;
    std::set<juce::MessageManager::Lock*> mWaiting;
    bool mSuspended = false;
};

PaintLocks& GetPaintLocks()
{
    static PaintLocks locks;
    return locks;
}

// Runs inPaint with the message thread held still: directly on the message
// thread (or a thread that holds its lock), else under the message-manager
// lock. False when the lock could not be had (suspended or aborted).
bool WithMessageThreadHeld(const std::function<void()>& inPaint)
{
    auto* manager = juce::MessageManager::getInstanceWithoutCreating();
    if (manager == nullptr)
        return false;
    if (manager->isThisTheMessageThread() || manager->currentThreadHasLockedMessageManager())
    {
        inPaint();
        return true;
    }
    juce::MessageManager::Lock lock;
    PaintLocks& locks = GetPaintLocks();
    {
        const std::lock_guard guard(locks.mLock);
        if (locks.mSuspended)
            return false;
        locks.mWaiting.insert(&lock);
    }
    const bool locked = lock.tryEnter();
    {
        const std::lock_guard guard(locks.mLock);
        locks.mWaiting.erase(&lock);
    }
    if (!locked)
        return false;
    inPaint();
    lock.exit();
    return true;
}

// The smallest integer rectangle that holds the rectangle scaled.
juce::Rectangle<int> ScaledOut(const juce::Rectangle<int>& inArea, float inScale)
{
    const float left = std::floor(static_cast<float>(inArea.getX()) * inScale);
    const float top = std::floor(static_cast<float>(inArea.getY()) * inScale);
    const float right = std::ceil(static_cast<float>(inArea.getRight()) * inScale);
    const float bottom = std::ceil(static_cast<float>(inArea.getBottom()) * inScale);
    return {static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
            static_cast<int>(bottom - top)};
}

// Pushes the projection, starts it from the identity, runs the hook and pops it.
template <class Hook>
void WithFreshProjection(Hook&& inHook)
{
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    inHook();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
}
} // namespace

// -- CachedTexture ----------------------------------------------------------------------------

OpenGLRenderedSmartComponent::CachedTexture::CachedTexture(OpenGLRenderedSmartComponent& ioOwner) : mOwner(ioOwner) {}

OpenGLRenderedSmartComponent::CachedTexture::~CachedTexture()
{
    // The toolkit releases the GL objects only while a context is active.
    mFrameBuffer.reset();
}

bool OpenGLRenderedSmartComponent::CachedTexture::invalidateAll()
{
    const juce::Point<int> size = mOwner.GetPublishedSize();
    const std::lock_guard guard(mDirtyLock);
    mDirty.clear();
    if (size.x > 0 && size.y > 0)
        mDirty.add(0, 0, size.x, size.y);
    return true;
}

bool OpenGLRenderedSmartComponent::CachedTexture::invalidate(const juce::Rectangle<int>& inArea)
{
    const std::lock_guard guard(mDirtyLock);
    mDirty.add(inArea);
    return true;
}

juce::RectangleList<int> OpenGLRenderedSmartComponent::CachedTexture::GetDirtyRegion() const
{
    const std::lock_guard guard(mDirtyLock);
    return mDirty;
}

void OpenGLRenderedSmartComponent::CachedTexture::ReleaseFrameBuffer()
{
    if (mFrameBuffer != nullptr)
        mFrameBuffer->release();
    mFrameBuffer.reset();
    mWidth = mHeight = 0;
}

void OpenGLRenderedSmartComponent::CachedTexture::releaseResources()
{
    if (mFrameBuffer != nullptr && juce::OpenGLContext::getCurrentContext() != nullptr)
        ReleaseFrameBuffer();
}

bool OpenGLRenderedSmartComponent::CachedTexture::EnsureFrameBuffer(float inScale, juce::OpenGLContext& ioContext)
{
    if (mFrameBuffer == nullptr)
        mFrameBuffer = std::make_unique<juce::OpenGLFrameBuffer>();
    const juce::Point<int> size = mOwner.GetPublishedSize();
    const int width = static_cast<int>(static_cast<float>(size.x) * inScale);
    const int height = static_cast<int>(static_cast<float>(size.y) * inScale);
    if (mFrameBuffer->isValid() && mWidth == width && mHeight == height)
        return true;
    mFrameBuffer->release();
    mWidth = mHeight = 0;
    if (width <= 0 || height <= 0 || !mFrameBuffer->initialise(ioContext, width, height) ||
        mFrameBuffer->getTextureID() == 0 || mFrameBuffer->getFrameBufferID() == 0)
    {
        mFrameBuffer->release();
        return false;
    }
    mWidth = width;
    mHeight = height;
    invalidateAll();
    return true;
}

int OpenGLRenderedSmartComponent::CachedTexture::Render(float inScale)
{
    juce::OpenGLContext* context = juce::OpenGLContext::getCurrentContext();
    if (context == nullptr)
        return -1;
    // Creating a frame buffer binds the context's own one afterwards: the
    // caller's target is bound again whatever happens.
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    const bool ready = EnsureFrameBuffer(inScale, *context);
    context->extensions.glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    if (!ready)
        return -1;
    juce::RectangleList<int> dirty;
    {
        const std::lock_guard guard(mDirtyLock);
        dirty.swapWith(mDirty);
    }
    mLastPainted.clear();
    if (dirty.isEmpty())
        return static_cast<int>(mFrameBuffer->getTextureID());
    juce::RectangleList<int> pixels;
    for (const auto& area : dirty)
        pixels.add(ScaledOut(area, inScale));

    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glEnable(GL_SCISSOR_TEST);
    context->extensions.glBindFramebuffer(GL_FRAMEBUFFER, mFrameBuffer->getFrameBufferID());
    for (const auto& area : pixels)
    {
        glScissor(area.getX(), mHeight - area.getY() - area.getHeight(), area.getWidth(), area.getHeight());
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    }
    glDisable(GL_SCISSOR_TEST);
    context->extensions.glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));

    const bool painted = WithMessageThreadHeld([&] {
        std::unique_ptr<juce::LowLevelGraphicsContext> target =
            juce::createOpenGLGraphicsContext(*context, mFrameBuffer->getFrameBufferID(), mWidth, mHeight);
        if (target == nullptr)
            return;
        target->clipToRectangleList(pixels);
        target->addTransform(juce::AffineTransform::scale(inScale));
        {
            juce::Graphics graphics(*target);
            mOwner.paintEntireComponent(graphics, false);
        }
        target.reset();
    });
    context->extensions.glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    if (!painted)
    {
        // Not painted this frame: the regions stay dirty for the next one.
        const std::lock_guard guard(mDirtyLock);
        for (const auto& area : dirty)
            mDirty.add(area);
        return static_cast<int>(mFrameBuffer->getTextureID());
    }
    mLastPainted = pixels;
    return static_cast<int>(mFrameBuffer->getTextureID());
}

// -- OpenGLRenderedSmartComponent ----------------------------------------------------------------

OpenGLRenderedSmartComponent::OpenGLRenderedSmartComponent(const std::string& inName) : SmartComponent(inName)
{
    SetOpenGLRendered(true);
}

OpenGLRenderedSmartComponent::~OpenGLRenderedSmartComponent() = default;

std::unique_ptr<SmartComponent> OpenGLRenderedSmartComponent::Create(const std::string& inName)
{
    return std::make_unique<OpenGLRenderedSmartComponent>(inName);
}

void OpenGLRenderedSmartComponent::SuspendTexturePaints(bool inSuspend)
{
    PaintLocks& locks = GetPaintLocks();
    const std::lock_guard guard(locks.mLock);
    locks.mSuspended = inSuspend;
    if (inSuspend)
        for (juce::MessageManager::Lock* lock : locks.mWaiting)
            lock->abort();
}

void OpenGLRenderedSmartComponent::PublishSize()
{
    mPublishedWidth = getWidth();
    mPublishedHeight = getHeight();
}

void OpenGLRenderedSmartComponent::SetCachedTexture(CachedTexture* inTexture)
{
    auto* manager = juce::MessageManager::getInstanceWithoutCreating();
    const bool messageThread =
        manager != nullptr && (manager->isThisTheMessageThread() || manager->currentThreadHasLockedMessageManager());
    if (!messageThread)
    {
        // The toolkit's cached image belongs to the message thread (installing
        // one repaints): from the render thread the change is handed over.
        // Frames stop using the old texture at once.
        mCachedTexture = nullptr;
        juce::Component::SafePointer<OpenGLRenderedSmartComponent> self(this);
        juce::MessageManager::callAsync([self, inTexture] {
            if (self != nullptr)
                self->SetCachedTexture(inTexture);
            else
                delete inTexture;
        });
        return;
    }
    if (getCachedComponentImage() != inTexture)
    {
        // Installs it (the previous image is deleted) and repaints.
        setCachedComponentImage(inTexture);
    }
    mCachedTexture = dynamic_cast<CachedTexture*>(getCachedComponentImage());
}

void OpenGLRenderedSmartComponent::OpenGLContextCreated()
{
    SmartComponent::PropagateToChildrenA();
    PublishSize();
    // The texture takes the place of the ordinary paint and is drawn only in
    // the OpenGL frame: a component that paints in software keeps no texture,
    // or it would vanish from the editor once the context exists.
    if (IsOpenGLRendered())
        SetCachedTexture(new CachedTexture(*this));
}

void OpenGLRenderedSmartComponent::OpenGLContextClosing()
{
    if (CachedTexture* texture = mCachedTexture.load())
        texture->releaseResources();
    SetCachedTexture(nullptr);
    SmartComponent::PropagateToChildrenB();
}

void OpenGLRenderedSmartComponent::LayoutChildren()
{
    SmartComponent::LayoutChildren();
    PublishSize();
    if (CachedTexture* texture = mCachedTexture.load())
        texture->invalidateAll();
}

void OpenGLRenderedSmartComponent::RenderOpenGL(juce::Point<int> /*inOrigin*/)
{
    if (SmartComponent* parent = GetSmartParent(); parent != nullptr && parent->IsCachedRendering())
        return;
    if (GetRenderContext() != nullptr)
        RenderOpenGLContent();
}

void OpenGLRenderedSmartComponent::RenderOpenGLContent()
{
    CachedTexture* texture = mCachedTexture.load();
    if (texture == nullptr)
        return;
    WithFreshProjection([this] { RenderUnderTexture(); });
    // Painting the texture changes the viewport, the scissor and the enables.
    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_VIEWPORT_BIT | GL_SCISSOR_BIT | GL_ENABLE_BIT | GL_TEXTURE_BIT);
    RenderContext* context = GetRenderContext();
    // The texture is painted at the render context's scale factor.
    const int name = texture->Render(context != nullptr ? context->TakeRenderCopy().mRenderScale : 1.0f);
    glPopAttrib();
    // The toolkit's painting leaves its own program and texture unit behind.
    glUseProgram(0);
    glActiveTexture(GL_TEXTURE0);
    if (name >= 0)
    {
        glPushAttrib(GL_COLOR_BUFFER_BIT);
        // The texture holds premultiplied colours.
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_BLEND);
        if (context != nullptr)
        {
            context->ApplyRenderArea();
            if (context->LoadShaderProgram("common/Texture"))
                if (juce::OpenGLShaderProgram* program = context->GetCurrentProgram())
                    program->setUniform("texture0", 0);
        }
        glColor4f(1.0f, 1.0f, 1.0f, 0.0f);
        const juce::Point<int> size = GetPublishedSize();
        WithFreshProjection([&] {
            GLDraw::DrawTextureQuad(static_cast<GLuint>(name), static_cast<float>(size.x), static_cast<float>(size.y),
                                    false, false);
        });
        if (context != nullptr)
            context->LoadShaderProgram("common/Default");
        glPopAttrib();
    }
    WithFreshProjection([this] { RenderOverTexture(); });
}

void RegisterOpenGLRenderedSmartComponent()
{
    UIBuilder::RegisterWidgetCreator(
        "opengl-smartcomponent", [](UIBuilder& /*ioBuilder*/, const XmlNode& /*inNode*/, const std::string& inTitle,
                                    bool& /*ioChildren*/) { return OpenGLRenderedSmartComponent::Create(inTitle); });
}

} // namespace Vorlake::JuceVorlakeLib
