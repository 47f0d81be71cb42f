// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/Tuning.h"

#include "platform/mts/MtsClient.h"

#include <cmath>
#include <cstring>

namespace Oskelund::KyvSynth
{
namespace
{

struct Reciprocals
{
    double value[128];
    Reciprocals()
    {
        // Stored as reciprocals so that an offset needs one multiplication instead of a division.
        for (int i = 0; i < 128; ++i)
            value[i] = 1.0 / EqualTemperedFrequency(i);
    }
};

const Reciprocals& GetReciprocals()
{
    static const Reciprocals r;
    return r;
}

} // namespace

void PrepareTuningTables()
{
    (void)GetReciprocals();
}

double EqualTemperedFrequency(int inNote)
{
    return 440.0 * std::exp2((inNote - 69) / 12.0);
}

TuningTable::TuningTable()
{
    for (int i = 0; i < 128; ++i)
        mFrequencies[i] = EqualTemperedFrequency(i);
    // Zeroing the whole name first supplies the terminator that the six copied bytes lack.
    std::memset(mName, 0, sizeof mName);
    std::memcpy(mName, "12-TET", 6);
}

// The ratio to the key's 12-TET frequency becomes semitones (12 / ln 2), then pitch units (4096 /
// 12). 880 Hz at key 69 is ratio 2, 12 semitones, offset 4096; 220 Hz gives -4096.
int OffsetFromFrequency(double inMasterFrequency, int inKey)
{
    if (!(inMasterFrequency > 0.0) || !std::isfinite(inMasterFrequency) || inKey < 0 || inKey > 127)
        return 0;
    const double f = inMasterFrequency * GetReciprocals().value[inKey];
    const double e = std::log(f) * 17.312340490667562;
    // A tiny frequency can underflow to 0 in the product, and its logarithm is then minus
    // infinity.
    if (!std::isfinite(e))
        return 0;
    // Rounding the magnitude and restoring the sign afterwards treats sharp and flat alike. The
    // clamp must come before the integer conversion.
    double magnitude = std::fabs(e) * 341.3333333333333 + 0.5;
    if (magnitude > kMaxTuningOffset)
        magnitude = kMaxTuningOffset;
    const int offset = static_cast<int>(magnitude);
    return e < 0 ? -offset : offset;
}

// The client is not owned, but it must outlive this object because the destructor calls it.
Tuning::Tuning(mts::Client* inClient) : mClient(inClient)
{
    PrepareTuningTables();
    if (mClient != nullptr)
        mClient->RegisterClient();
}

Tuning::~Tuning()
{
    if (mClient != nullptr)
        mClient->DeregisterClient();
}

bool Tuning::HasMaster() const
{
    return mClient != nullptr && mClient->IsLoaded() && mClient->HasMaster();
}

// NoteOn() asks this before it calls Offset(). The first Offset() sets the lock, after which the
// in-use flag is no longer cleared here.
bool Tuning::FilterNote(int inNote)
{
    mTable.mMultiChannelRequest = 0;
    if (mTable.mMultiChannelLock == 0)
        mTable.mMultiChannelInUse = 0;
    return HasMaster() && mClient->ShouldFilterNote(inNote, -1);
}

int Tuning::Offset(int inKey)
{
    mTable.mMultiChannelLock = 1;
    mTable.mMultiChannelInUse = 0;
    if (mClient == nullptr || !mClient->HasTuningTable() || !HasMaster())
        return 0;
    return OffsetFromFrequency(mClient->MasterFrequency(inKey), inKey);
}

} // namespace Oskelund::KyvSynth
