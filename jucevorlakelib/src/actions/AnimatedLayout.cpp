#include "actions/AnimatedLayout.h"

#include "actions/MultiStepAnimator.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/SShared.h"
#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeUI/UIBuilderUtils.h"
#include "DeclarativeUI/XMLUtils.h"

#include "basictools/Exception.h"
#include "basictools/Log.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <mutex>

namespace Vorlake::JuceVorlakeLib
{
using DeclarativeUI::SmartComponent;
using DeclarativeUI::SShared;
using DeclarativeUI::UIBuilder;

namespace
{
std::int64_t SteadyNow()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// from + (to - from) * p, truncated and never past the end point.
std::int32_t Interpolate(std::int32_t inFrom, std::int32_t inTo, double inProgress)
{
    const auto value = static_cast<std::int32_t>(std::trunc(inFrom + (inTo - inFrom) * inProgress));
    return inTo >= inFrom ? std::min(value, inTo) : std::max(value, inTo);
}

void MarkFinished(MovingLayout::Move& ioMove)
{
    ioMove.mFromX = ioMove.mFromY = ioMove.mToX = ioMove.mToY = -1;
    ioMove.mTicks = -1;
    ioMove.mElapsed = 0.0;
}

std::string OwnValue(const XmlNode& inNode, const char* inName)
{
    const XmlAttribute* attribute = inNode.first_attribute(inName);
    return attribute != nullptr ? std::string(XmlValue(attribute)) : std::string();
}

float Fraction(const XmlNode& inNode, const char* inName, SShared& ioShared)
{
    const XmlAttribute* attribute = inNode.first_attribute(inName);
    if (attribute == nullptr)
        return 0.0f;
    return static_cast<float>(DeclarativeUI::XMLUtils::Detail::Evaluate(attribute, ioShared.mDoubleConstants));
}

// The timing (and, for an animator, the key positions) of the child elements
// that name a child of the layout with "title", "time-ms" and "nb-step"; the
// last such element sets the timing of the whole action.
void ReadMotion(const XmlNode& inNode, SShared& ioShared, MovingLayout& ioLayout, ComponentAnimator* ioAnimator)
{
    DeclarativeUI::UIBuilderUtils::ForEachChildNode(
        &inNode, ioShared,
        [&](const XmlNode& inChild) {
            if (XmlName(&inChild) != "smartcomponent")
                return;
            const XmlAttribute* title = inChild.first_attribute("title");
            const XmlAttribute* time = inChild.first_attribute("time-ms");
            const XmlAttribute* steps = inChild.first_attribute("nb-step");
            if (title == nullptr || time == nullptr || steps == nullptr)
                return;
            const std::string name(XmlValue(title));
            const auto& items = ioLayout.GetItems();
            if (std::none_of(items.begin(), items.end(), [&](const LayoutItem& inItem) {
                    return inItem.mComponent->getName().toStdString() == name;
                }))
                return;
            ioLayout.SetTiming(std::atoi(OwnValue(inChild, "time-ms").c_str()),
                               std::atoi(OwnValue(inChild, "nb-step").c_str()));
            if (ioAnimator != nullptr)
                ioAnimator->SetKeyPositions(
                    name, {Fraction(inChild, "initial-pos-x", ioShared), Fraction(inChild, "initial-pos-y", ioShared),
                           Fraction(inChild, "final-pos-x", ioShared), Fraction(inChild, "final-pos-y", ioShared)});
        },
        0);
}
} // namespace

// -- Motion engine ------------------------------------------------------------------------------

MovingLayout::MovingLayout(const std::string& inTitle, LayoutConfig inConfig)
    : Layout(inTitle, std::move(inConfig)), mClock(SteadyNow)
{
}

MovingLayout::~MovingLayout()
{
    stopTimer();
}

void MovingLayout::SetTiming(std::int32_t inDurationMs, std::int32_t inSteps)
{
    mDuration = inDurationMs;
    mSteps = inSteps;
}

std::int32_t MovingLayout::ChildIndex(const SmartComponent* inChild) const
{
    for (std::size_t i = 0; i < mItems.size(); ++i)
        if (mItems[i].mComponent == inChild)
            return static_cast<std::int32_t>(i);
    return -1;
}

void MovingLayout::AppendMove(SmartComponent& ioChild, juce::Point<int> inFrom, juce::Point<int> inTo)
{
    if (!Animates())
    {
        ioChild.setTopLeftPosition(inTo);
        ApplyDeferredSize();
        ReleaseHeldBackWhenIdle();
        return;
    }
    Move move;
    move.mFromX = inFrom.x;
    move.mFromY = inFrom.y;
    move.mToX = inTo.x;
    move.mToY = inTo.y;
    move.mChild = ChildIndex(&ioChild);
    move.mComponent = &ioChild;
    stopTimer();
    mMoves.push_back(move);
    // The first step comes as soon as the toolkit can run it.
    startTimer(0);
}

void MovingLayout::Step()
{
    if (mMoves.empty())
        return;
    const std::int64_t now = mClock();
    bool allFinished = true;
    // By index: a finished move may resize the container, whose layout pass
    // appends moves to this list.
    for (std::size_t i = 0; i < mMoves.size(); ++i)
    {
        if (mMoves[i].mLastTime == 0)
            mMoves[i].mLastTime = now;
        if (!StepMove(i, now))
            allFinished = false;
    }
    if (allFinished)
    {
        mMoves.clear();
        stopTimer();
        ShowRequestedVisibilities();
        return;
    }
    // A running timer keeps its period (the quick one a new move starts it
    // with); the positions follow the clock, not the number of ticks.
    if (!isTimerRunning())
        startTimer(std::max(1, mDuration / mSteps));
}

bool MovingLayout::StepMove(std::size_t inIndex, std::int64_t inNow)
{
    Move& move = mMoves[inIndex];
    if (move.IsFinished())
        return true;
    if (move.mFromX == move.mToX && move.mFromY == move.mToY)
    {
        // Nothing to glide, but the child is put at the end point: a move
        // between two equal key positions starts away from the child, and
        // finished without placing it, the child would never get there (every
        // later "animate" would append the same empty move again).
        if (SmartComponent* child = move.mComponent.getComponent(); child != nullptr)
            child->setTopLeftPosition(move.mToX, move.mToY);
        MarkFinished(move);
        return true;
    }
    move.mElapsed += static_cast<double>((inNow - move.mLastTime) / 1'000'000);
    move.mLastTime = inNow;
    const double progress = move.mElapsed / static_cast<double>(mDuration);
    const juce::Point<int> at(Interpolate(move.mFromX, move.mToX, progress),
                              Interpolate(move.mFromY, move.mToY, progress));
    const bool running = move.mElapsed <= static_cast<double>(mDuration);
    if (running)
        ++move.mTicks;
    if (SmartComponent* child = move.mComponent.getComponent())
    {
        child->setTopLeftPosition(at);
        child->repaint();
    }
    if (running)
        return false;
    ApplyDeferredSize();
    // The container's resize may have appended moves: the reference is stale.
    MarkFinished(mMoves[inIndex]);
    return true;
}

void MovingLayout::ApplyDeferredSize()
{
    if (mDeferredWidth == -1 || mDeferredHeight == -1)
        return;
    const int width = mDeferredWidth;
    const int height = mDeferredHeight;
    mDeferredWidth = -1;
    mDeferredHeight = -1;
    if (mContainer != nullptr)
        mContainer->setSize(width, height);
}

void MovingLayout::SetContainerSize(int inWidth, int inHeight)
{
    if (mContainer == nullptr)
        return;
    // A shrinking container keeps its size until a move has finished, so the
    // children gliding out of the old area stay drawn.
    if (!mInitialPlacement && Animates() && (inWidth < mContainer->getWidth() || inHeight < mContainer->getHeight()))
    {
        mDeferredWidth = inWidth;
        mDeferredHeight = inHeight;
        return;
    }
    // A size applied now replaces any shrink still waiting: that one is out
    // of date and would undo this one when a move finishes.
    mDeferredWidth = -1;
    mDeferredHeight = -1;
    mContainer->setBounds(mContainer->getX(), mContainer->getY(), inWidth, inHeight);
}

void MovingLayout::ShowRequestedVisibilities()
{
    mHeldBack.clear();
    for (const LayoutItem& item : mItems)
        item.mComponent->juce::Component::setVisible(item.mComponent->GetRequestedVisible());
}

void MovingLayout::ReleaseHeldBackWhenIdle()
{
    if (!mMoves.empty())
        return;
    for (const auto& child : mHeldBack)
        if (SmartComponent* component = child.getComponent(); component != nullptr && !component->GetRequestedVisible())
            component->juce::Component::setVisible(false);
    mHeldBack.clear();
}

bool MovingLayout::CanChangeVisibility(SmartComponent* inComponent, bool inVisible)
{
    if (!mListenComps)
        return true;
    if (mTabbedGroup == nullptr)
    {
        ResizeLayout(inComponent);
        return true;
    }
    // Under a tab group a child being hidden stays until the motion that the
    // group's page change starts has finished.
    if (!inVisible && inComponent->isVisible() && IsItem(inComponent) && Animates())
    {
        mHeldBack.emplace_back(inComponent);
        return false;
    }
    return true;
}

void MovingLayout::OnSmartComponentDeleted(SmartComponent* inComponent)
{
    Layout::OnSmartComponentDeleted(inComponent);
    if (mContainer == nullptr)
    {
        stopTimer();
        mMoves.clear();
        mHeldBack.clear();
    }
}

void MovingLayout::StackChildren(std::int32_t inTotal, const std::function<void(SmartComponent&, int, int)>& inPlace)
{
    SmartComponent& container = *mContainer;
    const float total = static_cast<float>(inTotal);
    if (mHorizontal)
        container.SetReferenceBounds({0.0f, 0.0f, total, static_cast<float>(container.getHeight())});
    else
        container.SetReferenceBounds({0.0f, 0.0f, static_cast<float>(container.getWidth()), total});

    int running = 0;
    for (const LayoutItem& item : mItems)
    {
        const SmartComponent& child = *item.mComponent;
        if (mHorizontal)
            container.UpdateLayoutRecord(&child, running, child.getY(), child.getWidth(), child.getHeight());
        else
            container.UpdateLayoutRecord(&child, child.getX(), running, child.getWidth(), child.getHeight());
        if (child.GetRequestedVisible())
            running += MainLength(child);
    }
    if (mHorizontal)
        SetContainerSize(inTotal, container.getHeight());
    else
        SetContainerSize(container.getWidth(), inTotal);

    int position = 0;
    for (const LayoutItem& item : mItems)
    {
        SmartComponent& child = *item.mComponent;
        if (mHorizontal)
            inPlace(child, position, child.getY());
        else
            inPlace(child, child.getX(), position);
        if (!child.GetRequestedVisible())
            continue;
        position += MainLength(child);
        CLog::Write("gui", kLogError, KYV_LOG_HERE,
                    mHorizontal ? "update width of layout " : "update height of layout ", position,
                    " by adding component ", child.getName().toStdString());
    }
}

// -- Animated layout ----------------------------------------------------------------------------

std::unique_ptr<AnimatedLayout> AnimatedLayout::Create(const XmlNode& inNode, const std::string& inTitle,
                                                       UIBuilder& ioBuilder)
{
    SShared& shared = ioBuilder.GetShared();
    auto layout = std::make_unique<AnimatedLayout>(
        inTitle, Layout::ReadConfig(inNode, shared, ioBuilder.GetShared().mCurrentComponent));
    ReadMotion(inNode, shared, *layout, nullptr);
    return layout;
}

void AnimatedLayout::ResizeLayout(SmartComponent* /*inComponent*/)
{
    if (mContainer == nullptr)
        return;
    const bool wasResizing = mSelfResizing;
    mSelfResizing = true;
    StackChildren(mHorizontal ? GetTotalWidth() : GetTotalHeight(), [this](SmartComponent& ioChild, int inX, int inY) {
        SetComponentBounds(&ioChild, inX, inY, ioChild.getWidth(), ioChild.getHeight());
    });
    mSelfResizing = wasResizing;
    ReleaseHeldBackWhenIdle();
}

void AnimatedLayout::SetComponentBounds(SmartComponent* inChild, int inX, int inY, int inWidth, int inHeight)
{
    const juce::Rectangle<int> bounds(inX, inY, inWidth, inHeight);
    if (inChild->getBounds() == bounds)
        return;
    // The first child is the anchor of the stack; a hidden child has nothing
    // to show on its way; the first placement has no old places to leave.
    if ((!mItems.empty() && mItems.front().mComponent == inChild) || !inChild->isVisible() || mInitialPlacement)
    {
        inChild->setBounds(bounds);
        return;
    }
    const juce::Point<int> from = inChild->getPosition();
    inChild->setSize(inWidth, inHeight);
    AppendMove(*inChild, from, {inX, inY});
}

// -- Component animator -------------------------------------------------------------------------

std::unique_ptr<ComponentAnimator> ComponentAnimator::Create(const XmlNode& inNode, const std::string& inTitle,
                                                             UIBuilder& ioBuilder)
{
    SShared& shared = ioBuilder.GetShared();
    for (const XmlNode* child = inNode.first_node(); child != nullptr; child = child->next_sibling())
    {
        const std::string_view name = XmlName(child);
        if (child->type() == rapidxml::node_element && name != "smartcomponent" && name != "group" && name != "replace")
            KYV_THROW("[ComponentAnimator] Unknown node ", name);
    }
    auto animator = std::make_unique<ComponentAnimator>(
        inTitle, Layout::ReadConfig(inNode, shared, ioBuilder.GetShared().mCurrentComponent));
    ReadMotion(inNode, shared, *animator, animator.get());
    return animator;
}

ComponentAnimator::ComponentAnimator(const std::string& inTitle, LayoutConfig inConfig)
    : MovingLayout(inTitle, std::move(inConfig))
{
    // The animator only moves its children when asked: between its calls the
    // parent's own child layout keeps placing them.
    for (const LayoutItem& item : mItems)
        item.mComponent->SetScaleMode(SmartComponent::kProportional);
    RegisterSlot<void()>("animate", [this] { AnimateLayout(); });
}

std::int32_t ComponentAnimator::GetTotalHeight()
{
    return mContainer != nullptr ? mContainer->getHeight() : 0;
}

std::int32_t ComponentAnimator::GetTotalWidth()
{
    return mContainer != nullptr ? mContainer->getWidth() : 0;
}

void ComponentAnimator::ResizeLayout(SmartComponent* /*inComponent*/)
{
    ReleaseHeldBackWhenIdle();
}

void ComponentAnimator::AnimateLayout()
{
    if (mContainer == nullptr)
        return;
    StackChildren(mHorizontal ? GetTotalWidth() : GetTotalHeight(), [this](SmartComponent& ioChild, int inX, int inY) {
        MoveComponent(ioChild, inX, inY, ioChild.getWidth(), ioChild.getHeight());
    });
}

void ComponentAnimator::MoveComponent(SmartComponent& ioChild, int inX, int inY, int inWidth, int inHeight)
{
    const bool resized = ioChild.getWidth() != inWidth || ioChild.getHeight() != inHeight;
    ioChild.setSize(inWidth, inHeight);
    // A second call while the child moves sends it back from where it is.
    // Its finished move, kept in the list while others still run, has no
    // points left to exchange: reversing it would swallow this call, so the
    // call starts a new move instead.
    for (Move& move : mMoves)
        if (move.mComponent == &ioChild && !move.IsFinished())
        {
            std::swap(move.mFromX, move.mToX);
            std::swap(move.mFromY, move.mToY);
            move.mElapsed = static_cast<double>(mDuration) - move.mElapsed;
            return;
        }

    const juce::Point<int> current = ioChild.getPosition();
    juce::Point<int> from = current;
    juce::Point<int> to(inX, inY);
    const auto keys = mKeyPositions.find(ioChild.getName().toStdString());
    if (keys != mKeyPositions.end())
    {
        const auto width = static_cast<float>(mContainer->getWidth());
        const auto height = static_cast<float>(mContainer->getHeight());
        const juce::Point<int> initial(static_cast<int>(width * keys->second.mInitialX),
                                       static_cast<int>(height * keys->second.mInitialY));
        const juce::Point<int> final(static_cast<int>(width * keys->second.mFinalX),
                                     static_cast<int>(height * keys->second.mFinalY));
        const float dx = std::abs(static_cast<float>(current.x) - width * keys->second.mInitialX);
        const float dy = std::abs(static_cast<float>(current.y) - height * keys->second.mInitialY);
        const bool atInitial = dx <= 10.0f && dy <= 10.0f;
        from = atInitial ? initial : final;
        to = atInitial ? final : initial;
    }
    if (to == current && !resized)
        return;
    AppendMove(ioChild, from, to);
}

// -- Registration -------------------------------------------------------------------------------

void RegisterAnimatedLayoutActions()
{
    RegisterMultiStepAnimatorAction();
    static std::once_flag once;
    std::call_once(once, [] {
        UIBuilder::RegisterActionCreator("animated-layout",
                                         [](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle) {
                                             return AnimatedLayout::Create(inNode, inTitle, ioBuilder);
                                         });
        UIBuilder::RegisterActionCreator("component-animator",
                                         [](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle) {
                                             return ComponentAnimator::Create(inNode, inTitle, ioBuilder);
                                         });
    });
}

} // namespace Vorlake::JuceVorlakeLib
