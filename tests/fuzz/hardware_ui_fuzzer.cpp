// libFuzzer target of the hardware UI description builder: any text is built
// into a tree under a root, or refused with an error, never a crash or a
// hang; a built tree then takes button events and is torn down as the
// hardware manager does (the context's actions, then the nodes).
#include "Midi/Controllers/SysexButton.h"
#include "Midi/Controllers/SysexShared.h"
#include "Midi/Controllers/SysexUIBuilder.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>

using namespace Vorlake::WrapperLib;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* inData, std::size_t inSize)
{
    static const bool registered = [] {
        SysexUIBuilder::RegisterComponentTag("sysex_button",
                                             [](const XmlNode&, SysexShared&, const std::string& inTitle) {
                                                 return std::make_unique<SysexButton>(inTitle);
                                             });
        return true;
    }();
    (void)registered;
    auto root = std::make_unique<SysexComponent>("Fuzz");
    auto shared = std::make_unique<SysexShared>(nullptr, nullptr, root.get());
    bool built = false;
    try
    {
        built = SysexUIBuilder::BuildSysexBrowserFromXML(
            *shared, std::string(reinterpret_cast<const char*>(inData), inSize), "fuzz-generated.xml");
    }
    catch (const std::exception&)
    {
        built = false;
    }
    if (built)
        for (int button = 0; button < 4; ++button)
            for (const bool pressed : {true, false})
            {
                HardwareEvent event;
                event.mIndex = button;
                event.mPressed = pressed;
                try
                {
                    for (const auto& child : root->GetChildren())
                        child->HandleEvent(event);
                }
                catch (const std::exception&)
                {
                }
            }
    shared.reset();
    root.reset();
    return 0;
}
