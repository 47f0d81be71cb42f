// The flex layout container ("flex-horizontal", "flex-vertical"): places its
// XML children with the toolkit's flex box instead of relative placement, and
// lays them out again whenever its size or visibility changes or a child is
// resized, deleted, shown or hidden. On request it gives itself, along one
// axis, the length its children need, optionally animated with an easing
// curve. "space-evenly" is provided here: the toolkit's flex box lacks it.
#pragma once

#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/SmartComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace Vorlake::JuceVorlakeLib::DeclarativeUI
{
class UIBuilder;
class ViewComp;

class Flex : public SmartComponent, public ISmartComponentListener, public juce::Timer
{
public:
    // Justify-content values; kSpaceEvenly is ours.
    enum Justify
    {
        kFlexStart = 0,
        kFlexEnd,
        kCentre,
        kSpaceBetween,
        kSpaceAround,
        kSpaceEvenly
    };

    explicit Flex(const std::string& inName);
    ~Flex() override;
    static std::unique_ptr<SmartComponent> Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                  const std::string& inName, bool inHorizontal);
    // Throws "NAME: 'VALUE' doesn't exist." for an enumerated value outside its list.
    void ReadFlexAttributes(const XmlNode& inNode, SShared& ioShared, const XmlNode* inStyleNode, bool inHorizontal);

    void PerformLayout();
    void SetAdaptedLength(int inLength);
    int MeasureContentLength() const;
    juce::FlexItem MakeFlexItem(const LayoutRecord& inRecord) const;
    int GetItemWidth(const LayoutRecord& inRecord) const;
    int GetItemHeight(const LayoutRecord& inRecord) const;
    // Looks the (direction, wrap) pair up in the orientation table.
    void UpdateOrientationFlags();

    bool IsFlexContainer() const override { return true; }
    // The table shared by every flex container (named after the first that asks).
    const AttributesTable& GetAttributes() const override;
    void setVisible(bool inVisible) override;
    void UpdateAfterChildrenLoading() override;
    void InitAfterAllGUILoaded(SShared& ioShared) override;
    void InitAsynchronouslyAtTheEnd() override;
    void LayoutChildren() override;
    void NotifyShownChanged(bool inShown) override;
    void AddSmartChild(SmartComponent* inChild) override;
    void ForgetSmartChild(SmartComponent* inChild) override;
    SmartComponent* ReleaseSmartChild(const std::string& inName) override;
    void DeleteSmartChild(SmartComponent* inChild) override;
    void DeleteAllSmartChildren() override;
    // Re-lays out, then refreshes every named child.
    void RefreshLayout();
    // The items' scaled sizes and margins are laid out again for the new scale.
    void NotifyScaleChanged() override;

    void OnResized(SmartComponent* inComponent) override;
    void OnSmartComponentDeleted(SmartComponent* inComponent) override;
    void OnShownChanged(SmartComponent* inComponent, bool inShown) override;
    void timerCallback() override;

    juce::FlexBox& GetFlexBox() { return mFlexBox; }
    int GetJustify() const { return mJustify; }
    bool IsAnimating() const { return mAnimating; }
    bool IsLengthHeight() const { return mLengthIsHeight; }
    bool IsItemsFromEnd() const { return mItemsFromEnd; }
    // The (direction, wrap) pair the orientation flags were last looked up for.
    std::pair<int, int> GetOrientationKey() const { return mOrientationKey; }
    // The steady clock in milliseconds (replaceable so a test decides the time).
    void SetClock(std::function<std::uint32_t()> inClock) { mClock = std::move(inClock); }

    bool mIgnoreVisibleState = false;
    bool mIgnoreOwnVisibleState = false;
    bool mForceScaleResize = true;
    bool mAdaptToChildrenLength = false;
    int mMeasuringLength = 100000;
    bool mAnimateResize = false;
    int mAnimationDuration = 500;
    int mAnimationFramesPerSecond = 1000;
    int mEasingType = 2;
    bool mFillWidth = false;
    bool mFillHeight = false;

protected:
    // Ends a running length animation where it is; a layout then runs again.
    void StopAnimation();

private:
    bool IsAdmitted(const SmartComponent* inChild) const;
    void StartAnimation(int inMeasured, int inCurrent);
    void ApplySpaceEvenly();

    bool mInitialised = false;
    bool mItemsFromEnd = true;
    bool mLengthIsHeight = false;
    std::pair<int, int> mOrientationKey{0, 0};
    juce::FlexBox mFlexBox;
    int mJustify = kFlexStart;
    bool mAnimating = false;
    double mProgress = 0.0;
    double mProgressPerMs = 0.0;
    int mTargetLength = 0;
    int mStartLength = 0;
    int mLengthDelta = 0;
    std::uint32_t mLastTick = 0;
    bool mGrowing = false;
    bool mInLayout = false;
    ViewComp* mTopView = nullptr;
    std::function<std::uint32_t()> mClock;
};

void RegisterFlexWidgets();

} // namespace Vorlake::JuceVorlakeLib::DeclarativeUI
