// Makes a set of hardware buttons behave like tabs: one tab is active; its
// button is on, the others off, and its components are shown while those
// that belong only to the tab active before are hidden.
#pragma once

#include "Midi/Controllers/ISysexAction.h"
#include "basictools/XmlTools.h"

#include <boost/signals2/connection.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Vorlake::WrapperLib
{

class SysexButton;
class SysexComponent;

class SysexTabGroup : public ISysexAction
{
public:
    static constexpr std::uint64_t kNone = static_cast<std::uint64_t>(-1);

    struct TabEntry
    {
        std::set<SysexComponent*> mComponents;
        std::unique_ptr<JuceVorlakeLib::DeclarativeUI::SignalOf<void(int)>> mActivated;
    };

    explicit SysexTabGroup(std::string inName);
    ~SysexTabGroup() override;

    void OnBuilt(SysexShared& ioShared) override;
    void Disconnect() override;

    // "all-off-idx", then the "default" and "controller" children.
    void SetAttributes(const XmlNode* inNode, SysexShared& ioShared);
    void ParseControllerChild(const XmlNode* inNode, SysexShared& ioShared);
    void SetState(std::uint64_t inIndex, bool inResetAll, bool inNotify);

    std::uint64_t GetCurrentIndex() const { return mCurrentIndex; }
    std::uint64_t GetDefaultIndex() const { return mDefaultIndex; }
    std::uint64_t GetAllOffIndex() const { return mAllOffIndex; }
    const std::vector<SysexButton*>& GetButtons() const { return mButtons; }

private:
    void Show(SysexComponent& ioComponent, bool inShow);

    std::vector<SysexButton*> mButtons;
    std::map<SysexButton*, TabEntry> mTabs;
    std::uint64_t mCurrentIndex = kNone;
    std::uint64_t mDefaultIndex = 0;
    std::uint64_t mAllOffIndex = kNone;
    JuceVorlakeLib::DeclarativeUI::SignalOf<void(int)> mStateChanged;
    // The group's handlers on its buttons' signals.
    std::vector<boost::signals2::scoped_connection> mButtonConnections;
    // Set while a change of tab runs: the buttons it toggles call back into
    // the group, and one button can serve several tabs.
    bool mChangingState = false;
};

} // namespace Vorlake::WrapperLib
