#include "SoundDesignManager/TabUtils.h"

#include "Preset/InstrumentCatalog.h"
#include "PresetBrowser/PresetBrowserController.h"
#include "SoundDesignManager/SDUtilities.h"
#include "basictools/Log.h"
#include "basictools/StringUtils.h"

#include <cstdlib>
#include <set>

namespace Vorlake::JuceVorlakeLib::SoundDesignManager
{

namespace
{
constexpr const char* kValueCharacters = "0123456789.";
constexpr int kValueLength = 10;
constexpr const char* kTaskRunning = "A task is running. Wait or cancel it";

// Operator box text -> filter comparison; -1 for none.
int ComparisonOf(const juce::String& inOperator)
{
    if (inOperator == "==")
        return FilterComparison::Equal;
    if (inOperator == ">=")
        return FilterComparison::GreaterOrEqual;
    if (inOperator == "<=")
        return FilterComparison::LessOrEqual;
    if (inOperator == ">")
        return FilterComparison::Greater;
    if (inOperator == "<")
        return FilterComparison::Less;
    if (inOperator == "!=")
        return FilterComparison::NotEqual;
    return -1;
}

bool IsAssignment(const juce::String& inOperator)
{
    return inOperator == "=" || inOperator == "New";
}
} // namespace

TabUtils::TabUtils(SoundDesignerModeController& inController)
    : mController(&inController), mParameterField(inController)
{
    const auto label = [this](juce::Label& ioLabel, const char* inText) {
        ioLabel.setText(inText, juce::dontSendNotification);
        addAndMakeVisible(ioLabel);
    };
    const juce::Colour green(0xFF008000);
    label(mAffixLabel, "Add/Remove affix");
    addAndMakeVisible(mAffixField);
    mPositionBox.addItem("Prefix", 1);
    mPositionBox.addItem("Suffix", 2);
    SetUpBox(mPositionBox);
    mActionBox.addItem("Add", 1);
    mActionBox.addItem("Remove", 2);
    SetUpBox(mActionBox);
    SetUpButton(mAffixButton, "OK", green);
    label(mFormatLabel, "Format Name");
    SetUpButton(mFormatButton, "AAA -> Aaa", green);
    SetUpButton(mCheckButton, "Check", juce::Colour(0xFF47464D));
    label(mParameterLabel, "Get/Set Parameter");
    mParameterField.SetPartSelector(0);
    addAndMakeVisible(mParameterField);
    mOperatorBox.addSectionHeading("Get");
    int id = 1;
    for (const char* op : {"==", ">=", "<=", ">", "<", "!="})
        mOperatorBox.addItem(op, id++);
    mOperatorBox.addSeparator();
    mOperatorBox.addSectionHeading("Set");
    mOperatorBox.addItem("=", 7);
    mOperatorBox.addItem("New", 8);
    SetUpBox(mOperatorBox);
    mOperatorBox.addListener(this);
    mValueField.setInputRestrictions(kValueLength, kValueCharacters);
    addAndMakeVisible(mValueField);
    SetUpButton(mGetSetButton, "GET", green);
    SetUpButton(mResetButton, "Reset RL", juce::Colour(0xFFFFA500));
    label(mInstrumentLabel, "Set Instrument ID");
    mInstrumentBox.setTextWhenNothingSelected("Instrument");
    for (std::uint32_t row = 0; row + 1 < kInstrumentCount; ++row)
        if (const std::string name = InstrumentCatalog::GetName(row); !name.empty())
            mInstrumentBox.addItem(juce::String::fromUTF8(name.c_str()), static_cast<int>(row) + 1);
    SetUpBox(mInstrumentBox);
    SetUpButton(mInstrumentButton, "SET", green);
    label(mMacroResetLabel, "Reset Macros");
    label(mMacroRenameLabel, "Rename Macros");
    const std::array<const char*, 5> macroTexts = {"All", "1", "2", "3", "4"};
    for (std::size_t k = 0; k < macroTexts.size(); ++k)
    {
        SetUpButton(mMacroResetButtons[k], macroTexts[k], green);
        SetUpButton(mMacroRenameButtons[k], macroTexts[k], green);
    }
    SetUpButton(mMacroFormatButton, "Reformat All", green);
    label(mDesignerLabel, "Designers");
    mDesignerBox.addItem("ALL", 1);
    mDesignerBox.addSeparator();
    std::set<std::string> designers;
    try
    {
        for (const PresetDataId& preset : mController->GetAllPresets())
            designers.insert(preset.mSoundDesigner);
    }
    catch (const std::exception& e)
    {
        // Without the browser controller the box offers "ALL" only.
        CLog::Write("common", kLogWarning, "[SoundDesign] no designers for the Utilities tab: ", e.what());
    }
    int position = 0;
    for (const std::string& designer : designers)
    {
        ++position;
        if (!designer.empty())
            mDesignerBox.addItem(juce::String::fromUTF8(designer.c_str()), 1 + position);
    }
    mDesignerBox.setJustificationType(juce::Justification::centred);
    addAndMakeVisible(mDesignerBox);
    mDesignerBox.addListener(this);
    // An effect product whose variations the browser does not show turns
    // its presets into variations from here.
    const std::int32_t product = mController->GetInstrumentId();
    const auto& variations = InstrumentVariations();
    const auto entry = product >= 0 ? variations.find(static_cast<std::uint32_t>(product)) : variations.end();
    if (entry != variations.end() && !entry->second.flag &&
        InstrumentCatalog::GetCategory(static_cast<std::uint32_t>(product)) == InstrumentCategory::Effects)
    {
        mHasVariationRow = true;
        label(mVariationLabel, "Target variation : ");
        for (std::size_t k = 0; k < entry->second.names.size(); ++k)
            if (!entry->second.names[k].empty())
                mVariationBox.addItem(juce::String::fromUTF8(entry->second.names[k].c_str()), static_cast<int>(k) + 1);
        SetUpBox(mVariationBox);
        SetUpButton(mVariationButton, "Convert to variation", green);
    }
    mController->AddObserver(this);
}

TabUtils::~TabUtils()
{
    const auto release = [](juce::TextButton& ioButton) { ioButton.setLookAndFeel(nullptr); };
    for (juce::TextButton* button : {&mAffixButton, &mFormatButton, &mCheckButton, &mGetSetButton, &mResetButton,
                                     &mInstrumentButton, &mMacroFormatButton, &mVariationButton})
        release(*button);
    for (std::size_t k = 0; k < mMacroResetButtons.size(); ++k)
    {
        release(mMacroResetButtons[k]);
        release(mMacroRenameButtons[k]);
    }
}

void TabUtils::SetUpButton(juce::TextButton& ioButton, const juce::String& inText, juce::Colour inColour)
{
    ioButton.setButtonText(inText);
    ioButton.setVisible(true);
    ioButton.addListener(this);
    ioButton.setColour(juce::TextButton::buttonColourId, inColour);
    ioButton.setColour(juce::TextButton::textColourOffId, juce::Colour(0xFFFFFFFF));
    ioButton.setLookAndFeel(&mLookAndFeel);
    addAndMakeVisible(ioButton);
}

void TabUtils::SetUpBox(juce::ComboBox& ioBox)
{
    ioBox.setJustificationType(juce::Justification::centred);
    ioBox.setSelectedId(1, juce::sendNotificationAsync);
    addAndMakeVisible(ioBox);
}

void TabUtils::paint(juce::Graphics& g)
{
    g.fillAll(mBackground);
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    g.setColour(juce::Colours::white);
    g.drawLine(0.f, h / 8.f, w, h / 8.f, static_cast<float>(mLineThickness));
}

void TabUtils::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    const int c = w / 5;
    const int f = w / 10;
    const int d = h / 32;
    // A control gets what is left of the page when it asks for more.
    const auto place = [w, h](juce::Component& ioPart, int inX, int inY, int inWidth, int inHeight) {
        const int x = std::min(inX, w);
        const int y = std::min(inY, h);
        ioPart.setBounds(x, y, std::min(inWidth, w - x), std::min(inHeight, h - y));
    };
    place(mAffixLabel, 0, 0, c, d);
    place(mAffixField, c, 0, f + c, d);
    place(mPositionBox, 2 * c + f, 0, c, d);
    place(mActionBox, 3 * c + f, 0, c, d);
    place(mAffixButton, 4 * c + f, 0, f, d);
    place(mFormatLabel, 0, 2 * d, c, d);
    place(mFormatButton, 2 * c + f, 2 * d, f, d);
    place(mInstrumentLabel, 0, 4 * d, c, d);
    place(mInstrumentBox, 2 * c + f, 4 * d, 2 * c, d);
    place(mInstrumentButton, 4 * c + f, 4 * d, f, d);
    place(mMacroResetLabel, 10, 8 * d, w / 4, d);
    place(mMacroRenameLabel, 10, 10 * d, w / 4, d);
    for (std::size_t k = 0; k < mMacroResetButtons.size(); ++k)
    {
        const int x = w / 4 + (static_cast<int>(k) * f) / 2;
        place(mMacroResetButtons[k], x, 8 * d, w / 20, d);
        place(mMacroRenameButtons[k], x, 10 * d, w / 20, d);
    }
    place(mMacroFormatButton, w / 4 + 3 * f, 10 * d, (3 * f) / 2, d);
    place(mParameterLabel, 0, 12 * d, w, d + 2 * mLineThickness);
    const int row = 13 * d + 4;
    place(mCheckButton, 0, row, f, d);
    place(mParameterField, f, row, c, d);
    place(mOperatorBox, f + c, row, c, d);
    place(mValueField, f + 2 * c, row, c, d);
    place(mGetSetButton, f + 3 * c, row, f, d);
    place(mResetButton, 2 * f + 3 * c, row, f, d);
    if (mHasVariationRow)
    {
        place(mVariationLabel, 0, 17 * d + 4, c, d);
        place(mVariationBox, c, 17 * d + 4, f + c, d);
        place(mVariationButton, 2 * c + f, 17 * d + 4, c, d);
    }
    place(mDesignerLabel, 0, 19 * d + 4, c, d);
    place(mDesignerBox, c, 19 * d + 4, c, d);
}

void TabUtils::buttonClicked(juce::Button* inButton)
{
    // A failure (no browser controller) is said in the status, never thrown into the toolkit.
    try
    {
        Press(inButton);
    }
    catch (const std::exception& e)
    {
        mController->SetStatus(e.what(), StatusKind::Error);
        mController->UpdateInfoBar();
    }
}

void TabUtils::Press(juce::Button* inButton)
{
    SoundDesignerModeController* controller = mController;
    if (inButton == &mAffixButton)
    {
        const bool prefix = mPositionBox.getSelectedId() != 2;
        const bool add = mActionBox.getSelectedId() != 2;
        const std::string affix = mAffixField.getText().toStdString();
        controller->RunTask([controller, prefix, add, affix]() { controller->SetAffix(prefix, add, affix); }, true);
    }
    else if (inButton == &mFormatButton)
        controller->RunTask([controller]() { controller->FormatPresetNames(); }, true);
    else if (inButton == &mCheckButton)
    {
        controller->CheckSameInstrument();
        if (controller->IsAllSameInstrument())
            controller->SetStatus("All presets shared the same instrument", StatusKind::Success);
        else
            controller->SetStatus("All presets doesnt share the same instrument", StatusKind::Error);
        controller->UpdateInfoBar();
    }
    else if (inButton == &mResetButton)
        RefreshResultList();
    else if (inButton == &mGetSetButton)
        GetOrSetParameter();
    else if (inButton == &mInstrumentButton)
    {
        const std::string name = mInstrumentBox.getText().toStdString();
        if (name.empty())
        {
            // No instrument chosen: row 0 is no instrument, so nothing is changed.
            controller->SetStatus("Please choose an instrument", StatusKind::Error);
            controller->UpdateInfoBar();
            return;
        }
        const auto id = static_cast<std::int32_t>(InstrumentCatalog::GetIndexFromName(name));
        controller->RunTask([controller, id, name]() { controller->SetInstrumentId(id, name); }, true);
    }
    else if (inButton == &mVariationButton)
    {
        const std::string variation = mVariationBox.getText().toStdString();
        controller->RunTask([controller, variation]() { controller->ConvertToVariation(variation); }, true);
    }
    else if (inButton == &mMacroFormatButton)
        controller->RunTask([controller]() { controller->ReformatMacroNames(); }, true);
    else
        for (std::size_t k = 0; k < mMacroResetButtons.size(); ++k)
        {
            const SoundDesignerModeController::MacroSelector selector =
                k == 0 ? SoundDesignerModeController::MacroSelector()
                       : SoundDesignerModeController::MacroSelector(k - 1);
            if (inButton == &mMacroResetButtons[k])
                ResetMacrosNow(selector);
            else if (inButton == &mMacroRenameButtons[k])
                controller->RunTask([controller, selector]() { controller->RenameMacros(selector); }, true);
        }
}

void TabUtils::ResetMacrosNow(SoundDesignerModeController::MacroSelector inSelector)
{
    const int state = mController->GetTaskState();
    if (state != TaskState::Idle)
    {
        if (state == TaskState::Running)
        {
            mController->SetStatus(kTaskRunning, StatusKind::Warning);
            mController->UpdateInfoBar();
        }
        return;
    }
    SoundDesignerModeController* controller = mController;
    controller->RunTask([controller, inSelector]() { controller->ResetMacros(inSelector); }, false);
}

void TabUtils::RefreshResultList()
{
    mController->GetBrowserController().RefreshPresetList(false, false);
}

void TabUtils::GetOrSetParameter()
{
    RefreshResultList();
    const juce::String op = mOperatorBox.getText();
    const std::string name = mParameterField.GetTextEditor().getText().toStdString();
    const std::string value = mValueField.getText().toStdString();
    SoundDesignerModeController* controller = mController;
    if (IsAssignment(op))
    {
        const bool allowNew = op == "New";
        controller->RunTask([controller, name, value, allowNew]() { controller->SetParameter(name, value, allowNew); },
                            true);
        return;
    }
    if (value.empty() || !IsFloatString(value))
    {
        controller->SetStatus("Wrong value", StatusKind::Error);
        controller->UpdateInfoBar();
        controller->NotifyTaskFinished();
        return;
    }
    const int comparison = ComparisonOf(op);
    if (comparison < 0)
        return;
    const float reference = ParseFloatLikeStrtof(value);
    controller->RunTask(
        [controller, name, comparison, reference]() { controller->FilterByParameter(name, comparison, reference); },
        true);
}

void TabUtils::comboBoxChanged(juce::ComboBox* inBox)
{
    if (inBox == &mOperatorBox)
    {
        const bool assignment = IsAssignment(mOperatorBox.getText());
        const juce::String text = assignment ? "SET" : "GET";
        if (assignment)
            mValueField.setInputRestrictions(0, {});
        else
            mValueField.setInputRestrictions(kValueLength, kValueCharacters);
        if (mGetSetButton.getButtonText() != text)
        {
            mGetSetButton.setButtonText(text);
            mGetSetButton.repaint();
        }
    }
    else if (inBox == &mDesignerBox)
    {
        const std::string name = mDesignerBox.getText().toStdString();
        SoundDesignerModeController* controller = mController;
        controller->RunTask([controller, name]() { controller->FilterBySoundDesigner(name); }, true);
    }
}

} // namespace Vorlake::JuceVorlakeLib::SoundDesignManager
