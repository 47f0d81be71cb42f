// The floating box that shows the current tooltip or status message next to
// the widget it describes (its anchor). Either a built-in bubble (a rounded box
// with a pointer towards the anchor and one centred line of text, sized to the
// text) or a template component named by the anchor, whose name and value
// children are filled in. The owner (the editor's message manager) places it,
// chooses the template and hands it the messages.
//
// A marker file "tooltipmode.txt" in the maker's folder below the machine-wide
// program-data folder switches on the designer mode, which appends the unit and
// the numeric value of the parameter to every bubble text.
//
// Message thread only.
#pragma once

#include "widgets/display/OpenGLRenderedSmartComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <climits>
#include <string>
#include <unordered_map>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{

// One message the owner passes: the shown texts of one parameter.
struct TooltipMessage
{
    // The parameter the texts are of; -1 for a text that is of none.
    int mParamId = -1;
    std::string mName;
    std::string mValueText;
    // Transparent white: the tooltip's own text colour.
    juce::Colour mColour{DeclarativeUI::SmartComponent::kUnsetColour};
    bool mHighlighted = false;
    std::string mNumericText;
    std::string mUnitText;
};

class TooltipComponent : public OpenGLRenderedSmartComponent, public juce::Timer
{
public:
    // A template in use: the component (owned by the GUI tree) and its two text children.
    struct TemplateEntry
    {
        DeclarativeUI::SmartComponent* mComponent = nullptr;
        DeclarativeUI::SmartComponent* mNameChild = nullptr;
        DeclarativeUI::SmartComponent* mValueChild = nullptr;
    };

    static constexpr const char* kMarkerFile = "tooltipmode.txt";

    explicit TooltipComponent(const std::string& inName);
    ~TooltipComponent() override;

    // The widget the tooltip now describes (null: none); takes its placement
    // attributes, lets the next bubble choose its side again and repositions.
    void SetAnchor(DeclarativeUI::SmartComponent* inAnchor);
    // The template to show instead of the bubble (null: the bubble).
    void SetTemplate(DeclarativeUI::SmartComponent* inTemplate);
    // Shows the first highlighted message, else the first one.
    void ShowMessages(const std::vector<TooltipMessage>& inMessages);
    // Places the tooltip beside its anchor inside its parent.
    void Reposition();

    void PaintContent(juce::Graphics& ioGraphics) override;
    // The owner starts the timer and tests whether it runs.
    void timerCallback() override { stopTimer(); }

    // The marker file's path below a program-data folder.
    static std::string MarkerPath(const std::string& inProgramDataFolder);

    bool IsTooltipMode() const { return mTooltipMode; }
    bool IsOnLeft() const { return mOnLeft; }
    float GetArrowDepth() const { return mArrowDepth; }
    const TemplateEntry& GetCurrentTemplate() const { return mCurrentTemplate; }

    juce::Colour mTextColour{0xFFFFFFFFu};
    juce::Colour mBackgroundColour{0xFF000000u};

private:
    float mBubbleHeight = 0.0f;
    float mArrowInset = 0.0f;
    float mArrowDepth = 0.0f;
    DeclarativeUI::SmartComponent* mAnchor = nullptr;
    juce::Point<int> mPopupPosition{INT_MAX, INT_MAX};
    bool mOnLeft = false;
    bool mChooseSideAgain = true;
    float mOffsetXLeft = 0.0f;
    float mOffsetX = 0.0f;
    float mOffsetY = 0.0f;
    bool mTooltipMode = false;
    std::unordered_map<std::string, TemplateEntry> mTemplates;
    TemplateEntry mCurrentTemplate;
};

} // namespace Vorlake::JuceVorlakeLib
