#include "platform/aax/AAX_IHostServices.h"

namespace
{
// Made and deleted only by the start-up and shutdown entry points, on the
// host's main thread; read by every assertion report.
AAX_VHostServices* gHostServices = nullptr;
} // namespace

AAX_VHostServices::AAX_VHostServices(IACFUnknown* inHost)
{
    void* services = nullptr;
    if (inHost != nullptr && inHost->QueryInterface(IID_IAAXHostServices, &services) == ACF_OK)
        mServices = static_cast<AAX_IHostServices*>(services);
    void* runLoop = nullptr;
    if (inHost != nullptr && inHost->QueryInterface(IID_IAAXHostRunLoop, &runLoop) == ACF_OK)
        mRunLoop = static_cast<AAX_IHostRunLoop*>(runLoop);
}

AAX_VHostServices::~AAX_VHostServices()
{
    if (mServices != nullptr)
        mServices->Release();
    if (mRunLoop != nullptr)
        mRunLoop->Release();
}

AAX_Result AAX_VHostServices::HandleAssertFailure(const char* inFile, std::int32_t inLine, const char* inNote,
                                                  std::int32_t inFlags) const
{
    if (mServices == nullptr)
        return AAX_ERROR_NULL_OBJECT;
    return mServices->HandleAssertFailure(inFile, inLine, inNote, inFlags);
}

AAX_Result AAXStartup(IACFUnknown* inHost)
{
    try
    {
        if (gHostServices == nullptr && inHost != nullptr)
            gHostServices = new AAX_VHostServices(inHost);
        else if (gHostServices != nullptr && inHost == nullptr)
        {
            delete gHostServices;
            gHostServices = nullptr;
        }
    }
    catch (...)
    {
        return ACF_E_UNEXPECTED;
    }
    return AAX_SUCCESS;
}

AAX_Result AAXShutdown(IACFUnknown*)
{
    delete gHostServices;
    gHostServices = nullptr;
    return AAX_SUCCESS;
}

AAX_VHostServices* AAXGetHostServices()
{
    return gHostServices;
}

void AAX_ReportAssertFailure(const char* inFile, std::int32_t inLine, const char* inExpression) noexcept
{
    if (gHostServices == nullptr)
        return;
    try
    {
        gHostServices->HandleAssertFailure(inFile, inLine, inExpression, AAX_eAssertFlags_Log);
    }
    catch (...)
    {
        // A report never stops the caller.
    }
}
