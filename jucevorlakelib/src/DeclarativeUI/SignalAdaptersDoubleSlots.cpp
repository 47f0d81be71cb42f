// The adapters of the slots with double arguments, (string, double) included,
// for every signal signature.
#include "DeclarativeUI/SignalAdapterImpl.h"

namespace Vorlake::JuceVorlakeLib::DeclarativeUI
{

template const AdapterFunction* AdaptersForSlot<9>() noexcept;
template const AdapterFunction* AdaptersForSlot<10>() noexcept;
template const AdapterFunction* AdaptersForSlot<11>() noexcept;
template const AdapterFunction* AdaptersForSlot<12>() noexcept;

} // namespace Vorlake::JuceVorlakeLib::DeclarativeUI
