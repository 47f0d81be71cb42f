// The effect description and the module's entry points, read through the
// layer's recording collection, and the description's failure paths through a
// collection that refuses what it is asked for.
#include "Avshim_Describe.h"
#include "Avshim_Parameters.h"
#include "platform/aax/probe/ProbeHost.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

extern "C"
{
    ACFRESULT ACFRegisterPlugin(IACFUnknown* inHost, IACFPluginDefinition** outDefinition);
    ACFRESULT ACFRegisterComponent(IACFUnknown* inHost, acfUInt32 inIndex, IACFComponentDefinition** outDefinition);
    ACFRESULT ACFGetClassFactory(IACFUnknown* inHost, acfCLSID inClassID, acfIID inIID, void** outFactory);
    ACFRESULT ACFCanUnloadNow(IACFUnknown* inHost);
    ACFRESULT ACFStartup(IACFUnknown* inHost);
    ACFRESULT ACFShutdown(IACFUnknown* inHost);
    ACFRESULT ACFGetSDKVersion(acfUInt64* outVersion);
}

namespace
{
// Host services for one test, shut down again at its end.
class StartedHost
{
public:
    StartedHost() { ACFStartup(&mHost); }
    ~StartedHost() { ACFShutdown(&mHost); }
    const std::vector<std::string>& Reports() { return mHost.Services().Reports(); }
    AaxProbe::HostUnknown mHost;
};

// Answers the collection's calls like the library's, but refuses new effect
// descriptors, property maps or the adding of the effect, as asked.
class RefusingComponent final : public AAX_IComponentDescriptor
{
public:
    explicit RefusingComponent(AAX_CComponentDescriptor& inInner) : mInner(inInner) {}
    AAX_Result AddAudioIn(AAX_CFieldIndex inField) override { return mInner.AddAudioIn(inField); }
    AAX_Result AddAudioOut(AAX_CFieldIndex inField) override { return mInner.AddAudioOut(inField); }
    AAX_Result AddAudioBufferLength(AAX_CFieldIndex inField) override { return mInner.AddAudioBufferLength(inField); }
    AAX_Result AddSampleRate(AAX_CFieldIndex inField) override { return mInner.AddSampleRate(inField); }
    AAX_Result AddPrivateData(AAX_CFieldIndex inField, std::int32_t inSize, std::uint32_t inOptions) override
    {
        return mInner.AddPrivateData(inField, inSize, inOptions);
    }
    AAX_Result AddDataInPort(AAX_CFieldIndex inField, std::uint32_t inSize, AAX_EDataInPortType inType) override
    {
        return mInner.AddDataInPort(inField, inSize, inType);
    }
    AAX_Result AddMIDINode(AAX_CFieldIndex inField, AAX_EMIDINodeType inType, const char* inName,
                           std::uint32_t inMask) override
    {
        // One refused call among many: the others still follow.
        return inType == AAX_eMIDINodeType_LocalOutput ? AAX_ERROR_NULL_OBJECT
                                                       : mInner.AddMIDINode(inField, inType, inName, inMask);
    }
    AAX_IPropertyMap* NewPropertyMap() override { return nullptr; }
    AAX_Result AddProcessProc_Native(AAX_CProcessProc inProc, AAX_IPropertyMap* inProperties,
                                     AAX_CInstanceInitProc inInit, AAX_CBackgroundProc inBackground,
                                     AAX_CSelector* outID) override
    {
        ++mProcesses;
        return mInner.AddProcessProc_Native(inProc, inProperties, inInit, inBackground, outID);
    }
    int mProcesses = 0;

private:
    AAX_CComponentDescriptor& mInner;
};
} // namespace

TEST(AvshimDescription, OneInstrumentWithItsIdentityFieldsNodesAndProperties)
{
    StartedHost host;
    IACFPluginDefinition* definition = nullptr;
    ASSERT_EQ(ACFRegisterPlugin(&host.mHost, &definition), ACF_OK);
    ASSERT_NE(definition, nullptr);
    void* found = nullptr;
    ASSERT_EQ(definition->QueryInterface(IID_IAAXCollection, &found), ACF_OK);
    const AAX_SCollectionRecord& record = static_cast<AAX_IDescriptionRecord*>(found)->GetRecord();

    EXPECT_EQ(record.mManufacturerName, "Vorlake");
    EXPECT_EQ(record.mPackageNames, (std::vector<std::string>{"KYV V"}));
    EXPECT_EQ(record.mPackageVersion, 1u);
    ASSERT_EQ(record.mEffects.size(), 1u);
    const AAX_SEffectRecord& effect = record.mEffects[0];
    EXPECT_EQ(effect.mIdentifier, "com.vorlake.aax.KYV-V");
    EXPECT_EQ(effect.mNames, (std::vector<std::string>{"KYV V"}));
    EXPECT_EQ(effect.mCategories, 0x800u);
    ASSERT_EQ(effect.mProcPtrs.size(), 2u);
    EXPECT_EQ(effect.mProcPtrs[0].mID, kAAX_ProcPtrID_Create_EffectParameters);
    EXPECT_EQ(effect.mProcPtrs[0].mProc, reinterpret_cast<void*>(&Avshim_Parameters::Create));
    EXPECT_EQ(effect.mProcPtrs[1].mID, kAAX_ProcPtrID_Create_EffectGUI);

    ASSERT_EQ(effect.mComponents.size(), 1u);
    const AAX_SComponentRecord& component = effect.mComponents[0];
    // Declared in this order: audio, private blocks, length, MIDI, rate, bypass port, the object's block.
    struct Expected
    {
        AAX_CFieldIndex mIndex;
        AAX_SFieldRecord::Kind mKind;
        std::uint32_t mSize;
        std::int32_t mOption;
    };
    const Expected expected[] = {
        {5, AAX_SFieldRecord::kAudioIn, 0, 0},
        {6, AAX_SFieldRecord::kAudioOut, 0, 0},
        {7, AAX_SFieldRecord::kPrivateData, 8, 0},
        {9, AAX_SFieldRecord::kPrivateData, 8, 0},
        {8, AAX_SFieldRecord::kAudioBufferLength, 0, 0},
        {2, AAX_SFieldRecord::kMIDINode, 0, AAX_eMIDINodeType_LocalInput},
        {3, AAX_SFieldRecord::kMIDINode, 0, AAX_eMIDINodeType_LocalOutput},
        {4, AAX_SFieldRecord::kMIDINode, 0, AAX_eMIDINodeType_Transport},
        {1, AAX_SFieldRecord::kSampleRate, 0, 0},
        {0, AAX_SFieldRecord::kDataInPort, 4, AAX_eDataInPortType_Unbuffered},
        {10, AAX_SFieldRecord::kPrivateData, 8, 0},
    };
    ASSERT_EQ(component.mFields.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i)
    {
        SCOPED_TRACE(i);
        const AAX_SFieldRecord& field = component.mFields[i];
        EXPECT_EQ(field.mIndex, expected[i].mIndex);
        EXPECT_EQ(field.mKind, expected[i].mKind);
        EXPECT_EQ(field.mSize, expected[i].mSize);
        EXPECT_EQ(field.mOption, expected[i].mOption);
        if (field.mKind == AAX_SFieldRecord::kMIDINode)
        {
            EXPECT_EQ(field.mName, "KYV V");
            EXPECT_EQ(field.mChannelMask, 0xFFFFu);
        }
    }

    ASSERT_EQ(component.mProcesses.size(), 1u);
    const AAX_SProcessRecord& process = component.mProcesses[0];
    EXPECT_EQ(process.mProc, &Avshim_RenderCallback);
    EXPECT_EQ(process.mInstanceInitProc, nullptr);
    EXPECT_EQ(process.mBackgroundProc, nullptr);
    const std::vector<std::pair<AAX_EProperty, AAX_CPropertyValue>> properties = {
        {AAX_EProperty(11), static_cast<AAX_CPropertyValue>(AAX_FourCC("Vorl"))},
        {AAX_EProperty(12), static_cast<AAX_CPropertyValue>(AAX_FourCC("Kyv1"))},
        {AAX_EProperty(60), 1},
        {AAX_EProperty(151), 0},
        {AAX_EProperty(51), 0x10002},
        {AAX_EProperty(52), 0x10002},
        {AAX_EProperty(13), static_cast<AAX_CPropertyValue>(AAX_FourCC("Kyv1"))},
        {AAX_EProperty(116), 0},
        {AAX_EProperty(58), 2147483647},
    };
    EXPECT_EQ(process.mProperties, properties);
    EXPECT_TRUE(host.Reports().empty());
    definition->Release();
    definition->Release();
}

TEST(AvshimDescription, ANullEffectDescriptorGivesNullObjectButNamesThePackage)
{
    class NoDescriptors final : public AAX_ICollection
    {
    public:
        AAX_IEffectDescriptor* NewDescriptor() override { return nullptr; }
        AAX_Result AddEffect(const char*, AAX_IEffectDescriptor*) override
        {
            ++mEffects;
            return AAX_SUCCESS;
        }
        AAX_Result SetManufacturerName(const char* inName) override
        {
            mManufacturer = inName;
            return AAX_SUCCESS;
        }
        AAX_Result AddPackageName(const char* inName) override
        {
            mPackage = inName;
            return AAX_SUCCESS;
        }
        AAX_Result SetPackageVersion(std::uint32_t inVersion) override
        {
            mVersion = inVersion;
            return AAX_SUCCESS;
        }
        int mEffects = 0;
        std::string mManufacturer, mPackage;
        std::uint32_t mVersion = 0;
    } collection;
    EXPECT_EQ(GetEffectDescriptions(&collection), AAX_ERROR_NULL_OBJECT);
    EXPECT_EQ(collection.mEffects, 0);
    EXPECT_EQ(collection.mManufacturer, "Vorlake");
    EXPECT_EQ(collection.mPackage, "KYV V");
    EXPECT_EQ(collection.mVersion, 1u);
}

TEST(AvshimDescription, RefusedCallsAreReportedAndTheDescriptionGoesOn)
{
    StartedHost host;
    AAX_CComponentDescriptor inner;
    RefusingComponent component(inner);
    Avshim_DescribeAlgorithmComponent(component);
    // All fields but the refused MIDI output node; no process procedure without a property map.
    EXPECT_EQ(inner.Record().mFields.size(), 10u);
    EXPECT_EQ(component.mProcesses, 0);
    EXPECT_EQ(inner.Record().mProcesses.size(), 0u);
    ASSERT_EQ(host.Reports().size(), 2u);
    EXPECT_NE(host.Reports()[0].find("err == AAX_SUCCESS (flags 1)"), std::string::npos);
    EXPECT_NE(host.Reports()[1].find("properties (flags 1)"), std::string::npos);
    EXPECT_NE(host.Reports()[1].find("Avshim_Describe.cpp:"), std::string::npos);
}

TEST(AvshimDescription, AssertionReportsNeedHostServices)
{
    AAX_CComponentDescriptor inner;
    RefusingComponent component(inner);
    // Before start-up: skipped, and nothing fails.
    Avshim_DescribeAlgorithmComponent(component);
    EXPECT_EQ(AAXGetHostServices(), nullptr);

    AaxProbe::HostUnknown first, second;
    ACFStartup(&first);
    AAX_VHostServices* services = AAXGetHostServices();
    ASSERT_NE(services, nullptr);
    ACFStartup(&second);
    EXPECT_EQ(AAXGetHostServices(), services);
    Avshim_DescribeAlgorithmComponent(component);
    EXPECT_EQ(first.Services().Reports().size(), 2u);
    EXPECT_TRUE(second.Services().Reports().empty());
    // A start-up without a host deletes the services; shutdown then has nothing to do.
    ACFStartup(nullptr);
    EXPECT_EQ(AAXGetHostServices(), nullptr);
    EXPECT_EQ(ACFShutdown(&first), ACF_OK);
}

TEST(AvshimDescription, EntryPointsAnswerAsAnAaxModuleDoes)
{
    AaxProbe::HostUnknown host;
    void* factory = &host;
    EXPECT_EQ(ACFGetClassFactory(&host, 1, 2, &factory), AAX_ERROR_UNIMPLEMENTED);
    EXPECT_EQ(factory, nullptr);
    IACFComponentDefinition* component = reinterpret_cast<IACFComponentDefinition*>(&host);
    EXPECT_EQ(ACFRegisterComponent(&host, 0, &component), ACF_OK);
    EXPECT_EQ(component, nullptr);
    acfUInt64 version = 0;
    EXPECT_EQ(ACFGetSDKVersion(&version), ACF_OK);
    EXPECT_EQ(version, 0x204013449E0ull);
    EXPECT_EQ(ACFGetSDKVersion(nullptr), ACF_OK);

    EXPECT_EQ(ACFCanUnloadNow(&host), 0);
    AAX_IEffectParameters* parameters = Avshim_Parameters::Create();
    EXPECT_EQ(ACFCanUnloadNow(&host), 1);
    parameters->Release();
    EXPECT_EQ(ACFCanUnloadNow(&host), 0);
}
