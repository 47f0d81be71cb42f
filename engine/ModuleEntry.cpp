// SPDX-License-Identifier: GPL-3.0-or-later
// The module's one export and its factory.
#include "engine/Tuning.h"
#include "engine/kyvProcessor.h"
#include "kyv/ProcessorInterface.h"
#include "platform/mts/MtsClient.h"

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

namespace
{

// The microtuning client library is bound and the reciprocal 12-TET table
// built when the module is loaded, so that a voice engine only registers; the
// client's static object frees the library when the module is unloaded.
struct ModuleLoad
{
    ModuleLoad()
    {
        PrepareTuningTables();
        (void)mts::Client::Shared();
    }
} gModuleLoad;

} // namespace

} // namespace Oskelund::KyvSynth

extern "C" __attribute__((visibility("default"))) Vorlake::Processor::IProcessorFactory* GetProcessorFactory()
{
    return new Oskelund::KyvSynth::kyvProcessorFactory();
}
