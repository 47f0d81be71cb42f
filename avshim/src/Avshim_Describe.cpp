#include "Avshim_Describe.h"

#include "AvshimConfig.h"
#include "Avshim_Parameters.h"
#include "CWrapperGUI.h"
#include "basictools/Log.h"
#include "basictools/Resources.h"
#include "platform/aax/AAX_IHostServices.h"

#include <cstring>
#include <exception>
#include <mutex>
#include <optional>
#include <string>

#define AVSHIM_EXPORT extern "C" __attribute__((visibility("default")))

namespace
{
constexpr const char* kCategory = "description";

// Every failing description call is reported and the description goes on.
void Check(AAX_Result inResult)
{
    if (inResult != AAX_SUCCESS)
        AAX_ASSERT_REPORT("err == AAX_SUCCESS");
}

// Applies the shell's log.conf when one is found in its resource folders.
void ApplyLogConfiguration()
{
    const std::optional<std::string> conf = Vorlake::Resources::GetInstance()->FindFile("log.conf");
    if (!conf)
        return;
    CLog* log = CLog::GetInstance();
    {
        std::lock_guard<std::mutex> lock(log->GetMutex());
        log->InitLog(*conf, "", true);
    }
    CLog::Write(kCategory, kLogInfo, "GetEffectDescriptions");
}
} // namespace

// The description's steps are traced in the log, not on the standard output:
// that is the host's own, and a host whose output is read (aax-probe's
// description, its parameter list) got these lines mixed into its result.
AAX_Result GetEffectDescriptions(AAX_ICollection* inCollection)
{
    if (inCollection == nullptr)
        return AAX_ERROR_NULL_OBJECT;
    ApplyLogConfiguration();
    CLog::Write(kCategory, kLogInfo, " Entry point on our plugin ", VST_PLUGIN_NAME);

    AAX_Result result = AAX_SUCCESS;
    if (AAX_IEffectDescriptor* descriptor = inCollection->NewDescriptor(); descriptor == nullptr)
        result = AAX_ERROR_NULL_OBJECT;
    else if ((result = Avshim_GetPlugInDescription(*descriptor)) != AAX_SUCCESS)
        AAX_ASSERT_REPORT("result == AAX_SUCCESS");
    else if ((result = inCollection->AddEffect(cWrapper_BundleID, descriptor)) != AAX_SUCCESS)
        AAX_ASSERT_REPORT("result == AAX_SUCCESS");

    inCollection->SetManufacturerName(cWrapper_ManufacturerName);
    inCollection->AddPackageName(VST_PLUGIN_NAME);
    inCollection->SetPackageVersion(cWrapper_PackageVersion);
    return result;
}

AAX_Result Avshim_GetPlugInDescription(AAX_IEffectDescriptor& ioDescriptor)
{
    CLog::Write(kCategory, kLogInfo, " Avshim_GetPlugInDescription ", VST_PLUGIN_NAME);
    AAX_IComponentDescriptor* component = ioDescriptor.NewComponentDescriptor();
    if (component == nullptr)
        return AAX_ERROR_NULL_OBJECT;
    ioDescriptor.AddName(VST_PLUGIN_NAME);
    ioDescriptor.AddCategory(AAX_ePlugInCategory_SWGenerators);
    Avshim_DescribeAlgorithmComponent(*component);
    Check(ioDescriptor.AddComponent(component));
    Check(ioDescriptor.AddProcPtr(reinterpret_cast<void*>(&Avshim_Parameters::Create),
                                  kAAX_ProcPtrID_Create_EffectParameters));
    Check(ioDescriptor.AddProcPtr(reinterpret_cast<void*>(&CWrapperGUI::Create), kAAX_ProcPtrID_Create_EffectGUI));
    return AAX_SUCCESS;
}

void Avshim_DescribeAlgorithmComponent(AAX_IComponentDescriptor& ioComponent)
{
    CLog::Write(kCategory, kLogInfo, " Avshim_DescribeAlgorithmComponent ", VST_PLUGIN_NAME);
    constexpr std::int32_t kBlockSize = 8;
    constexpr std::uint32_t kAllChannels = 0xFFFF;
    Check(ioComponent.AddAudioIn(kField_AudioIn));
    Check(ioComponent.AddAudioOut(kField_AudioOut));
    Check(ioComponent.AddPrivateData(kField_SideChain, kBlockSize, AAX_ePrivateDataOptions_DefaultOptions));
    Check(ioComponent.AddPrivateData(kField_Private9, kBlockSize, AAX_ePrivateDataOptions_DefaultOptions));
    Check(ioComponent.AddAudioBufferLength(kField_BufferLength));
    Check(ioComponent.AddMIDINode(kField_MidiInput, AAX_eMIDINodeType_LocalInput, VST_PLUGIN_NAME, kAllChannels));
    Check(ioComponent.AddMIDINode(kField_MidiOutput, AAX_eMIDINodeType_LocalOutput, VST_PLUGIN_NAME, kAllChannels));
    Check(ioComponent.AddMIDINode(kField_Transport, AAX_eMIDINodeType_Transport, VST_PLUGIN_NAME, kAllChannels));
    Check(ioComponent.AddSampleRate(kField_SampleRate));
    Check(ioComponent.AddDataInPort(kField_Bypass, sizeof(std::int32_t), AAX_eDataInPortType_Unbuffered));
    Check(ioComponent.AddPrivateData(kField_PrivateData, sizeof(Avshim_PrivateData),
                                     AAX_ePrivateDataOptions_DefaultOptions));
    CLog::Write(kCategory, kLogInfo, "Private data added");

    AAX_IPropertyMap* properties = ioComponent.NewPropertyMap();
    if (properties == nullptr)
    {
        AAX_ASSERT_REPORT("properties");
        return;
    }
    properties->AddProperty(AAX_eProperty_ManufacturerID, static_cast<AAX_CPropertyValue>(cWrapper_ManufacturerID));
    properties->AddProperty(AAX_eProperty_ProductID, static_cast<AAX_CPropertyValue>(cWrapper_ProductID));
    properties->AddProperty(AAX_eProperty_Code60, 1);
    properties->AddProperty(AAX_eProperty_Code151, 0);
    properties->AddProperty(AAX_eProperty_InputStemFormat, AAX_eStemFormat_Stereo);
    properties->AddProperty(AAX_eProperty_OutputStemFormat, AAX_eStemFormat_Stereo);
    properties->AddProperty(AAX_eProperty_PlugInID_Native, static_cast<AAX_CPropertyValue>(cWrapper_ProductID));
    properties->AddProperty(AAX_eProperty_Code116, 0);
    properties->AddProperty(AAX_eProperty_Code58, 2147483647);
    Check(ioComponent.AddProcessProc_Native(&Avshim_RenderCallback, properties, nullptr, nullptr, nullptr));
}

namespace
{
void Clear(float* outChannel, std::int32_t inSamples)
{
    if (outChannel != nullptr)
        std::memset(outChannel, 0, sizeof(float) * static_cast<std::size_t>(inSamples));
}

void Copy(float* outChannel, const float* inChannel, std::int32_t inSamples)
{
    if (outChannel == nullptr)
        return;
    if (inChannel == nullptr)
        Clear(outChannel, inSamples);
    else if (outChannel != inChannel)
        std::memmove(outChannel, inChannel, sizeof(float) * static_cast<std::size_t>(inSamples));
}

// Silence on the outputs of an instance that renders nothing this block, so
// the host never plays what its buffers held before.
void ClearOutputs(const Avshim_AlgorithmContext& inContext, const Avshim_Parameters* inParameters,
                  std::int32_t inSamples)
{
    if (inContext.mOutputs == nullptr || inSamples <= 0)
        return;
    const int channels = inParameters != nullptr ? inParameters->GetOutputChannelCount() : 1;
    for (int channel = 0; channel < channels; ++channel)
        Clear(inContext.mOutputs[channel], inSamples);
}

// Bypassed by the master bypass, the plug-in having no bypass of its own:
// the inputs go to the outputs as the channel layout says.
void CopyBypassed(const Avshim_AlgorithmContext& inContext, IFakeHost& inHost, std::int32_t inSamples)
{
    const std::int32_t layout = inHost.GetChannelLayout();
    float* const* inputs = inContext.mInputs;
    const float* first = inputs != nullptr ? inputs[0] : nullptr;
    Copy(inContext.mOutputs[0], first, inSamples);
    if (layout == 0)
        return;
    const float* second = layout == 2 ? first : (inputs != nullptr ? inputs[1] : nullptr);
    Copy(inContext.mOutputs[1], second, inSamples);
}
} // namespace

void Avshim_RenderCallback(void* const inInstancesBegin[], const void* inInstancesEnd)
{
    for (void* const* instance = inInstancesBegin; instance != inInstancesEnd; ++instance)
    {
        auto* context = static_cast<Avshim_AlgorithmContext*>(*instance);
        if (context == nullptr)
            continue;
        const std::int32_t samples = context->mBufferLength != nullptr ? *context->mBufferLength : 0;
        const bool bypassed = context->mBypass != nullptr && *context->mBypass != 0;
        context->mSideChain = nullptr;
        if (context->mOutputs == nullptr || context->mOutputs[0] == nullptr || samples <= 0)
            continue;
        Avshim_Parameters* parameters = context->mPrivateData != nullptr ? context->mPrivateData->mParameters : nullptr;
        IFakeHost* host = parameters != nullptr ? parameters->GetFakeHost() : nullptr;
        // A block never runs while a chunk is applied: it is silence instead.
        if (host == nullptr || !parameters->BeginBlock())
        {
            ClearOutputs(*context, parameters, samples);
            continue;
        }
        try
        {
            if (!bypassed || host->GetBypassParameterID() != -1)
                host->Process(context);
            else
                CopyBypassed(*context, *host, samples);
        }
        catch (...)
        {
            // Every exception stops here: one let out of the callback would
            // cross into the host's audio thread and end the host. The
            // instances after this one still render, or the host would play
            // whatever their buffers held before as their sound; this one is
            // silent. Logged once per instance: a plug-in that fails every
            // block would otherwise write a line hundreds of times a second
            // from the audio thread, with dropouts and a log without end.
            parameters->ReportRenderFailure();
            ClearOutputs(*context, parameters, samples);
        }
        parameters->EndBlock();
    }
}

// --- The module's entry points ------------------------------------------------
// No exception crosses into the host: each entry catches what it may meet.

AVSHIM_EXPORT ACFRESULT ACFRegisterPlugin(IACFUnknown* inHost, IACFPluginDefinition** outDefinition)
{
    try
    {
        return AAXRegisterPlugin(inHost, outDefinition, &GetEffectDescriptions);
    }
    catch (...)
    {
        return ACF_E_UNEXPECTED;
    }
}

AVSHIM_EXPORT ACFRESULT ACFRegisterComponent(IACFUnknown*, acfUInt32, IACFComponentDefinition** outDefinition)
{
    if (outDefinition != nullptr)
        *outDefinition = nullptr;
    return ACF_OK;
}

AVSHIM_EXPORT ACFRESULT ACFGetClassFactory(IACFUnknown*, acfCLSID, acfIID, void** outFactory)
{
    if (outFactory != nullptr)
        *outFactory = nullptr;
    return AAX_ERROR_UNIMPLEMENTED;
}

AVSHIM_EXPORT ACFRESULT ACFCanUnloadNow(IACFUnknown*)
{
    return ACFGetLiveObjectCount();
}

AVSHIM_EXPORT ACFRESULT ACFStartup(IACFUnknown* inHost)
{
    try
    {
        return AAXStartup(inHost);
    }
    catch (...)
    {
        return ACF_E_UNEXPECTED;
    }
}

AVSHIM_EXPORT ACFRESULT ACFShutdown(IACFUnknown* inHost)
{
    return AAXShutdown(inHost);
}

AVSHIM_EXPORT ACFRESULT ACFGetSDKVersion(acfUInt64* outVersion)
{
    if (outVersion != nullptr)
        *outVersion = AAX_SDK_VERSION_CODE;
    return ACF_OK;
}
