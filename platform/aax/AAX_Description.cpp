#include "platform/aax/AAX_Description.h"

#include <algorithm>
#include <cstdio>
#include <exception>

namespace
{
std::string Text(const char* inText)
{
    return inText == nullptr ? std::string() : std::string(inText);
}

AAX_SFieldRecord Field(AAX_CFieldIndex inIndex, AAX_SFieldRecord::Kind inKind, std::uint32_t inSize = 0,
                       std::int32_t inOption = 0)
{
    AAX_SFieldRecord field;
    field.mIndex = inIndex;
    field.mKind = inKind;
    field.mSize = inSize;
    field.mOption = inOption;
    return field;
}
} // namespace

// --- Property map -------------------------------------------------------------

AAX_Result AAX_CPropertyMap::AddProperty(AAX_EProperty inProperty, AAX_CPropertyValue inValue)
{
    // A property added again takes the new value in its first place.
    for (auto& [property, value] : mProperties)
        if (property == inProperty)
        {
            value = inValue;
            return AAX_SUCCESS;
        }
    mProperties.emplace_back(inProperty, inValue);
    return AAX_SUCCESS;
}

bool AAX_CPropertyMap::GetProperty(AAX_EProperty inProperty, AAX_CPropertyValue* outValue) const
{
    for (const auto& [property, value] : mProperties)
        if (property == inProperty)
        {
            if (outValue != nullptr)
                *outValue = value;
            return true;
        }
    return false;
}

// --- Component descriptor -----------------------------------------------------

AAX_Result AAX_CComponentDescriptor::AddField(AAX_SFieldRecord inField)
{
    if (inField.mIndex < 0)
        return AAX_ERROR_NULL_OBJECT;
    mRecord.mFields.push_back(std::move(inField));
    return AAX_SUCCESS;
}

AAX_Result AAX_CComponentDescriptor::AddAudioIn(AAX_CFieldIndex inField)
{
    return AddField(Field(inField, AAX_SFieldRecord::kAudioIn));
}

AAX_Result AAX_CComponentDescriptor::AddAudioOut(AAX_CFieldIndex inField)
{
    return AddField(Field(inField, AAX_SFieldRecord::kAudioOut));
}

AAX_Result AAX_CComponentDescriptor::AddAudioBufferLength(AAX_CFieldIndex inField)
{
    return AddField(Field(inField, AAX_SFieldRecord::kAudioBufferLength));
}

AAX_Result AAX_CComponentDescriptor::AddSampleRate(AAX_CFieldIndex inField)
{
    return AddField(Field(inField, AAX_SFieldRecord::kSampleRate));
}

AAX_Result AAX_CComponentDescriptor::AddPrivateData(AAX_CFieldIndex inField, std::int32_t inSize,
                                                    std::uint32_t inOptions)
{
    if (inSize < 0)
        return AAX_ERROR_NULL_OBJECT;
    return AddField(Field(inField, AAX_SFieldRecord::kPrivateData, static_cast<std::uint32_t>(inSize),
                          static_cast<std::int32_t>(inOptions)));
}

AAX_Result AAX_CComponentDescriptor::AddDataInPort(AAX_CFieldIndex inField, std::uint32_t inPacketSize,
                                                   AAX_EDataInPortType inType)
{
    return AddField(Field(inField, AAX_SFieldRecord::kDataInPort, inPacketSize, inType));
}

AAX_Result AAX_CComponentDescriptor::AddMIDINode(AAX_CFieldIndex inField, AAX_EMIDINodeType inType, const char* inName,
                                                 std::uint32_t inChannelMask)
{
    AAX_SFieldRecord field = Field(inField, AAX_SFieldRecord::kMIDINode, 0, inType);
    field.mName = Text(inName);
    field.mChannelMask = inChannelMask;
    return AddField(std::move(field));
}

AAX_IPropertyMap* AAX_CComponentDescriptor::NewPropertyMap()
{
    mPropertyMaps.push_back(std::make_unique<AAX_CPropertyMap>());
    return mPropertyMaps.back().get();
}

AAX_Result AAX_CComponentDescriptor::AddProcessProc_Native(AAX_CProcessProc inProc, AAX_IPropertyMap* inProperties,
                                                           AAX_CInstanceInitProc inInstanceInitProc,
                                                           AAX_CBackgroundProc inBackgroundProc,
                                                           AAX_CSelector* outProcID)
{
    if (inProc == nullptr)
        return AAX_ERROR_NULL_OBJECT;
    AAX_SProcessRecord process;
    process.mProc = inProc;
    process.mInstanceInitProc = inInstanceInitProc;
    process.mBackgroundProc = inBackgroundProc;
    // Only maps this descriptor made are read (any other is the caller's own type).
    for (const auto& map : mPropertyMaps)
        if (map.get() == inProperties)
            process.mProperties = map->Properties();
    mRecord.mProcesses.push_back(std::move(process));
    if (outProcID != nullptr)
        *outProcID = static_cast<AAX_CSelector>(mRecord.mProcesses.size() - 1);
    return AAX_SUCCESS;
}

// --- Effect descriptor --------------------------------------------------------

AAX_IComponentDescriptor* AAX_CEffectDescriptor::NewComponentDescriptor()
{
    mComponents.push_back(std::make_unique<AAX_CComponentDescriptor>());
    return mComponents.back().get();
}

AAX_Result AAX_CEffectDescriptor::AddComponent(AAX_IComponentDescriptor* inComponent)
{
    for (const auto& component : mComponents)
        if (component.get() == inComponent)
        {
            mRecord.mComponents.push_back(component->Record());
            return AAX_SUCCESS;
        }
    return AAX_ERROR_NULL_OBJECT;
}

AAX_Result AAX_CEffectDescriptor::AddName(const char* inName)
{
    if (inName == nullptr)
        return AAX_ERROR_NULL_OBJECT;
    mRecord.mNames.emplace_back(inName);
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectDescriptor::AddCategory(std::uint32_t inCategory)
{
    mRecord.mCategories |= inCategory;
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectDescriptor::AddProcPtr(void* inProc, AAX_EProcPtrID inID)
{
    if (inProc == nullptr)
        return AAX_ERROR_NULL_OBJECT;
    mRecord.mProcPtrs.push_back({inProc, inID});
    return AAX_SUCCESS;
}

// --- Collection ---------------------------------------------------------------

AAX_IEffectDescriptor* AAX_CEffectCollection::NewDescriptor()
{
    mDescriptors.push_back(std::make_unique<AAX_CEffectDescriptor>());
    return mDescriptors.back().get();
}

AAX_Result AAX_CEffectCollection::AddEffect(const char* inEffectID, AAX_IEffectDescriptor* inDescriptor)
{
    if (inEffectID == nullptr)
        return AAX_ERROR_NULL_OBJECT;
    for (const auto& descriptor : mDescriptors)
        if (descriptor.get() == inDescriptor)
        {
            AAX_SEffectRecord effect = descriptor->Record();
            effect.mIdentifier = inEffectID;
            mRecord.mEffects.push_back(std::move(effect));
            return AAX_SUCCESS;
        }
    return AAX_ERROR_NULL_OBJECT;
}

AAX_Result AAX_CEffectCollection::SetManufacturerName(const char* inName)
{
    mRecord.mManufacturerName = Text(inName);
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectCollection::AddPackageName(const char* inName)
{
    if (inName == nullptr)
        return AAX_ERROR_NULL_OBJECT;
    mRecord.mPackageNames.emplace_back(inName);
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectCollection::SetPackageVersion(std::uint32_t inVersion)
{
    mRecord.mPackageVersion = inVersion;
    return AAX_SUCCESS;
}

// --- Registration -------------------------------------------------------------

ACFRESULT AAXRegisterPlugin(IACFUnknown*, IACFPluginDefinition** outDefinition, AAX_CDescribeProc inDescribe)
{
    if (outDefinition == nullptr || inDescribe == nullptr)
        return ACF_E_INVALIDARG;
    *outDefinition = nullptr;
    AAX_CEffectCollection* collection = nullptr;
    try
    {
        collection = new AAX_CEffectCollection();
        const AAX_Result result = inDescribe(collection);
        if (result != AAX_SUCCESS)
        {
            collection->Release();
            return result;
        }
        *outDefinition = collection;
        return ACF_OK;
    }
    catch (const std::exception& inError)
    {
        std::fprintf(stderr, "AAXRegisterPlugin exception caught: %s\n", inError.what());
    }
    catch (...)
    {
        std::fprintf(stderr, "AAXRegisterPlugin exception caught: %s\n", "unknown exception");
    }
    if (collection != nullptr)
        collection->Release();
    return ACF_E_UNEXPECTED;
}
