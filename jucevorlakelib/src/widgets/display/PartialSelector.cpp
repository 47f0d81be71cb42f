/*
 * Keeps a list of selectable items in step with a flat run of bound parameters. For n items,
 * position 0 holds the active item's number (from 1, with 0 for none), followed by n selected
 * flags, n mutes and n solos. Selections go out through SelectLastActive, which signals the item
 * and writes positions 0 to n. Changes come in through UpdateViewFromModel, which turns a
 * parameter id into a position and refreshes the items concerned. UpdateItem derives a look from
 * the parameters and from mSoloPresent, which has to be recomputed before it. Blinking draws over
 * these looks from a timer until the counters run out.
 */
#include "widgets/display/PartialSelector.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/SShared.h"
#include "DeclarativeUI/XMLUtils.h"
#include "actions/ComponentFlasher.h"
#include "widgets/Slider.h"
#include "widgets/envelopes/EnvelopeSupport.h"
#include "widgets/sliders/SliderReading.h"

#include "basictools/Exception.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

PartialSelector::PartialSelector(const std::string& inName, IViewControllerGenerator* inGenerator,
                                 const std::vector<int>& inParamIds, bool inImageMode, bool inUsesAlphas,
                                 int inItemCount)
    : SCList(inName), IViewControlled(inGenerator, inParamIds, this), mImageMode(inImageMode),
      mUsesAlphas(inUsesAlphas), mItemCount(std::max(0, inItemCount))
{
    // Every named child is a partial's item.
    mCollectAllChildren = true;
    RegisterSignal<void(int, int)>("PartialSelect_ItemStatus", &mItemStatus);
    RegisterSignal<void(int)>("PartialSelect_LastActiveSignal", &mLastActive);
    // The text argument is ignored; the item number alone decides.
    RegisterSlot<void(const std::string&, int)>("PartialSelect_LastActive",
                                                [this](const std::string&, int inItem) { SelectLastActive(inItem); });
    RegisterSlot<void(int, int)>("PartialSelect_UpdateItemStatus", [this](int inItem, int) { UpdateItem(inItem); });
    // UpdateItem emits mItemStatus as it refreshes, so running it over the items is what sends
    // their status, for instance to a listener connected late.
    RegisterSlot<void()>("PartialSelect_SendAllStatus", [this] {
        for (int i = 0; i < mItemCount; ++i)
            UpdateItem(i);
    });
    RegisterSlot<void(int)>("PartialSelect_Blink", [this](int inItem) { Blink(inItem); });
    RegisterSlot<void()>("PartialSelect_BlinkActive", [this] { BlinkActive(); });
}

PartialSelector::~PartialSelector()
{
    // The flashers were handed the list's items, so they go first, while the base class still
    // exists.
    mFlashers.clear();
    stopTimer();
}

std::unique_ptr<SmartComponent> PartialSelector::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                        const std::string& inName)
{
    SShared& shared = ioBuilder.GetShared();
    const ParametersAttributes record = ReadParametersAttributes(&inNode, inName, shared);
    const SliderReading::Reader r(inNode, shared);
    const std::optional<std::string> folder = r.Text("partial-img-path");
    const bool imageMode = folder.has_value();
    // This count, not the number of children, fixes where the mutes and solos begin: 12 items use
    // positions 0 to 36. Text that is no number gives 0 items.
    const int count = std::atoi(XMLUtils::GetStringAttribute("nb-partial", &inNode, r.mStyle, "12").c_str());
    auto selector = std::make_unique<PartialSelector>(inName, &ioBuilder, BoundIds(record), imageMode,
                                                      r.Bool("uses-alphas", false), count);
    if (imageMode)
    {
        // The default suffix is the one image that must be given. The selected, disabled and
        // active images fall back to it.
        const std::optional<std::string> defaultImage = r.Text("partial-default-img");
        if (!defaultImage)
            // Reported from the same place on every build, for a GUI-file author.
            throw CException("Partial Editor - Missing default image suffix",
                             "jucevorlakelib/src/widgets/PartialSelector", 403);
        selector->mImageFolder = *folder;
        selector->mDefaultImage = *defaultImage;
        selector->mSelectedImage = r.Text("partial-selected-img", *defaultImage);
        selector->mDisabledImage = r.Text("partial-disabled-img", *defaultImage);
        selector->mActiveImage = r.Text("partial-active-img", *defaultImage);
    }
    else
    {
        selector->mNormalColour = r.Colour("partial-default-color", selector->mNormalColour);
        selector->mHoverColour = r.Colour("partial-hover-color", selector->mHoverColour);
        selector->mSelectedColour = r.Colour("partial-selected-color", selector->mSelectedColour);
        selector->mActiveColour = r.Colour("partial-active-color", selector->mActiveColour);
    }
    // Absent flags keep the list's own defaults.
    selector->mAllowEmptySelection = r.Bool("allow-empty-selection", selector->mAllowEmptySelection);
    // No style is passed here, so this flag is read from the node itself.
    selector->mAllowMultipleSelection =
        XMLUtils::GetBoolAttribute("allow-multiple-selection", &inNode, nullptr, selector->mAllowMultipleSelection);
    selector->mMultiSelectOrder = r.Bool("multi-select-order", selector->mMultiSelectOrder);
    selector->mFlash = r.Bool("flash-partial", false);
    return selector;
}

// -- Parameters -----------------------------------------------------------------------------------

int PartialSelector::ParamAt(int inPosition) const
{
    // -1 stands for "no parameter". A GUI file may therefore bind fewer than 1 + 3n parameters:
    // the absent ones read as 0 and are skipped when writing.
    return inPosition >= 0 && static_cast<std::size_t>(inPosition) < GetEntries().size() ? GetParamIdFromIdx(inPosition)
                                                                                         : -1;
}

// An absent parameter or controller reads as 0, which means not selected, not muted and not
// soloed. The const_cast is there because FindController is given a non-const object; the value is
// just read.
float PartialSelector::ValueAt(int inPosition) const
{
    const int id = ParamAt(inPosition);
    IBoundParameterController* controller =
        id >= 0 ? Envelopes::FindController(const_cast<PartialSelector&>(*this), id) : nullptr;
    return controller != nullptr ? controller->GetNormalizedValue() : 0.0f;
}

// The result counts from 1 and 0 means no active item, so callers subtract 1 to get an item index
// and must cope with -1.
int PartialSelector::ActiveDiscrete() const
{
    const int id = ParamAt(0);
    IBoundParameterController* controller =
        id >= 0 ? Envelopes::FindController(const_cast<PartialSelector&>(*this), id) : nullptr;
    return controller != nullptr ? controller->GetDiscreteIndex() : 0;
}

bool PartialSelector::RecomputeSoloPresent()
{
    mSoloPresent = false;
    // With 12 items the solos are at positions 25 to 36.
    for (int i = 0; i < mItemCount; ++i)
        mSoloPresent = mSoloPresent || ValueAt(2 * mItemCount + 1 + i) == 1.0f;
    return mSoloPresent;
}

// -- Life cycle -----------------------------------------------------------------------------------

void PartialSelector::UpdateAfterChildrenLoading()
{
    SCList::UpdateAfterChildrenLoading();
    if (mUsesAlphas)
    {
        // The colours are saved before the foreground is made transparent below, because
        // UpdateItem gives the active item its saved colour back. Both lists share the item's
        // index.
        mSavedForeground.clear();
        mSavedBackground.clear();
        for (int i = 0; i < GetItemCount(); ++i)
        {
            SmartComponent* item = GetItem(i);
            mSavedForeground.push_back(item->GetLookColour(kForegroundColour, kNormalLook));
            mSavedBackground.push_back(item->GetLookColour(kBackgroundColour, kNormalLook));
            if (item->GetLookColour(kForegroundColour, kNormalLook) != juce::Colour(0x00FFFFFFu))
            {
                item->SetForegroundColour(juce::Colour(0x00FFFFFFu));
                item->repaint();
            }
        }
    }
    if (mFlash)
    {
        // One flasher per item, so that a blink flashes that item alone.
        mFlashers.clear();
        ComponentFlasherAttributes attributes;
        attributes.mColour = juce::Colour(0xFFFFFFFFu);
        attributes.mAlpha = 1.0f;
        attributes.mFadeInSteps = 2;
        attributes.mHoldSteps = 0;
        attributes.mFadeOutSteps = 4;
        attributes.mRefreshRate = 20;
        attributes.mRefreshColourOnFlash = true;
        for (int i = 0; i < GetItemCount(); ++i)
        {
            auto flasher = std::make_unique<ComponentFlasher>("flash-box-opt-" + getName().toStdString(), attributes);
            flasher->AddComponent(GetItem(i), "bg-color", juce::Colour(0x00FFFFFFu), 1.0f);
            mFlashers.push_back(std::move(flasher));
        }
    }
}

void PartialSelector::InitAfterAllGUILoaded(SShared& /*ioShared*/)
{
    const int active = ActiveDiscrete();
    // SelectLastActive writes the selected flags from the list's own selection, so the list has to
    // receive the active item first. Otherwise that item's flag would be written as 0.
    SelectItem(active - 1, false);
    SelectLastActive(active - 1);
    // A preset loaded with a solo on: without this every other partial would
    // look playable, though silent, until the next mute or solo change.
    RecomputeSoloPresent();
    for (int i = 0; i < mItemCount; ++i)
        UpdateItem(i);
}

void PartialSelector::UpdateViewFromModel(int inParamId)
{
    if (inParamId < 0)
        return;
    int position = -1;
    for (std::size_t i = 0; i < GetEntries().size(); ++i)
        if (GetParamIdFromIdx(static_cast<int>(i)) == inParamId)
        {
            position = static_cast<int>(i);
            break;
        }
    if (position < 0)
        return;
    // With 12 items, position 5 is the selected flag of item 4, and positions from 13 on are mutes
    // and solos. One solo changes how the other items look, so that last group refreshes the whole
    // list, after mSoloPresent is up to date.
    if (position == 0)
        UpdateItem(ActiveDiscrete() - 1);
    else if (position <= mItemCount)
        UpdateItem(position - 1);
    else
    {
        RecomputeSoloPresent();
        for (int i = 0; i < mItemCount; ++i)
            UpdateItem(i);
    }
    // Glows and shadows reach past the bounds: they are redrawn too.
    repaint(GetBoundsWithEffects() - getPosition());
}

void PartialSelector::OnMouseEnter(SmartComponent* inComponent, const juce::MouseEvent& /*inEvent*/)
{
    const int index = IndexOf(inComponent);
    // The keyboard item keeps its look when the pointer crosses it.
    if (index >= 0 && index != GetKeyboardItem())
        UpdateItem(index);
}

void PartialSelector::OnMouseExit(SmartComponent* inComponent, const juce::MouseEvent& inEvent)
{
    // UpdateItem itself asks whether the pointer is over the item, so entering and leaving need
    // the same refresh.
    OnMouseEnter(inComponent, inEvent);
}

// -- Looks ----------------------------------------------------------------------------------------

void PartialSelector::SelectLastActive(int inItem)
{
    if (inItem >= mItemCount)
        return;
    // A negative item (no active partial yet) names no partial: announcing it
    // would hand listeners -1 as an item number, which they index their items
    // with (a read before the first). The parameters are still written, so the
    // host sees no partial active and no stale selection.
    if (inItem >= 0)
        mLastActive(inItem);
    const int activeId = ParamAt(0);
    if (IBoundParameterController* active = activeId >= 0 ? Envelopes::FindController(*this, activeId) : nullptr)
    {
        const int count = active->GetDiscreteValueCount();
        // Item numbers are shifted by one to leave 0 for none: with 13 discrete values, item 4
        // gives 5 / 12 = 0.417 and item -1 gives 0. The count check avoids a division by zero, and
        // the limit of 1 catches items beyond the parameter's range.
        const float value = count > 1 ? static_cast<float>(inItem + 1) / static_cast<float>(count - 1) : 0.0f;
        active->SetNormalizedValue(std::min(1.0f, value), true);
    }
    // The flags are written for the whole list, since choosing one item can deselect others.
    for (int j = 0; j < mItemCount; ++j)
        if (const int id = ParamAt(1 + j); id >= 0)
            SetParamNormalizedValue(id, IsSelected(j) ? 1.0f : 0.0f, true);
}

std::string PartialSelector::ImagePath(int inItem, const std::string& inLook) const
{
    // File names count from 1: item 0 with the suffix "_on" in the folder "img" gives
    // "img/1_on.png".
    return mImageFolder + "/" + std::to_string(inItem + 1) + inLook + ".png";
}

void PartialSelector::ShowImage(int inItem, const std::string& inLook)
{
    if (SmartComponent* item = GetItem(inItem))
        item->LoadNamedImage("bg-image", ImagePath(inItem, inLook));
}

// The look is chosen by rank: active first, then selected, then hovered or normal for an item that
// can be heard, and last disabled. It is worked out afresh on each call, so callers need not say
// what changed.
void PartialSelector::UpdateItem(int inItem)
{
    SmartComponent* item = GetItem(inItem);
    // -1 arrives here when no item is active, and an item count above the number of children gives
    // a null item. Both are ignored.
    if (inItem < 0 || item == nullptr)
        return;
    const bool active = inItem == ActiveDiscrete() - 1;
    const bool selected = ValueAt(1 + inItem) != 0.0f;
    // For item 3 of 12 the selected flag is at position 4, the mute at 16 and the solo at 28.
    const float mute = ValueAt(mItemCount + 1 + inItem);
    const float solo = ValueAt(2 * mItemCount + 1 + inItem);
    juce::Colour colour = mNormalColour;
    std::string image = mDefaultImage;
    int status = kNormal;
    const auto index = static_cast<std::size_t>(inItem);
    if (active && mUsesAlphas && index < mSavedForeground.size())
    {
        // The active item shows its own colour again, and its background
        // gradient becomes that colour at three quarters of its alpha; the
        // background colour itself stays the normal look's.
        item->SetForegroundColour(mSavedForeground[index]);
        Gradient gradient = item->GetBackground().GetGradient();
        gradient.mStops = {{1.0f, mSavedForeground[index].withMultipliedAlpha(0.75f)}};
        item->GetBackground().SetGradient(gradient);
        status = kActive;
    }
    else if (active && !mUsesAlphas)
    {
        colour = mActiveColour;
        image = mActiveImage;
        status = kActive;
    }
    // The status is tested here rather than the active flag: in alpha mode an active item without
    // a saved colour has not been handled above and is treated like the others.
    if (status != kActive)
    {
        // Hides the foreground again once the item is no longer the active one.
        if (mUsesAlphas)
            item->SetForegroundColour(juce::Colour(0x00FFFFFFu));
        if (selected)
        {
            colour = mUsesAlphas && index < mSavedBackground.size() ? mSavedBackground[index] : mSelectedColour;
            image = mSelectedImage;
            status = kSelected;
        }
        else if (solo != 0.0f || (!mSoloPresent && mute == 0.0f))
        {
            // An item gets here if it is soloed, even when muted too, or if nothing is soloed and
            // it is not muted. An unmuted item beside a soloed one goes to the disabled branch.
            if (item->isMouseOver(true))
            {
                colour = mHoverColour;
                status = kHovered;
            }
        }
        else
            image = mDisabledImage;
    }
    // Sent on each refresh, even if nothing changed. A disabled item differs by its image alone:
    // its status stays kNormal and its colour the normal one.
    mItemStatus(inItem, status);
    if (mImageMode)
        ShowImage(inItem, image);
    else
        item->SetBackgroundColour(colour);
    item->repaint();
}

// -- Blinking -------------------------------------------------------------------------------------

int PartialSelector::GetBlinkCounter(int inItem) const
{
    return inItem >= 0 && inItem < kBlinkSlots ? mBlinkCounters[static_cast<std::size_t>(inItem)] : 0;
}

void PartialSelector::Blink(int inItem)
{
    if (inItem < 0 || inItem >= kBlinkSlots)
        return;
    // The counter is the blinking time left in milliseconds. At 200 ms a tick, 800 lasts four
    // ticks, and a fifth restores the look. A timer that already runs keeps its interval, and
    // calling again just refills the counter.
    mBlinkCounters[static_cast<std::size_t>(inItem)] = 800;
    if (!isTimerRunning())
        startTimer(200);
}

void PartialSelector::BlinkActive()
{
    const int active = ActiveDiscrete();
    // The active number counts from 1, hence i + 1. If it is 0 no counter is set, and unless
    // another item still blinks the timer stops itself at its first tick.
    for (int i = 0; i < std::min(kBlinkSlots, mItemCount); ++i)
        if (i + 1 == active)
            mBlinkCounters[static_cast<std::size_t>(i)] = 900;
    if (!isTimerRunning())
        startTimer(300);
}

void PartialSelector::timerCallback()
{
    Guarded("PartialSelector::timerCallback", [this] {
        // The interval is a divisor below, and JUCE reports 0 for a stopped timer.
        const int period = std::max(1, getTimerInterval());
        bool running = false;
        for (int i = 0; i < std::min(kBlinkSlots, GetItemCount()); ++i)
        {
            int& counter = mBlinkCounters[static_cast<std::size_t>(i)];
            // An item whose time is up gets its real look back here. The timer stops only on a
            // tick that finds no counter left, so the last blink image is replaced before it ends.
            if (counter < 1)
            {
                UpdateItem(i);
                continue;
            }
            running = true;
            if (mFlash && static_cast<std::size_t>(i) < mFlashers.size())
                mFlashers[static_cast<std::size_t>(i)]->Flash();
            // The image alternates with the counter: at 200 ms, 800 and 400 are multiples of 400
            // and show the disabled image, while 600 and 200 show the active one.
            if (mImageMode)
                ShowImage(i, counter % (2 * period) != 0 ? mActiveImage : mDisabledImage);
            GetItem(i)->repaint();
            counter -= period;
        }
        if (!running)
            stopTimer();
    });
}

void RegisterPartialSelectorWidget()
{
    // The creator leaves the children flag as the builder set it.
    UIBuilder::RegisterWidgetCreator(
        "partialselector", [](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle,
                              bool& /*ioChildren*/) { return PartialSelector::Create(ioBuilder, inNode, inTitle); });
}

} // namespace Vorlake::JuceVorlakeLib
