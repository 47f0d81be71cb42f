// AAX parameters of the library: the parameter interface, the typed parameter
// with its taper (real value <-> normalised 0..1) and display (real value ->
// text) delegates, and the parameter manager that keeps an effect's parameters
// in order and finds them by identifier.
#pragma once

#include "platform/aax/AAX.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class AAX_IAutomationDelegate;

class AAX_IParameter
{
public:
    virtual ~AAX_IParameter() = default;
    virtual const std::string& Identifier() const = 0;
    virtual const std::string& Name() const = 0;
    virtual void SetName(const std::string& inName) = 0;
    virtual bool Automatable() const = 0;
    virtual double GetNormalizedValue() const = 0;
    // Stores a value without telling the host (what the host's own updates use).
    virtual void SetNormalizedValue(double inValue) = 0;
    virtual double GetNormalizedDefaultValue() const = 0;
    virtual void SetToDefaultValue() = 0;
    virtual std::int32_t GetNumberOfSteps() const = 0;
    virtual void SetNumberOfSteps(std::int32_t inSteps) = 0;
    virtual AAX_EParameterType GetType() const = 0;
    virtual void SetType(AAX_EParameterType inType) = 0;
    // The display text of the current value.
    virtual bool GetValueString(std::string* outText) const = 0;
    // The value the parameter packs into its data-in port packet (int32).
    virtual std::int32_t GetPacketValue() const = 0;
};

// --- Taper delegates ----------------------------------------------------------
template <typename T>
class AAX_ITaperDelegate
{
public:
    virtual ~AAX_ITaperDelegate() = default;
    virtual double RealToNormalized(T inValue) const = 0;
    virtual T NormalizedToReal(double inValue) const = 0;
};

template <typename T>
class AAX_CBinaryTaperDelegate final : public AAX_ITaperDelegate<T>
{
public:
    double RealToNormalized(T inValue) const override { return inValue ? 1.0 : 0.0; }
    T NormalizedToReal(double inValue) const override { return static_cast<T>(inValue >= 0.5); }
};

template <typename T>
class AAX_CLinearTaperDelegate final : public AAX_ITaperDelegate<T>
{
public:
    AAX_CLinearTaperDelegate(T inMinimum = 0, T inMaximum = 1) : mMinimum(inMinimum), mMaximum(inMaximum) {}
    double RealToNormalized(T inValue) const override
    {
        if (mMaximum == mMinimum)
            return 0.0;
        return Clamp((static_cast<double>(inValue) - mMinimum) / (static_cast<double>(mMaximum) - mMinimum));
    }
    T NormalizedToReal(double inValue) const override
    {
        return static_cast<T>(mMinimum + Clamp(inValue) * (static_cast<double>(mMaximum) - mMinimum));
    }

private:
    // NaN counts as the minimum.
    static double Clamp(double inValue) { return inValue > 0.0 ? (inValue < 1.0 ? inValue : 1.0) : 0.0; }
    T mMinimum;
    T mMaximum;
};

// --- Display delegates --------------------------------------------------------
template <typename T>
class AAX_IDisplayDelegate
{
public:
    virtual ~AAX_IDisplayDelegate() = default;
    virtual bool ValueToString(T inValue, std::string* outText) const = 0;
};

template <typename T>
class AAX_CBinaryDisplayDelegate final : public AAX_IDisplayDelegate<T>
{
public:
    AAX_CBinaryDisplayDelegate(std::string inFalseText, std::string inTrueText)
        : mFalseText(std::move(inFalseText)), mTrueText(std::move(inTrueText))
    {
    }
    bool ValueToString(T inValue, std::string* outText) const override
    {
        *outText = inValue ? mTrueText : mFalseText;
        return true;
    }

private:
    std::string mFalseText;
    std::string mTrueText;
};

// A plain number with Precision decimals, and Spaces blanks after it.
template <typename T, int Precision = 2, int Spaces = 0>
class AAX_CNumberDisplayDelegate final : public AAX_IDisplayDelegate<T>
{
public:
    bool ValueToString(T inValue, std::string* outText) const override
    {
        char text[64];
        std::snprintf(text, sizeof text, "%.*f", Precision, static_cast<double>(inValue));
        *outText = text;
        outText->append(static_cast<std::size_t>(Spaces), ' ');
        return true;
    }
};

// --- The typed parameter ------------------------------------------------------
template <typename T>
class AAX_CParameter final : public AAX_IParameter
{
public:
    AAX_CParameter(std::string inIdentifier, std::string inName, T inDefault,
                   std::unique_ptr<AAX_ITaperDelegate<T>> inTaper, std::unique_ptr<AAX_IDisplayDelegate<T>> inDisplay,
                   bool inAutomatable)
        : mIdentifier(std::move(inIdentifier)), mName(std::move(inName)), mTaper(std::move(inTaper)),
          mDisplay(std::move(inDisplay)), mAutomatable(inAutomatable)
    {
        mDefault = mTaper->RealToNormalized(inDefault);
        mValue = mDefault;
    }

    const std::string& Identifier() const override { return mIdentifier; }
    const std::string& Name() const override { return mName; }
    void SetName(const std::string& inName) override { mName = inName; }
    bool Automatable() const override { return mAutomatable; }
    double GetNormalizedValue() const override { return mValue; }
    void SetNormalizedValue(double inValue) override
    {
        // Values outside 0..1 (or NaN) from a host are kept inside the range.
        mValue = inValue > 0.0 ? (inValue < 1.0 ? inValue : 1.0) : 0.0;
    }
    double GetNormalizedDefaultValue() const override { return mDefault; }
    void SetToDefaultValue() override { mValue = mDefault; }
    std::int32_t GetNumberOfSteps() const override { return mSteps; }
    void SetNumberOfSteps(std::int32_t inSteps) override { mSteps = inSteps; }
    AAX_EParameterType GetType() const override { return mType; }
    void SetType(AAX_EParameterType inType) override { mType = inType; }
    bool GetValueString(std::string* outText) const override
    {
        return mDisplay->ValueToString(mTaper->NormalizedToReal(mValue), outText);
    }
    std::int32_t GetPacketValue() const override { return static_cast<std::int32_t>(mTaper->NormalizedToReal(mValue)); }
    T GetValue() const { return mTaper->NormalizedToReal(mValue); }

private:
    std::string mIdentifier;
    std::string mName;
    std::unique_ptr<AAX_ITaperDelegate<T>> mTaper;
    std::unique_ptr<AAX_IDisplayDelegate<T>> mDisplay;
    double mValue = 0.0;
    double mDefault = 0.0;
    std::int32_t mSteps = 0;
    AAX_EParameterType mType = AAX_eParameterType_Continuous;
    bool mAutomatable = true;
};

// --- The parameter manager ----------------------------------------------------
class AAX_CParameterManager
{
public:
    // The automation delegate parameters are registered with (may be null).
    void Initialize(AAX_IAutomationDelegate* inDelegate);
    // Takes the parameter; an identifier already present is refused (the
    // parameter is dropped and false returned).
    bool AddParameter(std::unique_ptr<AAX_IParameter> inParameter);
    void RemoveAll();
    std::int32_t NumParameters() const { return static_cast<std::int32_t>(mParameters.size()); }
    AAX_IParameter* GetParameter(std::int32_t inIndex) const;
    AAX_IParameter* GetParameterByID(std::string_view inIdentifier) const;
    std::int32_t GetParameterIndex(std::string_view inIdentifier) const;
    void Reserve(std::size_t inCount);

private:
    struct Hash
    {
        using is_transparent = void;
        std::size_t operator()(std::string_view inText) const { return std::hash<std::string_view>{}(inText); }
    };
    AAX_IAutomationDelegate* mDelegate = nullptr;
    std::vector<std::unique_ptr<AAX_IParameter>> mParameters;
    std::unordered_map<std::string, std::int32_t, Hash, std::equal_to<>> mIndex;
};
