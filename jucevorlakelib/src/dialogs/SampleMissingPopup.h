// The popup listing every sample file that could not be found, each with a
// button to locate it (or, in copy mode, to re-import it into the folder the
// preset expects it in).
#pragma once

#include "DeclarativeUI/Builder/BuilderBases.h"
#include "Samples/ISamplesManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
class Button;
class TextBox;

namespace DeclarativeUI
{
class SShared;
}

struct SampleMissingPopupStyle
{
    juce::Colour mTextBoxTextColour;
    juce::Colour mTextBoxBackground;
    juce::Font mTextBoxFont;
    juce::Colour mButtonTextColour;
    juce::Colour mButtonBackground;
    juce::Colour mButtonHover;
    juce::Font mButtonFont;
};

class SampleMissingPopup : public DeclarativeUI::ATopLevelComponent,
                           public DeclarativeUI::ISmartComponentListener,
                           public ISamplesManager::IListener,
                           public juce::MessageListener
{
public:
    static constexpr const char* kTitle = "SampleMissingPopup";
    // Asks the user for a sample file (title, start path, patterns joined
    // with ";"); empty when cancelled. Tests and the UI probe inject one.
    using FileChooser = std::function<std::string(const std::string& inTitle, const std::string& inStart,
                                                  const std::string& inPatterns)>;

    struct Row
    {
        int mParamId;
        std::string mPath;
        std::unique_ptr<Button> mButton;
        std::unique_ptr<TextBox> mTextBox;
    };

    SampleMissingPopup(const std::string& inTitle, const SampleMissingPopupStyle& inStyle, bool inCopyNoRelocate);
    ~SampleMissingPopup() override;

    // Checks the title ("sample-missing-popup must have title=...") and reads the style.
    static std::unique_ptr<SampleMissingPopup> Create(const XmlNode& inNode, DeclarativeUI::SShared& ioShared);
    static SampleMissingPopupStyle ReadStyle(const XmlNode& inNode, DeclarativeUI::SShared& ioShared);
    // Null restores the system's file chooser.
    static void SetFileChooser(FileChooser inChooser);

    void AddSamplesManager(IEditorSamplesManager* inManager);
    void RemoveSamplesManager(ISamplesManager* inManager);

    // How a sample resolved, with the ids and codes as the popup keeps them.
    void OnSampleStatus(int inParamId, int inResultCode, const std::string& inPath);
    void SampleResolved(std::uint32_t inParamId, std::uint32_t inResultCode, const std::string& inFullPath) override
    {
        OnSampleStatus(static_cast<int>(inParamId), static_cast<int>(inResultCode), inFullPath);
    }
    void SamplesManagerDeleted(ISamplesManager* inManager) override;
    void SamplesManagerReplaced(ISamplesManager* inOld, ISamplesManager* inNew) override;

    void AddOrUpdateRow(int inParamId, const std::string& inPath);
    void RemoveRow(int inParamId);
    // Runs the file chooser for a row and hands the chosen file on.
    void LocateSample(int inParamId, const std::string& inMissingPath);

    void UpdateAfterChildrenLoading() override;
    void LayoutChildren() override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void handleMessage(const juce::Message& inMessage) override;

    const std::vector<Row>& GetRows() const { return mRows; }
    bool IsCopyMode() const { return mCopyNoRelocate; }
    const SampleMissingPopupStyle& GetStyle() const { return mStyle; }
    // The height the rows ask for at the current width.
    int WantedHeight() const;

private:
    IEditorSamplesManager* FindManager(int inParamId) const;
    void DropManager(ISamplesManager* inManager, bool inDetach);
    // Copy mode: the chosen file copied next to where the missing one was
    // expected; the chosen path when that is refused or fails.
    std::string CopyBesideMissing(const std::string& inChosen, const std::string& inMissing,
                                  const IEditorSamplesManager& inManager) const;

    std::vector<Row> mRows;
    std::vector<std::pair<IEditorSamplesManager*, std::vector<int>>> mManagers;
    bool mCopyNoRelocate;
    DeclarativeUI::SmartComponent* mTop = nullptr;
    DeclarativeUI::SmartComponent* mBottom = nullptr;
    DeclarativeUI::SmartComponent* mOkButton = nullptr;
    float mTopRatio = 0.0f;
    float mBottomRatio = 0.0f;
    float mRowRatio = 0.0f;
    float mTextBoxFontRatio = 0.0f;
    float mButtonFontRatio = 0.0f;
    SampleMissingPopupStyle mStyle;
    bool mLayoutInProgress = false;
    bool mStatusReported = false;
};

// Where a sample file may be written for a missing path: the folder the
// missing file was expected in joined with inFileName, when that lies
// inside one of inAllowedFolders (compared canonically; no ".." part); else
// empty. The missing path is read from a preset: without the check a preset
// could make the editor create folders and write files anywhere.
std::string SampleCopyTarget(const std::string& inMissingPath, const std::string& inFileName,
                             const std::vector<std::string>& inAllowedFolders);

} // namespace Vorlake::JuceVorlakeLib
