#include "graphics/RenderContext.h"

#include "basictools/Log.h"
#include "basictools/Resources.h"

#include <algorithm>

namespace Vorlake::JuceVorlakeLib
{

using namespace juce::gl;

RenderContext::RenderContext() = default;

RenderContext::~RenderContext() = default;

void RenderContext::PushRenderArea(juce::Rectangle<int>& ioArea)
{
    ioArea = ioArea.toFloat().transformedBy(juce::AffineTransform::scale(mPixelScale)).getSmallestIntegerContainer();
    mViewportStack.push_back(ioArea);
    if (mClipStack.empty())
    {
        mClipStack.push_back(ioArea);
        return;
    }
    const juce::Rectangle<int>& top = mClipStack.back();
    const int left = std::max(ioArea.getX(), top.getX());
    const int upper = std::max(ioArea.getY(), top.getY());
    const int width = std::min(ioArea.getRight(), top.getRight()) - left;
    const int height = std::min(ioArea.getBottom(), top.getBottom()) - upper;
    if (width < 0 || height < 0)
        mClipStack.emplace_back(0, 0, 0, 0);
    else
        mClipStack.emplace_back(left, upper, width, height);
}

void RenderContext::PopRenderArea()
{
    if (!mClipStack.empty())
        mClipStack.pop_back();
    if (!mViewportStack.empty())
        mViewportStack.pop_back();
}

void RenderContext::ApplyRenderArea() const
{
    if (mClipStack.empty() || mViewportStack.empty())
        return;
    const auto& clip = mClipStack.back();
    const auto& view = mViewportStack.back();
    glEnable(GL_SCISSOR_TEST);
    glScissor(clip.getX(), clip.getY(), clip.getWidth(), clip.getHeight());
    glViewport(view.getX(), view.getY(), view.getWidth(), view.getHeight());
}

void RenderContext::ResizeOffscreenImage()
{
    if (!mOpenGLActive)
    {
        mOffscreenPixels.reset();
        mOffscreenImage = {};
        return;
    }
    if (mRootComponent == nullptr || mRootComponent->getWidth() <= 0 || mRootComponent->getHeight() <= 0)
        return;
    const auto needed = mRootComponent->getBounds()
                            .toFloat()
                            .transformedBy(juce::AffineTransform::scale(mPixelScale))
                            .getSmallestIntegerContainer();
    if (mOffscreenImage.isValid() && mOffscreenImage.getWidth() >= needed.getWidth() &&
        mOffscreenImage.getHeight() >= needed.getHeight())
        return;
    mOffscreenPixels.reset();
    mOffscreenImage =
        juce::Image(juce::Image::ARGB, needed.getWidth(), needed.getHeight(), true, juce::SoftwareImageType());
    mOffscreenPixels = std::make_unique<juce::Image::BitmapData>(mOffscreenImage, juce::Image::BitmapData::readWrite);
}

void RenderContext::ReadBackFramebuffer()
{
    if (!mOffscreenImage.isValid() || mOffscreenPixels == nullptr)
        return;
    mOffscreenImage.clear(mOffscreenImage.getBounds());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glReadPixels(0, 0, mOffscreenImage.getWidth(), mOffscreenImage.getHeight(), GL_BGRA, GL_UNSIGNED_BYTE,
                 mOffscreenPixels->data);
}

bool RenderContext::LoadShaderProgram(const std::string& inName)
{
    // No name selects nothing: the current program stays bound.
    if (inName.empty())
        return mCurrentProgram != nullptr;
    if (mCurrentProgram != nullptr && inName == mCurrentName)
        return true;
    if (mGLContext == nullptr)
        return false;
    if (mShaders == nullptr)
    {
        std::string folder;
        if (!Resources::GetInstance()->FindFile("shaders/fragment.glsl", folder, true))
            folder.clear();
        mShaderFolder = folder + "shaders/";
        mShaders = ShaderLibrary::FromFolder(mShaderFolder);
    }
    mCurrentProgram = mShaders->Use(*mGLContext, inName);
    mCurrentName = mCurrentProgram != nullptr ? inName : std::string();
    if (mCurrentProgram == nullptr)
    {
        // A broken program must not be selected silently: the widgets drawing
        // with it would show nothing and nobody would know why. It is said
        // once; the library does not try it again.
        if (!mShaders->GetLastError().empty())
            CLog::Write("gui", kLogError, "Shader program ", inName, " failed (", mShaderFolder, "vertex.glsl, ",
                        mShaderFolder, "fragment.glsl): ", mShaders->GetLastError());
        glUseProgram(0);
    }
    return mCurrentProgram != nullptr;
}

void RenderContext::SetShaderLibrary(std::unique_ptr<ShaderLibrary> inLibrary)
{
    mShaders = std::move(inLibrary);
    mShaderFolder.clear();
    mCurrentProgram = nullptr;
    mCurrentName.clear();
}

void RenderContext::ReleaseShaderPrograms()
{
    if (mShaders != nullptr)
        mShaders->Release();
    mCurrentProgram = nullptr;
    mCurrentName.clear();
}

void RenderContext::PublishRenderCopy()
{
    RenderCopy copy;
    copy.mRenderScale = mRenderScale;
    copy.mDesktopScale = mDesktopScale;
    copy.mPixelScale = mPixelScale;
    copy.mOpenGLActive = mOpenGLActive;
    copy.mTransform = mTransform;
    if (mRootComponent != nullptr)
    {
        copy.mRootWidth = mRootComponent->getWidth();
        copy.mRootHeight = mRootComponent->getHeight();
    }
    const std::lock_guard<std::mutex> lock(mCopyLock);
    mRenderCopy = copy;
}

RenderContext::RenderCopy RenderContext::TakeRenderCopy() const
{
    const std::lock_guard<std::mutex> lock(mCopyLock);
    return mRenderCopy;
}

} // namespace Vorlake::JuceVorlakeLib
