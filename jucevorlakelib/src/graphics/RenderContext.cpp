#include "graphics/RenderContext.h"

#include "basictools/Log.h"
#include "basictools/RegularFile.h"
#include "basictools/Resources.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <utility>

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

namespace
{
constexpr const char* kDefaultProgram = "common/Default";

// Far more than any shader of ours.
constexpr std::uintmax_t kMaxShaderFileBytes = 1u << 20;

// A shader file's text, its lines joined by "\n"; false when it cannot be read
// (anything but a regular file is refused in the log, naming it).
bool ReadShaderText(const std::string& inPath, std::string& outText)
{
    outText.clear();
    if (inPath.empty())
        return false;
    const std::optional<std::string> text = ReadDataFile(std::filesystem::u8path(inPath), kMaxShaderFileBytes, "gui");
    if (!text)
        return false;
    outText = JoinShaderLines(*text);
    return true;
}

// The first "major.minor" number of a version string, as two integers.
std::optional<std::pair<int, int>> ReadVersion(const GLubyte* inText)
{
    if (inText == nullptr)
        return std::nullopt;
    const std::string text(reinterpret_cast<const char*>(inText));
    const std::size_t digit = text.find_first_of("0123456789");
    if (digit == std::string::npos)
        return std::nullopt;
    char* end = nullptr;
    const long major = std::strtol(text.c_str() + digit, &end, 10);
    long minor = 0;
    if (end != nullptr && *end == '.')
        minor = std::strtol(end + 1, nullptr, 10);
    if (major <= 0)
        return std::nullopt;
    return std::make_pair(static_cast<int>(major), static_cast<int>(minor));
}
} // namespace

ShadingLanguage RenderContext::CurrentShadingLanguage()
{
    ShadingLanguage language;
    // "4.50", "1.30 NVIDIA ...", "OpenGL ES GLSL ES 3.00" (not a desktop context).
    const auto version = ReadVersion(glGetString(GL_SHADING_LANGUAGE_VERSION));
    if (!version)
        return language;
    language.version = version->first * 100 + (version->second < 10 ? version->second * 10 : version->second);
    // The profile mask exists from OpenGL 3.2 on; an older context is a
    // compatibility one. Asking an older one would leave a GL error behind
    // for whoever checks next.
    const auto context = ReadVersion(glGetString(GL_VERSION));
    if (context && (context->first > 3 || (context->first == 3 && context->second >= 2)))
    {
        GLint profile = 0;
        glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
        language.core = (profile & GL_CONTEXT_CORE_PROFILE_BIT) != 0;
    }
    return language;
}

std::string RenderContext::GetShaderPath(const std::string& inName, const std::string& inFileName)
{
    return Resources::GetInstance()->FindFile("shaders/" + inName + "/" + inFileName).value_or(std::string());
}

bool RenderContext::LoadShaderProgram(const std::string& inName)
{
    // No name selects nothing, and the program selected last stays bound.
    if (inName.empty() || inName == mCurrentProgramName)
        return mCurrentProgramName == kDefaultProgram || mCurrentProgram != nullptr;
    // Without a context there is nothing to make a GL call on.
    if (mGLContext == nullptr)
        return false;
    if (inName == kDefaultProgram)
    {
        glUseProgram(0);
        mCurrentProgram = nullptr;
        mCurrentProgramName = inName;
        return true;
    }
    auto found = mShaderPrograms.find(inName);
    if (found == mShaderPrograms.end())
    {
        ShaderProgram& built = mShaderPrograms[inName];
        built.program = std::make_unique<juce::OpenGLShaderProgram>(*mGLContext);
        const ShadingLanguage language = CurrentShadingLanguage();
        const std::string vertexPath = GetShaderPath(inName, "vertex.glsl");
        const std::string fragmentPath = GetShaderPath(inName, "fragment.glsl");
        std::string vertex, fragment, error;
        if (!ReadShaderText(vertexPath, vertex))
            error = "shaders/" + inName + "/vertex.glsl not found";
        else if (!ReadShaderText(fragmentPath, fragment))
            error = "shaders/" + inName + "/fragment.glsl not found";
        else if (!built.program->addVertexShader(TranslateShaderSource(vertex, ShaderStage::kVertex, language)) ||
                 !built.program->addFragmentShader(TranslateShaderSource(fragment, ShaderStage::kFragment, language)) ||
                 !built.program->link())
            error = built.program->getLastError().toStdString();
        built.linked = error.empty();
        if (!built.linked)
        {
            // Said once: the program stays in the map and is not built again.
            // Widgets drawing with it would otherwise show nothing and nobody
            // would know why.
            if (!built.program->getLastError().isEmpty())
                std::cout << built.program->getLastError() << std::endl;
            mLastShaderError = inName + ": " + error;
            CLog::Write("gui", kLogError, "Shader program ", inName, " failed (", vertexPath, ", ", fragmentPath,
                        "): ", error);
        }
        found = mShaderPrograms.find(inName);
    }
    mCurrentProgramName = inName;
    // A program that failed to link cannot be made current (GL refuses it
    // with an error and keeps whatever was bound): the fixed pipeline is
    // selected instead, so nothing draws with a stale program.
    if (!found->second.linked)
    {
        glUseProgram(0);
        mCurrentProgram = nullptr;
        return false;
    }
    found->second.program->use();
    mCurrentProgram = found->second.program.get();
    return true;
}

void RenderContext::ReleaseShaderPrograms()
{
    mShaderPrograms.clear();
    mCurrentProgram = nullptr;
    // The programs of a new context are built again, so the name selected
    // last must not stand for a program that is gone.
    mCurrentProgramName.clear();
}

juce::OpenGLTexture* RenderContext::GetTexture(const std::string& inKey, const juce::Image& inImage)
{
    if (const auto found = mTextures.find(inKey); found != mTextures.end())
        return found->second.get();
    if (!inImage.isValid())
        return nullptr;
    auto texture = std::make_unique<juce::OpenGLTexture>();
    texture->loadImage(inImage);
    return mTextures.emplace(inKey, std::move(texture)).first->second.get();
}

void RenderContext::ReleaseTextures()
{
    for (auto& entry : mTextures)
        entry.second->release();
    mTextures.clear();
}

void RenderContext::SetContinuousRepaintHooks(ContinuousRepaintTest inTest, ContinuousRepaintSwitch inSwitch)
{
    mContinuousRepaintTest = std::move(inTest);
    mContinuousRepaintSwitch = std::move(inSwitch);
}

bool RenderContext::RecomputeContinuousRepaint()
{
    mContinuousRepaint = mContinuousRepaintTest && mContinuousRepaintTest();
    if (mContinuousRepaintSwitch)
        mContinuousRepaintSwitch(mContinuousRepaint);
    return mContinuousRepaint;
}

void RenderContext::PublishRenderCopy()
{
    RenderCopy copy;
    copy.mRenderScale = mRenderScale;
    copy.mDesktopScale = mDesktopScale;
    copy.mPixelScale = mPixelScale;
    copy.mLineFactor = mLineFactor;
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
