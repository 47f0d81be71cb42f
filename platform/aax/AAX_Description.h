// How a plug-in describes its effects to the host: the collection, effect and
// component descriptors and property maps it fills during registration, and the
// record of that description that the host reads back afterwards.
#pragma once

#include "platform/aax/ACF.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

// --- What the host reads back -------------------------------------------------

// One context field of an algorithm component, in the order it was declared.
struct AAX_SFieldRecord
{
    enum Kind
    {
        kAudioIn,
        kAudioOut,
        kAudioBufferLength,
        kSampleRate,
        kPrivateData,
        kDataInPort,
        kMIDINode,
    };
    AAX_CFieldIndex mIndex = 0;
    Kind mKind = kAudioIn;
    // Private data and data-in ports: the block or packet size in bytes.
    std::uint32_t mSize = 0;
    // Private data: its options; data-in port: its AAX_EDataInPortType; MIDI
    // node: its AAX_EMIDINodeType.
    std::int32_t mOption = 0;
    // MIDI node: its name and channel mask.
    std::string mName;
    std::uint32_t mChannelMask = 0;
};

struct AAX_SProcessRecord
{
    AAX_CProcessProc mProc = nullptr;
    AAX_CInstanceInitProc mInstanceInitProc = nullptr;
    AAX_CBackgroundProc mBackgroundProc = nullptr;
    // In the order they were added.
    std::vector<std::pair<AAX_EProperty, AAX_CPropertyValue>> mProperties;
};

struct AAX_SComponentRecord
{
    std::vector<AAX_SFieldRecord> mFields;
    std::vector<AAX_SProcessRecord> mProcesses;
};

// A factory procedure of the effect (AddProcPtr): the address and its id.
struct AAX_SProcPtrRecord
{
    void* mProc = nullptr;
    std::int32_t mID = 0;
};

struct AAX_SEffectRecord
{
    std::string mIdentifier;
    std::vector<std::string> mNames;
    std::uint32_t mCategories = 0;
    std::vector<AAX_SComponentRecord> mComponents;
    std::vector<AAX_SProcPtrRecord> mProcPtrs;
};

struct AAX_SCollectionRecord
{
    std::string mManufacturerName;
    std::vector<std::string> mPackageNames;
    std::uint32_t mPackageVersion = 0;
    std::vector<AAX_SEffectRecord> mEffects;
};

// The creation procedures the host calls through AddProcPtr's addresses.
class AAX_IEffectParameters;
class AAX_IEffectGUI;
using AAX_CCreateEffectParametersProc = AAX_IEffectParameters* (*)();
using AAX_CCreateEffectGUIProc = AAX_IEffectGUI* (*)();

// --- What the plug-in fills ---------------------------------------------------

class AAX_IPropertyMap
{
public:
    virtual ~AAX_IPropertyMap() = default;
    virtual AAX_Result AddProperty(AAX_EProperty inProperty, AAX_CPropertyValue inValue) = 0;
    // False when the property was not added.
    virtual bool GetProperty(AAX_EProperty inProperty, AAX_CPropertyValue* outValue) const = 0;
};

class AAX_IComponentDescriptor
{
public:
    virtual ~AAX_IComponentDescriptor() = default;
    virtual AAX_Result AddAudioIn(AAX_CFieldIndex inField) = 0;
    virtual AAX_Result AddAudioOut(AAX_CFieldIndex inField) = 0;
    virtual AAX_Result AddAudioBufferLength(AAX_CFieldIndex inField) = 0;
    virtual AAX_Result AddSampleRate(AAX_CFieldIndex inField) = 0;
    virtual AAX_Result AddPrivateData(AAX_CFieldIndex inField, std::int32_t inSize, std::uint32_t inOptions) = 0;
    virtual AAX_Result AddDataInPort(AAX_CFieldIndex inField, std::uint32_t inPacketSize,
                                     AAX_EDataInPortType inType) = 0;
    virtual AAX_Result AddMIDINode(AAX_CFieldIndex inField, AAX_EMIDINodeType inType, const char* inName,
                                   std::uint32_t inChannelMask) = 0;
    // A new, empty property map owned by this descriptor; null when none can be made.
    virtual AAX_IPropertyMap* NewPropertyMap() = 0;
    virtual AAX_Result AddProcessProc_Native(AAX_CProcessProc inProc, AAX_IPropertyMap* inProperties,
                                             AAX_CInstanceInitProc inInstanceInitProc,
                                             AAX_CBackgroundProc inBackgroundProc, AAX_CSelector* outProcID) = 0;
};

class AAX_IEffectDescriptor
{
public:
    virtual ~AAX_IEffectDescriptor() = default;
    // A new component descriptor owned by this descriptor; null when none can be made.
    virtual AAX_IComponentDescriptor* NewComponentDescriptor() = 0;
    virtual AAX_Result AddComponent(AAX_IComponentDescriptor* inComponent) = 0;
    virtual AAX_Result AddName(const char* inName) = 0;
    virtual AAX_Result AddCategory(std::uint32_t inCategory) = 0;
    virtual AAX_Result AddProcPtr(void* inProc, AAX_EProcPtrID inID) = 0;
};

class AAX_ICollection
{
public:
    virtual ~AAX_ICollection() = default;
    // A new effect descriptor owned by the collection; null when none can be made.
    virtual AAX_IEffectDescriptor* NewDescriptor() = 0;
    virtual AAX_Result AddEffect(const char* inEffectID, AAX_IEffectDescriptor* inDescriptor) = 0;
    virtual AAX_Result SetManufacturerName(const char* inName) = 0;
    virtual AAX_Result AddPackageName(const char* inName) = 0;
    virtual AAX_Result SetPackageVersion(std::uint32_t inVersion) = 0;
};

// --- The library's collection -------------------------------------------------

// The collection that registration hands back to the host: it records what the
// plug-in describes, and the host reads the record through the definition.
class AAX_IDescriptionRecord : public IACFPluginDefinition
{
public:
    virtual const AAX_SCollectionRecord& GetRecord() const = 0;
};

class AAX_CPropertyMap final : public AAX_IPropertyMap
{
public:
    AAX_Result AddProperty(AAX_EProperty inProperty, AAX_CPropertyValue inValue) override;
    bool GetProperty(AAX_EProperty inProperty, AAX_CPropertyValue* outValue) const override;
    const std::vector<std::pair<AAX_EProperty, AAX_CPropertyValue>>& Properties() const { return mProperties; }

private:
    std::vector<std::pair<AAX_EProperty, AAX_CPropertyValue>> mProperties;
};

class AAX_CComponentDescriptor final : public AAX_IComponentDescriptor
{
public:
    AAX_Result AddAudioIn(AAX_CFieldIndex inField) override;
    AAX_Result AddAudioOut(AAX_CFieldIndex inField) override;
    AAX_Result AddAudioBufferLength(AAX_CFieldIndex inField) override;
    AAX_Result AddSampleRate(AAX_CFieldIndex inField) override;
    AAX_Result AddPrivateData(AAX_CFieldIndex inField, std::int32_t inSize, std::uint32_t inOptions) override;
    AAX_Result AddDataInPort(AAX_CFieldIndex inField, std::uint32_t inPacketSize, AAX_EDataInPortType inType) override;
    AAX_Result AddMIDINode(AAX_CFieldIndex inField, AAX_EMIDINodeType inType, const char* inName,
                           std::uint32_t inChannelMask) override;
    AAX_IPropertyMap* NewPropertyMap() override;
    AAX_Result AddProcessProc_Native(AAX_CProcessProc inProc, AAX_IPropertyMap* inProperties,
                                     AAX_CInstanceInitProc inInstanceInitProc, AAX_CBackgroundProc inBackgroundProc,
                                     AAX_CSelector* outProcID) override;
    const AAX_SComponentRecord& Record() const { return mRecord; }

private:
    AAX_Result AddField(AAX_SFieldRecord inField);

    AAX_SComponentRecord mRecord;
    std::vector<std::unique_ptr<AAX_CPropertyMap>> mPropertyMaps;
};

class AAX_CEffectDescriptor final : public AAX_IEffectDescriptor
{
public:
    AAX_IComponentDescriptor* NewComponentDescriptor() override;
    AAX_Result AddComponent(AAX_IComponentDescriptor* inComponent) override;
    AAX_Result AddName(const char* inName) override;
    AAX_Result AddCategory(std::uint32_t inCategory) override;
    AAX_Result AddProcPtr(void* inProc, AAX_EProcPtrID inID) override;
    const AAX_SEffectRecord& Record() const { return mRecord; }

private:
    AAX_SEffectRecord mRecord;
    std::vector<std::unique_ptr<AAX_CComponentDescriptor>> mComponents;
};

class AAX_CEffectCollection final : public AAX_ICollection, public AAX_IDescriptionRecord, private CACFUnknown
{
public:
    AAX_CEffectCollection() : CACFUnknown(false) {}

    AAX_DECLARE_ACF_UNKNOWN(IID_IAAXCollection, AAX_IDescriptionRecord)

    AAX_IEffectDescriptor* NewDescriptor() override;
    AAX_Result AddEffect(const char* inEffectID, AAX_IEffectDescriptor* inDescriptor) override;
    AAX_Result SetManufacturerName(const char* inName) override;
    AAX_Result AddPackageName(const char* inName) override;
    AAX_Result SetPackageVersion(std::uint32_t inVersion) override;
    const AAX_SCollectionRecord& GetRecord() const override { return mRecord; }

private:
    ~AAX_CEffectCollection() override = default;

    AAX_SCollectionRecord mRecord;
    std::vector<std::unique_ptr<AAX_CEffectDescriptor>> mDescriptors;
};

// The registration routine behind ACFRegisterPlugin: builds a collection, has
// the plug-in describe its effects into it and hands it to the host (one
// reference, the host's). A failing description gives its result and no
// collection; an exception is caught, reported on the standard error as
// "AAXRegisterPlugin exception caught: <what>" and gives ACF_E_UNEXPECTED.
using AAX_CDescribeProc = AAX_Result (*)(AAX_ICollection* ioCollection);
ACFRESULT AAXRegisterPlugin(IACFUnknown* inHost, IACFPluginDefinition** outDefinition, AAX_CDescribeProc inDescribe);
