/*
 * Shows the current image as a textured quad and caches one texture per distinct pixel data.
 * SetImage and LayoutChildren only store the image or a refresh flag under the lock;
 * RenderOpenGLContent takes both over, empties the cache if asked, uploads a missing texture and
 * draws. The three containers mTextures, mTextureImages and mUploadOrder must hold the same keys
 * at all times.
 */
#include "widgets/glimage/GLAnimatedImage.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "graphics/GLDraw.h"

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

namespace
{
// Copies of a juce::Image share their pixel data and so their key. Pixels changed in place keep
// the key too, so the old texture stays in use until a forced SetImage.
const void* KeyOf(const juce::Image& inImage)
{
    return inImage.getPixelData();
}
} // namespace

GLAnimatedImage::GLAnimatedImage(const std::string& inName) : SmartComponent(inName)
{
    SetOpenGLRendered(true);
    mTextures.max_load_factor(1.0f);
}

GLAnimatedImage::~GLAnimatedImage() = default;

std::unique_ptr<SmartComponent> GLAnimatedImage::Create(const XmlNode& /*inNode*/, const std::string& inName)
{
    return std::make_unique<GLAnimatedImage>(inName);
}

void GLAnimatedImage::SetImage(const juce::Image& inImage, bool inForce)
{
    const std::lock_guard<std::mutex> lock(mLock);
    // The flag is only raised, so an unforced call can't cancel a refresh that is still pending.
    if (inForce)
        mRefreshTextures = true;
    mImage = inImage;
}

void GLAnimatedImage::LayoutChildren()
{
    const std::lock_guard<std::mutex> lock(mLock);
    // Textures can't be released here, where no OpenGL context need be current; the next render
    // does it.
    mRefreshTextures = true;
}

bool GLAnimatedImage::CreateSlot(const std::string& inName)
{
    if (inName != "SetImage")
        return SmartComponent::CreateSlot(inName);
    // Loaded as every component's "SetImage" loads it (a strip, a numbered
    // sequence or a plain file); the frame shown is the first.
    RegisterSlot<void(const std::string&)>(inName, [this](const std::string& inPath) {
        // If loading fails, the image shown so far stays.
        if (LoadNamedImageStrip("image", inPath))
            SetBackgroundDrawable(GetNamedImageFrame("image", 0), false);
    });
    return true;
}

// Needs the current OpenGL context, since releasing a texture deletes it there.
void GLAnimatedImage::ReleaseTextures()
{
    for (auto& [key, texture] : mTextures)
        texture->release();
    mTextures.clear();
    mTextureImages.clear();
    mUploadOrder.clear();
}

void GLAnimatedImage::RenderOpenGLContent()
{
    if (juce::OpenGLContext::getCurrentContext() == nullptr)
        return;
    juce::Image image;
    bool refresh = false;
    {
        // The lock covers only the copy, so a slow upload doesn't hold up SetImage. With an
        // invalid image the function returns before the flag is taken, and the refresh stays
        // pending.
        const std::lock_guard<std::mutex> lock(mLock);
        image = mImage;
        if (!image.isValid())
            return;
        refresh = std::exchange(mRefreshTextures, false);
    }
    if (refresh)
        ReleaseTextures();
    const void* key = KeyOf(image);
    auto found = mTextures.find(key);
    if (found == mTextures.end())
    {
        // The texture uploaded first goes first, however recently it was drawn. An animation that
        // loops over 65 images therefore uploads again on every frame.
        if (mTextures.size() >= kMaxTextures)
        {
            const void* oldest = mUploadOrder.front();
            mUploadOrder.pop_front();
            mTextures[oldest]->release();
            mTextures.erase(oldest);
            mTextureImages.erase(oldest);
        }
        auto texture = std::make_unique<juce::OpenGLTexture>();
        texture->loadImage(image);
        ++mUploads;
        mUploadOrder.push_back(key);
        mTextureImages[key] = image;
        found = mTextures.emplace(key, std::move(texture)).first;
    }
    juce::gl::glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    GLDraw::DrawTextureQuad(found->second->getTextureID(), static_cast<float>(getWidth()),
                            static_cast<float>(getHeight()), false, false);
}

void GLAnimatedImage::PropagateToChildrenB()
{
    // Unlike the default, not passed on: the widget has no children to tell.
    ReleaseTextures();
}

void RegisterGLAnimatedImageWidget()
{
    UIBuilder::RegisterWidgetCreator("glanimatedimage",
                                     [](UIBuilder& /*ioBuilder*/, const XmlNode& inNode, const std::string& inTitle,
                                        bool& /*ioChildren*/) { return GLAnimatedImage::Create(inNode, inTitle); });
}

} // namespace Vorlake::JuceVorlakeLib
