// A strip of local envelope presets: a fixed number of visible slots, a longer
// row of preset buttons scrolled through them by two scroll buttons, and a
// click on a preset button that loads that preset of the linked local preset
// manager as one undoable step. Every visible part is a child declared in the
// GUI XML and found by name (the browser's name followed by "_ScrollLeft",
// "_ScrollRight", "_Slot" n and "_Preset" n).
//
// Message thread only.
#pragma once

#include "DeclarativeUI/Builder/ViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"
#include "actions/LocalPresetManager.h"

#include "basictools/XmlTools.h"

#include <memory>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
namespace DeclarativeUI
{
class MessagePopup;
class UIBuilder;
} // namespace DeclarativeUI
class IUndoSystemGetter;

class MsegPresetBrowser : public DeclarativeUI::SmartComponent,
                          public DeclarativeUI::IViewControlled,
                          public DeclarativeUI::ISmartComponentListener,
                          public LocalPresetManager::GuiHandler
{
public:
    static constexpr const char* kUndoName = "MSEG Envelope : Preset Load";

    MsegPresetBrowser(const std::string& inName, DeclarativeUI::IViewControllerGenerator* inGenerator, int inParamId,
                      IUndoSystemGetter* inUndo);
    ~MsegPresetBrowser() override;
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);

    void UpdateViewFromModel(int inParamId) override;
    void UpdateAfterChildrenLoading() override;
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared) override;
    void LayoutChildren() override;
    void UpdateDisplay();

    void onSmartComponentClicked(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void OnSmartComponentDeleted(DeclarativeUI::SmartComponent* inComponent) override;

    void ScrollLeft();
    void ScrollRight();
    void LoadPresetAt(std::size_t inIndex);

    std::size_t GetScrollOffset() const { return mScrollOffset; }
    int GetCurrentIndex() const { return mCurrentIndex; }
    const std::vector<DeclarativeUI::SmartComponent*>& GetSlots() const { return mSlots; }
    const std::vector<DeclarativeUI::SmartComponent*>& GetPresetButtons() const { return mPresetButtons; }
    DeclarativeUI::SmartComponent* GetLeftScroll() const { return mLeftScroll; }
    DeclarativeUI::SmartComponent* GetRightScroll() const { return mRightScroll; }

    unsigned mScrollStep = 1;
    bool mIndexAtZero = false;

private:
    std::vector<DeclarativeUI::SmartComponent*> mSlots;
    DeclarativeUI::SmartComponent* mLeftScroll = nullptr;
    DeclarativeUI::SmartComponent* mRightScroll = nullptr;
    std::vector<DeclarativeUI::SmartComponent*> mPresetButtons;
    DeclarativeUI::MessagePopup* mMessagePopup = nullptr;
    std::size_t mScrollOffset = 0;
    int mCurrentIndex = 0;
    IUndoSystemGetter* mUndo;
    DeclarativeUI::SignalOf<void()> mPresetLoadedSignal;
};

void RegisterMsegPresetBrowserWidget();

} // namespace Vorlake::JuceVorlakeLib
