// SPDX-License-Identifier: GPL-3.0-or-later
// The module's one export and its factory.
#include "engine/kyvProcessor.h"
#include "kyv/ProcessorInterface.h"

#include <cstdio>

namespace Oskelund::KyvSynth
{

class kyvProcessorFactory final : public Vorlake::Processor::IProcessorFactory
{
public:
    kyvProcessorFactory()
    {
        std::snprintf(mVersion, sizeof mVersion, "%s", "1.10.0");
        std::snprintf(mVendor, sizeof mVendor, "%s", "Vorlake");
        std::snprintf(mName, sizeof mName, "%s", "KYV V");
    }
    int GetInterfaceVersion() override { return 5; }
    Vorlake::Processor::IProcessor* CreateProcessor() override { return new kyvProcessor(); }

    // Read by hosts at fixed places right behind the interface pointer.
    char mVersion[256];
    char mVendor[256];
    char mName[256];
};

static_assert(sizeof(kyvProcessorFactory) == sizeof(void*) + 3 * 256);

} // namespace Oskelund::KyvSynth

extern "C" __attribute__((visibility("default"))) Vorlake::Processor::IProcessorFactory* GetProcessorFactory()
{
    return new Oskelund::KyvSynth::kyvProcessorFactory();
}
