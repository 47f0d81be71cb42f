// The browser of the full-screen keyboard: its six navigation states, the
// global colour the device uses for the current context, and the shortcuts
// that change the plug-in's internal parameters.
#pragma once

#include "Midi/Controllers/MidiControllerBrowser.h"

#include <cstdint>
#include <string>

namespace Vorlake::WrapperLib
{

class OrvexBrowser final : public MidiControllerBrowser
{
public:
    enum State : int
    {
        kPresetsState = 0,
        kFiltersState = 1,
        kPartBrowsingState = 2,
        kRemovePart2State = 3,
        kKeyboardSettingsState = 4,
        kEditPresetState = 5,
        kStateCount = 6,
    };

    static constexpr std::uint32_t kBlue = 0xFF00BCFAu;
    static constexpr std::uint32_t kOrange = 0xFFFF792Fu;
    static constexpr std::uint32_t kGreen = 0xFF2AFF86u;
    static constexpr std::uint32_t kWhite = 0xFFFFFFFFu;

    OrvexBrowser(std::string inName, OutputHWManager& inManager);
    ~OrvexBrowser() override;

    bool HandleOwnEvent(const HardwareEvent& inEvent) override;
    int GetState() const override { return mState; }
    void SetState(int inState, bool inBack) override;
    int GetStateCount() const override { return kStateCount; }
    void OnControlledSlotChanged(int inSlot) override;
    std::uint32_t GetSlotColour(int inSlot) const override;
    void ShowPresetBrowsing() override { SetState(kPresetsState, false); }
    void ShowPartBrowsing() override { SetState(kPartBrowsingState, false); }
    void ShowAuxView1() override { SetState(kRemovePart2State, false); }
    void ShowAuxView2() override { SetState(kKeyboardSettingsState, false); }
    void ShowAuxView3() override { SetState(kEditPresetState, false); }
    void SetHotswappedSlot(int inSlot) override;
    bool AcceptPresetDisplay(const JuceVorlakeLib::PresetData& inPreset, bool, bool) override;
    void RefreshHardware(bool inForce) override;
    void OnStateChanging(int inOld, int inNew, bool inBack) override;
    void OnStateEntered(int inNew) override;
    void OnPresetInfo(const JuceVorlakeLib::PresetData& inPreset) override;

    // Sends the global colour when it changed.
    void UpdateGlobalColor();

    int GetEnteringState() const { return mEnteringState; }
    int GetFilterCategory() const { return mFilterCategory; }
    std::uint32_t GetLastGlobalColour() const { return mLastGlobalColour; }
    std::uint32_t GetKeyboardSettingsColour() const { return mKeyboardSettingsColour; }
    std::uint32_t GetEditPresetColour() const { return mEditPresetColour; }

private:
    bool IsShownPresetTwoPart() const;
    void OnPartShortcut(int inPart, int inPressed);

    int mState = kPresetsState;
    int mEnteringState = kStateCount;
    int mFilterCategory = 0;
    std::uint32_t mSlotColour = kWhite;
    std::uint32_t mKeyboardSettingsColour = kOrange;
    std::uint32_t mEditPresetColour = kOrange;
    std::uint32_t mLastGlobalColour = kBlue;
};

} // namespace Vorlake::WrapperLib
