#include "platform/aax/AAX_EffectGUI.h"

#include "platform/aax/AAX_EffectParameters.h"

AAX_Result AAX_CEffectGUI::Initialize(AAX_IController* inController)
{
    mController = inController;
    mEffectParameters = inController != nullptr ? inController->GetEffectParameters() : nullptr;
    mTransport = inController != nullptr ? inController->GetTransport() : nullptr;
    CreateViewContents();
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectGUI::Uninitialize()
{
    if (mViewContainer != nullptr)
        SetViewContainer(nullptr);
    mEffectParameters = nullptr;
    mTransport = nullptr;
    mController = nullptr;
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectGUI::SetViewContainer(AAX_IViewContainer* inContainer)
{
    if (inContainer == nullptr)
    {
        DeleteViewContainer();
        mViewContainer = nullptr;
        return AAX_SUCCESS;
    }
    mViewContainer = inContainer;
    CreateViewContainer();
    return UpdateAllParameters();
}

AAX_Result AAX_CEffectGUI::UpdateAllParameters()
{
    if (mEffectParameters == nullptr)
        return AAX_SUCCESS;
    std::int32_t count = 0;
    mEffectParameters->GetNumberOfParameters(&count);
    std::string identifier;
    for (std::int32_t i = 0; i < count; ++i)
        if (mEffectParameters->GetParameterIDFromIndex(i, &identifier) == AAX_SUCCESS)
            ParameterUpdated(identifier.c_str());
    return AAX_SUCCESS;
}
