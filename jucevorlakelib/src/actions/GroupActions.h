// Actions that give groups of controls a collective behaviour:
// - ClickAndDragSelector: press one member and sweep over the others; buttons
//   swept over take the pressed button's state, sliders swept over are driven
//   one after the other as if the press had continued on them;
// - GroupVoiceManager: voices assigned to groups through one combo box each,
//   one group "edited" (its voices' edit buttons lit), an "Assign To" menu on
//   the combo boxes that can create a new group from the edited one.
#pragma once

#include "DeclarativeUI/Builder/ViewControlled.h"
#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/SignalSignatures.h"
#include "DeclarativeUI/Signals.h"
#include "DeclarativeUI/Slots.h"
#include "DeclarativeUI/SmartComponent.h"

#include "basictools/XmlTools.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
class Button;
class Combobox;
class ISlider;
class Slider;

class ClickAndDragSelector : public DeclarativeUI::ISmartComponentListener
{
public:
    static std::unique_ptr<ClickAndDragSelector> Create(const XmlNode& inNode, const std::string& inTitle,
                                                        DeclarativeUI::SShared& ioShared);
    ClickAndDragSelector(const std::string& inTitle, DeclarativeUI::SmartComponent* inParent);

    // One "children" element: its "component" among the parent's named
    // children (recursively), which must send its click on mouse-down.
    void AddChild(const XmlNode& inNode, DeclarativeUI::SShared& ioShared);

    void onSmartComponentClicked(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void OnMouseDrag(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void OnMouseUp(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void OnSmartComponentDeleted(DeclarativeUI::SmartComponent* inComponent) override;

    // The pressed member's state (0 or 1 for a button, the value for a
    // slider); -1 when idle.
    float GetDragValue() const { return mDragValue; }
    bool IsSwitched() const { return mSwitched; }
    std::size_t GetMemberCount() const { return mMembers.size(); }

    // Whether the component sends its click on mouse-down (buttons with
    // "istrigonmousedown", composed sliders unless it is "0").
    static bool TriggersOnMouseDown(DeclarativeUI::SmartComponent& inComponent);

private:
    // Drives the slider under the mouse (of the dragged slider's kind) as if
    // the press had continued on it.
    template <class T>
    void Sweep(T& ioDragged, DeclarativeUI::SmartComponent* inHit, const juce::MouseEvent& inEvent,
               juce::Component::SafePointer<T>& ioCurrent, std::vector<juce::Component::SafePointer<T>>& ioSwept);
    // The deepest component of the parent at a point of the parent.
    DeclarativeUI::SmartComponent* ComponentAt(juce::Point<int> inPoint) const;

    std::string mTitle;
    // Every component is held through a safe pointer: sliders reached by the
    // sweep need not be members, and none of them is watched.
    juce::Component::SafePointer<DeclarativeUI::SmartComponent> mParent;
    std::vector<juce::Component::SafePointer<DeclarativeUI::SmartComponent>> mMembers;
    bool mSwitched = false;
    float mDragValue = -1.0f;
    bool mReleasing = false;
    juce::Component::SafePointer<Slider> mCurrentSlider;
    std::vector<juce::Component::SafePointer<Slider>> mSweptSliders;
    juce::Component::SafePointer<ISlider> mCurrentISlider;
    std::vector<juce::Component::SafePointer<ISlider>> mSweptISliders;
};

// What the voice-group manager asks of the preset side: copy the settings of
// one child preset (group) of the current preset onto another. The manager
// finds it on its UI builder; without one a new group starts from what it holds.
class IGroupSettingsCopier
{
public:
    virtual ~IGroupSettingsCopier() = default;
    virtual void CopyGroupSettings(int inSourceGroup, int inTargetGroup) = 0;
};

class GroupVoiceManager : public DeclarativeUI::ISmartComponentListener,
                          public DeclarativeUI::Signals,
                          public DeclarativeUI::Slots,
                          public DeclarativeUI::IViewControlled
{
public:
    struct VoiceEntry
    {
        std::int32_t mVoiceIndex = 0;
        juce::Component::SafePointer<Button> mEditButton;
        juce::Component::SafePointer<Combobox> mGroupCombobox;
    };

    static std::unique_ptr<GroupVoiceManager> Create(const XmlNode& inNode, const std::string& inTitle,
                                                     DeclarativeUI::SShared& ioShared,
                                                     DeclarativeUI::IViewControllerGenerator* inGenerator,
                                                     IGroupSettingsCopier* inCopier);
    GroupVoiceManager(const std::string& inTitle, DeclarativeUI::IViewControllerGenerator* inGenerator, int inParamId,
                      std::int32_t inVoiceCount, IGroupSettingsCopier* inCopier);

    void AddVoice(Combobox* inCombobox, Button* inButton);
    // The group shown by the voice's combo box; 0 (logged) for an invalid
    // voice or a group outside 0 .. voice count - 1.
    std::int32_t GetVoiceGroupIdx(std::int32_t inVoice);
    std::int32_t GetEditedGroup() const { return mEditedGroup; }
    const std::vector<VoiceEntry>& GetEntries() const { return mEntries; }
    void SetGroupPrefix(const std::string& inPrefix) { mGroupPrefix = inPrefix; }

    void onSmartComponentClicked(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void OnSmartComponentDeleted(DeclarativeUI::SmartComponent* inComponent) override;
    void OnAllGUILoaded() override;
    void UpdateViewFromModel(int inParamId) override;

private:
    // Lights the edit buttons of the edited group's voices and announces it.
    void GroupChanged();
    void EditFirstVoiceGroup();
    void ShowAssignMenu(std::size_t inEntry);

    std::string mTitle;
    int mParamId;
    IGroupSettingsCopier* mCopier;
    std::int32_t mVoiceCount;
    std::vector<VoiceEntry> mEntries;
    std::int32_t mEditedGroup = -1;
    std::string mGroupPrefix = "G";
    DeclarativeUI::SignalOf<void(int)> mCurrentEditedGroupChanged;
};

} // namespace Vorlake::JuceVorlakeLib
