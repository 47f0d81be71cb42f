#include "actions/SlidingTabbedGroup.h"

#include "actions/EasingCurve.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/SShared.h"
#include "DeclarativeUI/XMLUtils.h"
#include "graphics/RenderContext.h"

#include "basictools/Exception.h"

#include <algorithm>
#include <cmath>

namespace Vorlake::JuceVorlakeLib::DeclarativeUI
{

// -- Motion blur ------------------------------------------------------------------------------------

BlurableComponent::BlurableComponent(const juce::String& inName) : SmartComponent(inName)
{
    SetOpenGLRendered(true);
}

BlurableComponent::~BlurableComponent()
{
    // The GL objects can only be deleted with their context current; a
    // context that still lives closes them in PropagateToChildrenB first.
    if (mTextureContext != nullptr && juce::OpenGLContext::getCurrentContext() == mTextureContext)
        ReleaseGLObjects();
    const std::lock_guard guard(mLock);
    mFrame.mImage = {};
}

std::unique_ptr<SmartComponent> BlurableComponent::Create(const std::string& inName)
{
    return std::make_unique<BlurableComponent>(inName);
}

void BlurableComponent::StartBlur()
{
    {
        const std::lock_guard guard(mLock);
        mFrame.mCapturePending = true;
        ++mFrame.mCapture;
    }
    // The click states are saved once per blur: a second start (a slide
    // step after an explicit start) would save the states the first one
    // turned off, and the end would leave the page deaf to clicks.
    if (!mClicksSaved)
    {
        getInterceptsMouseClicks(mSavedClicks, mSavedChildClicks);
        mClicksSaved = true;
    }
    setInterceptsMouseClicks(false, false);
    mNeedsRender = true;
    repaint();
}

void BlurableComponent::SetBlur(bool inHorizontal, float inAmount)
{
    if (GetBlurMode() == kNoBlur)
        StartBlur();
    const float size = 0.04f * inAmount * static_cast<float>(inHorizontal ? getWidth() : getHeight());
    const std::lock_guard guard(mLock);
    const int mode = inHorizontal ? kHorizontalBlur : kVerticalBlur;
    if (mode != mFrame.mMode || size != mFrame.mSize)
        mNeedsRender = true;
    mFrame.mMode = mode;
    mFrame.mSize = size;
}

void BlurableComponent::SetBlurMode(int inMode)
{
    if (GetBlurMode() == kNoBlur && inMode != kNoBlur)
        StartBlur();
    const std::lock_guard guard(mLock);
    mFrame.mMode = std::clamp(inMode, 0, 3);
}

void BlurableComponent::EndBlur()
{
    // Only a started blur saved the click states (whether or not a slide
    // step set its mode yet). A component that was never blurred keeps its
    // own: restoring the initial "takes clicks" states would make a
    // click-through component start taking the clicks meant for what lies
    // under it.
    if (mClicksSaved)
    {
        setInterceptsMouseClicks(mSavedClicks, mSavedChildClicks);
        mClicksSaved = false;
        mNeedsRender = true;
    }
    for (juce::Component* child : getChildren())
        child->setVisible(true);
    // Effects cached while the page moved, its children hidden, are drawn
    // again from its content: their caches would go on showing the page
    // without its children, blank, until something else changed it.
    if (ComponentFXList* effects = GetComponentFX())
        for (const auto& effect : *effects)
            if (effect != nullptr)
                effect->DropCache();
    {
        const std::lock_guard guard(mLock);
        mFrame.mMode = kNoBlur;
        // A capture still pending would hide the children at the next paint
        // for a blur that has ended: the page would stay blank.
        mFrame.mCapturePending = false;
    }
    repaint();
}

BlurableComponent::Axis BlurableComponent::GetBlurAxis() const
{
    switch (GetBlurMode())
    {
        case kHorizontalBlur:
            return Axis::Horizontal;
        case kVerticalBlur:
            return Axis::Vertical;
        default:
            return Axis::None;
    }
}

int BlurableComponent::GetBlurMode() const
{
    const std::lock_guard guard(mLock);
    return mFrame.mMode;
}

float BlurableComponent::GetBlurRadius() const
{
    const std::lock_guard guard(mLock);
    return mFrame.mSize;
}

bool BlurableComponent::IsCapturePending() const
{
    const std::lock_guard guard(mLock);
    return mFrame.mCapturePending;
}

BlurableComponent::BlurFrame BlurableComponent::TakeBlurFrame() const
{
    const std::lock_guard guard(mLock);
    return mFrame;
}

void BlurableComponent::UpdateCachedImages()
{
    if (IsCapturePending())
    {
        // Cleared before the capture: painting the snapshot asks again.
        {
            const std::lock_guard guard(mLock);
            mFrame.mCapturePending = false;
        }
        // The capture is a fresh image that nothing draws into afterwards;
        // the render thread only ever sees it through the locked copy.
        juce::Image captured = RenderToCachedImage();
        {
            const std::lock_guard guard(mLock);
            mFrame.mWidth = captured.getWidth();
            mFrame.mHeight = captured.getHeight();
            mFrame.mUnitWidth = getWidth();
            mFrame.mUnitHeight = getHeight();
            mFrame.mImage = std::move(captured);
        }
        for (juce::Component* child : getChildren())
            if (dynamic_cast<SmartComponent*>(child) != nullptr)
                child->setVisible(false);
    }
    SmartComponent::UpdateCachedImages();
}

bool BlurableComponent::UsesOpenGL() const
{
    const std::vector<LayoutRecord>& records = GetChildRecords();
    if (records.empty())
        return IsOpenGLRendered();
    // Hidden children count too: the blur hides them all while it runs.
    return std::any_of(records.begin(), records.end(), [](const LayoutRecord& inRecord) {
        return inRecord.mChild != nullptr && inRecord.mChild->UsesOpenGL();
    });
}

namespace
{
// The texture over (0, 0, W, H), optionally with its rows reversed.
void DrawBlurQuad(GLuint inTexture, float inWidth, float inHeight, bool inFlip, bool inClear)
{
    using namespace juce::gl;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, inWidth, 0, inHeight, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glBindTexture(GL_TEXTURE_2D, inTexture);
    if (inClear)
    {
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    const float bottom = inFlip ? 1.0f : 0.0f;
    const float top = inFlip ? 0.0f : 1.0f;
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, bottom);
    glVertex2f(0.0f, 0.0f);
    glTexCoord2f(0.0f, top);
    glVertex2f(0.0f, inHeight);
    glTexCoord2f(1.0f, top);
    glVertex2f(inWidth, inHeight);
    glTexCoord2f(1.0f, bottom);
    glVertex2f(inWidth, 0.0f);
    glEnd();
    glBindTexture(GL_TEXTURE_2D, 0);
}

void SetPassUniforms(RenderContext& ioContext, const char* inAxis, float inExtent, float inBlurSize)
{
    if (juce::OpenGLShaderProgram* program = ioContext.GetCurrentProgram())
    {
        program->setUniform(inAxis, inExtent);
        program->setUniform("texture0", 0);
        program->setUniform("blurSize", inBlurSize);
        program->setUniform("bloom", 1.0f);
    }
}
} // namespace

void BlurableComponent::RenderOpenGLContent()
{
    using namespace juce::gl;
    const BlurFrame frame = TakeBlurFrame();
    // Nothing is drawn from a capture that failed (an empty image would be
    // uploaded as a texture of no pixels), without a current context (every
    // GL call would act on no context: a crash), or at no size (a division by
    // zero in the pass sizes).
    if (frame.mCapturePending || frame.mMode == kNoBlur || !frame.mImage.isValid())
        return;
    RenderContext* context = GetRenderContext();
    juce::OpenGLContext* gl = juce::OpenGLContext::getCurrentContext();
    if (context == nullptr || gl == nullptr || frame.mWidth <= 0 || frame.mHeight <= 0 || frame.mUnitWidth <= 0 ||
        frame.mUnitHeight <= 0)
        return;
    if (mTextureContext != gl)
    {
        // A texture of another context cannot be used (nor deleted) here.
        mSourceTexture.release();
        mPassTexture = 0;
        mPassFramebuffer = 0;
        mUploadedCapture = 0;
        mTextureContext = gl;
    }
    if (mUploadedCapture != frame.mCapture || mSourceTexture.getTextureID() == 0)
    {
        mSourceTexture.loadImage(frame.mImage);
        mUploadedCapture = frame.mCapture;
    }
    const auto w = static_cast<float>(frame.mWidth);
    const auto h = static_cast<float>(frame.mHeight);
    GLuint texture = mSourceTexture.getTextureID();
    // The shaders step in fractions of the size they are given: the
    // component's, so the blur size counts in its units on any display.
    const auto componentW = static_cast<float>(frame.mUnitWidth);
    const auto componentH = static_cast<float>(frame.mUnitHeight);
    if (frame.mMode == kBothAxesBlur)
    {
        context->LoadShaderProgram("common/BlurX");
        SetPassUniforms(*context, "width", componentW, frame.mSize * 0.5f + 1.0f);
        glActiveTexture(GL_TEXTURE0);
        if (mPassFramebuffer == 0)
        {
            glGenFramebuffers(1, &mPassFramebuffer);
            glGenTextures(1, &mPassTexture);
        }
        // The framebuffer bound before the pass comes back after it, not the
        // default one: the editor may draw into a framebuffer of its own, and
        // the rest of its frame would go to the screen's instead.
        GLint previousFramebuffer = 0;
        GLint viewport[4] = {};
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previousFramebuffer);
        glGetIntegerv(GL_VIEWPORT, viewport);
        const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
        const GLboolean blend = glIsEnabled(GL_BLEND);
        glBindFramebuffer(GL_FRAMEBUFFER, mPassFramebuffer);
        glBindTexture(GL_TEXTURE_2D, mPassTexture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, frame.mUnitWidth, frame.mUnitHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     nullptr);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, mPassTexture, 0);
        glDisable(GL_SCISSOR_TEST);
        glViewport(0, 0, frame.mUnitWidth, frame.mUnitHeight);
        glDisable(GL_BLEND);
        // Both the source texture and the pass target keep their rows
        // bottom-up: the pass copies without reversing them, and a reversed
        // copy would show the page upside down after the second pass.
        DrawBlurQuad(texture, w, h, false, true);
        if (blend)
            glEnable(GL_BLEND);
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previousFramebuffer));
        glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
        if (scissor)
            glEnable(GL_SCISSOR_TEST);
        texture = mPassTexture;
        context->LoadShaderProgram("common/BlurY");
    }
    else
        context->LoadShaderProgram(frame.mMode == kVerticalBlur ? "common/BlurY" : "common/BlurX");
    const bool vertical = frame.mMode == kVerticalBlur || frame.mMode == kBothAxesBlur;
    glActiveTexture(GL_TEXTURE0);
    SetPassUniforms(*context, vertical ? "height" : "width", vertical ? componentH : componentW, frame.mSize + 1.0f);
    DrawBlurQuad(texture, w, h, false, false);
    context->LoadShaderProgram("common/Default");
}

void BlurableComponent::ReleaseGLObjects()
{
    using namespace juce::gl;
    mSourceTexture.release();
    if (mPassTexture != 0)
        glDeleteTextures(1, &mPassTexture);
    if (mPassFramebuffer != 0)
        glDeleteFramebuffers(1, &mPassFramebuffer);
    mPassTexture = 0;
    mPassFramebuffer = 0;
    mUploadedCapture = 0;
    mTextureContext = nullptr;
}

void BlurableComponent::PropagateToChildrenB()
{
    if (mTextureContext != nullptr && juce::OpenGLContext::getCurrentContext() == mTextureContext)
        ReleaseGLObjects();
    SmartComponent::PropagateToChildrenB();
}

void RegisterBlurableComponentWidget()
{
    UIBuilder::RegisterWidgetCreator("blurable-component",
                                     [](UIBuilder& /*ioBuilder*/, const XmlNode& /*inNode*/, const std::string& inTitle,
                                        bool& /*ioChildren*/) { return BlurableComponent::Create(inTitle); });
}

// -- Sliding group ----------------------------------------------------------------------------------

namespace
{
void EndBlur(SmartComponent* inComponent)
{
    if (auto* blurable = dynamic_cast<BlurableComponent*>(inComponent))
        blurable->EndBlur();
}
} // namespace

SlidingTabbedGroupControlled::~SlidingTabbedGroupControlled()
{
    stopTimer();
}

void SlidingTabbedGroupControlled::InitFromXml(const XmlNode* inNode, SShared& ioShared)
{
    TabbedGroupControlled::InitFromXml(inNode, ioShared);
    const XmlAttribute* styleName = XMLUtils::GetAttribute("predefined-style", inNode, nullptr);
    const XmlNode* style = styleName != nullptr ? ioShared.GetRequiredStyleNode(styleName) : nullptr;
    const auto number = [&](std::string_view inName) -> std::optional<double> {
        const XmlAttribute* attribute = XMLUtils::GetAttribute(inName, inNode, style);
        if (attribute == nullptr)
            return std::nullopt;
        return XMLUtils::Detail::Evaluate(attribute, ioShared.mDoubleConstants);
    };
    mCircular = number("circular-order").value_or(0.0) != 0.0;
    mHorizontal = number("horizontal-sliding").value_or(0.0) != 0.0;
    if (const std::optional<double> time = number("time-ms"))
    {
        mSlideTime = static_cast<int>(*time);
        mSteps = static_cast<int>(static_cast<float>(mSlideTime) / static_cast<float>(kTickMs));
    }
    if (const XmlAttribute* easing = XMLUtils::GetAttribute("easing", inNode, style))
        mEasing = EasingCurve::FromName(ioShared.ExpandBase(std::string(XmlValue(easing))));
}

void SlidingTabbedGroupControlled::OnAllGUILoaded()
{
    TabbedGroupControlled::OnAllGUILoaded();
    for (const Page& page : mPages)
        if (page.mComponents.size() > 1)
            KYV_THROW("SlidingTabbedGroupControlled can only deal with 1 component per controller. Name:", mName);
}

void SlidingTabbedGroupControlled::UpdateViewFromModel(int /*inParamId*/)
{
    SelectPage(0, false);
}

SmartComponent* SlidingTabbedGroupControlled::FirstOf(int inPage) const
{
    if (inPage < 0 || static_cast<std::size_t>(inPage) >= mPages.size())
        return nullptr;
    const auto& list = mPages[static_cast<std::size_t>(inPage)].mComponents;
    return list.empty() ? nullptr : list.front();
}

void SlidingTabbedGroupControlled::SelectPage(int /*inIndex*/, bool /*inFromButton*/)
{
    const int page = GetParameterPage();
    const bool sliding = isTimerRunning();
    if ((sliding && page == mTarget) || (!sliding && page == mCurrent))
    {
        mInitialised = true;
        return;
    }
    if (sliding)
    {
        EndBlur(FirstOf(mCurrent));
        mCurrent = mTarget;
    }
    mTarget = page;
    const auto count = static_cast<int>(mPages.size());
    if (mTarget < 0 || mTarget >= count || mCurrent < 0 || mCurrent >= count)
        return;
    if (SmartComponent* current = FirstOf(mCurrent))
        current->OpenComponent();
    for (int j = 0; j < count; ++j)
        if (SmartComponent* other = FirstOf(j); j != mCurrent && other != nullptr && other->isVisible())
            other->CloseComponent();
    mStep = 0;
    if (mCircular)
    {
        int difference = mTarget - mCurrent;
        if (difference < 0)
            difference += count;
        mBackward = difference > count - difference;
    }
    else
        mBackward = mCurrent > mTarget;
    if (sliding)
        return;
    if (!mInitialised)
    {
        mInitialised = true;
        for (int j = 0; j < count; ++j)
        {
            SmartComponent* component = FirstOf(j);
            const bool on = j == mTarget;
            if (component != nullptr)
                component->OpenOrClose(on ? 1 : 0);
            if (mPages[static_cast<std::size_t>(j)].mButton != nullptr)
                SetButtonToggle(mPages[static_cast<std::size_t>(j)].mButton, on);
        }
        mCurrent = mTarget;
        mSelected = mTarget;
        return;
    }
    if (mSteps < 2)
    {
        SwitchAtOnce();
        return;
    }
    mLastEased = mBackward ? 0.0f : 1.0f;
    startTimer(kTickMs);
}

void SlidingTabbedGroupControlled::SwitchAtOnce()
{
    const int old = mCurrent;
    SmartComponent* outgoing = FirstOf(mCurrent);
    SmartComponent* incoming = FirstOf(mTarget);
    if (outgoing != nullptr && outgoing != incoming)
        outgoing->CloseComponent();
    if (incoming != nullptr)
    {
        incoming->setTopLeftPosition(0, 0);
        incoming->OpenComponent();
    }
    mCurrent = mTarget;
    mSelected = mTarget;
    mSwitchVisible(old);
    mChangeFinishedForComponent(old);
    mChangeFinished();
}

void SlidingTabbedGroupControlled::Tick()
{
    ++mStep;
    SmartComponent* current = FirstOf(mCurrent);
    if (current == nullptr)
    {
        stopTimer();
        return;
    }
    SmartComponent* target = FirstOf(mTarget);
    if (mStep < mSteps)
    {
        const float w = static_cast<float>(current->getWidth());
        const float h = static_cast<float>(current->getHeight());
        const float e = EasingCurve::Evaluate(static_cast<float>(mStep) / static_cast<float>(mSteps), mEasing);
        const int x = mBackward ? static_cast<int>(w * e) : static_cast<int>(w - w * e);
        const int y = mBackward ? static_cast<int>(h * e) : static_cast<int>(h - h * e);
        if (target == nullptr)
            return;
        const float amount = std::abs(e - mLastEased);
        mLastEased = e;
        for (SmartComponent* component : {current, target})
            if (auto* blurable = dynamic_cast<BlurableComponent*>(component))
                blurable->SetBlur(mHorizontal, amount);
        const int wi = current->getWidth();
        const int hi = current->getHeight();
        if (mBackward)
        {
            current->setTopLeftPosition(mHorizontal ? x : 0, mHorizontal ? 0 : y);
            target->setTopLeftPosition(mHorizontal ? x - wi : 0, mHorizontal ? 0 : y - hi);
        }
        else
        {
            current->setTopLeftPosition(mHorizontal ? x - wi : 0, mHorizontal ? 0 : y - hi);
            target->setTopLeftPosition(mHorizontal ? x : 0, mHorizontal ? 0 : y);
        }
        for (SmartComponent* component : {current, target})
            if (!component->isVisible())
                component->OpenComponent();
        return;
    }
    if (mStep == mSteps)
    {
        EndBlur(current);
        EndBlur(target);
        mSwitchVisible(mCurrent);
        mChangeFinishedForComponent(mCurrent);
        current->CloseComponent();
        return;
    }
    stopTimer();
    if (target != nullptr)
    {
        target->setTopLeftPosition(0, 0);
        target->repaint();
    }
    mCurrent = mTarget;
    mSelected = mTarget;
    mChangeFinished();
}

} // namespace Vorlake::JuceVorlakeLib::DeclarativeUI
