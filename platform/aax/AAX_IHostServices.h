// The services a host offers every plug-in module it starts (ACFStartup), and
// the library's wrapper around them that a module keeps while it runs.
#pragma once

#include "platform/aax/AAX_IHostRunLoop.h"
#include "platform/aax/ACF.h"

// Implemented by the host; reached by a query of the host interface for
// IID_IAAXHostServices.
class AAX_IHostServices : public IACFUnknown
{
public:
    // A failed check inside the plug-in: the source file, its line, the text of
    // the failed expression and the flags (AAX_eAssertFlags_Log: log only).
    virtual AAX_Result HandleAssertFailure(const char* inFile, std::int32_t inLine, const char* inNote,
                                           std::int32_t inFlags) const = 0;
};

// The module's view of the host services: made on the host interface, it holds
// the host services it queried (none when the host offers none).
class AAX_VHostServices
{
public:
    explicit AAX_VHostServices(IACFUnknown* inHost);
    ~AAX_VHostServices();
    AAX_VHostServices(const AAX_VHostServices&) = delete;
    AAX_VHostServices& operator=(const AAX_VHostServices&) = delete;

    AAX_Result HandleAssertFailure(const char* inFile, std::int32_t inLine, const char* inNote,
                                   std::int32_t inFlags) const;
    bool HasHostServices() const { return mServices != nullptr; }
    // The host's run loop; null when the host offers none.
    AAX_IHostRunLoop* GetRunLoop() const { return mRunLoop; }

private:
    AAX_IHostServices* mServices = nullptr;
    AAX_IHostRunLoop* mRunLoop = nullptr;
};

// The module's one host-services object, kept by the start-up entry points.
// ACFStartup with a host makes it when there is none; with a null host it
// deletes the one there is. Neither throws.
AAX_Result AAXStartup(IACFUnknown* inHost);
// Deletes the host-services object when there is one.
AAX_Result AAXShutdown(IACFUnknown* inHost);
// The current host-services object, null before start-up and after shutdown.
AAX_VHostServices* AAXGetHostServices();

// The assertion report: a failed check goes to the host's services as a log-only
// report; without host services it is skipped. Never throws, never stops.
void AAX_ReportAssertFailure(const char* inFile, std::int32_t inLine, const char* inExpression) noexcept;
#define AAX_ASSERT_REPORT(inExpression) ::AAX_ReportAssertFailure(__FILE__, __LINE__, inExpression)
// Reports the expression text when the condition does not hold.
#define AAX_ASSERT(inCondition)                                                                                        \
    do                                                                                                                 \
    {                                                                                                                  \
        if (!(inCondition))                                                                                            \
            ::AAX_ReportAssertFailure(__FILE__, __LINE__, #inCondition);                                               \
    } while (false)
