/*
 * Binds a screen node to the manager's current browser and offers slots to display it, recompute
 * it, or do both; the derived class supplies the recomputation.
 */
#include "Midi/Controllers/SysexScreen.h"

#include "Midi/OutputHWManager.h"

#include "basictools/Exception.h"

namespace Vorlake::WrapperLib
{

using JuceVorlakeLib::DeclarativeUI::SlotFunction;

SysexScreen::SysexScreen(std::string inName, OutputHWManager& inManager)
    : SysexComponent(std::move(inName)), mManager(inManager), mBrowser(inManager.GetSysexBrowser())
{
    // Checked before any slot is registered, so GetBrowser can dereference mBrowser without a
    // test.
    if (mBrowser == nullptr)
        KYV_THROW("[SYXML] Controller browser not initialized ");
    RegisterSlot<void()>("DisplayScreen", SlotFunction<void()>([this] { Display(true); }));
    RegisterSlot<void()>("UpdateScreenContent", SlotFunction<void()>([this] { UpdateScreenContent(false); }));
    RegisterSlot<void()>("UpdateScreenContentAndDisplay", SlotFunction<void()>([this] { UpdateScreenContent(true); }));
}

} // namespace Vorlake::WrapperLib
