#include "graphics/RenderContext.h"

#include "basictools/Log.h"
#include "basictools/Resources.h"

#include <algorithm>
#include <fstream>
#include <sstream>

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

std::string RenderContext::GetShaderPath(const std::string& inName, const std::string& inFileName)
{
    const std::string relative = "shaders/" + inName + "/" + inFileName;
    std::string folder;
    if (Resources::GetInstance()->FindFile(relative, folder, true))
        return folder + relative;
    return relative;
}

namespace
{
// The file as text with its lines joined by "\n"; false when it cannot be read.
bool ReadShaderFile(const std::string& inPath, std::string& outText)
{
    std::ifstream file(inPath);
    if (!file)
        return false;
    std::ostringstream text;
    std::string line;
    while (std::getline(file, line))
    {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        text << line << "\n";
    }
    outText = text.str();
    return true;
}
} // namespace

bool RenderContext::LoadShaderProgram(const std::string& inName)
{
    if (mShaderLoader)
    {
        mCurrentProgram = mShaderLoader(inName);
        mCurrentProgramName = inName;
        return mCurrentProgram != nullptr;
    }
    if (inName.empty())
        return false;
    if (inName == mCurrentProgramName)
        return mCurrentProgram != nullptr;
    mCurrentProgramName = inName;
    mCurrentProgram = nullptr;
    if (inName == "common/Default" || mGLContext == nullptr)
    {
        glUseProgram(0);
        return false;
    }
    auto found = mShaderPrograms.find(inName);
    if (found == mShaderPrograms.end())
    {
        const std::string vertexPath = GetShaderPath(inName, "vertex.glsl");
        const std::string fragmentPath = GetShaderPath(inName, "fragment.glsl");
        auto program = std::make_unique<juce::OpenGLShaderProgram>(*mGLContext);
        std::string vertex;
        std::string fragment;
        bool ok = ReadShaderFile(vertexPath, vertex) && ReadShaderFile(fragmentPath, fragment);
        ok = ok && program->addVertexShader(juce::OpenGLHelpers::translateVertexShaderToV3(vertex));
        ok = ok && program->addFragmentShader(juce::OpenGLHelpers::translateFragmentShaderToV3(fragment));
        ok = ok && program->link();
        if (!ok)
        {
            // A broken program must not be selected silently: the widgets
            // drawing with it would show nothing and nobody would know why.
            CLog::Write("gui", kLogError, "Shader program ", inName, " failed (", vertexPath, ", ", fragmentPath,
                        "): ", program->getLastError().toStdString());
            glUseProgram(0);
            return false;
        }
        found = mShaderPrograms.emplace(inName, std::move(program)).first;
    }
    mCurrentProgram = found->second.get();
    mCurrentProgram->use();
    return true;
}

void RenderContext::ReleaseShaderPrograms()
{
    mShaderPrograms.clear();
    mCurrentProgram = nullptr;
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
