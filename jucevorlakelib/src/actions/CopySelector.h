// The "copyselector" action: a row of copy icons as a two-click copy tool. The
// first click picks the source and turns the icons to paste mode, the second
// picks the destination, opens an undo transaction and asks the GUI to paste;
// "PasteDone" closes the transaction and returns to copy mode.
#pragma once

#include "DeclarativeUI/Builder/ViewControlled.h"
#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/Signals.h"
#include "DeclarativeUI/Slots.h"

#include "basictools/XmlTools.h"

#include <memory>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
class CopyIcon;
class IUndoSystemGetter;
namespace DeclarativeUI
{
class UIBuilder;
}

class CopySelector : public DeclarativeUI::ISmartComponentListener,
                     public DeclarativeUI::IViewControlled,
                     public DeclarativeUI::Signals,
                     public DeclarativeUI::Slots
{
public:
    struct Settings
    {
        int mSlots = 6;
        bool mShowOnCopy = false;
        bool mResetToFirstIndex = true;
        std::string mTransactionName;
        std::string mCopyText;
        std::string mCopiedText;
        std::string mPasteText;
    };

    static std::unique_ptr<CopySelector> Create(DeclarativeUI::UIBuilder& ioBuilder, const XmlNode& inNode,
                                                const std::string& inTitle);
    CopySelector(const std::string& inTitle, DeclarativeUI::IViewControllerGenerator* inGenerator,
                 const std::vector<int>& inParamIds, Settings inSettings, IUndoSystemGetter* inUndo);
    ~CopySelector() override;

    void AddIcon(CopyIcon* inIcon);
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void OnSmartComponentDeleted(DeclarativeUI::SmartComponent* inComponent) override;
    void UpdateViewFromModel(int inParamId) override;

    // What a click on the icon of that index does.
    void Click(int inIndex);
    void OnPasteDone();

    int GetState() const { return mState; }
    int GetSelected() const { return mSelected; }
    bool IsTransactionOpen() const { return mTransactionOpen; }

private:
    void SetSelection(int inIndex);
    void RefreshIcons();
    bool Flag(int inSlot) const;
    void HideIfNotSource(CopyIcon* inIcon);

    std::vector<int> mParamIds;
    Settings mSettings;
    IUndoSystemGetter* mUndo = nullptr;
    std::vector<CopyIcon*> mIcons;
    std::vector<bool> mFlags;
    int mSelected = 0;
    int mState = 0;
    bool mTransactionOpen = false;
    DeclarativeUI::SignalOf<void()> mTrigCopy;
    DeclarativeUI::SignalOf<void()> mTrigPaste;
};

} // namespace Vorlake::JuceVorlakeLib
