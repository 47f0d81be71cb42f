// A hardware screen that shows one list and moves its selection with the
// browse encoder; a click on the encoder confirms the selected line.
#pragma once

#include "Midi/Controllers/Orvex/Screens/ListScreen.h"
#include "Midi/Controllers/SysexScreen.h"

#include <cstdint>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include <boost/signals2/connection.hpp>

namespace Vorlake::WrapperLib
{

// The value of a menu line: the action that selecting it runs.
using OrvexMenuAction = std::function<bool()>;

template <class T>
class OrvexListView : public SysexScreen
{
public:
    using List = OrvexFormat::ListScreen<T>;
    using Item = typename List::Item;

    OrvexListView(std::string inName, std::string inTitle, OutputHWManager& inManager)
        : SysexScreen(std::move(inName), inManager),
          mList(std::move(inTitle), [this](const OrvexFormat::Bytes& inMessage) { SendToHardware(inMessage); })
    {
        RegisterSignal<void()>("CloseRequested", &mCloseRequested);
        RegisterSlot<void(const std::string&)>(
            "SetScreenTitle",
            JuceVorlakeLib::DeclarativeUI::SlotFunction<void(const std::string&)>([this](const std::string& inTitle) {
                mList.SetTitle(inTitle);
                Display(false);
            }));
    }
    ~OrvexListView() override
    {
        mConnections.clear();
        DisconnectIncomingConnections();
    }

    void DisplayImpl() override { mList.FullRefresh(); }
    bool HandleOwnEvent(const HardwareEvent& inEvent) override
    {
        switch (inEvent.mKind)
        {
            case HardwareEvent::EncoderTurn:
                mList.MoveSelection(inEvent.mSteps);
                return true;
            case HardwareEvent::EncoderClick:
                if (!inEvent.mPressed)
                    SelectElement(mList.GetSelectedIndex());
                return true;
            default:
                return false;
        }
    }
    void UpdateScreenContent(bool /*inAndDisplay*/) override {}
    // The user confirmed the line.
    virtual bool SelectElement(std::uint64_t /*inIndex*/) { return !std::is_same_v<T, OrvexMenuAction>; }

    List& GetList() { return mList; }
    const List& GetList() const { return mList; }

protected:
    List mList;
    JuceVorlakeLib::DeclarativeUI::SignalOf<void()> mCloseRequested;
    // Connections to the browser's signals, ended with the screen.
    std::vector<boost::signals2::scoped_connection> mConnections;
};

} // namespace Vorlake::WrapperLib
