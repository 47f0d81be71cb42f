// The "Validation" page: the findings of the last validation in an "Errors "
// and a "Warnings " frame, one collapsible group per finding type and one
// line per finding, with the fixes, the double-click that opens a preset, the
// help texts and the results export.
#pragma once

#include "SoundDesignManager/SDLookAndFeel.h"
#include "SoundDesignManager/SoundDesignerModeController.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib::SoundDesignManager
{

class GroupPresetToValidate;
class TabPresetValidator;

class CustomLabelListener : public juce::Label
{
public:
    CustomLabelListener(GroupPresetToValidate* inGroup, int inRow, std::string inPath);
    void mouseDown(const juce::MouseEvent& inEvent) override;
    void SetRow(int inRow, std::string inPath)
    {
        mRow = inRow;
        mPath = std::move(inPath);
    }

private:
    GroupPresetToValidate* mGroup;
    int mRow;
    std::string mPath;
};

class LinePresetToValidate : public juce::Component, public juce::Button::Listener
{
public:
    LinePresetToValidate(const Finding& inFinding, GroupPresetToValidate* inGroup, bool inAllowFix, int inRow);
    ~LinePresetToValidate() override;
    void SetFinding(const Finding& inFinding, int inRow);
    void SetSelected(bool inSelected);
    void resized() override;
    void buttonClicked(juce::Button* inButton) override;

private:
    SDLookAndFeel mLookAndFeel;
    Finding mFinding;
    GroupPresetToValidate* mGroup;
    bool mAllowFix;
    int mRow;
    CustomLabelListener mLabel;
    juce::TextButton mFix{"Fix"};
};

class GroupPresetToValidate : public juce::Component, public juce::ListBoxModel, public juce::Button::Listener
{
public:
    static constexpr int kFixAllWidth = 40;
    static constexpr int kTitleHeight = 20;
    static constexpr int kRowHeight = 25;
    static constexpr int kToggleSize = 12;

    GroupPresetToValidate(std::int32_t inType, std::vector<Finding> inFindings, bool inAllowFix,
                          SoundDesignerModeController* inController, int inWidth, int inHeight,
                          TabPresetValidator* inTab);
    ~GroupPresetToValidate() override;

    std::function<void()> mResizeCallback;

    int getNumRows() override { return static_cast<int>(mFindings.size()); }
    void paintListBoxItem(int inRow, juce::Graphics& g, int inWidth, int inHeight, bool inSelected) override;
    juce::Component* refreshComponentForRow(int inRow, bool inSelected, juce::Component* inExisting) override;
    void resized() override;
    void buttonClicked(juce::Button* inButton) override;
    void mouseEnter(const juce::MouseEvent& inEvent) override;
    void mouseExit(const juce::MouseEvent& inEvent) override;
    // What the pointer entering (or leaving) "Fix All" does: the type's help
    // text on the info bar, or the status back.
    void SetHelpShown(bool inShown);
    juce::ToggleButton& GetExpandToggle() { return mExpand; }

    juce::ListBox& GetList() { return mList; }
    SoundDesignerModeController* GetController() const { return mController; }
    TabPresetValidator* GetTab() const { return mTab; }
    bool HasFixAll() const { return mFixAll != nullptr; }
    juce::TextButton* GetFixAll() const { return mFixAll.get(); }
    const std::vector<Finding>& GetFindings() const { return mFindings; }
    std::int32_t GetType() const { return mType; }

private:
    SDLookAndFeel mLookAndFeel;
    TabPresetValidator* mTab;
    bool mAllowFix;
    SoundDesignerModeController* mController;
    std::int32_t mType;
    std::vector<Finding> mFindings;
    juce::ListBox mList;
    juce::ToggleButton mExpand;
    int mSavedHeight = 0;
    std::unique_ptr<juce::TextButton> mFixAll;
    juce::Label mTitle;
    std::string mHelpText;
};

class PresetValidatorContainer : public juce::Component
{
public:
    void Clear();
    void Add(std::unique_ptr<GroupPresetToValidate> inGroup);
    const std::vector<std::unique_ptr<GroupPresetToValidate>>& GetGroups() const { return mGroups; }
    int TotalHeight() const;
    void LayOut(int inWidth);

private:
    std::vector<std::unique_ptr<GroupPresetToValidate>> mGroups;
};

class TabPresetValidator : public juce::Component, public juce::Button::Listener, public ObserverSoundDesigner
{
public:
    // Answers the results chooser with a file, or nothing when dismissed;
    // null restores the toolkit's chooser.
    using FileChooserProvider = std::function<std::optional<std::string>(const std::string& inTitle)>;
    static void SetFileChooserProvider(FileChooserProvider inProvider);

    TabPresetValidator(SoundDesignerModeController* inController, int inWidth, int inHeight);
    ~TabPresetValidator() override;

    void OnPackSelected() override {}
    void OnTaskFinished(int& ioCurrentTab) override;
    void Rebuild();
    void resized() override;
    void paint(juce::Graphics& g) override;
    void buttonClicked(juce::Button* inButton) override;
    // Writes the results file; false (and the error status) when it cannot be written.
    bool ExportResults(const std::string& inFile);
    // One selected row in the whole tab.
    void DeselectOthers(GroupPresetToValidate* inKeep);

    PresetValidatorContainer& GetErrors() { return mErrorsContainer; }
    PresetValidatorContainer& GetWarnings() { return mWarningsContainer; }
    juce::GroupComponent& GetErrorsFrame() { return mErrorsFrame; }
    juce::GroupComponent& GetWarningsFrame() { return mWarningsFrame; }
    juce::TextButton& GetExportButton() { return mExport; }

private:
    void Fill(PresetValidatorContainer& ioContainer, const FindingTable& inTable);

    SDLookAndFeel mLookAndFeel;
    juce::GroupComponent mWarningsFrame{"Warnings", "Warnings "};
    juce::GroupComponent mErrorsFrame{"Errors", "Errors "};
    juce::Viewport mWarningsViewport;
    juce::Viewport mErrorsViewport;
    PresetValidatorContainer mWarningsContainer;
    PresetValidatorContainer mErrorsContainer;
    juce::TextButton mExport{"Export"};
    SoundDesignerModeController* mController;
    juce::Colour mBackground{0xFF27272d};
    std::unique_ptr<juce::FileChooser> mChooser;
};

} // namespace Vorlake::JuceVorlakeLib::SoundDesignManager
