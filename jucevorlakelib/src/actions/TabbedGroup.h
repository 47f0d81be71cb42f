// Tab groups: pages of components of which one is shown, selected by page
// buttons, slots or a discrete parameter, with a single-toggle form and forms
// that size a base component after the shown page.
#pragma once

#include "DeclarativeUI/Builder/ViewControlled.h"
#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/Signals.h"
#include "DeclarativeUI/Slots.h"

#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib::DeclarativeUI
{

class SmartComponent;
class SShared;

// Page buttons: the button widgets, or the placeholder of a button tag whose
// widget is not registered.
bool IsPageButton(const SmartComponent* inComponent);
bool GetButtonToggle(const SmartComponent* inButton);
void SetButtonToggle(SmartComponent* inButton, bool inOn);

class TabbedGroup : public ISmartComponentListener, public Signals, public Slots
{
public:
    struct Page
    {
        SmartComponent* mButton = nullptr;
        std::vector<SmartComponent*> mComponents;
    };

    explicit TabbedGroup(const std::string& inName);
    ~TabbedGroup() override;

    virtual void Validate() {}
    virtual void SelectPage(int inIndex, bool inFromButton);
    virtual void OnButtonActivated(SmartComponent* inComponent);
    virtual void SetToggleState(bool inOn);
    virtual void InitFromXml(const XmlNode* inNode, SShared& ioShared);

    // Appends a page; an off component makes the group a single toggle.
    void AddConnection(SmartComponent* inButton, std::vector<SmartComponent*> inComponents, SmartComponent* inOff);
    void ShowPage(int inIndex);
    void HidePage(int inIndex);
    // Runs the default child's initial page (the builder's last step).
    void ApplyInitialComponent(SmartComponent* inComponent);
    void ApplyInitialIndex(int inIndex);

    void onSmartComponentClicked(SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void OnMouseEnter(SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void OnSmartComponentDeleted(SmartComponent* inComponent) override;

    const std::vector<Page>& GetPages() const { return mPages; }
    SmartComponent* GetOffComponent() const { return mOff; }
    int GetSelectedPage() const { return mSelected; }
    int GetPreviousPage() const { return mPrevious; }
    bool SetsActiveOnShow() const { return mSetActiveOnShow; }
    const std::string& GetName() const { return mName; }

protected:
    // Selects the page as this class does, whatever a subclass overrides.
    void SelectPageBase(int inIndex, bool inFromButton);
    void Show(SmartComponent* inComponent) const;
    void Hide(SmartComponent* inComponent) const;
    void Watch(SmartComponent* inComponent);
    bool IsPageButtonOfGroup(const SmartComponent* inComponent) const;
    // The page a click on the button selects (the all-off page for a button
    // toggled off when one is set).
    int PageForButton(int inPage, const SmartComponent* inButton) const;

    std::string mName;
    SignalOf<void(int)> mSwitchVisible;
    SignalOf<void(int)> mSwitchVisibleByClick;
    SignalOf<void()> mChangeFinished;
    SignalOf<void(int)> mChangeFinishedForComponent;
    std::vector<Page> mPages;
    SmartComponent* mOff = nullptr;
    bool mSelectOnMouseEntry = false;
    int mAllOffIndex = -1;
    bool mSetActiveOnShow = true;
    bool mBringToFront = false;
    bool mBringControlsToFront = false;
    bool mCloseInsteadOfOpen = false;
    int mPrevious = -1;
    int mSelected = -1;
    std::vector<SmartComponent*> mWatched;
};

// A tab group whose page follows a discrete parameter; its buttons write it.
class TabbedGroupControlled : public TabbedGroup, public IViewControlled
{
public:
    TabbedGroupControlled(const std::string& inName, IViewControllerGenerator* inGenerator, int inParamId);

    void Validate() override;
    void SelectPage(int inIndex, bool inFromButton) override;
    void OnButtonActivated(SmartComponent* inComponent) override;
    void InitFromXml(const XmlNode* inNode, SShared& ioShared) override;
    void UpdateViewFromModel(int inParamId) override;
    void OnAllGUILoaded() override;

    // clamp(int(n * v), 0, n - 1); 0 without a parameter or items.
    int GetParameterPage();
    // i / (n - 1), 0 for a one-value parameter.
    float PageValue(int inPage);

protected:
    // Writes the page's value as one edit gesture.
    void WriteParameter(float inValue);
    bool FollowsParameter() const { return !(mLoaded && mNoChangeAfterInit); }

    bool mLoaded = false;
    bool mNoChangeAfterInit = false;
};

// Sizes a base component after the component a page shows.
class ResizableTabbedGroupBase
{
public:
    virtual ~ResizableTabbedGroupBase() = default;
    void ReadBaseAttributes(const XmlNode* inNode, SShared& ioShared);
    void FitBase(SmartComponent* inComponent);
    SmartComponent* GetBaseComponent() const { return mBase; }

protected:
    // The resize notification: follows the shown component's size.
    void FollowResize(SmartComponent* inResized, const TabbedGroup& inGroup);

    SmartComponent* mBase = nullptr;
    int mBaseWidth = 0;
    int mBaseHeight = 0;
    int mResizeFlags = 2;
    SmartComponent* mLastSized = nullptr;
};

class ResizableTabbedGroup : public TabbedGroup, public ResizableTabbedGroupBase
{
public:
    using TabbedGroup::TabbedGroup;
    void SelectPage(int inIndex, bool inFromButton) override;
    void SetToggleState(bool inOn) override;
    void InitFromXml(const XmlNode* inNode, SShared& ioShared) override;
    void OnResized(SmartComponent* inComponent) override;
    void OnSmartComponentDeleted(SmartComponent* inComponent) override;
    void OnAllGUILoaded() override;
};

class ResizableTabbedGroupControlled : public TabbedGroupControlled, public ResizableTabbedGroupBase
{
public:
    using TabbedGroupControlled::TabbedGroupControlled;
    void InitFromXml(const XmlNode* inNode, SShared& ioShared) override;
    void UpdateViewFromModel(int inParamId) override;
    void OnResized(SmartComponent* inComponent) override;
    void OnSmartComponentDeleted(SmartComponent* inComponent) override;
};

} // namespace Vorlake::JuceVorlakeLib::DeclarativeUI
