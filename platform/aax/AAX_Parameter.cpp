#include "platform/aax/AAX_Parameter.h"

#include "platform/aax/AAX_IController.h"

void AAX_CParameterManager::Initialize(AAX_IAutomationDelegate* inDelegate)
{
    mDelegate = inDelegate;
}

bool AAX_CParameterManager::AddParameter(std::unique_ptr<AAX_IParameter> inParameter)
{
    if (!inParameter)
        return false;
    const auto [where, added] =
        mIndex.try_emplace(inParameter->Identifier(), static_cast<std::int32_t>(mParameters.size()));
    if (!added)
        return false;
    if (mDelegate != nullptr)
        mDelegate->RegisterParameter(where->first.c_str());
    mParameters.push_back(std::move(inParameter));
    return true;
}

void AAX_CParameterManager::RemoveAll()
{
    if (mDelegate != nullptr)
        for (const auto& parameter : mParameters)
            mDelegate->UnregisterParameter(parameter->Identifier().c_str());
    mParameters.clear();
    mIndex.clear();
}

AAX_IParameter* AAX_CParameterManager::GetParameter(std::int32_t inIndex) const
{
    if (inIndex < 0 || inIndex >= NumParameters())
        return nullptr;
    return mParameters[static_cast<std::size_t>(inIndex)].get();
}

AAX_IParameter* AAX_CParameterManager::GetParameterByID(std::string_view inIdentifier) const
{
    return GetParameter(GetParameterIndex(inIdentifier));
}

std::int32_t AAX_CParameterManager::GetParameterIndex(std::string_view inIdentifier) const
{
    const auto it = mIndex.find(inIdentifier);
    return it == mIndex.end() ? -1 : it->second;
}

void AAX_CParameterManager::Reserve(std::size_t inCount)
{
    mParameters.reserve(inCount);
    mIndex.reserve(inCount);
}
