#include "PresetBrowser/ActiveFiltersComponent.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/SShared.h"
#include "PresetBrowser/ActiveFiltersModel.h"
#include "PresetBrowser/SmartFilledComponentSignals.h"
#include "PresetBrowser/SmartSearchBar.h"

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

// The row as the model's component: the model fills it with the chip names.
class ActiveFiltersComponent::ChipRow : public IFilterEntryList
{
public:
    explicit ChipRow(ActiveFiltersComponent& ioRow) : mRow(ioRow) {}
    void Fill(const std::vector<std::string>& inNames) override { mRow.Fill(inNames); }
    std::string GetListName() const override { return mRow.getName().toStdString(); }
    std::vector<std::string> GetSelectedNames() const override { return mRow.GetEntries(); }
    std::vector<std::string> GetAllNames() const override { return mRow.GetEntries(); }
    bool IsEntrySelected(const std::string& /*inName*/) const override { return true; }

private:
    ActiveFiltersComponent& mRow;
};

ActiveFiltersComponent::ActiveFiltersComponent(const std::string& inName, const SmartFilledSettings& inSettings)
    : SimpleFilledComponent(inName, inSettings), mRow(std::make_unique<ChipRow>(*this))
{
    setDescription(kAccessibilityDescription);
}

ActiveFiltersComponent::~ActiveFiltersComponent()
{
    SetModel(nullptr);
}

std::unique_ptr<SmartComponent> ActiveFiltersComponent::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                               const std::string& inName)
{
    return std::make_unique<ActiveFiltersComponent>(inName, SmartFilledSettings::Read(inNode, ioBuilder.GetShared()));
}

void ActiveFiltersComponent::SetModel(ActiveFiltersModel* inModel)
{
    if (mModel != nullptr && mModel->GetComponent() == mRow.get())
        mModel->SetComponent(nullptr);
    mModel = inModel;
    if (mModel == nullptr)
        return;
    mModel->SetComponent(mRow.get());
    Fill(mModel->GetNames());
}

void ActiveFiltersComponent::OnElementUpdated(EditableButton& ioElement, const std::string& /*inName*/,
                                              bool /*inSelected*/, bool /*inMatching*/)
{
    ioElement.SetToggleState(false);
    const std::size_t shown = GetShownCount();
    const bool last = shown > 0 && &ioElement == &GetElement(shown - 1);
    const bool clearAll = last && mSettings.mLastElement;
    // A chip shows the cross a click on it answers; elements are reused, so
    // the one that now reads "Clear all" hides the cross it had as a chip.
    if (mSettings.mCross && !clearAll)
        ioElement.AddDeleteButton(EditableButton::kCloseGlyph);
    if (Button* cross = ioElement.GetDeleteButton())
    {
        cross->setVisible(!clearAll);
        if (mSettings.mTextColourActive != kUnsetArgb)
            cross->SetLookColour(kTextColour, kNormalLook, juce::Colour(mSettings.mTextColourActive));
    }
    if (clearAll)
    {
        // The extra element is a plain button, hidden while no chip precedes it.
        ioElement.SetMomentary(true);
        // The list's text colour, else the look-and-feel's: unset, it would
        // be transparent and the element's text invisible.
        juce::uint32 text = ListTextColour();
        if (juce::Colour(text).getAlpha() == 0)
            text = getLookAndFeel().findColour(juce::Label::textColourId).getARGB();
        SetChipTextColour(ioElement, text);
        if (shown == 1)
            ioElement.setVisible(false);
        return;
    }
    ioElement.SetMomentary(false);
    if (mSettings.mTitleTextColour != kUnsetArgb)
        SetChipTextColour(ioElement, mSettings.mTitleTextColour);
}

void ActiveFiltersComponent::SetChipTextColour(EditableButton& ioElement, juce::uint32 inColour)
{
    // As the colour of both states, then applied: the element re-applies its
    // state colours when the pointer leaves it, and a colour set on the look
    // alone would give way to the list's entry colour after the first hover.
    ioElement.SetStateTextColours(inColour, inColour);
    ioElement.ApplyStateColours(ioElement.GetToggleState());
    ioElement.SetLookColour(kTextColour, kHoverLook, juce::Colour(inColour));
}

void ActiveFiltersComponent::onSmartComponentClicked(SmartComponent* inComponent, const juce::MouseEvent& /*inEvent*/)
{
    const std::optional<std::size_t> index = IndexOf(inComponent);
    if (!index)
        return;
    const std::size_t shown = GetShownCount();
    if (mSettings.mLastElement && shown > 0 && *index == shown - 1)
    {
        SignalHolders::Emit(mSignals->mLastAdditionalElementClicked);
        return;
    }
    if (mModel == nullptr || *index >= shown)
        return;
    // The chip of this text at this place: equal texts of two categories are
    // two chips, and only the clicked one goes.
    const EditableButton& clicked = GetElement(*index);
    for (std::size_t i = 0; i < shown; ++i)
    {
        const EditableButton& element = GetElement(i);
        if (element.GetText() == clicked.GetText() && element.getX() == clicked.getX() &&
            element.getY() == clicked.getY())
        {
            mModel->Remove(static_cast<int>(i), true);
            // The row shows what is left (the removal may have refilled it already).
            if (mModel != nullptr && mModel->GetComponent() == mRow.get())
                Fill(mModel->GetNames());
            return;
        }
    }
}

void ActiveFiltersComponent::OnFocusGained(SmartComponent* inComponent)
{
    SimpleFilledComponent::OnFocusGained(inComponent);
    // The keyboard focus looks like the pointer over the chip, and walking
    // the chips is the browser view's filter browsing.
    if (mModel != nullptr && dynamic_cast<EditableButton*>(inComponent) != nullptr)
    {
        inComponent->SetForcedHover(true);
        inComponent->repaint();
        if (IFilterOwner* owner = mModel->GetController())
            owner->SetBrowserFilterBrowsing(true);
    }
}

void ActiveFiltersComponent::OnFocusLost(SmartComponent* inComponent)
{
    SimpleFilledComponent::OnFocusLost(inComponent);
    if (mModel != nullptr && dynamic_cast<EditableButton*>(inComponent) != nullptr)
    {
        inComponent->SetForcedHover(false);
        inComponent->repaint();
    }
}

bool ActiveFiltersComponent::keyPressed(const juce::KeyPress& inKey)
{
    const std::size_t shown = GetShownCount();
    const juce::ModifierKeys mods = inKey.getModifiers();
    const bool plain = !mods.isShiftDown() && !mods.isCtrlDown() && !mods.isAltDown();
    const bool atLast = shown > 0 && GetFocusIndex() == shown - 1;
    const bool atFirst = GetFocusIndex() == 0;
    if ((plain && inKey.getKeyCode() == juce::KeyPress::rightKey && atLast) ||
        (!mods.isAnyModifierKeyDown() && inKey.getKeyCode() == juce::KeyPress::leftKey && atFirst))
    {
        FocusSearchBar(true);
        return true;
    }
    if (inKey.getKeyCode() == juce::KeyPress::tabKey)
    {
        FocusSearchBar(false);
        return true;
    }
    return SimpleFilledComponent::keyPressed(inKey);
}

void ActiveFiltersComponent::FocusSearchBar(bool inSelectAll)
{
    // Leaving the chips ends the browser view's filter browsing before the
    // search field takes the focus; the open filter panel stays (Escape
    // closes it), as the user may still be choosing filters in it.
    // The search field of the browser view whose filters the chips show, not
    // whichever search field comes first in the editor.
    IFilterOwner* owner = mModel != nullptr ? mModel->GetController() : nullptr;
    if (owner != nullptr)
        owner->SetBrowserFilterBrowsing(false);
    SmartSearchBar* bar = owner != nullptr ? owner->GetBrowserSearchBar() : nullptr;
    if (bar == nullptr || !bar->isVisible() || !bar->isShowing())
        return;
    bar->GrabEditorFocus();
    if (inSelectAll)
        bar->GetEditor().selectAll();
}

void ActiveFiltersComponent::InitAfterAllGUILoaded(SShared& ioShared)
{
    SimpleFilledComponent::InitAfterAllGUILoaded(ioShared);
    if (mModel == nullptr && getName() == "Active Filters")
        if (IFilterOwner* owner = ScopedFilterOwner::Find(ioShared))
            SetModel(owner->GetActiveFiltersModel());
}

} // namespace Vorlake::JuceVorlakeLib
