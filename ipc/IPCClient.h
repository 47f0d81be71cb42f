// The client of the plug-in's remote console: a NamedPipeClient bound to the
// console's server name, with a 15 s time-out.
#pragma once

#include "ipc/NamedPipeClient.h"

#include <memory>

namespace Vorlake::IPC
{

class IPCClient : public IMessageClient
{
public:
    // The server every IPCClient speaks to: the console of the plug-in.
    static constexpr const char* kServerName = "KYV V.control";
    static constexpr std::uint32_t kTimeoutMs = 15000;

    IPCClient(std::string inName, NotificationHandler inHandler);

    // Only the name held here changes: requests keep the name given at construction.
    void SetName(const std::string& inName) override { IMessageClient::SetName(inName); }
    IPCErrorCode Send(const std::string& inText, bool inCheckConnection) override;
    IPCErrorCode SendRequest(const std::string& inText, bool inCheckConnection) override;
    IPCErrorCode WaitReply(std::string& outReply) override { return mClient->WaitReply(outReply); }
    ConnectionCheck CheckConnection() override { return mClient->CheckConnection(); }
    IPCErrorCode Connect() override { return mClient->Connect(); }
    // See NamedPipeClient::RequireServerProcess.
    void RequireServerProcess(std::uint32_t inProcessId) { mClient->RequireServerProcess(inProcessId); }

private:
    std::unique_ptr<NamedPipeClient> mClient;
};

} // namespace Vorlake::IPC
