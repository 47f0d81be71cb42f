// The two panels of the tutorials: the list of tutorials by category (which
// also drives the Close, Next and Previous buttons of the tutorial text box)
// and the column of the current step's texts and images.
#pragma once

#include "Tutorials/TutorialFile.h"

#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/SmartComponent.h"

#include "basictools/XmlTools.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
class Button;

namespace DeclarativeUI
{
class SShared;
class UIBuilder;
} // namespace DeclarativeUI

namespace Tutorials
{
class TutorialAction;

struct TutoTextStyle
{
    juce::Font mFont;
    float mFontSize = 26.0f;
    juce::Colour mColour = juce::Colours::white;
    float mTextY = 8.0f;
    float mTextX = 0.0f;
    bool mUppercase = false;
};
using TutoTextStyles = std::array<TutoTextStyle, kStyleCount>;

// The first child element named after each style sets it; with inWithX the
// left indent is read (and required) too.
void ReadTutoTextStyles(const XmlNode& inNode, DeclarativeUI::SShared& ioShared, bool inWithX,
                        TutoTextStyles& ioStyles);
// The height of the text laid out as justified lines in the width.
float MeasureTextHeight(const std::string& inText, const juce::Font& inFont, float inWidth,
                        juce::Justification inJustification);

class TutoListComponent : public DeclarativeUI::SmartComponent, public DeclarativeUI::ISmartComponentListener
{
public:
    struct Row
    {
        std::unique_ptr<DeclarativeUI::SmartComponent> mHeader;
        std::vector<std::unique_ptr<Button>> mButtons;
    };

    explicit TutoListComponent(const std::string& inTitle);
    ~TutoListComponent() override;
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inTitle);

    void InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared) override;
    // Finds "tuto_TextBox" and its step counter and buttons, and listens to
    // the buttons; throws when one is missing.
    void BindTextBox(DeclarativeUI::SShared& ioShared);
    void SetCategory(const std::string& inName, const std::vector<std::string>& inTutorials);
    void LayoutList();
    void LayoutChildren() override { LayoutList(); }
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void OnSmartComponentDeleted(DeclarativeUI::SmartComponent* inComponent) override;

    // Binds the runtime directly (the lookup of InitAfterAllGUILoaded does it
    // in the editor).
    void SetTutorialAction(TutorialAction* inAction) { mTutorialAction = inAction; }
    TutorialAction* GetTutorialAction() const { return mTutorialAction; }
    const std::vector<Row>& GetRows() const { return mTutorialRows; }
    DeclarativeUI::SmartComponent* GetTitleLabel() const { return mTitleLabel.get(); }
    TutoTextStyles& GetStyles() { return mStyles; }

    DeclarativeUI::SmartComponent* mTextBox = nullptr;
    // Children of the list's tree: one destroyed before the list (a build that
    // stopped half-way) is not told to forget the list.
    juce::Component::SafePointer<DeclarativeUI::SmartComponent> mNextButton;
    juce::Component::SafePointer<DeclarativeUI::SmartComponent> mPrevButton;
    juce::Component::SafePointer<DeclarativeUI::SmartComponent> mCloseButton;
    DeclarativeUI::SmartComponent* mStepsLabel = nullptr;
    std::string mNextLabel;

private:
    void AddTutorialButton(Row& ioRow, const std::string& inName);
    void RemoveRow(std::size_t inIndex);

    std::vector<Row> mTutorialRows;
    bool mLayingOut = false;
    std::unique_ptr<DeclarativeUI::SmartComponent> mTitleLabel;
    TutorialAction* mTutorialAction = nullptr;
    TutoTextStyles mStyles;
};

class TutoTextDisplay : public DeclarativeUI::SmartComponent
{
public:
    explicit TutoTextDisplay(const std::string& inTitle);
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inTitle);

    void SetItems(std::vector<TutoText> inItems) { mItems = std::move(inItems); }
    const std::vector<TutoText>& GetItems() const { return mItems; }
    void LayoutItems();
    void LayoutChildren() override { LayoutItems(); }
    TutoTextStyles& GetStyles() { return mStyles; }

private:
    std::vector<TutoText> mItems;
    TutoTextStyles mStyles;
    bool mLayingOut = false;
};

} // namespace Tutorials
} // namespace Vorlake::JuceVorlakeLib
