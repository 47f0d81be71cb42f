#include "actions/MultiStepAnimator.h"

#include "actions/EasingCurve.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/SShared.h"
#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeUI/XMLUtils.h"

#include "basictools/Exception.h"
#include "basictools/StringUtils.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <mutex>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

namespace
{
std::int64_t SteadyNow()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

double Expression(const XmlNode& inNode, const char* inName, SShared& ioShared)
{
    const XmlAttribute* attribute = inNode.first_attribute(inName);
    return attribute != nullptr ? XMLUtils::Detail::Evaluate(attribute, ioShared.mDoubleConstants) : 0.0;
}

bool Flag(const XmlNode& inNode, const char* inName, bool inDefault)
{
    const XmlAttribute* attribute = inNode.first_attribute(inName);
    return attribute != nullptr ? GetBoolAttribute(attribute, XmlName(&inNode)) : inDefault;
}

// The steps of one "smartcomponent" element; a step without "time-ms" is left out.
std::vector<MultipleStepComponentAnimator::StepRecord> ReadSteps(const XmlNode& inNode, SShared& ioShared)
{
    std::vector<MultipleStepComponentAnimator::StepRecord> steps;
    for (const XmlNode* node = inNode.first_node("step"); node != nullptr; node = node->next_sibling("step"))
    {
        const XmlAttribute* time = node->first_attribute("time-ms");
        if (time == nullptr)
            continue;
        MultipleStepComponentAnimator::StepRecord step;
        step.mDurationMs = ParseDoubleLikeStrtod(XmlValue(time));
        if (const XmlAttribute* easing = node->first_attribute("easing"))
            step.mEasing = EasingCurve::FromName(XmlValue(easing));
        step.mNoStart = Expression(*node, "no-start", ioShared) != 0.0;
        step.mStart = {Expression(*node, "initial-pos-x", ioShared), Expression(*node, "initial-pos-y", ioShared),
                       Expression(*node, "initial-width", ioShared), Expression(*node, "initial-height", ioShared)};
        step.mEnd = {Expression(*node, "final-pos-x", ioShared), Expression(*node, "final-pos-y", ioShared),
                     Expression(*node, "final-width", ioShared), Expression(*node, "final-height", ioShared)};
        step.mToFront = Flag(*node, "to-front", false);
        step.mDrawAsImage = Flag(*node, "draw-as-image", true);
        steps.push_back(step);
    }
    return steps;
}

// The interpolated value, never past the end in the direction of travel
// (an overshooting curve may still dip back past the start).
double Towards(double inStart, double inEnd, float inEased)
{
    const double value = static_cast<double>(inEased) * (inEnd - inStart) + inStart;
    return inEnd >= inStart ? std::min(value, inEnd) : std::max(value, inEnd);
}
} // namespace

void ShowBoundsAt(juce::Component& ioWidget, const juce::Rectangle<double>& inShown)
{
    const juce::Rectangle<float> real = ioWidget.getBounds().toFloat();
    const juce::Rectangle<float> shown = inShown.toFloat();
    const float sx = real.getWidth() > 0.0f ? shown.getWidth() / real.getWidth() : 1.0f;
    const float sy = real.getHeight() > 0.0f ? shown.getHeight() / real.getHeight() : 1.0f;
    const float tx = (shown.getX() - real.getX()) - (sx - 1.0f) * real.getX();
    const float ty = (shown.getY() - real.getY()) - (sy - 1.0f) * real.getY();
    ioWidget.setTransform(juce::AffineTransform::scale(sx, sy).translated(tx, ty));
}

// -- Creation -----------------------------------------------------------------------------------

std::unique_ptr<MultipleStepComponentAnimator>
MultipleStepComponentAnimator::Create(const XmlNode& inNode, const std::string& inTitle, UIBuilder& ioBuilder)
{
    SShared& shared = ioBuilder.GetShared();
    const XmlAttribute* rootAttribute = inNode.first_attribute("component");
    const std::string rootTitle =
        rootAttribute != nullptr ? shared.ExpandBase(std::string(XmlValue(rootAttribute))) : std::string();
    const auto root = shared.mComponents.find(rootTitle);
    if (root == shared.mComponents.end() || root->second == nullptr)
        KYV_THROW("The Animator root component ", rootTitle, " has not been found.");

    const ParametersAttributes record = ReadParametersAttributes(&inNode, inTitle, shared);
    std::vector<int> ids = record.mParamIds;
    const bool single = ids.empty() && record.mParamId != -1;
    if (single)
        ids.push_back(record.mParamId);
    auto animator = std::make_unique<MultipleStepComponentAnimator>(inTitle, &ioBuilder, root->second, ids);
    if (single)
        // A single parameter can only switch the animation off.
        animator->mDisableId = record.mParamId;
    else
        animator->AssignParameterRoles(record.mTitles);
    animator->SetOneWay(XMLUtils::GetBoolAttribute("is-one-way", &inNode, shared.GetStyleNode(inNode), false));

    for (const XmlNode* child = inNode.first_node("smartcomponent"); child != nullptr;
         child = child->next_sibling("smartcomponent"))
    {
        const std::string title = XMLUtils::GetRequiredAttribute(shared, "title", child, nullptr);
        const auto widget = shared.mComponents.find(title);
        if (widget == shared.mComponents.end() || widget->second == nullptr)
            KYV_THROW("[MultipleStepComponentAnimator] Unknown component ", title);
        int initialStep = -1;
        if (const XmlAttribute* initial = child->first_attribute("init-step"))
            initialStep = static_cast<int>(std::strtoul(std::string(XmlValue(initial)).c_str(), nullptr, 10));
        animator->AddWidget(widget->second, ReadSteps(*child, shared), initialStep);
    }
    return animator;
}

MultipleStepComponentAnimator::MultipleStepComponentAnimator(const std::string& inTitle,
                                                             IViewControllerGenerator* inGenerator,
                                                             SmartComponent* inRoot, const std::vector<int>& inParamIds)
    : ISmartComponentListener(inTitle), IViewControlled(inGenerator, inParamIds, nullptr), mRoot(inRoot),
      mClock(SteadyNow)
{
    if (mRoot != nullptr)
        mRoot->AddListener(this);
    RegisterSignal<void(int)>("mscompanim_isrunning", &mIsRunning);
    RegisterSignal<void()>("mscompanim_ended", &mEnded);
    RegisterSignal<void(int)>("mscompanim_direction", &mDirectionSignal);
    RegisterSlot<void(int)>("animate", [this](int inDirection) { AnimateAll(inDirection); });
    RegisterSlot<void()>("animateVoid", [this] { AnimateAll(1); });
    RegisterSlot<void()>("interuptVoid", [this] { Interrupt(); });
}

MultipleStepComponentAnimator::~MultipleStepComponentAnimator()
{
    stopTimer();
    DisconnectIncomingConnections();
}

void MultipleStepComponentAnimator::AssignParameterRoles(const std::vector<std::string>& inNames)
{
    const std::vector<ParamControllerEntry>& entries = GetEntries();
    for (std::size_t i = 0; i < entries.size(); ++i)
    {
        const int id = entries[i].mParamId;
        if (id == -1)
            continue;
        // The name the file gives the parameter, else its own.
        const std::string name = i < inNames.size() ? inNames[i] : GetParameterController(id).GetTitle();
        if (name.find("Disable") != std::string::npos)
            mDisableId = id;
        else if (name.find("Position") != std::string::npos)
            mPositionId = id;
    }
}

void MultipleStepComponentAnimator::AddWidget(SmartComponent* inWidget, std::vector<StepRecord> inSteps,
                                              int inInitialStep)
{
    // Watched so that a deleted widget leaves the maps before the next tick.
    if (inWidget != mRoot)
        inWidget->AddListener(this);
    if (inInitialStep >= 0)
        mInitialSteps[inWidget] = inInitialStep;
    mSteps[inWidget] = std::move(inSteps);
}

int MultipleStepComponentAnimator::GetCurrentStep(const SmartComponent* inWidget) const
{
    const auto it = mCurrentSteps.find(const_cast<SmartComponent*>(inWidget));
    return it != mCurrentSteps.end() ? it->second : -1;
}

juce::Rectangle<double> MultipleStepComponentAnimator::ToPixels(const juce::Rectangle<double>& inFractions) const
{
    const double width = mRoot != nullptr ? mRoot->getWidth() : 0.0;
    const double height = mRoot != nullptr ? mRoot->getHeight() : 0.0;
    return {inFractions.getX() * width, inFractions.getY() * height, inFractions.getWidth() * width,
            inFractions.getHeight() * height};
}

// -- Placing and animating ----------------------------------------------------------------------

void MultipleStepComponentAnimator::PlaceAtStep(SmartComponent* inWidget, int inIndex, bool inEnd)
{
    const auto steps = mSteps.find(inWidget);
    if (steps == mSteps.end() || inIndex < 0 || static_cast<std::size_t>(inIndex) >= steps->second.size())
        return;
    const StepRecord& step = steps->second[static_cast<std::size_t>(inIndex)];
    if (step.mToFront)
        inWidget->toFront(false);
    ShowBoundsAt(*inWidget, ToPixels(inEnd ? step.mEnd : step.mStart));
    mCurrentSteps[inWidget] = inIndex;
}

void MultipleStepComponentAnimator::AnimateAll(int inDirection)
{
    // Negative requests go backwards like 0: a direction is one or the other.
    const int direction = std::clamp(inDirection, 0, 1);
    mDirection = direction > 0;
    stopTimer();
    for (auto& [widget, steps] : mSteps)
        if (!steps.empty())
            AnimateOne(widget, direction);
    mDirectionSignal(direction);
    Tick();
}

void MultipleStepComponentAnimator::AnimateOne(SmartComponent* inWidget, int inDirection)
{
    if (mOneWay && inDirection == 0)
        return;
    const std::vector<StepRecord>& steps = mSteps[inWidget];
    if (mImmediate)
    {
        if (const auto running = mRunning.find(inWidget); running != mRunning.end())
        {
            if (!steps.empty() && steps.front().mDrawAsImage)
                inWidget->SetCachedImageInUse(false, true);
            mRunning.erase(running);
        }
    }
    if (mDisabled || mImmediate)
    {
        if (inDirection != 0)
            PlaceAtStep(inWidget, static_cast<int>(steps.size()) - 1, true);
        else
            PlaceAtStep(inWidget, 0, false);
        return;
    }
    const auto running = mRunning.find(inWidget);
    if (running == mRunning.end())
    {
        if (steps.front().mDrawAsImage)
            inWidget->SetCachedImageInUse(true, true);
        StartNextStep(inWidget, inDirection, inDirection == 1 ? -1 : static_cast<int>(steps.size()));
        return;
    }
    Running& moving = running->second;
    if (!moving.mRunning)
        return;
    // Whatever was asked, a moving widget turns back from where it is.
    moving.mDirection = 1 - moving.mDirection;
    std::swap(moving.mStart, moving.mEnd);
    moving.mElapsed = moving.mDurationMs - moving.mElapsed;
}

void MultipleStepComponentAnimator::StartNextStep(SmartComponent* inWidget, int inDirection, int inIndex)
{
    const std::vector<StepRecord>& steps = mSteps[inWidget];
    const int next = inDirection == 1 ? inIndex + 1 : inIndex - 1;
    Running& running = mRunning[inWidget];
    if (next < 0 || static_cast<std::size_t>(next) >= steps.size())
    {
        running = Running{};
        if (!steps.empty() && steps.front().mDrawAsImage)
            inWidget->SetCachedImageInUse(false, true);
        inWidget->repaint();
        return;
    }
    const StepRecord& step = steps[static_cast<std::size_t>(next)];
    mCurrentSteps[inWidget] = next;
    running.mStep = next;
    running.mDirection = inDirection;
    running.mStart = ToPixels(inDirection != 0 ? step.mStart : step.mEnd);
    running.mEnd = ToPixels(inDirection != 0 ? step.mEnd : step.mStart);
    if (step.mNoStart)
        running.mStart = inWidget->getBounds().toFloat().transformedBy(inWidget->getTransform()).toDouble();
    running.mDurationMs = step.mDurationMs;
    running.mEasing = step.mEasing;
    running.mLastTime = 0;
    running.mElapsed = 0.0;
    running.mRunning = true;
    if (step.mToFront)
        inWidget->toFront(false);
}

void MultipleStepComponentAnimator::TickOne(SmartComponent* inWidget, Running& ioRunning, std::int64_t inNow)
{
    ioRunning.mElapsed += static_cast<double>((inNow - ioRunning.mLastTime) / 1'000'000);
    ioRunning.mLastTime = inNow;
    const juce::Rectangle<double>& start = ioRunning.mStart;
    const juce::Rectangle<double>& end = ioRunning.mEnd;
    if (start.getX() != end.getX() || start.getY() != end.getY())
    {
        const double progress =
            ioRunning.mDurationMs > 0.0 ? std::min(1.0, ioRunning.mElapsed / ioRunning.mDurationMs) : 1.0;
        const float eased = EasingCurve::Evaluate(static_cast<float>(progress), ioRunning.mEasing);
        ShowBoundsAt(*inWidget, {Towards(start.getX(), end.getX(), eased), Towards(start.getY(), end.getY(), eased),
                                 Towards(start.getWidth(), end.getWidth(), eased),
                                 Towards(start.getHeight(), end.getHeight(), eased)});
    }
    if (ioRunning.mElapsed > ioRunning.mDurationMs || ioRunning.mDurationMs <= 0.0)
        StartNextStep(inWidget, ioRunning.mDirection, ioRunning.mStep);
}

void MultipleStepComponentAnimator::Tick()
{
    if (mDisabled)
    {
        // The moving widgets stay where they are; a later request starts afresh.
        // Kept, their half-run entries would be "reversed" by the next request
        // once enabled again: the widget would jump back to the rectangles of
        // the interrupted step and run them the wrong way.
        ForgetRunning();
        Stopped();
        return;
    }
    if (mRunning.empty())
    {
        stopTimer();
        return;
    }
    const std::int64_t now = mClock();
    for (auto& [widget, running] : mRunning)
    {
        if (!running.mRunning)
            continue;
        if (running.mLastTime == 0)
            running.mLastTime = now;
        TickOne(widget, running, now);
    }
    if (!isTimerRunning())
        startTimer(kTickMs);
    mIsRunning(1);
    if (std::none_of(mRunning.begin(), mRunning.end(), [](const auto& inEntry) { return inEntry.second.mRunning; }))
    {
        mRunning.clear();
        Stopped();
    }
}

void MultipleStepComponentAnimator::Stopped()
{
    stopTimer();
    mIsRunning(0);
    mEnded();
}

void MultipleStepComponentAnimator::Interrupt()
{
    ForgetRunning();
    stopTimer();
    mIsRunning(0);
}

void MultipleStepComponentAnimator::ForgetRunning()
{
    // A widget stopped on its way is drawn normally again.
    for (const auto& [widget, running] : mRunning)
    {
        const auto steps = mSteps.find(widget);
        if (running.mRunning && steps != mSteps.end() && !steps->second.empty() && steps->second.front().mDrawAsImage)
            widget->SetCachedImageInUse(false, true);
    }
    mRunning.clear();
}

// -- Notifications ------------------------------------------------------------------------------

void MultipleStepComponentAnimator::UpdateViewFromModel(int inParamId)
{
    if (inParamId == -1 || (inParamId != mDisableId && inParamId != mPositionId))
        return;
    const float value = std::clamp(GetParameterController(inParamId).GetNormalizedValue(), 0.0f, 1.0f);
    if (inParamId == mDisableId)
    {
        mDisabled = value > 0.0f;
        return;
    }
    const bool forwards = value >= 0.5f;
    if (mGuiLoaded && forwards != mDirection)
        AnimateAll(forwards ? 1 : 0);
}

void MultipleStepComponentAnimator::OnAllGUILoaded()
{
    for (const auto& [widget, index] : mInitialSteps)
        PlaceAtStep(widget, index, false);
    mGuiLoaded = true;
    // The switch as it is when the editor opens.
    if (mDisableId != -1)
        UpdateViewFromModel(mDisableId);
    if (mPositionId != -1)
    {
        // The widgets jump to the state the parameter names.
        const bool disabled = mDisabled;
        mDisabled = true;
        UpdateViewFromModel(mPositionId);
        mDisabled = disabled;
    }
}

void MultipleStepComponentAnimator::OnResized(SmartComponent* inComponent)
{
    if (inComponent != mRoot || mRoot == nullptr)
        return;
    for (const auto& [widget, index] : mCurrentSteps)
        PlaceAtStep(widget, index, mDirection);
}

void MultipleStepComponentAnimator::OnSmartComponentDeleted(SmartComponent* inComponent)
{
    if (inComponent == mRoot)
    {
        // Without its root no rectangle can be computed: everything stops.
        stopTimer();
        mRoot = nullptr;
        mRunning.clear();
        mSteps.clear();
        mInitialSteps.clear();
        mCurrentSteps.clear();
        return;
    }
    mRunning.erase(inComponent);
    mSteps.erase(inComponent);
    mInitialSteps.erase(inComponent);
    mCurrentSteps.erase(inComponent);
}

void RegisterMultiStepAnimatorAction()
{
    static std::once_flag once;
    std::call_once(once, [] {
        UIBuilder::RegisterActionCreator("ms-component-animator",
                                         [](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle) {
                                             return MultipleStepComponentAnimator::Create(inNode, inTitle, ioBuilder);
                                         });
    });
}

} // namespace Vorlake::JuceVorlakeLib
