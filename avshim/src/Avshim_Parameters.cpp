#include "Avshim_Parameters.h"

#include "AvshimConfig.h"
#include "Avshim_Configuration.h"
#include "Avshim_Describe.h"
#include "basictools/Log.h"
#include "platform/aax/AAX_IHostServices.h"
#include "platform/vst3/ivstaudioprocessor.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <thread>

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
        // The host calls this through the description's C entry: an exception
        // let through would end the host, a crash of the whole session, where
        // a null object only leaves this instance out.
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
    // "02" or "-0" name no published parameter: only the text "%d" writes
    // does. Read as numbers, "02" or "2x" from a host would move parameter 2,
    // one the host never named, and an index past the published ones would
    // reach the plug-in as a parameter it does not have.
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

// --- Chunks -------------------------------------------------------------------

namespace
{
constexpr std::int32_t kChunkOverhead = 60;

std::string ChunkIDText(AAX_CTypeID inID)
{
    return std::to_string(static_cast<std::uint32_t>(inID));
}
} // namespace

bool Avshim_Parameters::BeginBlock() noexcept
{
    // Counted first, the flag read second; SetChunk sets the flag first and
    // reads the count second: one of the two always sees the other.
    mBlocksInFlight.fetch_add(1, std::memory_order_seq_cst);
    if (!mRestoring.load(std::memory_order_seq_cst))
        return true;
    mBlocksInFlight.fetch_sub(1, std::memory_order_seq_cst);
    return false;
}

bool Avshim_Parameters::WaitForRunningBlocks()
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kRestoreWaitMs);
    while (mBlocksInFlight.load(std::memory_order_seq_cst) != 0)
    {
        if (std::chrono::steady_clock::now() >= deadline)
        {
            mRestoring.store(false, std::memory_order_seq_cst);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return true;
}

AAX_Result Avshim_Parameters::GetNumberOfChunks(std::int32_t* outCount) const
{
    if (outCount == nullptr)
        return AAX_ERROR_NULL_OBJECT;
    *outCount = 2;
    return AAX_SUCCESS;
}

AAX_Result Avshim_Parameters::GetChunkIDFromIndex(std::int32_t inIndex, AAX_CTypeID* outID) const
{
    if (outID == nullptr)
        return AAX_ERROR_NULL_OBJECT;
    if (inIndex == 1)
    {
        *outID = cWrapper_ProductID;
        return AAX_SUCCESS;
    }
    return AAX_CEffectParameters::GetChunkIDFromIndex(inIndex, outID);
}

AAX_Result Avshim_Parameters::GetChunkSize(AAX_CTypeID inID, std::uint32_t* outSize) const
{
    if (outSize == nullptr)
        return AAX_ERROR_NULL_OBJECT;
    if (inID != cWrapper_ProductID)
        return AAX_CEffectParameters::GetChunkSize(inID, outSize);
    // Without a plug-in the chunk is listed, but empty.
    std::int32_t size = 0;
    bool given = true;
    try
    {
        if (mFakeHost)
            given = mFakeHost->GetState(size, nullptr);
    }
    catch (...)
    {
        LogException("Avshim_Parameters::GetChunkSize");
        given = false;
    }
    if (!given)
    {
        // A plug-in that could not tell its state's size has no state to
        // save: an empty chunk reported as success would be stored in the
        // host's project in place of the plug-in's state.
        mPluginChunkSize = 0;
        *outSize = 0;
        return AAX_ERROR_PLUGIN_FAILED;
    }
    mPluginChunkSize = size > 0 ? static_cast<std::uint32_t>(size) : 0;
    *outSize = mPluginChunkSize;
    return AAX_SUCCESS;
}

AAX_Result Avshim_Parameters::GetChunk(AAX_CTypeID inID, AAX_SPlugInChunk* outChunk) const
{
    if (outChunk == nullptr)
        return AAX_ERROR_NULL_OBJECT;
    try
    {
        CLog::Write(kCategory, kLogInfo, "Avshim_Parameters::GetChunk", " IN ", ChunkIDText(inID),
                    " size = ", outChunk->fSize);
        if (inID != cWrapper_ProductID)
            return AAX_CEffectParameters::GetChunk(inID, outChunk);
        if (!mFakeHost)
            return AAX_SUCCESS;
        // The host made room for the size it was told: a state that has grown
        // since is not written past it.
        std::int32_t written = static_cast<std::int32_t>(mPluginChunkSize);
        if (!mFakeHost->GetState(written, reinterpret_cast<unsigned char*>(outChunk->fData)))
            return AAX_ERROR_PLUGIN_FAILED;
        if (mPluginChunkSize == 0 || written > static_cast<std::int32_t>(mPluginChunkSize))
        {
            CLog::Write(kCategory, kLogError, "Avshim_Parameters::GetChunk", " the state needs ", written,
                        " bytes, the host was told ", mPluginChunkSize);
            return AAX_ERROR_INCORRECT_CHUNK_SIZE;
        }
        outChunk->fSize = written;
        CLog::Write(kCategory, kLogInfo, "Avshim_Parameters::GetChunk", " OUT ", ChunkIDText(inID),
                    " size = ", outChunk->fSize);
    }
    catch (...)
    {
        // The chunk holds no state the host could keep: it must not save it
        // as the plug-in's.
        LogException("Avshim_Parameters::GetChunk");
        return AAX_ERROR_PLUGIN_FAILED;
    }
    return AAX_SUCCESS;
}

AAX_Result Avshim_Parameters::SetPluginChunk(const AAX_SPlugInChunk& inChunk)
{
    if (!mFakeHost)
        return AAX_SUCCESS;
    // A chunk that does not hold what it declares is refused, and the host
    // is told: applying it would read its length's bytes past the end of the
    // host's chunk, and a success would say the project's state was restored
    // while the plug-in kept its old one.
    if (inChunk.fSize < kChunkOverhead)
    {
        CLog::Write(kCategory, kLogError, "Avshim_Parameters::SetChunk", " refused: its size ", inChunk.fSize,
                    " is below the ", kChunkOverhead, " bytes of an empty state");
        return AAX_ERROR_INCORRECT_CHUNK_SIZE;
    }
    if (!mFakeHost->SetState(static_cast<std::uint32_t>(inChunk.fSize),
                             reinterpret_cast<const unsigned char*>(inChunk.fData)))
        return AAX_ERROR_INCORRECT_CHUNK_SIZE;
    CLog::Write(kCategory, kLogInfo, "Avshim_Parameters::SetChunk", " OUT ", ChunkIDText(cWrapper_ProductID),
                " size = ", inChunk.fSize);
    return AAX_SUCCESS;
}

AAX_Result Avshim_Parameters::SetChunk(AAX_CTypeID inID, const AAX_SPlugInChunk* inChunk)
{
    if (inChunk == nullptr)
        return AAX_ERROR_NULL_OBJECT;
    mRestoring.store(true, std::memory_order_seq_cst);
    AAX_Result result = AAX_SUCCESS;
    try
    {
        CLog::Write(kCategory, kLogInfo, "Avshim_Parameters::SetChunk", " IN ", ChunkIDText(inID),
                    " size = ", inChunk->fSize);
        // Applied while a block still runs, the plug-in would replace its state
        // under its own audio thread (a torn state played, or a crash inside
        // the plug-in); waited for without end, a block stuck in the plug-in
        // would hang the host's main thread. So the chunk is refused after the
        // wait, and as a failure: a success would tell the host the project's
        // state was restored while the plug-in kept its old one, and
        // "unimplemented" would tell it this plug-in takes no chunks at all.
        if (!WaitForRunningBlocks())
        {
            CLog::Write(kCategory, kLogError, "Avshim_Parameters::SetChunk", " refused: a block still runs after ",
                        kRestoreWaitMs, " ms");
            mRestoring.store(false, std::memory_order_seq_cst);
            return AAX_ERROR_PLUGIN_FAILED;
        }
        result = inID == cWrapper_ProductID ? SetPluginChunk(*inChunk) : AAX_CEffectParameters::SetChunk(inID, inChunk);
    }
    catch (...)
    {
        LogException("Avshim_Parameters::SetChunk");
        result = AAX_ERROR_INCORRECT_CHUNK_SIZE;
    }
    mRestoring.store(false, std::memory_order_seq_cst);
    return result;
}
