// SPDX-License-Identifier: GPL-3.0-or-later
// A stand-in microtuning client library for the tests: a master that can be
// switched on, retuned per note and told to filter notes. A process that
// cannot reach its controls (a host the plug-in runs in) sets it up by its
// environment as it loads: KYV_FAKE_MTS_MASTER=1 starts with a master
// present, KYV_FAKE_MTS_CENTS=C tunes every note C cents off equal
// temperament.
#include <cmath>
#include <cstdlib>

namespace
{
bool gMaster = false;
int gClients = 0;
double gTable[128];
bool gFilter[128];
struct Init
{
    Init()
    {
        const char* master = std::getenv("KYV_FAKE_MTS_MASTER");
        gMaster = master != nullptr && master[0] == '1';
        const char* cents = std::getenv("KYV_FAKE_MTS_CENTS");
        const double offset = cents != nullptr ? std::atof(cents) : 0.0;
        for (int i = 0; i < 128; ++i)
            gTable[i] = 440.0 * std::exp2((i - 69) / 12.0 + offset / 1200.0);
    }
} gInit;
} // namespace

extern "C"
{
    void MTS_RegisterClient()
    {
        ++gClients;
    }
    void MTS_DeregisterClient()
    {
        --gClients;
    }
    bool MTS_HasMaster()
    {
        return gMaster;
    }
    bool MTS_ShouldFilterNote(char note, char)
    {
        return note >= 0 && gFilter[static_cast<int>(note)];
    }
    bool MTS_ShouldFilterNoteMultiChannel(char note, char channel)
    {
        return MTS_ShouldFilterNote(note, channel);
    }
    const double* MTS_GetTuningTable()
    {
        return gTable;
    }
    const double* MTS_GetMultiChannelTuningTable(char)
    {
        return gTable;
    }
    bool MTS_UseMultiChannelTuning(char)
    {
        return false;
    }
    const char* MTS_GetScaleName()
    {
        return "test";
    }

    // Test controls.
    void FakeMts_SetMaster(bool on)
    {
        gMaster = on;
    }
    void FakeMts_SetFrequency(int note, double hz)
    {
        gTable[note] = hz;
    }
    void FakeMts_SetFilter(int note, bool filtered)
    {
        gFilter[note] = filtered;
    }
    int FakeMts_Clients()
    {
        return gClients;
    }
    void FakeMts_Reset()
    {
        gMaster = false;
        for (int i = 0; i < 128; ++i)
        {
            gTable[i] = 440.0 * std::exp2((i - 69) / 12.0);
            gFilter[i] = false;
        }
    }
}
