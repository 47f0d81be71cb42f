// The editor object of an instance: the interface the host calls and the
// library's base class, which keeps the controller, the instance's effect
// parameters, the transport and the current view container.
#pragma once

#include "platform/aax/AAX_IController.h"
#include "platform/aax/ACF.h"

#include <string>

class AAX_IEffectParameters;

class AAX_IEffectGUI : public IACFUnknown
{
public:
    virtual AAX_Result Initialize(AAX_IController* inController) = 0;
    virtual AAX_Result Uninitialize() = 0;
    virtual AAX_Result NotificationReceived(AAX_CTypeID inType, const void* inData, std::uint32_t inSize) = 0;
    // A container opens the editor in it; null takes it away.
    virtual AAX_Result SetViewContainer(AAX_IViewContainer* inContainer) = 0;
    virtual AAX_Result GetViewSize(AAX_Point* ioSize) const = 0;
    virtual AAX_Result Draw(const AAX_Point* inTopLeft, const AAX_Point* inBottomRight) const = 0;
    virtual AAX_Result TimerWakeup() = 0;
    virtual AAX_Result ParameterUpdated(AAX_CParamID inIdentifier) = 0;
    virtual AAX_Result GetCustomLabel(AAX_CTypeID inSelector, std::string* outLabel) const = 0;
    virtual AAX_Result SetControlHighlightInfo(AAX_CParamID inIdentifier, bool inHighlighted,
                                               std::int32_t inColour) = 0;
};

class AAX_CEffectGUI : public AAX_IEffectGUI, protected CACFUnknown
{
public:
    AAX_CEffectGUI() = default;

    AAX_DECLARE_ACF_UNKNOWN(IID_IAAXEffectGUI, AAX_IEffectGUI)

    AAX_Result Initialize(AAX_IController* inController) override;
    AAX_Result Uninitialize() override;
    AAX_Result NotificationReceived(AAX_CTypeID, const void*, std::uint32_t) override { return AAX_SUCCESS; }
    AAX_Result SetViewContainer(AAX_IViewContainer* inContainer) override;
    AAX_Result GetViewSize(AAX_Point*) const override { return AAX_SUCCESS; }
    AAX_Result Draw(const AAX_Point*, const AAX_Point*) const override { return AAX_SUCCESS; }
    AAX_Result TimerWakeup() override { return AAX_SUCCESS; }
    AAX_Result ParameterUpdated(AAX_CParamID) override { return AAX_SUCCESS; }
    AAX_Result GetCustomLabel(AAX_CTypeID, std::string*) const override { return AAX_ERROR_NULL_OBJECT; }
    AAX_Result SetControlHighlightInfo(AAX_CParamID, bool, std::int32_t) override { return AAX_SUCCESS; }

protected:
    ~AAX_CEffectGUI() override = default;

    virtual void CreateViewContents() {}
    virtual void CreateViewContainer() {}
    virtual void DeleteViewContainer() {}
    // ParameterUpdated for every parameter of the effect parameters.
    virtual AAX_Result UpdateAllParameters();

    AAX_IController* GetController() const { return mController; }
    AAX_IEffectParameters* GetEffectParameters() const { return mEffectParameters; }
    AAX_IViewContainer* GetViewContainer() const { return mViewContainer; }
    AAX_ITransport* Transport() const { return mTransport; }

private:
    AAX_IController* mController = nullptr;
    AAX_IEffectParameters* mEffectParameters = nullptr;
    AAX_ITransport* mTransport = nullptr;
    AAX_IViewContainer* mViewContainer = nullptr;
};
