/*
 * Turns an XML node into a timer-driven waveform. The settings are read and checked first, the
 * constructor derives the number of steps per period and starts the timer, and each callback then
 * computes one value and sends it to the first parameter. A step counter divided by the steps per
 * period gives the phase used by the waveform formulas. With a second parameter attached, the
 * period is read again before every step, so it can change in the middle of a cycle.
 */
#include "actions/FunctionGenerator.h"

#include "DeclarativeUI/SShared.h"
#include "DeclarativeUI/XMLUtils.h"

#include "basictools/Exception.h"
#include "basictools/StringUtils.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

namespace
{
constexpr float kTwoPi = 6.2831855f;
// ReadSettings stores the position of the matching name as the type, so this order must stay that
// of the Type enum: "sine" is found at 3, which is Sine.
constexpr std::array<std::string_view, 8> kTypeNames = {"square", "linear",    "exponential", "sine",
                                                        "cosine", "pure-sine", "pure-cosine", "random"};

const XmlAttribute& Required(const XmlNode& inNode, const char* inName)
{
    const XmlAttribute* attribute = inNode.first_attribute(inName);
    if (attribute == nullptr)
        XMLUtils::ThrowRequiredAttribute(inName, {});
    return *attribute;
}

std::string Text(const XmlAttribute& inAttribute)
{
    return std::string(XmlValue(&inAttribute));
}
} // namespace

FunctionGenerator::Settings FunctionGenerator::ReadSettings(const XmlNode& inNode)
{
    Settings settings;
    settings.mIncrementTime = std::atoi(Text(Required(inNode, "increment-time")).c_str());
    settings.mFunctionTime = std::atoi(Text(Required(inNode, "function-time")).c_str());
    const std::string type = Text(Required(inNode, "function-type"));
    // Integer halving: for a function time of 100 or 101 the limit is 50, so an increment of 49
    // passes and 50 throws. A positive increment thus leaves at least two steps in a fixed period.
    if (settings.mIncrementTime >= settings.mFunctionTime / 2)
        KYV_THROW("Invalid increment time for this action");
    const auto found = std::find(kTypeNames.begin(), kTypeNames.end(), type);
    if (found == kTypeNames.end())
        KYV_THROW("Invalid function type : ", type);
    settings.mType = static_cast<int>(found - kTypeNames.begin());
    settings.mReverse = XMLUtils::GetBoolAttribute("reverse", &inNode, nullptr, false);
    if (const XmlAttribute* maxTime = inNode.first_attribute("max-time"))
        settings.mMaxTime = std::atoi(Text(*maxTime).c_str());
    if (const XmlAttribute* minimum = inNode.first_attribute("min-val"))
    {
        settings.mMinimum = static_cast<float>(ParseDoubleLikeStrtod(Text(*minimum)));
        settings.mMaximum = static_cast<float>(ParseDoubleLikeStrtod(Text(Required(inNode, "max-val"))));
        if (settings.mMaximum < settings.mMinimum)
            KYV_THROW("Invalid range : min is higher than max");
        settings.mMinimum = std::max(settings.mMinimum, 0.0f);
        settings.mMaximum = std::min(settings.mMaximum, 1.0f);
    }
    return settings;
}

std::unique_ptr<FunctionGenerator> FunctionGenerator::Create(const XmlNode& inNode, const std::string& inTitle,
                                                             SShared& ioShared, IViewControllerGenerator* inGenerator)
{
    const ParametersAttributes record = ReadParametersAttributes(&inNode, inTitle, ioShared);
    std::vector<int> ids = record.IdsWithMainFirst();
    // The driven parameter is required: without it the generator would run
    // and drive nothing, and the GUI file's author would get no sign.
    if (ids.empty() || ids.front() == -1)
        KYV_THROW(inTitle, ": Missing required parameter ", ".");
    return std::make_unique<FunctionGenerator>(inTitle, ReadSettings(inNode), inGenerator, std::move(ids));
}

FunctionGenerator::FunctionGenerator(const std::string& inTitle, const Settings& inSettings,
                                     IViewControllerGenerator* inGenerator, const std::vector<int>& inParamIds)
    : IViewControlled(inGenerator, inParamIds, nullptr), ISmartComponentListener(inTitle), mSettings(inSettings),
      mCurrentType(inSettings.mType), mParamIds(inParamIds)
{
    if (mParamIds.size() > 2)
        KYV_THROW("Too many parameters attached to this function, only 2 parameters can be used");
    // Has to come before mTicks is computed, as it replaces the function time read from the XML.
    if (mParamIds.size() == 2)
        ReadPeriod();
    mValue = mSettings.mReverse ? mSettings.mMaximum : mSettings.mMinimum;
    // An "increment-time" of 0 or below passes the half-period check: the
    // floor of 1 ms keeps the period division and the timer from dividing
    // by zero or never ticking.
    mTicks = mSettings.mFunctionTime / std::max(mSettings.mIncrementTime, 1);
    startTimer(std::max(mSettings.mIncrementTime, 1));
}

FunctionGenerator::~FunctionGenerator()
{
    stopTimer();
}

void FunctionGenerator::ReadPeriod()
{
    const float v = GetParameterController(mParamIds[1]).GetNormalizedValue();
    const int increment = mSettings.mIncrementTime;
    // Maps the normalized value linearly from one increment up to mMaxTime: with an increment of
    // 20 and a maximum of 10000, 0.5 gives 20 + 4990 = 5010 ms. A maximum below the increment
    // leaves just the increment.
    mSettings.mFunctionTime =
        increment + static_cast<int>(v * static_cast<float>(std::max(mSettings.mMaxTime - increment, 0)));
}

void FunctionGenerator::Tick()
{
    const float minimum = mSettings.mMinimum;
    const float maximum = mSettings.mMaximum;
    const float range = maximum - minimum;
    if (mParamIds.size() == 2)
    {
        ReadPeriod();
        mTicks = mSettings.mFunctionTime / std::max(mSettings.mIncrementTime, 1);
        // A period of fewer than two steps can't show a shape, so the output alternates instead;
        // mSettings.mType is untouched and comes back once the period grows.
        mCurrentType = mTicks < 2 ? Square : mSettings.mType;
    }
    // The test is > so that phase 1 is still output: with mTicks at 4 the counter runs from 0 to
    // 4, then this branch stands in for step 0. A period shortened below the current count also
    // lands here, which keeps the phase from exceeding 1.
    if (mTick > mTicks)
    {
        mTick = 0;
        switch (mCurrentType)
        {
            case Square:
                mValue = mValue == minimum ? maximum : minimum;
                break;
            case Sine:
                mValue = range * 0.5f + minimum;
                break;
            case Cosine:
                mValue = maximum;
                break;
            default:
                mValue = mSettings.mReverse ? maximum : minimum;
                break;
        }
    }
    else
    {
        const float phase = mTicks > 0 ? static_cast<float>(mTick) / static_cast<float>(mTicks) : 0.0f;
        switch (mCurrentType)
        {
            case Square:
                // Exact comparison works because this shape stores just the two bounds. Any value
                // other than the minimum, such as one left by another shape, goes to the minimum
                // first.
                mValue = mValue == minimum ? maximum : minimum;
                break;
            case Linear:
                mValue = mSettings.mReverse ? maximum - phase * range : minimum + phase * range;
                break;
            case Exponential:
            {
                // Falls from 1 to about 0.007 over the cycle, so the rising curve has covered
                // about 92% of the range halfway and ends just short of the maximum.
                const float e = std::exp(-5.0f * phase);
                mValue = std::clamp(mSettings.mReverse ? minimum + e * range : minimum + (1.0f - e) * range, minimum,
                                    maximum);
                break;
            }
            case Sine:
                // Adding both bounds before halving centres the wave on their midpoint: for 0.2 to
                // 0.6, phase 0.25 gives 0.5 * (0.4 + 0.8) = 0.6.
                mValue = 0.5f * (std::sin(kTwoPi * phase) * range + maximum + minimum);
                break;
            case Cosine:
                mValue = 0.5f * (std::cos(kTwoPi * phase) * range + maximum + minimum);
                break;
            case PureSine:
                mValue = std::sin(kTwoPi * phase) * range;
                break;
            case PureCosine:
                mValue = std::cos(kTwoPi * phase) * range;
                break;
            default:
                mValue = minimum + juce::Random::getSystemRandom().nextFloat() * range;
                break;
        }
    }
    ++mTick;
    // The waveform advances even without a controller; just the write is skipped.
    if (!mParamIds.empty() && HasController())
        SetParamNormalizedValue(mParamIds.front(), mValue, true);
}

} // namespace Vorlake::JuceVorlakeLib
