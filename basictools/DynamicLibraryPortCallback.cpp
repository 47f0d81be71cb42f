#include "basictools/DynamicLibraryPortCallback.h"

namespace Vorlake
{

void SingleMidiOutputPort::EventCallback(void* inPort, unsigned int inValue, std::uintptr_t inParam1,
                                         std::uintptr_t inParam2)
{
    auto* port = static_cast<SingleMidiOutputPort*>(inPort);
    if (port == nullptr || port->mFactory == nullptr)
        return;
    ISingleMidiOutputListener* listener = port->mFactory->GetListener();
    if (listener == nullptr)
        return;
    const std::uint8_t buffer[1] = {static_cast<std::uint8_t>(inValue & 0xFF)};
    listener->OnPortEvent(buffer, 1, inParam1, inParam2);
}

} // namespace Vorlake
