// The adapters of the slots whose first argument is a string (but for
// (string, double)), for every signal signature.
#include "DeclarativeUI/SignalAdapterImpl.h"

namespace Vorlake::JuceVorlakeLib::DeclarativeUI
{

template const AdapterFunction* AdaptersForSlot<5>() noexcept;
template const AdapterFunction* AdaptersForSlot<6>() noexcept;
template const AdapterFunction* AdaptersForSlot<7>() noexcept;
template const AdapterFunction* AdaptersForSlot<8>() noexcept;

} // namespace Vorlake::JuceVorlakeLib::DeclarativeUI
