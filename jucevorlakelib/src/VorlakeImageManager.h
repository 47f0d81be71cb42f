// Process-wide owner of the editor's bitmaps and image sequences: resolves
// image names of the GUI XML to resource files, caches decoded images and
// reads image strip files (".qstr": every frame of an animation in one file).
#pragma once

#include "CaseChecker.h"
#include "basictools/Singleton.h"
#include "graphics/ImageStripFormat.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

namespace Vorlake::JuceVorlakeLib
{
class VorlakeImageManager : public CSingleton<VorlakeImageManager>, public CaseChecker
{
public:
    void Clear() override;

    // Sets the __SIZE__ token and reloads the images whose names use a token.
    void SetSize(const std::string& inSize);
    void SetToken(const std::string& inToken, const std::string& inValue) { mTokens[inToken] = inValue; }
    std::string ReplaceTokens(const std::string& inName) const;
    // Finds the maker's shared folder beside the resources and makes it the
    // __SHARED__ token when it changed.
    void InitResourceRoots();
    const std::string& GetSharedFolder() const { return mSharedFolder; }

    std::string ResolveImagePath(const std::string& inName) const;
    // Finds the file of a name in the resource folders and checks its case.
    bool FindImageFile(const std::string& inName, std::string& outPath, bool inAllowStrip, bool inLogMissing);

    // A bitmap, or one bracketed frame ("knob.png[3]"); not cached here.
    juce::Image LoadImageFromFile(const std::string& inName);
    // Frame inFrame (from 1) of the sequence inName, kept by the manager.
    juce::Image GetImageFromStrip(const std::string& inName, uint32_t inFrame);
    void ReloadImageStrip(const std::string& inName);
    // Frame inIndex (from 0) of a strip file, through the toolkit's image cache.
    juce::Image LoadImageFromStrip(const std::string& inPath, uint32_t inIndex);

    // Decodes frame inIndex of a strip file; the null image (and a log line) when
    // the file is missing, short or the index is out of range.
    static juce::Image ReadImageStrip(const std::string& inPath, uint32_t inIndex);
    // Width and height from the first bytes of a PNG, JPEG, GIF or strip file.
    static ImageHeaderSize ReadImageHeaderSize(const std::string& inPath);
    static std::string GetStripPath(const std::string& inName);

    // -- Bitmap cache ------------------------------------------------------------
    void ReloadImage(const std::string& inName);
    // The cached bitmap of the name, or the null image (no load).
    juce::Image GetCachedImage(const std::string& inName) const;
    // Size without decoding, from the file named exactly inName; with inUseCache
    // the answer is looked up in and stored to the bitmap cache.
    bool GetImageSize(const std::string& inName, int32_t& outWidth, int32_t& outHeight, bool inUseCache);
    // Size of frame inFrame (from 1) of a sequence without decoding it: the
    // strip header's frame size, else the numbered file's size.
    bool GetImageFrameSize(const std::string& inName, uint32_t inFrame, int32_t& outWidth, int32_t& outHeight) const;
    // Forgets every cached bitmap whose file name is that of inPath.
    void ForgetImage(const std::string& inPath);
    static bool IsImageEmpty(const juce::Image& inImage);
    // The SVG drawable of a name, loaded once (failures too); owned by the manager.
    juce::Drawable* GetDrawable(const std::string& inName);

    int32_t GetLoadingTimeMicroseconds() const { return mLoadingTimeMicroseconds; }

    // In reload mode (an editor rebuilt after its files changed) each image
    // file is read again the first time it is asked for, whatever the caches
    // hold; leaving the mode forgets which files were.
    void SetReloadMode(bool inOn);
    bool IsReloadMode() const { return mReloadMode; }

private:
    friend class CSingleton<VorlakeImageManager>;
    VorlakeImageManager() = default;

    struct Strip
    {
        std::string path;
        std::map<uint32_t, juce::Image> frames;
    };

    struct FrameSource
    {
        bool strip = false;
        std::string path;
    };
    static FrameSource GetFrameSource(const std::string& inPath, uint32_t inFrame);
    // inReadAgain decodes a plain file anew instead of taking it from the
    // toolkit's cache.
    juce::Image LoadImageFromFile(const std::string& inName, bool inReadAgain);
    void ReloadSizeDependentImages();
    void AddElapsed(int64_t inStartTicks);

    struct CachedImage
    {
        juce::Image image;
        int32_t width = 0;
        int32_t height = 0;
    };

    int32_t mLoadingTimeMicroseconds = 0;
    std::map<std::string, std::unique_ptr<juce::Drawable>> mDrawables;
    std::unordered_map<std::string, CachedImage> mImages;
    std::unordered_map<std::string, Strip> mStrips;
    std::string mSize;
    std::string mSharedFolder;
    std::map<std::string, std::string> mTokens;
    bool mReloadMode = false;
    // The files read again in this reload, by resolved path.
    std::unordered_map<std::string, juce::Image> mReloaded;
};
} // namespace Vorlake::JuceVorlakeLib
