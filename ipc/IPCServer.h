// The public face of the message server: owns a NamedPipeServer of the same
// name and forwards every operation to it.
#pragma once

#include "ipc/NamedPipeServer.h"

namespace Vorlake::IPC
{

class IPCServer : public IMessageServer
{
public:
    explicit IPCServer(std::string inName) : IMessageServer(inName), mServer(std::make_unique<NamedPipeServer>(inName))
    {
    }
    ~IPCServer() override
    {
        mServer->Stop();
        mServer.reset();
    }

    void SetThreadName(const std::string& inName) override { mServer->SetThreadName(inName); }
    bool Start(MessageHandler inHandler) override { return mServer->Start(std::move(inHandler)); }
    bool IsRunning() const override { return mServer->IsRunning(); }
    bool Stop() override { return mServer->Stop(); }
    void SendNotification(const std::weak_ptr<Session>& inSession, const std::string& inText) override
    {
        mServer->SendNotification(inSession, inText);
    }
    bool HasPendingNotifications() const override { return mServer->HasPendingNotifications(); }
    bool IsListening() const override { return mServer->IsListening(); }
    std::uint32_t GetConnectedSessionCount() const override { return mServer->GetConnectedSessionCount(); }
    void PostLocalMessage(const std::string& inSource, const std::string& inText) override
    {
        mServer->PostLocalMessage(inSource, inText);
    }

private:
    std::unique_ptr<NamedPipeServer> mServer;
};

} // namespace Vorlake::IPC
