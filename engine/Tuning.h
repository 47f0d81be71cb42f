// SPDX-License-Identifier: GPL-3.0-or-later
// Per-note tuning offsets: twelve-tone equal temperament unless a microtuning
// master retunes notes.
#pragma once

#include <cstdint>

namespace mts
{
class Client;
}

namespace Oskelund::KyvSynth
{

// Largest per-note offset accepted from a master, in pitch units (4 octaves):
// a master's absurd frequency (say 1e300 Hz) would otherwise overflow the
// integer conversion and the voices' pitch arithmetic.
constexpr int kMaxTuningOffset = 16384;

struct TuningTable
{
    double mFrequencies[128];
    char mName[17];
    uint8_t mMultiChannelRequest = 0;
    uint8_t mMultiChannelInUse = 0;
    uint8_t mMultiChannelLock = 0;
    uint8_t mLocalTableEnabled = 0;
    TuningTable();
};

// 12-TET frequency of a MIDI note.
double EqualTemperedFrequency(int inNote);

// Builds the engine-wide reciprocal 12-TET table (once; later calls do nothing).
void PrepareTuningTables();

// Offset in pitch units for a master frequency against 12-TET at key position c.
// A master frequency that is not a positive finite number gives 0.
int OffsetFromFrequency(double inMasterFrequency, int inKey);

class Tuning
{
public:
    // inClient may be null (no microtuning); registers with it when present.
    explicit Tuning(mts::Client* inClient);
    ~Tuning();
    Tuning(const Tuning&) = delete;
    Tuning& operator=(const Tuning&) = delete;

    bool HasMaster() const;
    // True when the note must not be played (the master filters it).
    bool FilterNote(int inNote);
    // Per-note offset for key position 0-127.
    int Offset(int inKey);
    const TuningTable& Table() const { return mTable; }

private:
    mts::Client* mClient;
    TuningTable mTable;
};

} // namespace Oskelund::KyvSynth
