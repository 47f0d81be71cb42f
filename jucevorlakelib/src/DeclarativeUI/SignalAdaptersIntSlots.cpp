// The adapters of the slots without arguments or with int arguments (and the
// float of (int, float)), for every signal signature.
#include "DeclarativeUI/SignalAdapterImpl.h"

namespace Vorlake::JuceVorlakeLib::DeclarativeUI
{

template const AdapterFunction* AdaptersForSlot<0>() noexcept;
template const AdapterFunction* AdaptersForSlot<1>() noexcept;
template const AdapterFunction* AdaptersForSlot<2>() noexcept;
template const AdapterFunction* AdaptersForSlot<3>() noexcept;
template const AdapterFunction* AdaptersForSlot<4>() noexcept;

} // namespace Vorlake::JuceVorlakeLib::DeclarativeUI
