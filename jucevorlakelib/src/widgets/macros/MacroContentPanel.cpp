#include "widgets/macros/MacroContentPanel.h"

#include "DeclarativeUI/Builder/ViewControlled.h"
#include "DeclarativeUI/SShared.h"
#include "widgets/Button.h"
#include "widgets/PopupMenuProvider.h"

#include "basictools/Exception.h"
#include "basictools/Log.h"

#include <algorithm>
#include <utility>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

namespace
{
constexpr std::int32_t kSlotStride = 1000000;

// The slot a target lies in. An internal parameter's id carries its flag in
// the top bit, so the id is negative and a plain division names no part.
std::int32_t SlotOfTarget(std::int32_t inTarget)
{
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(inTarget) & 0x7FFFFFFFu) /
                                     static_cast<std::uint32_t>(kSlotStride));
}

std::string Numbered(const char* inBefore, std::size_t inNumber, const char* inAfter = "")
{
    return inBefore + std::to_string(inNumber) + inAfter;
}

// Binds entry inIndex of a widget's list; a widget without binding is left alone.
void Bind(SmartComponent* ioWidget, int inIndex, std::int32_t inParamId)
{
    if (auto* view = dynamic_cast<IViewControlled*>(ioWidget))
        view->SetParamIdForIndex(inIndex, inParamId);
}

void Enable(SmartComponent* ioWidget, bool inEnabled)
{
    if (ioWidget != nullptr)
        ioWidget->setEnabled(inEnabled);
}

// A row is its container (the knobs are its children) and, beside it, the
// macro's view and the curve editor: they show and hide together. Left open
// beside an empty row, the view and the curve stay live over a slot that maps
// nothing: a drag there changes nothing the user hears, with no sign why, and
// writes host automation for that slot's parameters.
void ShowRow(const MacroContentPanel::Row& inRow, bool inShown)
{
    for (SmartComponent* widget :
         {static_cast<SmartComponent*>(inRow.mButton), inRow.mMacroViewSlider, inRow.mMacroEnv})
        if (widget != nullptr)
        {
            if (inShown)
                widget->OpenComponent();
            else
                widget->CloseComponent();
        }
}
} // namespace

MacroContentPanel::MacroContentPanel(const std::string& inName, IMacroPanelModel& ioModel)
    : SmartComponent(inName), ISmartComponentListener(inName + "_Listener"), mModel(ioModel)
{
    RegisterSignal<void()>("OpenMacroPanel", &mOpenMacroPanel);
    RegisterSignal<void()>("CloseMacroPanel", &mCloseMacroPanel);
    RegisterSignal<void(int)>("OpenEditViewPanel", &mOpenEditViewPanel);
    RegisterSlot<void()>("QuitAssignMode", [this] {
        QuitAssignMode();
        UpdateMacroViews();
    });
    GetTextDrawable().SetJustification(juce::Justification::centred);
    SetText("...");
    mModel.SetMacroPanel(this);
}

MacroContentPanel::~MacroContentPanel()
{
    mModel.SetMacroPanel(nullptr);
    for (Row& row : mRows)
        for (SmartComponent* widget : {static_cast<SmartComponent*>(row.mButton), row.mMinSlider, row.mMaxSlider})
            if (widget != nullptr)
                widget->RemoveListener(this);
    if (mAddDestination != nullptr)
        mAddDestination->RemoveListener(this);
    if (mAssignBanner != nullptr)
        mAssignBanner->RemoveListener(this);
    ForgetWidgets();
}

void MacroContentPanel::ForgetWidgets()
{
    // A drag cut short by the rows going away still ends its gesture.
    if (const std::int32_t target = std::exchange(mGestureTarget, -1); target != -1)
        mModel.EndEdit(target);
    for (Row& row : mRows)
        if (row.mMacroEnv != nullptr)
            row.mMacroEnv->removeComponentListener(&mEnvelopeChildren);
    mRows.clear();
    mMacroWidgets.clear();
    mSelectionAnchor = -1;
    mPressedRow = -1;
}

bool MacroContentPanel::EditedRows(std::vector<MacroRowParams>& outParams) const
{
    const std::int32_t slot = mModel.GetCurrentSlot();
    return slot >= 0 && slot < 3 && mModel.GetEditedMacroRows(slot, outParams);
}

std::size_t MacroContentPanel::ActiveRowCount(const std::vector<MacroRowParams>& inParams) const
{
    return std::min(inParams.size(), mRows.size());
}

void MacroContentPanel::InitAfterAllGUILoaded(SShared& ioShared)
{
    ForgetWidgets();
    std::vector<MacroRowParams> family;
    if (!mModel.GetEditedMacroRows(0, family))
        return;
    // The rows are the containers the GUI declares, up to the storage slots;
    // a container without its knobs, view or editor is an error.
    for (std::size_t n = 1; n <= family.size(); ++n)
    {
        auto* button = dynamic_cast<Button*>(FindChild(Numbered("Macro Container ", n), false));
        if (button == nullptr)
        {
            if (n == 1)
                KYV_THROW("Error in MacroContentPanel mButton");
            break;
        }
        Row row;
        row.mButton = button;
        row.mMinSlider = button->FindChild(Numbered("Macro Min ", n, " Knob"), true);
        if (row.mMinSlider == nullptr)
            KYV_THROW("Error in MacroContentPanel mMinSlider");
        row.mMaxSlider = button->FindChild(Numbered("Macro Max ", n, " Knob"), true);
        if (row.mMaxSlider == nullptr)
            KYV_THROW("Error in MacroContentPanel mMaxSlider");
        row.mMacroViewSlider = FindChild(Numbered("Macro Envelope ", n, " Macro View"), true);
        if (row.mMacroViewSlider == nullptr)
            KYV_THROW("Error in MacroContentPanel mMacroViewSlider");
        row.mMacroEnv = FindChild(Numbered("Macro Envelope ", n, " Editor"), true);
        if (row.mMacroEnv == nullptr)
            KYV_THROW("Error in MacroContentPanel mMacroEnv");
        button->AddListener(this);
        row.mMinSlider->AddListener(this);
        row.mMaxSlider->AddListener(this);
        ListenToEnvelope(*row.mMacroEnv);
        row.mMacroEnv->addComponentListener(&mEnvelopeChildren);
        mRows.push_back(row);
    }
    const auto parent = ioShared.mComponents.find(std::string("macroPanel"));
    if (parent == ioShared.mComponents.end() || parent->second == nullptr)
        KYV_THROW("Error in MacroContentPanel parent");
    SmartComponent& macroPanel = *parent->second;
    const auto optional = [&](const std::string& inName) -> SmartComponent* {
        const auto it = ioShared.mComponents.find(inName);
        return it != ioShared.mComponents.end() ? it->second : nullptr;
    };
    const std::size_t macros = mModel.GetMacroParamIds(0).size();
    for (std::size_t n = 1; n <= macros; ++n)
        mMacroWidgets.push_back({macroPanel.FindChild(Numbered("Macro ", n, " Knob"), true),
                                 macroPanel.FindChild(Numbered("Macro ", n, " Name"), true),
                                 optional(Numbered("Toolbar_Macros ", n, " Slider")),
                                 optional(Numbered("Info Macro ", n, " Knob"))});
    mAddDestination = dynamic_cast<Button*>(macroPanel.FindChild("Panel Macro Add Destination", true));
    if (mAddDestination == nullptr)
        KYV_THROW("Error in MacroContentPanel mAddDestination");
    mAddDestination->AddListener(this);
    mAssignBanner = optional("Macro Assign Banner");
    if (mAssignBanner != nullptr)
        mAssignBanner->AddListener(this);
    ShowAssignMode();
    RefreshPanel();
    mInitialised = true;
}

bool MacroContentPanel::IsRowSelected(std::size_t inRow) const
{
    return inRow < mRows.size() && mRows[inRow].mButton->GetToggleState();
}

void MacroContentPanel::SetRowSelected(std::size_t inRow, bool inSelected)
{
    if (inRow < mRows.size() && mRows[inRow].mButton->GetToggleState() != inSelected)
        mRows[inRow].mButton->SetToggleState(inSelected);
}

void MacroContentPanel::BindRows(const std::vector<MacroRowParams>& inParams)
{
    const std::size_t rows = ActiveRowCount(inParams);
    for (std::size_t k = 0; k < rows; ++k)
    {
        const Row& row = mRows[k];
        const MacroRowParams& ids = inParams[k];
        Bind(row.mMinSlider, 0, ids.mMin);
        Enable(row.mMinSlider, ids.mMin != -1);
        Bind(row.mMaxSlider, 0, ids.mMax);
        Enable(row.mMaxSlider, ids.mMax != -1);
        Bind(row.mMacroViewSlider, 0, ids.mOwner);
        Enable(row.mMacroViewSlider, ids.mOwner != -1);
        const std::size_t points = std::min(ids.mEnvelopeX.size(), ids.mEnvelopeY.size());
        for (std::size_t j = 0; j < points; ++j)
        {
            Bind(row.mMacroEnv, static_cast<int>(2 * j), ids.mEnvelopeX[j]);
            Bind(row.mMacroEnv, static_cast<int>(2 * j + 1), ids.mEnvelopeY[j]);
        }
        Bind(row.mMacroEnv, static_cast<int>(2 * points), ids.mPointCount);
        // The editor re-reads which entry is which point and redraws the new curve.
        if (auto* envelope = dynamic_cast<IViewControlled*>(row.mMacroEnv))
            envelope->RefreshAllParams();
    }
}

void MacroContentPanel::BindMacroWidgets(std::int32_t inSlot, std::size_t inVisibleRows)
{
    const std::vector<std::int32_t> macros = mModel.GetMacroParamIds(inSlot);
    const std::vector<std::int32_t> names = mModel.GetMacroNameParamIds(inSlot);
    const std::int32_t edited = mModel.GetEditedMacroIndex();
    for (std::size_t i = 0; i < mMacroWidgets.size(); ++i)
    {
        const MacroWidgets& widgets = mMacroWidgets[i];
        if (i < macros.size())
            Bind(widgets.mKnob, 0, macros[i]);
        if (i < names.size())
            Bind(widgets.mName, 0, names[i]);
        if (static_cast<std::int32_t>(i) == edited)
        {
            Enable(widgets.mToolbarSlider, inVisibleRows > 0);
            Enable(widgets.mInfoKnob, inVisibleRows > 0);
        }
    }
}

void MacroContentPanel::UpdateMacroViews()
{
    if (!mInitialised || mDeleting)
        return;
    mSelectionAnchor = -1;
    const bool twoParts = mModel.IsTwoPartPreset();
    mModel.NotifyMacroAssignedParamChanged(-1, false);
    std::vector<MacroRowParams> params;
    if (!EditedRows(params))
    {
        for (const Row& row : mRows)
            ShowRow(row, false);
        return;
    }
    const std::int32_t slot = mModel.GetCurrentSlot();
    if (slot > 0 && mModel.GetPartEditMode() == 0)
        mModel.SetMappingModeParam(false);
    const std::int32_t pending = mModel.GetPendingAssignTarget();
    const std::size_t rows = ActiveRowCount(params);
    if (rows > 0)
        mModel.UpdateAssignTarget(params[0].mOwner);
    BindRows(params);
    std::size_t visible = 0;
    for (std::size_t k = 0; k < rows; ++k)
    {
        const RowLabel label = LabelOf(params[k].mOwner, k, twoParts);
        const std::int32_t target = label.mTarget;
        Button& button = *mRows[k].mButton;
        button.SetText(label.mPrefix + label.mText);
        ShowRow(mRows[k], !label.mText.empty());
        if (!label.mText.empty())
            ++visible;
        // A row without a target is never on: with nothing pending (-1) every
        // hidden row would count as selected, and Delete would clear those
        // empty slots too and mark the preset as changed when nothing was.
        button.SetToggleState(button.IsToggle() && target != -1 && target == pending);
        if (target != -1)
            mModel.NotifyMacroAssignedParamChanged(target, true);
    }
    for (std::size_t k = rows; k < mRows.size(); ++k)
        ShowRow(mRows[k], false);
    BindMacroWidgets(slot, visible);
}

MacroContentPanel::RowLabel MacroContentPanel::LabelOf(std::int32_t inOwner, std::size_t inRow, bool inTwoParts)
{
    RowLabel label;
    std::int32_t target = -1;
    if (!mModel.GetMappingTarget(inOwner, inRow, target) || target == -1)
        return label;
    label.mTarget = target;
    label.mText = mModel.GetTargetDisplayText(target);
    const std::int32_t part = SlotOfTarget(target);
    if (part == 1 || part == 2)
    {
        if (const std::string macroName = mModel.GetPartMacroName(target); !macroName.empty())
            label.mText = macroName;
        if (inTwoParts)
            label.mPrefix = "P" + std::to_string(part) + " ";
    }
    return label;
}

void MacroContentPanel::RefreshPanel()
{
    const std::int32_t slot = mModel.GetCurrentSlot();
    if (slot >= 0 && slot < 3)
    {
        const bool learn = mModel.IsMidiLearnOn();
        for (std::size_t i = 0; i < mMacroWidgets.size(); ++i)
        {
            const bool on = mModel.IsMacroMapped(static_cast<std::int32_t>(i)) || learn;
            Enable(mMacroWidgets[i].mToolbarSlider, on);
            Enable(mMacroWidgets[i].mInfoKnob, on);
        }
    }
    if (isVisible() && (isShowing() || (getParentComponent() != nullptr && getParentComponent()->isShowing())))
        UpdateMacroViews();
}

void MacroContentPanel::OnSlotCleared(std::int32_t inSlot)
{
    if (inSlot <= 0 || inSlot != mModel.GetCurrentSlot())
        return;
    std::vector<MacroRowParams> params;
    if (!mModel.GetEditedMacroRows(0, params))
        return;
    BindRows(params);
    const bool twoParts = mModel.IsTwoPartPreset();
    std::size_t visible = 0;
    for (std::size_t k = 0; k < ActiveRowCount(params); ++k)
        if (!LabelOf(params[k].mOwner, k, twoParts).mText.empty())
            ++visible;
    BindMacroWidgets(0, visible);
}

void MacroContentPanel::RepaintAddDestination()
{
    ShowAssignMode();
    if (mAddDestination != nullptr)
        mAddDestination->repaint();
}

std::string MacroContentPanel::MacroName(std::size_t inMacroIndex) const
{
    const std::vector<std::int32_t> macros = mModel.GetMacroParamIds(std::max(mModel.GetCurrentSlot(), 0));
    std::string name;
    if (inMacroIndex < macros.size())
        name = mModel.GetPartMacroName(macros[inMacroIndex]);
    return name.empty() ? "Macro " + std::to_string(inMacroIndex + 1) : name;
}

void MacroContentPanel::ShowMacroNames()
{
    // The banner names the macro it assigns.
    ShowAssignMode();
}

void MacroContentPanel::ShowAssignMode()
{
    const bool on = mModel.IsMappingModeOn();
    if (mAddDestination != nullptr && mAddDestination->GetToggleState() != on)
        mAddDestination->SetToggleState(on);
    if (mAssignBanner == nullptr)
        return;
    if (on)
    {
        const std::string name = MacroName(static_cast<std::size_t>(std::max(mModel.GetEditedMacroIndex(), 0)));
        mAssignBanner->SetText("Assigning \"" + name + "\":\nclick or move a control\non any page (Esc stops)");
    }
    if (mAssignBanner->isVisible() != on)
        mAssignBanner->setVisible(on);
}

void MacroContentPanel::QuitAssignMode()
{
    if (mAddDestination != nullptr && mAddDestination->GetToggleState())
        mAddDestination->SetToggleState(false);
    mModel.SetMappingModeParam(false);
    mModel.SetCurrentMapAssignTarget(-1);
    mModel.NotifyMacroAssignedParamChanged(-1, false);
}

void MacroContentPanel::NotifyShownChanged(bool inShown)
{
    SmartComponent::NotifyShownChanged(inShown);
    // Kept on when the page hides: the controls to assign lie on the other
    // pages, so ending the mode here would end it as the user goes to them,
    // and "Add destination" would never assign anything, leaving the user
    // clicking controls that map nothing, with no sign why. The mode stays
    // (the banner shows it on every page) until a control is assigned, the
    // button is clicked again or Esc is pressed.
    if (inShown)
        UpdateMacroViews();
}

void MacroContentPanel::DeleteMapping(std::size_t inRow, const std::vector<MacroRowParams>& inParams)
{
    if (inRow >= inParams.size())
        return;
    mDeleting = true;
    mModel.SetCurrentMapAssignTarget(-1);
    mModel.SetMapping(inParams[inRow].mOwner, -1, static_cast<std::int32_t>(inRow));
    mModel.SetCurrentPresetEdited();
    mDeleting = false;
}

void MacroContentPanel::DeleteSelectedRows(const std::vector<MacroRowParams>& inParams)
{
    const std::size_t rows = ActiveRowCount(inParams);
    // Collected first: a deletion relabels nothing until the views are updated.
    std::vector<std::size_t> selected;
    for (std::size_t k = 0; k < rows; ++k)
        if (IsRowSelected(k))
            selected.push_back(k);
    for (const std::size_t k : selected)
        DeleteMapping(k, inParams);
}

void MacroContentPanel::RowClicked(std::size_t inRow, const juce::MouseEvent& inEvent,
                                   const std::vector<MacroRowParams>& inParams)
{
    // A container is a toggle button that flips itself on the release, a
    // right click too, before the click reaches the panel: the state it had
    // when pressed decides (a click that did not pass through a press, such
    // as a keyboard trigger, is taken as it is).
    const bool wasSelected = mPressedRow == static_cast<int>(inRow) ? mPressedRowWasSelected : IsRowSelected(inRow);
    mPressedRow = -1;
    if (inEvent.mods.isRightButtonDown())
    {
        SetRowSelected(inRow, wasSelected);
        juce::PopupMenu menu;
        menu.addItem(1, "Delete");
        if (ShowPopupMenu(menu, juce::PopupMenu::Options().withTargetComponent(mRows[inRow].mButton)) != 1)
            return;
        CLog::Write("gui", kLogInfo, "Right-Click - Delete Mapping ", inRow + 1);
        if (IsRowSelected(inRow))
            DeleteSelectedRows(inParams);
        else
            DeleteMapping(inRow, inParams);
        UpdateMacroViews();
        return;
    }
    const bool shift = inEvent.mods.isShiftDown();
    const bool multi = shift || inEvent.mods.isCtrlDown();
    SetRowSelected(inRow, shift || !wasSelected);
    const bool selected = IsRowSelected(inRow);
    if (selected)
        grabKeyboardFocus();
    std::int32_t target = -1;
    if (!selected || !mModel.GetMappingTarget(inParams[inRow].mOwner, inRow, target))
        target = -1;
    mModel.SetCurrentMapAssignTarget(target);
    const std::size_t rows = ActiveRowCount(inParams);
    if (!multi)
        for (std::size_t k = 0; k < rows; ++k)
            if (k != inRow)
                SetRowSelected(k, false);
    std::vector<std::size_t> chosen;
    for (std::size_t k = 0; k < rows; ++k)
        if (IsRowSelected(k))
            chosen.push_back(k);
    const auto isChosen = [&](int inRowIndex) {
        return inRowIndex >= 0 &&
               std::find(chosen.begin(), chosen.end(), static_cast<std::size_t>(inRowIndex)) != chosen.end();
    };
    if (chosen.size() == 1)
        mSelectionAnchor = static_cast<int>(chosen.front());
    else if (chosen.size() > 1 && multi && !isChosen(mSelectionAnchor))
        mSelectionAnchor = static_cast<int>(inRow);
    if (shift && !chosen.empty() && mSelectionAnchor >= 0)
    {
        const std::size_t from = std::min(static_cast<std::size_t>(mSelectionAnchor), inRow);
        const std::size_t to = std::max(static_cast<std::size_t>(mSelectionAnchor), inRow);
        for (std::size_t k = 0; k < rows; ++k)
            SetRowSelected(k, k >= from && k <= to);
    }
}

void MacroContentPanel::onSmartComponentClicked(SmartComponent* inComponent, const juce::MouseEvent& inEvent)
{
    if (inComponent != nullptr && inComponent == mAddDestination)
    {
        if (mModel.IsMappingModeOn())
            QuitAssignMode();
        else
        {
            const std::int32_t slot = mModel.GetCurrentSlot();
            mModel.SetPartEditMode(slot);
            mOpenEditViewPanel(slot);
            mModel.SetMappingModeParam(true);
            mModel.SetCurrentMapAssignTarget(-1);
            mModel.NotifyMacroAssignedParamChanged(-1, false);
        }
        UpdateMacroViews();
        return;
    }
    std::vector<MacroRowParams> params;
    if (!EditedRows(params))
        return;
    const std::size_t rows = ActiveRowCount(params);
    for (std::size_t k = 0; k < rows; ++k)
        if (mRows[k].mButton == inComponent)
        {
            RowClicked(k, inEvent, params);
            return;
        }
}

bool MacroContentPanel::keyPressed(const juce::KeyPress& inKey)
{
    std::vector<MacroRowParams> params;
    if (!EditedRows(params))
        return false;
    const std::size_t rows = ActiveRowCount(params);
    if (inKey.getKeyCode() == juce::KeyPress::deleteKey || inKey.getKeyCode() == juce::KeyPress::backspaceKey)
    {
        DeleteSelectedRows(params);
        UpdateMacroViews();
        return true;
    }
    if (inKey == juce::KeyPress('a', juce::ModifierKeys::ctrlModifier, 0) ||
        inKey == juce::KeyPress('A', juce::ModifierKeys::ctrlModifier, 0))
    {
        const bool select = rows > 0 && !IsRowSelected(0);
        for (std::size_t k = 0; k < rows; ++k)
            SetRowSelected(k, select);
        return true;
    }
    return false;
}

void MacroContentPanel::ListenToEnvelope(SmartComponent& ioEnvelope)
{
    ioEnvelope.AddListener(this);
    for (juce::Component* child : ioEnvelope.getChildren())
        if (auto* smart = dynamic_cast<SmartComponent*>(child))
            ListenToEnvelope(*smart);
}

void MacroContentPanel::EnvelopeChildren::componentChildrenChanged(juce::Component& ioComponent)
{
    if (auto* envelope = dynamic_cast<SmartComponent*>(&ioComponent))
        mPanel.ListenToEnvelope(*envelope);
}

int MacroContentPanel::EnvelopeRowOf(const juce::Component* inComponent, std::size_t inRows) const
{
    for (std::size_t k = 0; k < std::min(inRows, mRows.size()); ++k)
        if (const SmartComponent* envelope = mRows[k].mMacroEnv;
            envelope != nullptr && (envelope == inComponent || envelope->isParentOf(inComponent)))
            return static_cast<int>(k);
    return -1;
}

int MacroContentPanel::RangeOrCurveRowOf(const juce::Component* inComponent, std::size_t inRows) const
{
    for (std::size_t k = 0; k < std::min(inRows, mRows.size()); ++k)
        if (mRows[k].mMinSlider == inComponent || mRows[k].mMaxSlider == inComponent)
            return static_cast<int>(k);
    return EnvelopeRowOf(inComponent, inRows);
}

void MacroContentPanel::OnMouseDown(SmartComponent* inComponent, const juce::MouseEvent&)
{
    for (std::size_t k = 0; k < mRows.size(); ++k)
        if (mRows[k].mButton == inComponent)
        {
            mPressedRow = static_cast<int>(k);
            mPressedRowWasSelected = IsRowSelected(k);
            return;
        }
    std::vector<MacroRowParams> params;
    if (!EditedRows(params))
        return;
    const int row = RangeOrCurveRowOf(inComponent, ActiveRowCount(params));
    if (row < 0)
        return;
    // The range and the curve are the panel's own parameters, which the host
    // does not know; what it hears of a drag is the destination moving. A
    // gesture on the minimum would leave those moves outside any gesture of
    // the host's, which a host recording touch automation drops or writes as
    // stray points: the gesture is opened on the destination, once per drag.
    std::int32_t target = -1;
    if (mGestureTarget != -1 ||
        !mModel.GetMappingTarget(params[static_cast<std::size_t>(row)].mOwner, static_cast<std::size_t>(row), target) ||
        target == -1)
        return;
    mGestureTarget = target;
    mModel.BeginEdit(target);
}

void MacroContentPanel::OnMouseUp(SmartComponent*, const juce::MouseEvent&)
{
    if (const std::int32_t target = std::exchange(mGestureTarget, -1); target != -1)
        mModel.EndEdit(target);
}

void MacroContentPanel::OnSmartComponentDeleted(SmartComponent* inComponent)
{
    // A point or segment removed from a curve leaves the rows as they are:
    // forgotten, every row would be gone while the panel still shows them,
    // and its clicks and keys would do nothing, with no sign why, until the
    // editor is built again.
    for (const Row& row : mRows)
        if (row.mMacroEnv != nullptr && row.mMacroEnv != inComponent && row.mMacroEnv->isParentOf(inComponent))
            return;
    if (inComponent == mAddDestination)
        mAddDestination = nullptr;
    if (inComponent == mAssignBanner)
        mAssignBanner = nullptr;
    ForgetWidgets();
}

} // namespace Vorlake::JuceVorlakeLib
