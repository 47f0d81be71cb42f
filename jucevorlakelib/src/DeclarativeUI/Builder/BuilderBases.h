// The widgets and actions the builder itself needs before their own widget
// layers exist: stand-ins for widgets and actions a tool cannot build, the
// message popup, tab groups, accessibility layers, the CPU meter, the
// parameter-change notifier and the log view.
#pragma once

#include "DeclarativeUI/Builder/ViewControlled.h"
#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/ReferencePosition.h"
#include "DeclarativeUI/SmartComponent.h"
#include "actions/AccessibilityLayers.h"
#include "actions/TabbedGroup.h"
#include "dialogs/IMessagePopup.h"
#include "widgets/display/LoggerOutputView.h"
#include "widgets/toplevel/ATopLevelComponent.h"
#include "widgets/toplevel/MessageManager.h"
#include "widgets/toplevel/TooltipManager.h"

#include "basictools/Log.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib::DeclarativeUI
{

// Takes the place of a widget that a tool cannot build (a product widget the
// GUI tool has no model for): an empty component that keeps the node's place
// in the tree. The first use of each tag logs.
class PlaceholderComponent : public SmartComponent
{
public:
    PlaceholderComponent(const std::string& inTitle, std::string_view inTag);
    const std::string& GetTag() const { return mTag; }
    // Logs "<tag> (<class>) is not available here" once per tag and process.
    static void LogOnce(std::string_view inKind, std::string_view inTag, std::string_view inClass);

private:
    std::string mTag;
};

// A popup with a title, a message and up to three buttons. Its parts come
// from the GUI XML ("<name> Title", "<name> Message", "<name> Buttons 1" ...);
// one without its title or its message fails the build.
class MessagePopup : public ATopLevelComponent, public IMessagePopup
{
public:
    static constexpr int kButtonCount = IMessagePopup::kButtonCount;
    static constexpr int kErrorType = 4;
    // Information icon, no message, only the first button.
    static constexpr int kInformationKind = 6;

    // The title must contain the type: "<some optional string> MessagePopup".
    explicit MessagePopup(const std::string& inTitle);

    SmartComponent& GetComponent() override { return *this; }
    // Resets the popup to a type: its title ("Save", "Delete", "Error",
    // "Warning", else "Info") and icon glyph, no message, one closing "Ok".
    void SetType(int inType) override;
    // The icon font glyph of the type, in UTF-8.
    const std::string& GetIconText() const { return mIconText; }
    void SetIconText(const std::string& inGlyph) override
    {
        mIconText = inGlyph;
        IMessagePopup::SetIconText(inGlyph);
    }
    // Resets the popup to a kind: for information, the message is emptied
    // and only the first button is left.
    void SetKind(int inKind);
    int GetType() const { return mType; }
    void SetTitleText(const std::string& inText);
    // Shows the text in the message (hidden when empty) and sizes the popup
    // for it when it resizes itself.
    void SetMessageText(const std::string& inText);
    const std::string& GetMessageText() const { return mMessageText; }
    std::string GetTitleText() const;
    // Labels and shows button inIndex; the action's true result closes the
    // popup when inCloseOnClick is set.
    void SetButton(int inIndex, const std::string& inLabel, std::function<bool()> inAction, bool inCloseOnClick);
    // Whether the button of slot inIndex is shown (false without one).
    bool IsButtonShown(int inIndex) const;
    // The text of the button of slot inIndex (empty without one).
    std::string GetButtonText(int inIndex) const;
    // Clicks slot inIndex as the user does.
    void ClickButton(int inIndex);
    SmartComponent* GetDetails() const { return mDetails; }
    void Open();

    void UpdateAfterChildrenLoading() override;
    void LayoutChildren() override;
    void onSmartComponentClicked(SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;

private:
    int mType = 0;
    // The title as last set, for a popup read before its parts are found.
    std::string mTitleText;
    std::string mIconText;
    std::string mMessageText;
    // The message as drawn: its line breaks without the spaces around them.
    std::string mShownMessageText;
    SmartComponent* mDetails = nullptr;
};

// Shows the normalised value of its parameter as a whole percentage,
// truncated ("23%" for 0.2396): the text and the repaint change once a
// percent.
class CpuMeter : public SmartComponent, public IViewControlled
{
public:
    CpuMeter(const std::string& inTitle, IViewControllerGenerator* inGenerator, int inParamId);
    // The text of a load (1 = 100 %).
    static std::string Text(float inLoad);
    void UpdateViewFromModel(int inParamId) override;
    void PaintContent(juce::Graphics& ioGraphics) override;
    // The attribute pass runs after the first value was shown and rereads the
    // text part when the node styles it (text-color, text-font...), which
    // clears the text: the meter shows its value again afterwards.
    void ReadExtraAttributes(const XmlNode* inNode, const XmlNode* inStyleNode, SShared& ioShared) override;

private:
    std::string mShown;
};

// Turns bursts of parameter changes into one "oneParamChanged" signal.
class ParamChangedNotifier : public IViewControlled,
                             public ISmartComponentListener,
                             public Signals,
                             public Slots,
                             private juce::Timer
{
public:
    ParamChangedNotifier(const std::string& inTitle, IViewControllerGenerator* inGenerator,
                         const std::vector<int>& inParamIds, int inIntervalMs);
    ~ParamChangedNotifier() override;
    void UpdateViewFromModel(int inParamId) override;
    void timerCallback() override { mPending = false; }
    int GetInterval() const { return mIntervalMs; }

private:
    SignalOf<void()> mOneParamChanged;
    bool mPending = false;
    int mIntervalMs;
};

} // namespace Vorlake::JuceVorlakeLib::DeclarativeUI
