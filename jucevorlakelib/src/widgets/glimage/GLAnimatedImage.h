// One image at a time drawn through OpenGL textures: whoever animates the
// widget sets a new image per frame, and each distinct image is uploaded once
// and then drawn from its texture.
#pragma once

#include "DeclarativeUI/RegistryEntry.h"
#include "DeclarativeUI/SmartComponent.h"

#include <juce_opengl/juce_opengl.h>

#include <atomic>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace Vorlake::JuceVorlakeLib
{

class GLAnimatedImage : public DeclarativeUI::SmartComponent
{
public:
    // Textures kept at most: an animation longer than this drops its oldest
    // frames' textures instead of growing without bound.
    static constexpr std::size_t kMaxTextures = 64;

    explicit GLAnimatedImage(const std::string& inName);
    ~GLAnimatedImage() override;
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const XmlNode& inNode, const std::string& inName);

    // The image shown from the next frame on; with inForce every texture is
    // dropped first. Message thread.
    void SetImage(const juce::Image& inImage, bool inForce);
    // The component's image setter (an "animation" action hands it each
    // frame, the "SetImage" slot the image it loads): the frame becomes the
    // next image, drawn through OpenGL; the base's background override stays
    // unset, nothing paints it here.
    void SetBackgroundDrawable(const juce::Image& inImage, bool inForce) override { SetImage(inImage, inForce); }

    void PaintContent(juce::Graphics& /*ioGraphics*/) override {}
    // Draws the current image; the OpenGL context is current.
    void RenderOpenGLContent() override;
    // The context closes: its textures go with it.
    void PropagateToChildrenB() override;
    void LayoutChildren() override;
    bool CreateSlot(const std::string& inName) override;

    // Render thread only (tests read them there).
    std::size_t GetTextureCount() const { return mTextures.size(); }
    int GetUploadCount() const { return mUploads; }

private:
    void ReleaseTextures();

    // Handed from the message thread to the render thread under the lock;
    // the render thread draws from its own copy.
    std::mutex mLock;
    juce::Image mImage;
    bool mRefreshTextures = false;

    // Image pixel data keys, hashed with 64-bit FNV-1a over the pointer's
    // eight bytes.
    struct PixelsHash
    {
        std::size_t operator()(const void* inPixels) const noexcept
        {
            return DeclarativeUI::RegistryNameHash{}(
                std::string_view(reinterpret_cast<const char*>(&inPixels), sizeof(inPixels)));
        }
    };
    // Eight buckets to start with, at most one texture per bucket on average.
    static constexpr std::size_t kTextureBuckets = 8;
    std::unordered_map<const void*, std::unique_ptr<juce::OpenGLTexture>, PixelsHash> mTextures{kTextureBuckets};
    std::deque<const void*> mUploadOrder;
    // Pixel data of the images behind the textures, kept so a key is never
    // reused by other pixels while its texture exists.
    std::unordered_map<const void*, juce::Image> mTextureImages;
    int mUploads = 0;
};

void RegisterGLAnimatedImageWidget();

} // namespace Vorlake::JuceVorlakeLib
