#include "Midi/PeltoBrowser.h"

#include "Midi/IOutputHWOwner.h"
#include "Midi/OutputHWManager.h"
#include "basictools/Log.h"

#include <stdexcept>
#include <string>

namespace Vorlake::WrapperLib
{
namespace
{

using Button = PeltoBrowser::Button;
using State = PeltoBrowser::State;

// Icons of the compact controller's screen buttons.
constexpr std::uint16_t kIconBack = 2;
constexpr std::uint16_t kIconPartChosen = 10;
constexpr std::uint16_t kIconLiked = 28;
constexpr std::uint16_t kIconUnliked = 29;
constexpr std::uint16_t kIconPart = 39;
constexpr std::uint16_t kIconControlledPart = 42;
constexpr std::uint16_t kIconNext = 57;
constexpr std::uint16_t kIconPrevious = 58;
constexpr std::uint16_t kIconFilterPrevious = 59;
constexpr std::uint16_t kIconFilterNext = 60;
constexpr std::uint16_t kIconChoose = 61;

// The display of the three preset-browsing states.
void SetPresetButtons(PeltoBrowser& ioBrowser, bool inOnlyIfChanged)
{
    IOutputHWOwner& owner = ioBrowser.GetOwner();
    // Before the preset browser controller exists the buttons show plain
    // browsing. Its lookup throws until then, and the first display runs
    // from this browser's constructor, inside the hardware manager's, while
    // the plug-in starts: passed on, the error would end the plug-in's start
    // and the host could not load it.
    IHardwareBrowser* browser = nullptr;
    try
    {
        browser = &owner.GetHardwareBrowser();
    }
    catch (const std::runtime_error&)
    {
    }
    const bool playlist = browser != nullptr && browser->IsPlaylistMode();
    const int part = browser != nullptr ? browser->GetPartBeingChosen() : 0;
    const int controlled = ioBrowser.GetManager().GetControlledPart();
    const JuceVorlakeLib::PresetData* loaded = owner.GetLoadedPreset();
    const bool twoPart = loaded != nullptr && loaded->mId.IsTwoPartMulti();
    if (part != 0)
    {
        const bool bothParts =
            loaded != nullptr && loaded->mId.mInstrumentPart1 != 0 && loaded->mId.mInstrumentPart2 != 0;
        if (bothParts)
            ioBrowser.SetButton(1, inOnlyIfChanged, "P" + std::to_string(part), kIconChoose, 0, 1);
        else
            ioBrowser.SetButton(1, inOnlyIfChanged, "", kIconPartChosen, 0, 1);
    }
    else if (twoPart && controlled != 0)
        ioBrowser.SetButton(1, inOnlyIfChanged, "P" + std::to_string(controlled), kIconControlledPart, 0, 1);
    else if (playlist)
        ioBrowser.SetButton(1, inOnlyIfChanged, "", 0, 0, 0);
    else
    {
        // The loaded preset's like, not the row browsed to before it loads.
        const bool liked = loaded != nullptr && loaded->mId.mFavorite;
        ioBrowser.SetButton(1, inOnlyIfChanged, "", liked ? kIconLiked : kIconUnliked, 0, liked ? 2 : 1);
    }
    if (playlist)
        ioBrowser.SetButton(0, inOnlyIfChanged, "", 0, 0, 0);
    else
        ioBrowser.SetButton(0, inOnlyIfChanged, "Types", 0, 0, 1);
    ioBrowser.SetButton(2, false, "", kIconPrevious, 0, 1);
    ioBrowser.SetButton(3, false, "", kIconNext, 0, 1);
}

// The three preset-browsing states: button 0 opens the filters, 2 and 3
// browse to the previous and next preset (loaded after a delay), button 1 is
// the state's own; their buttons show the preset display.
class PresetDisplayState : public State
{
public:
    using State::State;
    bool OnButton(int inIndex, bool inPressed) final
    {
        if (!inPressed)
            return false;
        switch (inIndex)
        {
            case 0:
                mBrowser.EnterBrowsingFilters();
                break;
            case 1:
                OnSecondButton();
                break;
            case 2:
                mBrowser.GetManager().BrowseToPreset(-1, true);
                break;
            case 3:
                mBrowser.GetManager().BrowseToPreset(+1, true);
                break;
            default:
                break;
        }
        return true;
    }
    void UpdateButtons() override { SetPresetButtons(mBrowser, false); }
    void RefreshButtons() override { SetPresetButtons(mBrowser, true); }

protected:
    virtual void OnSecondButton() = 0;
};

class BrowsingPresetsState final : public PresetDisplayState
{
public:
    using PresetDisplayState::PresetDisplayState;
    int GetId() const override { return PeltoBrowser::kBrowsingPresets; }
    void OnEnter(State* inPrevious) override
    {
        if (inPrevious == nullptr || inPrevious->GetId() != PeltoBrowser::kAddingOrReplacingPart)
            mBrowser.GetManager().ShowSelectedPreset();
    }

private:
    void OnSecondButton() override { mBrowser.GetOwner().ToggleFavoriteOfHighlightedPreset(false); }
};

class BrowsingFiltersState final : public State
{
public:
    using State::State;
    int GetId() const override { return PeltoBrowser::kBrowsingFilters; }
    void OnEnter(State*) override { mBrowser.GetManager().SetBrowsingFilters(true); }
    void OnExit(State&) override
    {
        if (!mValidated)
            mBrowser.GetOwner().HwValidateFilter(false);
        mBrowser.GetManager().SetBrowsingFilters(false);
    }
    bool OnEncoderClick(bool inPressed) override
    {
        mBrowser.GetOwner().HwValidateFilter(inPressed);
        return true;
    }
    bool OnEncoderTurn(int inSteps, float inValue) override
    {
        mBrowser.GetOwner().HwBrowseFilter(inSteps, inValue, false);
        return true;
    }
    bool OnButton(int inIndex, bool inPressed) override
    {
        if (!inPressed)
            return false;
        OutputHWManager& manager = mBrowser.GetManager();
        switch (inIndex)
        {
            case 0:
                // The browser lookup throws before the preset browser
                // controller exists: it comes first so that a press then
                // leaves the validated flag as it was.
                mBrowser.GetOwner().GetHardwareBrowser();
                mValidated = true;
                manager.GoBackInFilters();
                break;
            case 1:
            {
                // Looked up before the flag changes, for the same reason.
                const bool choosing = mBrowser.GetOwner().GetHardwareBrowser().GetPartBeingChosen() != 0;
                mValidated = false;
                if (choosing)
                    mBrowser.EnterAddingOrReplacingPart();
                else
                    mBrowser.EnterBrowsingPresets();
                break;
            }
            case 2:
            case 3:
                manager.ShowBrowserItem(
                    mBrowser.GetOwner().GetHardwareBrowser().BrowseFilterBy(inIndex == 2 ? -1 : +1, false));
                break;
            default:
                break;
        }
        return true;
    }
    void UpdateButtons() override
    {
        const std::uint16_t icons[4] = {kIconBack, kIconChoose, kIconFilterPrevious, kIconFilterNext};
        for (int i = 0; i < 4; ++i)
            mBrowser.SetButton(i, false, "", icons[i], 0, 1);
    }

private:
    bool mValidated = false;
};

class ControllingPartState final : public PresetDisplayState
{
public:
    using PresetDisplayState::PresetDisplayState;
    int GetId() const override { return PeltoBrowser::kControllingPart; }

private:
    void OnSecondButton() override { mBrowser.EnterAddingOrReplacingPart(); }
};

class AddingOrReplacingPartState final : public PresetDisplayState
{
public:
    using PresetDisplayState::PresetDisplayState;
    int GetId() const override { return PeltoBrowser::kAddingOrReplacingPart; }
    bool IsPartEditing() const override { return true; }
    void OnEnter(State*) override
    {
        OutputHWManager& manager = mBrowser.GetManager();
        if (mBrowser.GetOwner().GetHardwareBrowser().GetPartBeingChosen() == 0)
            manager.SelectPart(manager.GetControlledPart());
        manager.ReshowCurrentPreset();
    }
    void OnExit(State& inNext) override
    {
        if (inNext.GetId() != PeltoBrowser::kBrowsingFilters)
            mBrowser.GetManager().ResetPartSelection();
    }

private:
    void OnSecondButton() override { mBrowser.EnterBrowsingPresets(); }
};

class EditingPartsState final : public State
{
public:
    using State::State;
    int GetId() const override { return PeltoBrowser::kEditingParts; }
    bool IsPartEditing() const override { return true; }
    void OnEnter(State*) override { mBrowser.GetManager().RefreshPartsInfo(); }
    bool OnEncoderClick(bool inPressed) override
    {
        if (inPressed)
        {
            OutputHWManager& manager = mBrowser.GetManager();
            manager.SetPartsRow(manager.GetPartsRow(), !manager.IsPartsRangeEditing());
            manager.RefreshPartsInfo();
        }
        return true;
    }
    bool OnEncoderTurn(int inSteps, float) override
    {
        OutputHWManager& manager = mBrowser.GetManager();
        if (manager.IsPartsRangeEditing())
            mBrowser.GetOwner().StepPartRange(manager.GetPartsRow(), inSteps);
        else
        {
            // Above the first row is the last and below the last the first,
            // however far the turn went; a longer turn past the last wraps.
            int row = manager.GetPartsRow() + inSteps;
            if (row < 0)
                row = 3;
            else if (row > 3)
                row %= 4;
            manager.SetPartsRow(row, false);
        }
        manager.RefreshPartsInfo();
        return true;
    }
    bool OnButton(int inIndex, bool inPressed) override
    {
        if (!inPressed)
            return false;
        switch (inIndex)
        {
            case 0:
                mBrowser.EnterBrowsingPresets();
                break;
            case 1:
                mBrowser.EnterEditingPart(1);
                break;
            case 2:
                mBrowser.EnterEditingPart(2);
                break;
            case 3:
                mBrowser.EnterRemovePart2();
                break;
            default:
                break;
        }
        return true;
    }
    void UpdateButtons() override
    {
        mBrowser.SetButton(0, false, "", kIconBack, 0, 1);
        mBrowser.SetButton(1, false, "P1", kIconPart, 0, 1);
        mBrowser.SetButton(2, false, "P2", kIconPart, 0, 1);
        mBrowser.SetButton(3, false, "P2", kIconPartChosen, 0, 1);
    }
};

class EditingPartState final : public State
{
public:
    EditingPartState(PeltoBrowser& ioOwner, int inPart) : State(ioOwner), mPart(inPart) {}
    int GetId() const override { return mPart == 1 ? PeltoBrowser::kEditingPart1 : PeltoBrowser::kEditingPart2; }
    bool IsPartEditing() const override { return true; }
    void OnEnter(State*) override { ShowMode(); }
    void OnExit(State&) override { mBrowser.GetOwner().GetHardwareBrowser().SetEditedPart(0); }
    bool OnEncoderTurn(int inSteps, float) override
    {
        if (mEditMode == 0)
        {
            mBrowser.GetOwner().StepPartOctave(mPart, inSteps);
            mBrowser.GetManager().ShowEditingPartOctave(mPart);
        }
        else
            mBrowser.GetOwner().StepPartMidiChannel(mPart, inSteps);
        return true;
    }
    bool OnButton(int inIndex, bool inPressed) override
    {
        if (!inPressed)
            return false;
        switch (inIndex)
        {
            case 0:
                mBrowser.EnterEditingParts();
                break;
            case 1:
                mBrowser.GetManager().SelectPart(mPart);
                mBrowser.EnterAddingOrReplacingPart();
                break;
            case 2:
            case 3:
                if (mEditMode != inIndex - 2)
                {
                    mEditMode = inIndex - 2;
                    ShowMode();
                }
                break;
            default:
                break;
        }
        return true;
    }
    void UpdateButtons() override
    {
        mBrowser.SetButton(0, false, "", kIconBack, 0, 1);
        mBrowser.SetButton(1, false, "P" + std::to_string(mPart), kIconControlledPart, 0, 1);
        SetModeButtons(false);
    }
    void RefreshButtons() override { SetModeButtons(true); }

private:
    void ShowMode()
    {
        if (mEditMode == 0)
            mBrowser.GetManager().ShowEditingPartOctave(mPart);
        else
            mBrowser.GetManager().ShowEditingPartMidiChannel(mPart);
    }
    void SetModeButtons(bool inOnlyIfChanged)
    {
        const int octave = mEditMode == 0 ? 2 : 1;
        const int channel = mEditMode == 1 ? 2 : 1;
        mBrowser.SetButton(2, inOnlyIfChanged, "Oct", 0, octave, octave);
        mBrowser.SetButton(3, inOnlyIfChanged, "Chan", 0, channel, channel);
    }

    int mPart;
    int mEditMode = 0;
};

class RemovePart2State final : public State
{
public:
    using State::State;
    int GetId() const override { return PeltoBrowser::kRemovePart2; }
    void OnEnter(State*) override { mBrowser.GetManager().ShowRemovePart2(); }
    bool OnEncoderClick(bool) override { return true; }
    bool OnEncoderTurn(int, float) override { return true; }
    bool OnButton(int inIndex, bool inPressed) override
    {
        if (!inPressed)
            return false;
        if (inIndex == 0)
            mBrowser.EnterEditingParts();
        else if (inIndex == 1)
        {
            mBrowser.GetManager().RemoveSlotOnCurrentPreset(2);
            mBrowser.EnterBrowsingPresets();
        }
        return true;
    }
    void UpdateButtons() override
    {
        mBrowser.SetButton(0, false, "No", 0, 0, 1);
        mBrowser.SetButton(1, false, "Yes", 0, 0, 1);
        mBrowser.SetButton(2, false, "", 0, 0, 0);
        mBrowser.SetButton(3, false, "", 0, 0, 0);
    }
};

} // namespace

PeltoBrowser::PeltoBrowser(OutputHWManager& ioManager, IOutputHWOwner& ioOwner) : mManager(ioManager), mOwner(ioOwner)
{
    Transition(std::make_unique<BrowsingPresetsState>(*this));
}

PeltoBrowser::~PeltoBrowser() = default;

template <class T, class... A>
bool PeltoBrowser::Enter(int inId, A&&... inArgs)
{
    if (mStarted && mState && mState->GetId() == inId)
        return false;
    // A state being left may ask for another on its way out (leaving the
    // filters always returns to preset browsing); obeyed, it would replace
    // the state the transition under way was asked for, and the user would
    // get e.g. the parts overview drawn over preset buttons with the encoder
    // browsing presets.
    if (mExiting)
        return false;
    Transition(std::make_unique<T>(*this, std::forward<A>(inArgs)...));
    return true;
}

bool PeltoBrowser::EnterBrowsingPresets()
{
    return Enter<BrowsingPresetsState>(kBrowsingPresets);
}

bool PeltoBrowser::EnterBrowsingFilters()
{
    return Enter<BrowsingFiltersState>(kBrowsingFilters);
}

bool PeltoBrowser::EnterControllingPart()
{
    return Enter<ControllingPartState>(kControllingPart);
}

bool PeltoBrowser::EnterAddingOrReplacingPart()
{
    return Enter<AddingOrReplacingPartState>(kAddingOrReplacingPart);
}

bool PeltoBrowser::EnterEditingParts()
{
    return Enter<EditingPartsState>(kEditingParts);
}

bool PeltoBrowser::EnterEditingPart(int inPart)
{
    if (inPart != 1 && inPart != 2)
        return false;
    return Enter<EditingPartState>(inPart == 1 ? kEditingPart1 : kEditingPart2, inPart);
}

bool PeltoBrowser::EnterRemovePart2()
{
    return Enter<RemovePart2State>(kRemovePart2);
}

void PeltoBrowser::Transition(std::unique_ptr<State> inNext)
{
    // An exit or enter may itself switch the state; the state left here lives
    // until this transition has finished with it.
    std::unique_ptr<State> previous;
    if (mStarted)
        previous = std::move(mState);
    mState = std::move(inNext);
    State* const current = mState.get();
    const bool started = mStarted;
    mStarted = true;
    if (started)
    {
        try
        {
            if (previous)
            {
                mExiting = true;
                previous->OnExit(*current);
                mExiting = false;
            }
            if (mState.get() == current)
                current->OnEnter(previous.get());
        }
        catch (...)
        {
            // A step that needs the preset browser controller before it
            // exists throws; the state it was leaving stays, so the machine
            // does not run a state whose buttons were never shown.
            mExiting = false;
            if (mState.get() == current && previous)
                mState = std::move(previous);
            throw;
        }
    }
    if (mState.get() != current)
        return;
    if (started)
        mPrevious = std::move(previous);
    mStarted = started;
    current->UpdateButtons();
    mStarted = true;
}

void PeltoBrowser::SetButton(int inIndex, bool inOnlyIfChanged, const std::string& inText, std::uint16_t inIcon,
                             std::int32_t inExtra, std::int32_t inLedState)
{
    if (inIndex < 0 || inIndex >= 4)
        return;
    // A negative state is refused as well: it would reach the device as a
    // value below the range of its four-step LED parameter (an out-of-range
    // value sent to the hardware), and stored it would count as a lit LED
    // that a press highlights.
    if (inLedState >= 4 || inLedState < 0)
    {
        CLog::Write("midi", kLogError, KYV_LOG_HERE, "LED state ", inLedState, " does not exist.");
        return;
    }
    Button& button = mButtons[static_cast<std::size_t>(inIndex)];
    button.mText = inText;
    button.mIcon = inIcon;
    button.mExtra = inExtra;
    if (mStarted && (!inOnlyIfChanged || button.mLedState != inLedState))
        mManager.SetHardwareScreenButtonLEDState(inIndex, inLedState);
    button.mLedState = inLedState;
}

} // namespace Vorlake::WrapperLib
