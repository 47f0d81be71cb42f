// The analysis behind the spectrum displays: streams cut into overlapping
// Hann-windowed frames, an unscaled forward real FFT, the bins reduced to one
// level per display point on a logarithmic or linear frequency axis, smoothed
// in time and turned into dB; and the axis's grid lines and labels.
//
// Everything is sized when the sample rate, the FFT size or the point count
// changes; feeding samples allocates nothing.
#pragma once

#include "basictools/FFT.h"

#include <cstddef>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
// Base-10 logarithm by a cubic over the float's mantissa (axis placement only).
float FastLog10(float inValue);
// out[0] = a; then linear steps (mode 0) or a geometric series in base 2
// (mode 1) or base 10 (mode 2) up to b at out[count - 1].
void FillSpacedValues(float inA, float inB, int inMode, float* outValues, std::size_t inCount);

struct SpectrumSettings
{
    std::size_t mWindowSize = 16384;
    bool mWindowFollowsSampleRate = false;
    float mOverlapFactor = -1.0f; // negative: unset
    float mHopMs = -1.0f;         // negative: unset
    bool mLogAxis = true;
    float mMinFrequency = 1.0f;
    float mMaxFrequency = 22050.0f;
    float mTimeAvgMs = 70.0f;
    float mTiltAmount = 0.0f; // dB per octave
    float mTiltCenter = 1000.0f;
};

class SpectrumAnalysis
{
public:
    static constexpr float kSilenceDb = -300.0f;

    struct Line
    {
        float mX = 0.0f;
        float mShorten = 0.0f; // 1: the line stops short of the label row
    };
    struct Label
    {
        float mX = 0.0f;
        std::string mText;
    };

    explicit SpectrumAnalysis(std::size_t inStreamCount);
    ~SpectrumAnalysis();
    SpectrumAnalysis(const SpectrumAnalysis&) = delete;
    SpectrumAnalysis& operator=(const SpectrumAnalysis&) = delete;

    SpectrumSettings mSettings;

    // Stores the rate and rebuilds the analysis; a rate of 0 or less changes nothing.
    void SetSampleRate(float inRate);
    // Sets the display point count and clears the per-point levels.
    void ResizeDisplayPoints(std::size_t inCount);
    // Feeds samples of one stream; true when at least one frame completed.
    bool Feed(std::size_t inStream, const float* inSamples, std::size_t inCount);
    // Display x (0 .. P - 1) of a frequency.
    float FrequencyToX(float inFrequency) const;

    // The stream's levels restart from silence (a stream shown again).
    void ResetLevels(std::size_t inStream);
    void SetDisplayed(std::size_t inStream, bool inDisplayed) { mStreams.at(inStream).mDisplayed = inDisplayed; }
    bool IsDisplayed(std::size_t inStream) const { return mStreams.at(inStream).mDisplayed; }
    bool HasData(std::size_t inStream) const { return mStreams.at(inStream).mHasData; }
    const std::vector<float>& GetLevelsDb(std::size_t inStream) const { return mStreams.at(inStream).mDb; }
    std::size_t GetStreamCount() const { return mStreams.size(); }

    float GetSampleRate() const { return mSampleRate; }
    std::size_t GetFftSize() const { return mFftSize; }
    std::size_t GetHop() const { return mHop; }
    float GetAlpha() const { return mAlpha; }
    float GetBinWidth() const { return mBinWidth; }
    std::size_t GetPointCount() const { return mPointCount; }
    const std::vector<float>& GetPointFrequencies() const { return mPointFrequencies; }
    const std::vector<float>& GetPointEdges() const { return mPointEdges; }
    const std::vector<Line>& GetMinorLines() const { return mMinorLines; }
    const std::vector<Label>& GetLabels() const { return mLabels; }

private:
    struct Stream
    {
        std::size_t mFill = 0;
        std::vector<float> mFrame;
        std::vector<float> mOverlap;
        std::vector<float> mSmoothed;
        std::vector<float> mDb;
        bool mHasData = false;
        bool mDisplayed = true;
    };

    void BuildFrequencyAxis();
    void CompleteFrame(Stream& ioStream);
    void AnalyseFrame(Stream& ioStream);
    float UpperLimit() const;
    void ReleaseBuffers();

    std::vector<Stream> mStreams;
    float mSampleRate = 0.0f;
    std::size_t mFftSize = 0;
    std::size_t mHop = 0;
    std::vector<float> mWindow;
    float mWindowGain = 1.0f;
    RealFft mFft;
    float* mFftInput = nullptr;
    float* mFftOutput = nullptr;
    std::size_t mAllocatedSize = 0;
    float mBinWidth = 0.0f;
    std::vector<float> mMagnitudes;
    float mAlpha = 0.0f;
    std::size_t mPointCount = 0;
    std::vector<float> mPointFrequencies;
    std::vector<float> mPointEdges;
    std::vector<float> mPointLevels;
    std::vector<float> mTiltGains;
    std::vector<Line> mMinorLines;
    std::vector<Label> mLabels;
};
} // namespace Vorlake::JuceVorlakeLib
