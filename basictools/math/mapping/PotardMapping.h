// Value mappings: curves between a normalised position (0..1) and a shaped
// value. Map goes from position to value, Unmap back. Most kinds stay on the
// unit interval and are scaled onto a parameter range by ParamMapping; the
// absolute kinds (harmonic ratio, frequency, table) return the value itself.
#pragma once

#include <array>
#include <vector>

namespace Vorlake::MappingTools
{

class IPotardMapping
{
public:
    virtual ~IPotardMapping() = default;
    virtual float Map(float inPosition) const = 0;
    virtual float Unmap(float inValue) const = 0;
    // The kind's construction arguments; 0 for kinds without them.
    virtual float GetFirstParam() const { return 0.f; }
    virtual float GetSecondParam() const { return 0.f; }
    // Applies the curve in place. The kinds that work in groups of four leave
    // the values after the last whole group unchanged.
    virtual void MapBuffer(float* ioValues, unsigned inCount) const = 0;
    // True when Map returns the parameter value itself (no range scaling).
    virtual bool IsAbsolute() const { return false; }
};

// A mapping with its own value range (the value tables of a description).
class IPotardMappingCustom : public IPotardMapping
{
public:
    virtual float GetMinValue() const = 0;
    virtual float GetMaxValue() const = 0;
};

class LinearPotardMapping : public IPotardMapping
{
public:
    float Map(float inPosition) const override { return inPosition; }
    float Unmap(float inValue) const override { return inValue; }
    void MapBuffer(float*, unsigned) const override {}
};

class ReversePotardMapping : public IPotardMapping
{
public:
    float Map(float inPosition) const override { return 1.f - inPosition; }
    float Unmap(float inValue) const override { return 1.f - inValue; }
    void MapBuffer(float* ioValues, unsigned inCount) const override;
};

// x^p.
class PolynomialPotardMapping : public IPotardMapping
{
public:
    explicit PolynomialPotardMapping(float inPower) : mPower(inPower) {}
    float Map(float inPosition) const override;
    float Unmap(float inValue) const override;
    float GetFirstParam() const override { return mPower; }
    void MapBuffer(float* ioValues, unsigned inCount) const override;

protected:
    float mPower;
};

// 1 - (1 - x)^p.
class InvPolynomialPotardMapping : public IPotardMapping
{
public:
    explicit InvPolynomialPotardMapping(float inPower) : mPower(inPower) {}
    float Map(float inPosition) const override;
    float Unmap(float inValue) const override;
    float GetFirstParam() const override { return mPower; }
    void MapBuffer(float* ioValues, unsigned inCount) const override;

protected:
    float mPower;
};

// (e^(a x) - 1) k with k = 1 / (e^a - 1).
class ExponentialPotardMapping : public IPotardMapping
{
public:
    explicit ExponentialPotardMapping(float inOrder);
    ExponentialPotardMapping(float inOrder, float inScale) : mOrder(inOrder), mScale(inScale) {}
    float Map(float inPosition) const override;
    float Unmap(float inValue) const override;
    float GetFirstParam() const override { return mOrder; }
    void MapBuffer(float* ioValues, unsigned inCount) const override;

protected:
    float mOrder;
    float mScale;
};

// The exponential curve mirrored around position 0.5 (which maps to 0.5).
class BipolarExpPotardMapping : public ExponentialPotardMapping
{
public:
    using ExponentialPotardMapping::ExponentialPotardMapping;
    float Map(float inPosition) const override;
    float Unmap(float inValue) const override;
    void MapBuffer(float* ioValues, unsigned inCount) const override;
};

// (sign(u) |u|^p + 1) / 2 with u = 2x - 1.
class BipolarPolynomialPotardMapping : public IPotardMapping
{
public:
    explicit BipolarPolynomialPotardMapping(float inPower) : mPower(inPower) {}
    float Map(float inPosition) const override;
    float Unmap(float inValue) const override;
    float GetFirstParam() const override { return mPower; }
    void MapBuffer(float* ioValues, unsigned inCount) const override;

private:
    float mPower;
};

// A power curve below the centre c and an inverse power curve above it; c maps to c.
class BipolarVariableCenterInvPowPotardMapping : public InvPolynomialPotardMapping
{
public:
    BipolarVariableCenterInvPowPotardMapping(float inPower, float inCenter)
        : InvPolynomialPotardMapping(inPower), mCenter(inCenter)
    {
    }
    float Map(float inPosition) const override;
    float Unmap(float inValue) const override;
    float GetSecondParam() const override { return mCenter; }
    void MapBuffer(float* ioValues, unsigned inCount) const override;

private:
    float mCenter;
};

// Envelope times: linear interpolation in a fixed table of 21 points.
class EnveloppeTimeMapping : public IPotardMapping
{
public:
    static const std::array<float, 21> kTable;
    float Map(float inPosition) const override;
    float Unmap(float inValue) const override;
    void MapBuffer(float* ioValues, unsigned inCount) const override;
};

// Mixer times: linear interpolation in a fixed table of 10 points.
class MixerTimeMapping : public IPotardMapping
{
public:
    static const std::array<float, 10> kTable;
    float Map(float inPosition) const override;
    float Unmap(float inValue) const override;
    void MapBuffer(float* ioValues, unsigned inCount) const override;
};

// Meter scale: Unmap turns 0..1 (0 to -60 dB of amplitude) into the meter's
// piecewise logarithmic position; Map is defined at the ends only.
class VuMeterMapping : public IPotardMapping
{
public:
    float Map(float inPosition) const override { return inPosition == 1.f ? 1.f : 0.f; }
    float Unmap(float inValue) const override;
    void MapBuffer(float* ioValues, unsigned inCount) const override;
};

// Frequency ratio: position 0 is 1/h, 0.5 is 1 and 1 is h.
class HarmonicMapping : public IPotardMapping
{
public:
    explicit HarmonicMapping(float inRatio) : mRatio(inRatio) {}
    float Map(float inPosition) const override;
    float Unmap(float inValue) const override;
    float GetFirstParam() const override { return mRatio; }
    void MapBuffer(float* ioValues, unsigned inCount) const override;
    bool IsAbsolute() const override { return true; }

private:
    float mRatio;
};

// The first three quarters of the travel cover 0..m, the last quarter m..1.
class PiecewiseLinearPotardMapping : public IPotardMapping
{
public:
    explicit PiecewiseLinearPotardMapping(float inKnee) : mKnee(inKnee) {}
    float Map(float inPosition) const override;
    float Unmap(float inValue) const override;
    float GetFirstParam() const override { return mKnee; }
    void MapBuffer(float* ioValues, unsigned inCount) const override;

private:
    float mKnee;
};

// The reciprocal of the value moves linearly with the position (1 at 0, 0 at 1).
// Throws Vorlake::CException for a range that crosses 0 or is not increasing.
class InversePotardMapping : public IPotardMapping
{
public:
    InversePotardMapping(float inMin, float inMax);
    float Map(float inPosition) const override;
    float Unmap(float inValue) const override;
    float GetFirstParam() const override { return mMin; }
    float GetSecondParam() const override { return mMax; }
    void MapBuffer(float* ioValues, unsigned inCount) const override;

private:
    float mMin;
    float mInvMax;
    float mMax;
    float mInvMin;
};

// Semitones to frequency: f0 at position 0, f0 raised by n - 1 semitones at 1.
class SemiToneToFreqMapping : public IPotardMapping
{
public:
    SemiToneToFreqMapping(float inBaseFrequency, float inSteps);
    float Map(float inPosition) const override;
    float Unmap(float inValue) const override;
    float GetFirstParam() const override { return mBase; }
    float GetSecondParam() const override { return mSpan + 1.f; }
    void MapBuffer(float* ioValues, unsigned inCount) const override;
    bool IsAbsolute() const override { return true; }

private:
    float mBase;
    float mSpan;
    float mTwelfth = 1.f / 12.f;
    float mInvBase;
    float mInvSpan;
};

// A value table: linear interpolation between strictly increasing entries.
// Throws std::invalid_argument for an empty or not strictly increasing table.
class TablePotardMapping : public IPotardMappingCustom
{
public:
    explicit TablePotardMapping(std::vector<float>&& inTable);
    float Map(float inPosition) const override;
    float Unmap(float inValue) const override;
    void MapBuffer(float* ioValues, unsigned inCount) const override;
    bool IsAbsolute() const override { return true; }
    float GetMinValue() const override { return mTable.front(); }
    float GetMaxValue() const override { return mTable[mCount - 1]; }
    // The given entries (without the appended copy of the last one).
    std::size_t GetSize() const { return mCount; }

private:
    std::vector<float> mTable; // the entries and a copy of the last one
    std::size_t mCount;        // number of given entries
};

} // namespace Vorlake::MappingTools
