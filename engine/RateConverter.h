// SPDX-License-Identifier: GPL-3.0-or-later
// Converts the voices' stereo frames, rendered at the fixed internal rate, to
// the host rate: a windowed-sinc interpolator with 64 taps and 32 phases,
// band-limited when the host rate is below the internal one.
#pragma once

#include <cstddef>
#include <vector>

namespace Oskelund::KyvSynth
{

class RateConverter
{
public:
    static constexpr double kInternalRate = 49094.8;
    static constexpr int kBlockSize = 32;
    static constexpr int kTaps = 64;
    static constexpr int kPhases = 32;
    static constexpr int kInitialCapacity = 4096; // frames

    RateConverter();

    // Sets the host rate (at least 1 Hz), rebuilds the kernel when needed,
    // sizes the buffer for the largest block this rate asks for and clears the
    // history. Set-up only: the one place that allocates.
    void SetSampleRate(double inHostRate);
    // Drops the history and the read position ("Panic", preset loads).
    void ClearHistory();

    // How many internal frames to render for the next 32 host frames, and
    // where: n interleaved stereo frames (left, right) at *outFrames.
    int PrepareBlock(float** outFrames);
    // Fills up to 32 host frames from the rendered frames and keeps the rest as
    // history. Frames it cannot fill are left as the caller set them.
    int Convert(float* outLeft, float* outRight, int inRendered);

    // Whether the dot products use AVX2 (on where the CPU has it; the sums
    // are the same to the bit). Returns the previous choice; tests turn it
    // off to compare. Not for the audio thread.
    static bool SetVectorDot(bool inOn);
    // Whether a window whose frames all have left equal to right takes one
    // dot product for both (the same bits). Returns the previous choice;
    // tests turn it off to compare. Not for the audio thread.
    static bool SetMonoWindows(bool inOn);

    double Ratio() const { return mRatio; }
    double Cutoff() const { return mCutoff; }
    int HistoryFrames() const { return mHistory; }
    int Phases() const { return mPhaseCount; }
    std::size_t CapacityFrames() const { return mBuffer.size() / 2; }

private:
    void BuildKernel();
    // Moves the history to the start of the buffers.
    void Compact();
    int IntegerFactor();

    double mInternal = kInternalRate;
    double mHost = 44100.0;
    double mT = 0.0;
    double mRatio = kInternalRate / 44100.0;
    double mCutoff = 0.0;
    std::vector<float> mBuffer; // interleaved stereo frames
    std::vector<float> mKernel; // (phases + 1) rows of kTaps, each weight twice (left, right)
    std::vector<float> mDiff;   // the same rows: row r - 1 minus row r, row 0 zeros
    std::vector<float> mMono;   // the left samples of mBuffer's frames, one after another
    // mKernel's and mDiff's rows with each weight once, a row of each
    // together: eight weights of the kernel row, then the same eight of its
    // differences (zeros for the nearest-row form), and so on.
    std::vector<float> mRowsMono;
    int mTapCount = 0;
    int mRendered = 0;
    int mHistory = 0;
    int mBase = 0; // the first frame of the history in the buffers
    int mPhaseCount = 0;
    int mFactor = -1;
    bool mNearestRow = false;
    // Every buffered frame from this one on is +0: a window that starts there
    // gives 0 without a dot product (idle voices cost nothing here).
    int mZeroFrom = 0;
    // Every buffered frame from this one on has its right sample equal to
    // its left one (to the bit): a window that starts there takes one dot
    // product for both channels.
    int mMonoFrom = 0;
};

} // namespace Oskelund::KyvSynth
