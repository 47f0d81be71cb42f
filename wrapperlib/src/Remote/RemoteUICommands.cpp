// The console's commands that act on the open editor as a user would: mouse
// events and clicks on components found by their title, text entry, slot
// signals and the painting of repaint zones. They run on the message thread.
#include "Remote/RemoteController.h"

#include "DeclarativeUI/SignalConnector.h"
#include "GUI/JucedUIBuilder.h"
#include "GUI/JucedView.h"
#include "PresetBrowser/SmartFilledBank.h"
#include "UserPresets/PlaylistsMenu.h"
#include "VST3/BaseController.h"
#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "widgets/TextBox.h"

#include <iostream>

namespace Vorlake::WrapperLib
{
namespace
{

using JuceVorlakeLib::DeclarativeUI::SmartComponent;

// A mouse event as the console sends it: at (0, 0), no modifiers, no click
// count, zero times. Widgets read the event's component (positions relative
// to it, its screen position), so it names the component that receives it:
// without one, a widget converting the position would dereference nothing
// and end the host's process.
juce::MouseEvent ConsoleMouseEvent(SmartComponent& inComponent)
{
    // The component is passed twice, as the event component and as the original component, so both
    // name the receiver. The 0 is the click count and the final false says that the mouse was not
    // dragged.
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {}, juce::ModifierKeys(), 0.0f, 0.0f,
                            0.0f, 0.0f, 0.0f, &inComponent, &inComponent, juce::Time(), {}, juce::Time(), 0, false);
}

// The forced state is set before the repaint is asked for, so the paint sees the new hover. Only
// components that opted in to repainting on mouse activity are repainted, since no real mouse
// movement triggers it here.
void SetHover(SmartComponent& ioComponent, bool inHovered)
{
    ioComponent.SetForcedHover(inHovered);
    if (ioComponent.GetRepaintOnMouseActivity())
        ioComponent.repaint();
}

// Accepts whatever std::stoi does: "7x" gives 7 and "-1" gives -1. Text without a leading number,
// or a number beyond int, makes it throw and gives nullopt. The range is left to the caller.
std::optional<int> ReadIndex(const std::string& inText)
{
    try
    {
        return std::stoi(inText);
    }
    catch (const std::exception&)
    {
        return std::nullopt;
    }
}

} // namespace

// Null means either that there is no UI builder yet or that no component has this title. Callers
// that must tell the two apart check the builder first.
SmartComponent* RemoteController::FindComponent(const std::string& inTitle) const
{
    JucedUIBuilder* builder = mController->GetUIBuilder();
    return builder != nullptr ? builder->FindComponent(inTitle) : nullptr;
}

// Plays a whole click in order: hover on, mouse down, mouse up, hover off. Null is accepted and
// answered with an error, so callers can pass a lookup result straight in.
std::string RemoteController::ClickComponent(SmartComponent* inComponent)
{
    if (inComponent == nullptr)
        return "Error: Component doesn't exists ";
    // The component may go while it handles the click (a page rebuilt).
    juce::Component::SafePointer<SmartComponent> component(inComponent);
    // The name is copied before any event is sent, because the reply needs it after the component
    // may have been deleted.
    const std::string name = inComponent->getName().toStdString();
    SetHover(*inComponent, true);
    inComponent->mouseDown(ConsoleMouseEvent(*inComponent));
    // The pointer is tested again after each handler: mouseDown may delete the component, and so
    // may mouseUp. From here on inComponent itself must not be used.
    if (component != nullptr)
        component->mouseUp(ConsoleMouseEvent(*component));
    if (component != nullptr)
        SetHover(*component, false);
    return "MouseClick " + name;
}

// The item at the index of the smart-filled component of that title (null
// beyond its items), or the error reply; inIndexError precedes the index text.
SmartComponent* RemoteController::FindSmartFilledItem(const std::string& inTitle, const std::string& inIndex,
                                                      const std::string& inIndexError, std::string& outError) const
{
    // A dynamic_cast of null gives null, so an unknown title and a component of another type end
    // in the same error.
    auto* filled = dynamic_cast<JuceVorlakeLib::SmartFilledComponent*>(FindComponent(inTitle));
    // The index is parsed only once the component is found, so a missing component is reported
    // ahead of a bad index.
    const std::optional<int> index = filled != nullptr ? ReadIndex(inIndex) : std::nullopt;
    if (filled == nullptr)
        outError = "Error: Component " + inTitle + " doesn't exists";
    else if (!index)
        outError = inIndexError + inIndex;
    else if (*index >= 0 && static_cast<std::size_t>(*index) < filled->GetEntries().size())
        return filled->GetEntryComponent(static_cast<std::size_t>(*index));
    // Null comes back in two ways that callers tell apart by outError: filled for a missing
    // component or unreadable index, untouched for a number out of range. With three entries, "3"
    // gives null and no error.
    return nullptr;
}

// An out of range index leaves the error empty and the item null, and ClickComponent turns that
// null into its own error reply.
std::string RemoteController::ClickSmartFilledItem(const std::string& inTitle, const std::string& inIndex)
{
    std::string error;
    SmartComponent* item = FindSmartFilledItem(inTitle, inIndex, "Error: Wrong index", error);
    return error.empty() ? ClickComponent(item) : error;
}

// Clicks the first direct child of the item that is a SmartComponent. Children of other types are
// skipped and grandchildren are not searched.
std::string RemoteController::ClickSmartFilledChild(const std::string& inTitle, const std::string& inIndex)
{
    std::string error;
    SmartComponent* item = FindSmartFilledItem(inTitle, inIndex, "Error: Wrong index ", error);
    if (!error.empty())
        return error;
    // Unlike in ClickSmartFilledItem, the null item must be caught here, because its children are
    // read next.
    if (item == nullptr)
        return "Error: Component not found";
    SmartComponent* child = nullptr;
    for (int i = 0; i < item->getNumChildComponents() && child == nullptr; ++i)
        child = dynamic_cast<SmartComponent*>(item->getChildComponent(i));
    // Still null when no child qualifies, in which case ClickComponent replies with the error.
    return ClickComponent(child);
}

// Connects the console's signal to the named slot of the target for a single emission, then
// disconnects it. Every failure returns before the emission, so an error reply means that the slot
// was not called.
std::string RemoteController::SendSignal(const std::string& inSlotName, const std::string& inComponentName)
{
    const std::string error = "Error while sending signal : " + inComponentName;
    JucedUIBuilder* builder = mController->GetUIBuilder();
    if (builder == nullptr)
        return "Error: BaseController or UIBuilder not ready yet";
    JuceVorlakeLib::DeclarativeUI::Slots* target = nullptr;
    try
    {
        // An unknown name may be reported by a CException as well as by a null result; both lead
        // to the same reply.
        target = &builder->GetShared().GetSlotsByName(inComponentName);
    }
    catch (const CException& exception)
    {
        std::cout << (error + " - " + exception.what() + "\n");
        return error;
    }
    if (target == nullptr)
        return error;
    const std::string key = "__Internal_PreActionvoid";
    JuceVorlakeLib::DeclarativeUI::SignalConnector connector(this, target);
    bool connected = false;
    try
    {
        connected = connector.Connect(key, inSlotName);
    }
    catch (const std::exception&)
    {
        // A slot the target lacks is not connected, whichever way the lookup says so.
    }
    if (!connected)
    {
        CLog::Write("gui", kLogError, KYV_LOG_HERE, "RemoteController - Couldn't connect signal ", key);
        CLog::Write("gui", kLogError, KYV_LOG_HERE, "RemoteController - Couldn't send signal to : ", inComponentName);
        return "Error";
    }
    if (mConsoleSignal)
        (*mConsoleSignal)();
    // The same key and slot name as in Connect are needed to undo it, so the connection does not
    // outlast this command.
    connector.Disconnect(key, inSlotName);
    return inSlotName + inComponentName;
}

// Fills in the handlers of commands that are already in mCommands: at() throws std::out_of_range
// for a missing entry, so they must be registered first. The handlers look up the builder or view
// on each call, so they can be installed before the UI exists.
void RemoteController::AddUICommands()
{
    mCommands.at("mouse").run = [this](const Tokens& inTokens) -> std::string {
        const std::string& action = inTokens.At(1);
        // Token 0 is the command word. "mouse down Title" has three tokens, while "mouse hover
        // true Title" has four because of the added state.
        const std::size_t wanted = action == "hover" ? 4 : 3;
        if (inTokens.size() != wanted)
            return "Error: incorrect number of arguments in command 'mouse'.\n";
        // Taking the last token gives the title in both forms.
        const std::string& title = inTokens.back();
        SmartComponent* component = FindComponent(title);
        if (component == nullptr)
            return "Error: Component doesn't exist " + title;
        // An unknown action is noticed only after the component is found, so a wrong title is
        // reported first. For hover, text other than "true" turns it off.
        if (action == "down")
            component->mouseDown(ConsoleMouseEvent(*component));
        else if (action == "up")
            component->mouseUp(ConsoleMouseEvent(*component));
        else if (action == "hover")
            SetHover(*component, inTokens.At(2) == "true");
        else
            return "Error:  Action not found " + action;
        return "Simulated " + action;
    };

    mCommands.at("click").run = [this](const Tokens& inTokens) -> std::string {
        if (mController->GetUIBuilder() == nullptr)
            return "Error: UIBuilder not ready yet";
        // The second token is either a keyword or a component title. The keywords are tested
        // first, so a component titled "textbox" cannot be clicked by title through this command.
        const std::string& form = inTokens.At(1);
        if (form == "playlist")
        {
            if (inTokens.size() != 3)
                return "Error: incorrect number of arguments in command 'playlist'";
            // Limits the index to one character, hence to 0-9. Empty text or a lone sign passes
            // this test and is rejected by ReadIndex.
            if (inTokens.At(2).size() > 1)
                return "Error, should be a number between 0-9";
            const std::optional<int> index = ReadIndex(inTokens.At(2));
            if (!index)
                return "Error: Wrong index";
            auto* menu = dynamic_cast<JuceVorlakeLib::PlaylistsMenu*>(FindComponent("Playlist Titles"));
            if (menu == nullptr)
                return "Error: Couldn't get [Playlist Titles] (playlistsmenu) component ";
            // As a click on its row: an index without a playlist changes nothing.
            menu->SelectItem(*index);
            return "Selected playlist " + std::to_string(*index);
        }
        if (form == "smartfilled" || form == "smartfilledchild")
        {
            if (inTokens.size() != 4)
                return "Error: incorrect number of arguments in command '" + form + "'.\n";
            return form == "smartfilled" ? ClickSmartFilledItem(inTokens.At(2), inTokens.At(3))
                                         : ClickSmartFilledChild(inTokens.At(2), inTokens.At(3));
        }
        if (form == "textbox")
        {
            if (inTokens.size() != 4)
                return "Error: incorrect number of arguments in command 'textbox'.\n";
            auto* box = dynamic_cast<JuceVorlakeLib::TextBox*>(FindComponent(inTokens.At(2)));
            if (box == nullptr)
                return "Error: Component " + inTokens.At(2) + " doesn't exists";
            box->SetText(inTokens.At(3));
            return inTokens.At(2);
        }
        // What remains is the plain form, "click Title", so exactly two tokens are expected.
        if (inTokens.size() != 2)
            return "Error: incorrect number of arguments in command 'click'.\n";
        return ClickComponent(FindComponent(form));
    };

    mCommands.at("signal").run = [this](const Tokens& inTokens) -> std::string {
        if (inTokens.size() != 3)
            return "Error: incorrect number of arguments in command 'signal'.\n";
        return SendSignal(inTokens.At(1), inTokens.At(2));
    };

    mCommands.at("debug_repaint").run = [this](const Tokens& inTokens) -> std::string {
        // Without an open view the command does nothing. Text other than "1" hides the zones, and
        // the reply is empty in either case.
        if (JucedViewComp* view = mController->GetViewComp())
            view->SetShowRepaintZones(inTokens.At(1) == "1");
        return {};
    };
}

} // namespace Vorlake::WrapperLib
