#include "Avshim_Parameters.h"

#include "Avshim_Configuration.h"
#include "Avshim_Describe.h"
#include "basictools/Log.h"
#include "platform/aax/AAX_IHostServices.h"
#include "platform/vst3/ivstaudioprocessor.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>

namespace
{
constexpr const char* kCategory = "parameters";
constexpr std::int32_t kPluginParameterSteps = 50;

// The instances alive: the logger goes with the last one, never under another
// instance that may still be logging.
std::atomic<int> gLiveParameters{0};

// The text of a caught exception, for the log.
const char* What(const std::exception_ptr& inError)
{
    try
    {
        std::rethrow_exception(inError);
    }
    catch (const std::exception& inException)
    {
        return inException.what();
    }
    catch (...)
    {
        return "unknown exception";
    }
}

// Logs an exception that must not reach the host.
void LogException(const char* inWhere) noexcept
{
    try
    {
        CLog::Write(kCategory, kLogError, inWhere, " exception: ", What(std::current_exception()));
    }
    catch (...)
    {
    }
}
} // namespace

AAX_IEffectParameters* Avshim_Parameters::Create()
{
    try
    {
        CLog::Write(kCategory, kLogError, "Avshim_Parameters::Create");
        return new Avshim_Parameters();
    }
    catch (...)
    {
        LogException("Avshim_Parameters::Create");
        return nullptr;
    }
}

Avshim_Parameters::Avshim_Parameters() : Avshim_Parameters(&Avshim_MakeFakeHost) {}

Avshim_Parameters::Avshim_Parameters(const FakeHostMaker& inMakeFakeHost)
{
    if (inMakeFakeHost)
        mFakeHost = inMakeFakeHost(*this);
    gLiveParameters.fetch_add(1, std::memory_order_acq_rel);
}

Avshim_Parameters::~Avshim_Parameters()
{
    try
    {
        CLog::Write(kCategory, kLogInfo, KYV_LOG_HERE);
        if (mFakeHost)
        {
            mFakeHost->Quit();
            CLog::Write(kCategory, kLogInfo, KYV_LOG_HERE, " QUIT OK");
            mFakeHost.reset();
            CLog::Write(kCategory, kLogInfo, KYV_LOG_HERE, " DELETE  OK");
            CLog::Write(kCategory, kLogInfo, KYV_LOG_HERE, " NULL  OK");
        }
    }
    catch (...)
    {
        LogException("~Avshim_Parameters");
    }
    if (gLiveParameters.fetch_sub(1, std::memory_order_acq_rel) == 1)
        CLog::DestroyInstance();
}

void Avshim_Parameters::ReportRenderFailure() noexcept
{
    if (mRenderFailureLogged.exchange(true, std::memory_order_acq_rel))
        return;
    try
    {
        CLog::Write("process", kLogError, "Exception in Process - ", What(std::current_exception()));
    }
    catch (...)
    {
    }
}

int Avshim_Parameters::GetLiveCount()
{
    return gLiveParameters.load(std::memory_order_acquire);
}

AAX_Result Avshim_Parameters::EffectInit()
{
    try
    {
        auto bypass = std::make_unique<AAX_CParameter<bool>>(
            cDefaultMasterBypassID, "Master Bypass", false, std::make_unique<AAX_CBinaryTaperDelegate<bool>>(),
            std::make_unique<AAX_CBinaryDisplayDelegate<bool>>("bypass", "on"), true);
        bypass->SetNumberOfSteps(2);
        bypass->SetType(AAX_eParameterType_Discrete);
        mParameterManager.AddParameter(std::move(bypass));
        mPacketDispatcher.RegisterPacket(cDefaultMasterBypassID, kField_Bypass);

        if (!mFakeHost)
            return AAX_SUCCESS;
        const std::int32_t count = mFakeHost->GetParameterCount();
        if (count > 0)
            mParameterManager.Reserve(static_cast<std::size_t>(count) + 1);
        std::string name;
        for (std::int32_t i = 0; i < count; ++i)
        {
            float value = 0.0f;
            bool automatable = false;
            name.clear();
            if (!mFakeHost->GetParameterInfo(i, name, value, automatable))
                continue;
            char identifier[16];
            std::snprintf(identifier, sizeof identifier, "%d", static_cast<int>(i));
            auto parameter = std::make_unique<AAX_CParameter<float>>(
                identifier, name, value, std::make_unique<AAX_CLinearTaperDelegate<float>>(0.0f, 1.0f),
                std::make_unique<AAX_CNumberDisplayDelegate<float, 2, 0>>(), automatable);
            parameter->SetNumberOfSteps(kPluginParameterSteps);
            const AAX_IParameter* added = parameter.get();
            if (!mParameterManager.AddParameter(std::move(parameter)))
                continue;
            CLog::Write(kCategory, kLogDebug, "Avshim_Parameters::EffectInit", " Add Parameter id:", identifier,
                        " name:", name, " value:", value, " uid=", added->Identifier());
        }
        mFakeHost->Setup();
    }
    catch (...)
    {
        LogException("Avshim_Parameters::EffectInit");
    }
    return AAX_SUCCESS;
}

AAX_Result Avshim_Parameters::Initialize(AAX_IController* inController)
{
    try
    {
        AAX_CEffectParameters::Initialize(inController);
        if (mController == nullptr)
            return AAX_SUCCESS;
        AAX_EStemFormat input = AAX_eStemFormat_None;
        AAX_EStemFormat output = AAX_eStemFormat_None;
        mController->GetInputStemFormat(&input);
        mController->GetOutputStemFormat(&output);
        if (const int channels = AAX_StemFormatChannelCount(output); channels > 0)
            mOutputChannels.store(std::min(channels, 2), std::memory_order_release);
        if (input != AAX_eStemFormat_Mono || !mFakeHost || !mFakeHost->IsVST3Kind())
            return AAX_SUCCESS;
        namespace SpeakerArr = Steinberg::Vst::SpeakerArr;
        if (output == AAX_eStemFormat_Mono)
        {
            mFakeHost->SetBusArrangements(SpeakerArr::kMono, SpeakerArr::kMono);
            mFakeHost->SetChannelLayout(0);
        }
        else if (output == AAX_eStemFormat_Stereo)
        {
            mFakeHost->SetBusArrangements(SpeakerArr::kMono, SpeakerArr::kStereo);
            mFakeHost->SetChannelLayout(2);
        }
    }
    catch (...)
    {
        LogException("Avshim_Parameters::Initialize");
    }
    return AAX_SUCCESS;
}

AAX_Result Avshim_Parameters::NotificationReceived(AAX_CTypeID inType, const void*, std::uint32_t)
{
    try
    {
        if (mFakeHost && inType == AAX_eNotificationEvent_EnteringOfflineMode)
            mFakeHost->SetOffline(true);
        else if (mFakeHost && inType == AAX_eNotificationEvent_ExitingOfflineMode)
            mFakeHost->SetOffline(false);
    }
    catch (...)
    {
        LogException("Avshim_Parameters::NotificationReceived");
    }
    return AAX_SUCCESS;
}

std::int32_t Avshim_Parameters::ParameterIndex(std::string_view inIdentifier) const
{
    std::int32_t index = -1;
    const char* end = inIdentifier.data() + inIdentifier.size();
    const auto [stop, error] = std::from_chars(inIdentifier.data(), end, index);
    if (inIdentifier.empty() || error != std::errc() || stop != end || index < 0)
        return -1;
    // "02" or "-0" name no published parameter: only the text "%d" writes does.
    if (std::to_string(index) != inIdentifier || index >= mFakeHost->GetParameterCount())
        return -1;
    return index;
}

void Avshim_Parameters::ForwardHostChange(std::string_view inIdentifier, double inValue)
{
    if (!AreHostEditsForwarded())
    {
        CLog::Write(kCategory, kLogDebug, "Avshim_Parameters::UpdateParameterNormalizedValue", " Parameter ",
                    inIdentifier, " was changed from GUI: no need to process it.");
        return;
    }
    const std::int32_t index = ParameterIndex(inIdentifier);
    if (index < 0)
        return;
    std::string name;
    float current = 0.0f;
    bool automatable = false;
    if (!mFakeHost->GetParameterInfo(index, name, current, automatable))
        return;
    if (std::fabs(inValue - static_cast<double>(current)) <= 0.000001 || current == -1.0f)
        return;
    CLog::Write(kCategory, kLogDebug, "Avshim_Parameters::UpdateParameterNormalizedValue", " Update parameter ", name,
                " from ", current, " to ", inValue);
    mFakeHost->SetControllerParameter(static_cast<std::uint32_t>(index), inValue);
    mFakeHost->AddInputChangeForProcessing(static_cast<std::uint32_t>(index), inValue);
}

void Avshim_Parameters::FollowBypass(std::string_view inIdentifier, double inValue)
{
    const std::int32_t bypass = mFakeHost->GetBypassParameterID();
    if (bypass == -1)
        return;
    if (inIdentifier == mFakeHost->GetBypassParameterIDText())
    {
        // Through the host, so that its master bypass follows the plug-in's bypass.
        SetParameterNormalizedValue(cDefaultMasterBypassID, inValue);
    }
    else if (inIdentifier == cDefaultMasterBypassID)
    {
        mFakeHost->SetControllerParameter(static_cast<std::uint32_t>(bypass), inValue);
        mFakeHost->AddInputChangeForProcessing(static_cast<std::uint32_t>(bypass), inValue);
    }
}

AAX_Result Avshim_Parameters::UpdateParameterNormalizedValue(AAX_CParamID inIdentifier, double inValue,
                                                             AAX_EUpdateSource inSource)
{
    const std::string_view identifier = inIdentifier != nullptr ? inIdentifier : "";
    // A plug-in that fails here still leaves the host's value stored below.
    try
    {
        if (mFakeHost && identifier != cDefaultMasterBypassID)
            ForwardHostChange(identifier, inValue);
        if (mFakeHost)
            FollowBypass(identifier, inValue);
    }
    catch (...)
    {
        LogException("Avshim_Parameters::UpdateParameterNormalizedValue");
    }
    AAX_Result result = AAX_ERROR_INVALID_PARAMETER_ID;
    try
    {
        result = AAX_CEffectParameters::UpdateParameterNormalizedValue(inIdentifier, inValue, inSource);
    }
    catch (...)
    {
        LogException("Avshim_Parameters::UpdateParameterNormalizedValue");
    }
    if (result != AAX_SUCCESS)
        AAX_ASSERT_REPORT("result == 0");
    return result;
}

AAX_Result Avshim_Parameters::ResetFieldData(AAX_CFieldIndex inField, void* outData, std::uint32_t inSize) const
{
    try
    {
        CLog::Write(kCategory, kLogInfo, "Avshim_Parameters::ResetFieldData");
    }
    catch (...)
    {
    }
    if (outData == nullptr)
        return AAX_SUCCESS;
    std::memset(outData, 0, inSize);
    if (inField != kField_PrivateData)
        return AAX_SUCCESS;
    if (inSize != sizeof(Avshim_PrivateData))
        AAX_ASSERT_REPORT("iDataSize == sizeof(Avshim_PrivateData)");
    // The pointer goes in only when the block the host gave has room for it.
    if (inSize >= sizeof(Avshim_PrivateData))
    {
        const Avshim_PrivateData data{const_cast<Avshim_Parameters*>(this)};
        std::memcpy(outData, &data, sizeof data);
    }
    return AAX_SUCCESS;
}

AAX_Result Avshim_Parameters::RefreshParameterNames()
{
    try
    {
        if (!mFakeHost)
            return AAX_SUCCESS;
        const std::int32_t count = mFakeHost->GetParameterCount();
        std::string name;
        char identifier[16];
        for (std::int32_t i = 0; i < count; ++i)
        {
            float value = 0.0f;
            bool automatable = false;
            name.clear();
            if (!mFakeHost->GetParameterInfo(i, name, value, automatable))
                continue;
            std::snprintf(identifier, sizeof identifier, "%d", static_cast<int>(i));
            AAX_IParameter* parameter = mParameterManager.GetParameterByID(identifier);
            if (parameter == nullptr)
                continue;
            if (parameter->Name() != name)
                parameter->SetName(name);
            if (parameter->Automatable() != automatable)
                CLog::Write(kCategory, kLogError, "Can't change status of parameter ", name, " from ",
                            parameter->Automatable() ? "automatable" : "non automatable", " to ",
                            automatable ? "automatable" : "non automatable");
        }
    }
    catch (...)
    {
        LogException("Avshim_Parameters::RefreshParameterNames");
    }
    return AAX_SUCCESS;
}
