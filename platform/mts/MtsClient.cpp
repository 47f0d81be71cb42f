// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/mts/MtsClient.h"

#include <dlfcn.h>

#include <cstdlib>

namespace mts
{
namespace
{

// Gives null when the library lacks the symbol, so each use of a bound pointer has to test it
// first.
template <class Fn>
Fn Bind(void* handle, const char* name)
{
    return reinterpret_cast<Fn>(dlsym(handle, name));
}

} // namespace

std::string DefaultLibraryPath()
{
    // A non-empty override wins even when it is relative, in which case the client refuses it and
    // stays unloaded.
    if (const char* env = std::getenv(kLibraryPathVariable); env != nullptr && env[0] != '\0')
        return env;
    // Common program files folder, as the platform layer maps it.
    if (const char* common = std::getenv("KYV_COMMON_PROGRAM_FILES"); common != nullptr && common[0] == '/')
        return std::string(common) + "/MTS-ESP/libMTS.so";
    return "/usr/local/lib/MTS-ESP/libMTS.so";
}

Client::Client(const std::string& inPath)
{
    // dlopen would look up a bare file name in the system's library search path, so only absolute
    // paths get that far.
    if (inPath.empty() || inPath[0] != '/')
        return;
    // RTLD_NOW makes unresolved symbols fail here rather than at a later call, and RTLD_LOCAL
    // keeps the library's symbols out of the lookup of others.
    mHandle = dlopen(inPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (mHandle == nullptr)
        return;
    mRegister = Bind<RegisterClientFn>(mHandle, "MTS_RegisterClient");
    mDeregister = Bind<DeregisterClientFn>(mHandle, "MTS_DeregisterClient");
    mHasMaster = Bind<HasMasterFn>(mHandle, "MTS_HasMaster");
    mShouldFilterNote = Bind<ShouldFilterNoteFn>(mHandle, "MTS_ShouldFilterNote");
    mShouldFilterNoteMultiChannel = Bind<ShouldFilterNoteMultiChannelFn>(mHandle, "MTS_ShouldFilterNoteMultiChannel");
    mGetTuningTable = Bind<GetTuningTableFn>(mHandle, "MTS_GetTuningTable");
    mGetMultiChannelTuningTable = Bind<GetMultiChannelTuningTableFn>(mHandle, "MTS_GetMultiChannelTuningTable");
    mUseMultiChannelTuning = Bind<UseMultiChannelTuningFn>(mHandle, "MTS_UseMultiChannelTuning");
    mGetScaleName = Bind<GetScaleNameFn>(mHandle, "MTS_GetScaleName");
    // The address is fetched once and kept, while the frequencies are read through it on each
    // query.
    if (mGetTuningTable != nullptr)
        mTuningTable = mGetTuningTable();
}

// The bound functions and the table are invalid after this, so no call may still be running.
Client::~Client()
{
    if (mHandle != nullptr)
        dlclose(mHandle);
}

// Neither the constructor nor the destructor registers or deregisters; the owner pairs the two
// calls.
void Client::RegisterClient() const
{
    if (mRegister != nullptr)
        mRegister();
}

void Client::DeregisterClient() const
{
    if (mDeregister != nullptr)
        mDeregister();
}

bool Client::HasMaster() const
{
    return mHasMaster != nullptr && mHasMaster();
}

bool Client::HasTuningTable() const
{
    return mTuningTable != nullptr;
}

bool Client::ShouldFilterNote(int inNote, int inChannel) const
{
    // Without the entry no note is filtered.
    return mShouldFilterNote != nullptr && mShouldFilterNote(static_cast<char>(inNote), static_cast<char>(inChannel));
}

double Client::MasterFrequency(int inNote) const
{
    // Notes outside 0..127 also give 0.0, so callers must treat 0.0 as "no frequency".
    if (mTuningTable == nullptr || inNote < 0 || inNote > 127)
        return 0.0;
    return mTuningTable[inNote];
}

Client& Client::Shared()
{
    // The environment is read only on the first call; later changes have no effect.
    static Client client(DefaultLibraryPath());
    return client;
}

} // namespace mts
