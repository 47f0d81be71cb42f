// One row of the second-generation sample lists: a bank folder, a referenced
// folder, a sample file or the default sample. It shows its text, an optional
// glyph on its left (a bank, folder or sample mark, or in the folder explorer
// a folder-state mark beside a kind mark) and a remove button on its right
// that appears only while the pointer is over the row.
#pragma once

#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/MouseEnterGroup.h"
#include "DeclarativeUI/SmartComponent.h"

#include <cstdint>
#include <string>

namespace Vorlake::JuceVorlakeLib
{
class Button;

// The icon-font characters of the rows, in UTF-8.
namespace SampleGlyphs
{
inline constexpr const char* kSample = "\xEE\xA8\x96";      // U+EA16
inline constexpr const char* kFolder = "\xEE\xA7\xB2";      // U+E9F2
inline constexpr const char* kRemove = "\xEE\xA8\x8A";      // U+EA0A
inline constexpr const char* kFactoryBank = "\xEE\xA4\x80"; // U+E900
inline constexpr const char* kUserBank = "\xEE\xAA\x82";    // U+EA82
inline constexpr const char* kCollapsed = "\xEE\xA9\x88";   // U+EA48
inline constexpr const char* kExpanded = "\xEE\xA9\x86";    // U+EA46
} // namespace SampleGlyphs

// The look a list hands to every one of its rows.
struct NewSampleBrowserItemStyle
{
    juce::Font font;
    juce::Colour textColour{0xFFFFFFFFu};
    juce::Colour selectedTextColour{0xFFFFFFFFu};
    int justification = 1;
    int textIndent = 0;
    juce::Colour backgroundColour{0x00FFFFFFu};
    float borderThickness = 0.0f;
    juce::Colour borderColour{0x00FFFFFFu};
    juce::Colour selectedBorderColour{0x00FFFFFFu};
    juce::Colour fillColour{0x00FFFFFFu};
    juce::Colour selectedFillColour{0x00FFFFFFu};
    float cornerSize = 0.0f;
    bool showExtension = true;
    bool displayIcon = true;
    float itemHeight = 0.0f;
    float fontSize = 14.0f;
    float renderScale = 1.0f;
    float paddingX = -1.0f;
    float paddingY = -1.0f;
    std::string sampleIcon = SampleGlyphs::kSample;
    std::string folderIcon = SampleGlyphs::kFolder;
    // Read from the authoring marker file at every refill: in the
    // sound-designer mode factory rows get a remove button too.
    bool soundDesignerMode = false;
};

class NewSampleBrowserItem : public DeclarativeUI::SmartComponent,
                             public DeclarativeUI::ISmartComponentListener,
                             public MouseEnterGroup
{
public:
    // The list that can remove a row.
    class Container
    {
    public:
        virtual ~Container() = default;
        virtual void RequestRemove(NewSampleBrowserItem* inItem) = 0;
    };

    NewSampleBrowserItem(const std::string& inName, bool inIsFactory, bool inBankGlyphs,
                         const NewSampleBrowserItemStyle& inStyle, bool inIsDefault, bool inIsFolder,
                         bool inExplorerIcons);
    ~NewSampleBrowserItem() override;

    void ApplyStyle(const NewSampleBrowserItemStyle& inStyle);
    void SetColours(juce::Colour inText, juce::Colour inBorder, juce::Colour inFill, juce::Colour inBackground);
    // The folder-state glyph of an explorer folder row.
    void SetExpandedGlyph(bool inExpanded);

    void LayoutChildren() override;
    void GroupEntered(const juce::MouseEvent& inEvent) override;
    void GroupExited(const juce::MouseEvent& inEvent) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void OnSmartComponentDeleted(DeclarativeUI::SmartComponent* inComponent) override;

    std::string GetItemName() const { return getName().toStdString(); }
    Button* GetRemoveButton() const { return mRemoveButton; }
    DeclarativeUI::SmartComponent* GetLogo() const { return mLogo; }
    DeclarativeUI::SmartComponent* GetExplorerIcon() const { return mExplorerIcon; }
    DeclarativeUI::SmartComponent* GetFolderIcon() const { return mFolderIcon; }

    bool mIsFactory = false;
    bool mIsDefault = false;
    bool mIsFolder = false;
    bool mCollapseRequested = false;
    bool mExpandRequested = false;
    bool mExpanded = false;
    std::int64_t mDepth = 0;
    Container* mContainer = nullptr;

private:
    DeclarativeUI::SmartComponent* MakeGlyph(const std::string& inSuffix, const std::string& inText);
    void LayoutTextArea();

    DeclarativeUI::SmartComponent* mFolderIcon = nullptr;
    Button* mRemoveButton = nullptr;
    DeclarativeUI::SmartComponent* mLogo = nullptr;
    DeclarativeUI::SmartComponent* mExplorerIcon = nullptr;
    int mTextIndent = 0;
};

} // namespace Vorlake::JuceVorlakeLib
