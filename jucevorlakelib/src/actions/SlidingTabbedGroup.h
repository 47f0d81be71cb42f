// The sliding tab group: page changes of a parameter-driven tab group shown
// as a slide of the old page out and the new page in, with an easing curve
// and a motion blur on the pages that support it.
#pragma once

#include "actions/TabbedGroup.h"

#include "DeclarativeUI/SmartComponent.h"

#include <juce_events/juce_events.h>
#include <juce_opengl/juce_opengl.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace Vorlake::JuceVorlakeLib::DeclarativeUI
{

// A component that can be drawn with a motion blur while it moves
// ("blurable-component"). A blur captures the component with its children
// once into an image and hides the children; every OpenGL frame then draws
// that image through a one-axis blur shader (horizontal, vertical or both,
// the last in two passes through an offscreen frame buffer). The sliding tab
// group drives it from the slide speed.
class BlurableComponent : public SmartComponent
{
public:
    enum class Axis
    {
        None,
        Horizontal,
        Vertical
    };
    enum BlurMode
    {
        kNoBlur = 0,
        kHorizontalBlur = 1,
        kVerticalBlur = 2,
        kBothAxesBlur = 3
    };
    // What one OpenGL frame draws: taken as a copy under the lock, so the
    // render thread never reads the live fields of the message thread.
    struct BlurFrame
    {
        juce::Image mImage;
        int mMode = kNoBlur;
        float mSize = 0.0f;
        bool mCapturePending = false;
        // Changes with every new blur: a new capture is to be uploaded.
        std::uint64_t mCapture = 0;
        // The capture's size in pixels, and the component's size (W x H) when
        // it was captured.
        int mWidth = 0;
        int mHeight = 0;
        int mUnitWidth = 0;
        int mUnitHeight = 0;
    };

    explicit BlurableComponent(const juce::String& inName = {});
    ~BlurableComponent() override;
    static std::unique_ptr<SmartComponent> Create(const std::string& inName);

    void StartBlur();
    // The axis and the strength from the slide's progress since the previous
    // animation step (0..1); starts a blur when none runs.
    void SetBlur(bool inHorizontal, float inAmount);
    void EndBlur();
    // Any mode, both axes included.
    void SetBlurMode(int inMode);

    Axis GetBlurAxis() const;
    int GetBlurMode() const;
    float GetBlurRadius() const;
    bool IsCapturePending() const;
    BlurFrame TakeBlurFrame() const;

    void UpdateCachedImages() override;
    // The blur passes, on the render thread.
    void RenderOpenGLContent() override;
    // Context closing: the GL objects go, then the children hear of it.
    void PropagateToChildrenB() override;
    bool UsesOpenGL() const override;

    bool mNeedsRender = false;

private:
    void ReleaseGLObjects();

    mutable std::mutex mLock;
    BlurFrame mFrame;
    bool mSavedClicks = true;
    bool mSavedChildClicks = true;
    // A blur was started and holds the saved click states.
    bool mClicksSaved = false;
    // Render thread only.
    juce::OpenGLTexture mSourceTexture;
    juce::OpenGLContext* mTextureContext = nullptr;
    std::uint64_t mUploadedCapture = 0;
    GLuint mPassTexture = 0;
    GLuint mPassFramebuffer = 0;
};

void RegisterBlurableComponentWidget();

class SlidingTabbedGroupControlled : public TabbedGroupControlled, private juce::Timer
{
public:
    static constexpr int kTickMs = 50;

    using TabbedGroupControlled::TabbedGroupControlled;
    ~SlidingTabbedGroupControlled() override;

    void SelectPage(int inIndex, bool inFromButton) override;
    void InitFromXml(const XmlNode* inNode, SShared& ioShared) override;
    void UpdateViewFromModel(int inParamId) override;
    void OnAllGUILoaded() override;
    // One timer step (the timer calls it; tests step it themselves).
    void Tick();

    bool IsSliding() const { return isTimerRunning(); }
    int GetSteps() const { return mSteps; }
    int GetCurrentPage() const { return mCurrent; }
    int GetTargetPage() const { return mTarget; }
    bool IsBackward() const { return mBackward; }

private:
    void timerCallback() override { Tick(); }
    SmartComponent* FirstOf(int inPage) const;
    // Without two steps there is nothing to animate: the switch ends at once.
    void SwitchAtOnce();

    int mSlideTime = 0;
    int mSteps = 1;
    int mEasing = 0;
    int mCurrent = 0;
    int mTarget = 0;
    int mStep = 0;
    float mLastEased = 0.0f;
    bool mBackward = true;
    bool mInitialised = false;
    bool mCircular = false;
    bool mHorizontal = false;
};

} // namespace Vorlake::JuceVorlakeLib::DeclarativeUI
