#include "IFakeHost.h"

IFakeHost::IFakeHost(Avshim_Parameters* inOwner, const std::string& inModulePath)
    : mOwner(inOwner), mModulePath(inModulePath)
{
}

IFakeHost::~IFakeHost() = default;

void IFakeHost::SetOffline(bool) {}

std::int32_t IFakeHost::TimerWakeup()
{
    return 0;
}

std::int32_t IFakeHost::GetChannelLayout()
{
    return 1;
}

std::int32_t IFakeHost::GetBypassParameterID()
{
    return -1;
}

const std::string& IFakeHost::GetBypassParameterIDText()
{
    return mEmptyText;
}

bool IFakeHost::SetBusArrangements(std::uint64_t, std::uint64_t)
{
    return false;
}

void IFakeHost::SetChannelLayout(std::int32_t) {}
