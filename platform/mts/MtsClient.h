// SPDX-License-Identifier: GPL-3.0-or-later
// Microtuning client: binds the tuning master's client library at run time.
// Without the library (or any of its entries) it behaves as "no master present".
#pragma once

#include <string>

namespace mts
{

// Entry points of the client library, bound by name.
using RegisterClientFn = void (*)();
using DeregisterClientFn = void (*)();
using HasMasterFn = bool (*)();
using ShouldFilterNoteFn = bool (*)(char inNote, char inChannel);
using ShouldFilterNoteMultiChannelFn = bool (*)(char inNote, char inChannel);
using GetTuningTableFn = const double* (*)();
using GetMultiChannelTuningTableFn = const double* (*)(char inChannel);
using UseMultiChannelTuningFn = bool (*)(char inChannel);
using GetScaleNameFn = const char* (*)();

// Environment variable that names the client library by absolute path.
constexpr const char* kLibraryPathVariable = "KYV_MTS_ESP_LIBRARY";
// Default location: the common program files folder's "MTS-ESP" sub-folder.
std::string DefaultLibraryPath();

class Client
{
public:
    // Loads the library at inPath (absolute). An empty path, a relative path or a
    // missing file leaves the client unloaded.
    explicit Client(const std::string& inPath);
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    bool IsLoaded() const { return mHandle != nullptr; }
    void RegisterClient() const;
    void DeregisterClient() const;
    bool HasMaster() const;
    bool HasTuningTable() const;
    bool ShouldFilterNote(int inNote, int inChannel) const;
    // Master's frequency for a note (Hz) or 0 when there is no master table.
    double MasterFrequency(int inNote) const;

    // Process-wide client, loaded on first use from the configured path.
    static Client& Shared();

private:
    void* mHandle = nullptr;
    RegisterClientFn mRegister = nullptr;
    DeregisterClientFn mDeregister = nullptr;
    HasMasterFn mHasMaster = nullptr;
    ShouldFilterNoteFn mShouldFilterNote = nullptr;
    ShouldFilterNoteMultiChannelFn mShouldFilterNoteMultiChannel = nullptr;
    GetTuningTableFn mGetTuningTable = nullptr;
    GetMultiChannelTuningTableFn mGetMultiChannelTuningTable = nullptr;
    UseMultiChannelTuningFn mUseMultiChannelTuning = nullptr;
    GetScaleNameFn mGetScaleName = nullptr;
    const double* mTuningTable = nullptr;
};

} // namespace mts
