// One row of the first-generation sample lists: a bank folder, a sample file
// or the slot's default sample. It shows its text, an optional logo glyph on
// its left (factory banks) and a remove button on its right that appears only
// while the pointer is over the row.
#pragma once

#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/MouseEnterGroup.h"
#include "DeclarativeUI/SmartComponent.h"

#include <string>

namespace Vorlake::JuceVorlakeLib
{
class Button;

// The look a list hands to every one of its rows.
struct SampleBrowserItemStyle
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
    float cornerSize = 0.0f;
    bool showExtension = true;
    // Read once per fill from the authoring marker file: in the sound-designer
    // mode every row gets a remove button.
    bool soundDesignerMode = false;
};

class SampleBrowserItem : public DeclarativeUI::SmartComponent,
                          public DeclarativeUI::ISmartComponentListener,
                          public MouseEnterGroup
{
public:
    // The list that can remove a row.
    class Container
    {
    public:
        virtual ~Container() = default;
        virtual void RequestRemove(SampleBrowserItem* inItem) = 0;
    };

    SampleBrowserItem(const std::string& inName, bool inReadOnly, bool inShowLogo,
                      const SampleBrowserItemStyle& inStyle, bool inIsDefault);
    ~SampleBrowserItem() override;

    // The sound-designer mode of the authoring marker file.
    static bool IsSoundDesignerModeOn();

    void ApplyStyle(const SampleBrowserItemStyle& inStyle);
    void SetColours(juce::Colour inText, juce::Colour inBorder);

    void LayoutChildren() override;
    void focusLost(FocusChangeType inCause) override;
    void GroupEntered(const juce::MouseEvent& inEvent) override;
    void GroupExited(const juce::MouseEvent& inEvent) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void OnSmartComponentDeleted(DeclarativeUI::SmartComponent* inComponent) override;

    std::string GetItemName() const { return getName().toStdString(); }
    bool IsReadOnly() const { return mReadOnly; }
    bool IsDefault() const { return mIsDefault; }
    Button* GetRemoveButton() const { return mRemoveButton; }
    DeclarativeUI::SmartComponent* GetLogo() const { return mLogo; }
    void SetContainer(Container* inContainer) { mContainer = inContainer; }
    Container* GetContainer() const { return mContainer; }

private:
    void LayoutTextArea();

    bool mSavedWantsFocus = false;
    bool mReadOnly;
    bool mIsDefault;
    Button* mRemoveButton = nullptr;
    DeclarativeUI::SmartComponent* mLogo = nullptr;
    Container* mContainer = nullptr;
    int mTextIndent = 0;
};

} // namespace Vorlake::JuceVorlakeLib
