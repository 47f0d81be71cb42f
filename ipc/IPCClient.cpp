#include "ipc/IPCClient.h"

namespace Vorlake::IPC
{

IPCClient::IPCClient(std::string inName, NotificationHandler inHandler)
    : IMessageClient(inName, kServerName),
      mClient(std::make_unique<NamedPipeClient>(inName, kServerName, std::move(inHandler), kTimeoutMs, false))
{
}

IPCErrorCode IPCClient::Send(const std::string& inText, bool inCheckConnection)
{
    // The connection is probed before the busy check of the owned client.
    if (inCheckConnection)
        if (const ConnectionCheck check = mClient->CheckConnection(); !(check.error == Success))
            return check.error;
    return mClient->Send(inText, false);
}

IPCErrorCode IPCClient::SendRequest(const std::string& inText, bool inCheckConnection)
{
    if (inCheckConnection)
        if (const ConnectionCheck check = mClient->CheckConnection(); !(check.error == Success))
            return check.error;
    return mClient->SendRequest(inText, false);
}

} // namespace Vorlake::IPC
