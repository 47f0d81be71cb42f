// The "macro-content-panel" widget: the editor of the edited macro. One row
// per storage slot of the macro (the target's name on a container button, the
// minimum and maximum knobs, a view of the macro value and the envelope
// editor of the mapping), the macro knobs and name boxes of every macro, and
// the add-destination button that switches the mapping-assign mode.
#pragma once

#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/SignalSignatures.h"
#include "DeclarativeUI/SmartComponent.h"
#include "widgets/macros/MacroWidgetModel.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{

class Button;

class MacroContentPanel : public DeclarativeUI::SmartComponent,
                          public DeclarativeUI::ISmartComponentListener,
                          public IMacroPanel
{
public:
    struct Row
    {
        Button* mButton = nullptr;
        DeclarativeUI::SmartComponent* mMinSlider = nullptr;
        DeclarativeUI::SmartComponent* mMaxSlider = nullptr;
        DeclarativeUI::SmartComponent* mMacroViewSlider = nullptr;
        DeclarativeUI::SmartComponent* mMacroEnv = nullptr;
    };
    struct MacroWidgets
    {
        DeclarativeUI::SmartComponent* mKnob = nullptr;
        DeclarativeUI::SmartComponent* mName = nullptr;
        DeclarativeUI::SmartComponent* mToolbarSlider = nullptr;
        DeclarativeUI::SmartComponent* mInfoKnob = nullptr;
    };

    MacroContentPanel(const std::string& inName, IMacroPanelModel& ioModel);
    ~MacroContentPanel() override;

    void InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared) override;
    void UpdateMacroViews() override;
    void RefreshPanel() override;
    void OnSlotCleared(std::int32_t inSlot) override;
    void QuitAssignMode() override;
    void RepaintAddDestination() override;
    void ShowMacroNames() override;

    void NotifyShownChanged(bool inShown) override;
    bool keyPressed(const juce::KeyPress& inKey) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void OnMouseDown(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void OnMouseUp(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void OnSmartComponentDeleted(DeclarativeUI::SmartComponent* inComponent) override;

    // -- IMacroPanelSignals --------------------------------------------------------------------------
    void EmitOpenEditViewPanel(std::int32_t inSlot) override { mOpenEditViewPanel(inSlot); }
    void EmitOpenMacroPanel() override { mOpenMacroPanel(); }
    void EmitCloseMacroPanel() override { mCloseMacroPanel(); }

    const std::vector<Row>& GetRows() const { return mRows; }
    const std::vector<MacroWidgets>& GetMacroWidgets() const { return mMacroWidgets; }
    bool IsRowSelected(std::size_t inRow) const;
    void SetRowSelected(std::size_t inRow, bool inSelected);
    int GetSelectionAnchor() const { return mSelectionAnchor; }

private:
    // The rows the edited macro's storage slots and the GUI both have.
    std::size_t ActiveRowCount(const std::vector<MacroRowParams>& inParams) const;
    bool EditedRows(std::vector<MacroRowParams>& outParams) const;
    void BindRows(const std::vector<MacroRowParams>& inParams);
    void BindMacroWidgets(std::int32_t inSlot, std::size_t inVisibleRows);
    // A row's label: the display text of its mapped target (a part macro's
    // own name for one), and "P1 "/"P2 " in front in a two-part preset; no
    // text for a row that maps nothing, which is then not shown.
    struct RowLabel
    {
        std::int32_t mTarget = -1;
        std::string mText;
        std::string mPrefix;
    };
    RowLabel LabelOf(std::int32_t inOwner, std::size_t inRow, bool inTwoParts);
    void RowClicked(std::size_t inRow, const juce::MouseEvent& inEvent, const std::vector<MacroRowParams>& inParams);
    void DeleteMapping(std::size_t inRow, const std::vector<MacroRowParams>& inParams);
    void DeleteSelectedRows(const std::vector<MacroRowParams>& inParams);
    void ForgetWidgets();
    // The banner and the button tell, on every page, whether the assign mode is on and for which macro.
    void ShowAssignMode();
    // The macro's own name, "Macro N" while it has none.
    std::string MacroName(std::size_t inMacroIndex) const;
    // The envelope editor and every point and segment it holds now: a drag
    // on any of them is an edit of the row's curve.
    void ListenToEnvelope(DeclarativeUI::SmartComponent& ioEnvelope);
    // The row whose envelope editor is, or holds, the component; -1 when none.
    int EnvelopeRowOf(const juce::Component* inComponent, std::size_t inRows) const;
    // The row whose range knobs or envelope editor hold the component; -1 when none.
    int RangeOrCurveRowOf(const juce::Component* inComponent, std::size_t inRows) const;

    // Points come and go with the curve: each new child of an envelope
    // editor is listened to as it arrives.
    class EnvelopeChildren final : public juce::ComponentListener
    {
    public:
        explicit EnvelopeChildren(MacroContentPanel& ioPanel) : mPanel(ioPanel) {}
        void componentChildrenChanged(juce::Component& ioComponent) override;

    private:
        MacroContentPanel& mPanel;
    };

    IMacroPanelModel& mModel;
    EnvelopeChildren mEnvelopeChildren{*this};
    bool mInitialised = false;
    bool mDeleting = false;
    Button* mAddDestination = nullptr;
    // Shown outside the page while the assign mode waits for a control (optional).
    DeclarativeUI::SmartComponent* mAssignBanner = nullptr;
    int mSelectionAnchor = -1;
    // The row button last pressed and whether it was selected then.
    int mPressedRow = -1;
    // The destination whose gesture a drag of a row's range or curve holds open (-1 none).
    std::int32_t mGestureTarget = -1;
    bool mPressedRowWasSelected = false;
    std::vector<Row> mRows;
    std::vector<MacroWidgets> mMacroWidgets;
    DeclarativeUI::SignalOf<void()> mOpenMacroPanel;
    DeclarativeUI::SignalOf<void()> mCloseMacroPanel;
    DeclarativeUI::SignalOf<void(int)> mOpenEditViewPanel;
};

} // namespace Vorlake::JuceVorlakeLib
