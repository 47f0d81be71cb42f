#include "Remote/RemoteController.h"

#include "basictools/Log.h"

#include <juce_events/juce_events.h>

#include <boost/tokenizer.hpp>

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace Vorlake::WrapperLib
{

struct RemoteController::PendingCall
{
    enum State
    {
        Waiting,
        Running,
        Done,
        Abandoned
    };
    std::mutex mMutex;
    std::condition_variable mChanged;
    State mState = Waiting;
    std::string mLine;
    std::string mReply;

    void Finish(State inState, std::string inReply = {})
    {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            if (mState == Done || mState == Abandoned)
                return;
            mState = inState;
            mReply = std::move(inReply);
        }
        mChanged.notify_all();
    }
};

struct RemoteController::Link
{
    std::mutex mMutex;
    std::condition_variable mIdle;
    RemoteController* mConsole = nullptr;
    int mRunning = 0;
    std::function<void()> mWhenReturns;
};

namespace
{

constexpr const char* kLogCategory = "zel";
constexpr const char* kCompleteFlag = "--complete";
const std::string kEmpty;

std::string Join(const std::vector<std::string>& inItems, const std::string& inSeparator)
{
    std::string joined;
    for (std::size_t i = 0; i < inItems.size(); ++i)
    {
        if (i > 0)
            joined += inSeparator;
        joined += inItems[i];
    }
    return joined;
}

std::string NotFound(const std::string& inName)
{
    return "Error: command '" + inName + "' not found. Type 'help' for a list of commands.";
}

} // namespace

std::string FilterCompletions(const std::vector<std::string>& inCandidates, const std::string& inPrefix,
                              bool inFallBack)
{
    const auto lower = [](char inChar) { return static_cast<char>(std::tolower(static_cast<unsigned char>(inChar))); };
    std::vector<std::string> kept;
    for (const std::string& candidate : inCandidates)
    {
        if (candidate.size() < inPrefix.size())
            continue;
        if (std::equal(inPrefix.begin(), inPrefix.end(), candidate.begin(),
                       [&](char inA, char inB) { return lower(inA) == lower(inB); }))
            kept.push_back(candidate);
    }
    if (kept.empty() && inFallBack)
        return Join(inCandidates, "\n");
    return Join(kept, "\n");
}

const std::string& RemoteController::Tokens::At(std::size_t inIndex) const
{
    return inIndex < size() ? (*this)[inIndex] : kEmpty;
}

RemoteController::RemoteController(BaseController* inController, std::string inServerName)
    : mController(inController), mServerName(inServerName), mLink(std::make_shared<Link>()),
      mServer(std::move(inServerName))
{
    mLink->mConsole = this;
    FillCommandTable();
    mServer.Start([this](std::shared_ptr<IPC::IMessageServer::Session> inSession, const std::string& inText,
                         bool inReplyExpected) { OnMessage(std::move(inSession), inText, inReplyExpected); });
}

RemoteController::~RemoteController()
{
    // No line posted from now on reaches this console; a worker that waits for
    // one stops waiting and sends nothing, so the server can stop.
    {
        std::unique_lock<std::mutex> lock(mLink->mMutex);
        mLink->mConsole = nullptr;
        mLink->mWhenReturns = nullptr;
        // Another thread must not free the console under a running command.
        const auto* manager = juce::MessageManager::getInstanceWithoutCreating();
        if (manager == nullptr || !manager->isThisTheMessageThread())
            mLink->mIdle.wait(lock, [this] { return mLink->mRunning == 0; });
    }
    {
        std::lock_guard<std::mutex> lock(mPendingMutex);
        mStopping = true;
        for (const auto& call : mPendingCalls)
            call->Finish(PendingCall::Abandoned);
    }
    mServer.Stop();
}

void RemoteController::SetKeyHeld(int inKey, bool inHeld)
{
    if (inKey >= 0 && static_cast<std::size_t>(inKey) < kKeyCount)
        mPlayedNotes.set(static_cast<std::size_t>(inKey), inHeld);
}

bool RemoteController::IsKeyHeld(int inKey) const
{
    return inKey >= 0 && static_cast<std::size_t>(inKey) < kKeyCount &&
           mPlayedNotes.test(static_cast<std::size_t>(inKey));
}

// --- Messages -----------------------------------------------------------------------

void RemoteController::OnMessage(std::shared_ptr<IPC::IMessageServer::Session> inSession, const std::string& inText,
                                 bool inReplyExpected)
{
    if (mController == nullptr)
        return;
    auto* manager = juce::MessageManager::getInstanceWithoutCreating();
    if (manager == nullptr)
    {
        if (inReplyExpected)
            inSession->Send("Error: Can't execute command: message manager not created.");
        return;
    }
    std::string reply;
    if (manager->isThisTheMessageThread())
        reply = ProcessMessage(inText);
    else
    {
        auto call = std::make_shared<PendingCall>();
        call->mLine = inText;
        {
            std::lock_guard<std::mutex> lock(mPendingMutex);
            if (mStopping)
                return;
            mPendingCalls.push_back(call);
        }
        std::shared_ptr<Link> link = mLink;
        if (!juce::MessageManager::callAsync([call, link] { RunPosted(call, link); }))
            call->Finish(PendingCall::Abandoned);
        PendingCall::State state = PendingCall::Waiting;
        {
            std::unique_lock<std::mutex> lock(call->mMutex);
            call->mChanged.wait(
                lock, [&] { return call->mState == PendingCall::Done || call->mState == PendingCall::Abandoned; });
            state = call->mState;
            reply = call->mReply;
        }
        {
            std::lock_guard<std::mutex> lock(mPendingMutex);
            mPendingCalls.erase(std::remove(mPendingCalls.begin(), mPendingCalls.end(), call), mPendingCalls.end());
        }
        // An abandoned line (the console is going) gets no reply.
        if (state == PendingCall::Abandoned)
            return;
    }
    if (inReplyExpected)
        inSession->Send(reply);
}

void RemoteController::RunPosted(const std::shared_ptr<PendingCall>& inCall, const std::shared_ptr<Link>& inLink)
{
    {
        std::lock_guard<std::mutex> lock(inCall->mMutex);
        if (inCall->mState != PendingCall::Waiting)
            return;
        inCall->mState = PendingCall::Running;
    }
    RemoteController* console = nullptr;
    {
        std::lock_guard<std::mutex> lock(inLink->mMutex);
        console = inLink->mConsole;
        if (console != nullptr)
            ++inLink->mRunning;
    }
    if (console == nullptr)
    {
        inCall->Finish(PendingCall::Abandoned);
        return;
    }
    std::string reply = console->ProcessMessage(inCall->mLine);
    std::function<void()> afterwards;
    {
        std::lock_guard<std::mutex> lock(inLink->mMutex);
        if (--inLink->mRunning == 0)
            afterwards = std::move(inLink->mWhenReturns);
        inLink->mWhenReturns = nullptr;
    }
    inLink->mIdle.notify_all();
    inCall->Finish(PendingCall::Done, std::move(reply));
    // May destroy the console: nothing of it is touched after this.
    if (afterwards)
        afterwards();
}

bool RemoteController::IsRunningCommand() const
{
    std::lock_guard<std::mutex> lock(mLink->mMutex);
    return mLink->mRunning > 0;
}

void RemoteController::CallWhenCommandReturns(std::function<void()> inCall)
{
    {
        std::lock_guard<std::mutex> lock(mLink->mMutex);
        if (mLink->mRunning > 0)
        {
            mLink->mWhenReturns = std::move(inCall);
            return;
        }
    }
    if (inCall)
        inCall();
}

std::size_t RemoteController::GetWaitingLineCount() const
{
    std::lock_guard<std::mutex> lock(mPendingMutex);
    return mPendingCalls.size();
}

std::string RemoteController::ProcessMessage(const std::string& inText)
{
    CLog::Write(kLogCategory, kLogInfo, "Received:\n", inText);
    std::string reply;
    try
    {
        reply = ExecuteLine(inText);
    }
    catch (const std::exception& error)
    {
        reply = std::string("Error: ") + error.what();
    }
    if (CLog::IsActive() && CLog::GetInstance()->IsEnabled(kLogCategory, kLogDebug))
        CLog::Write(kLogCategory, kLogDebug, "Replied:\n", reply);
    return reply;
}

// --- Lines -----------------------------------------------------------------------------

RemoteController::Tokens RemoteController::Tokenize(const std::string& inText, std::string& outError)
{
    using Separator = boost::escaped_list_separator<char>;
    Tokens tokens;
    try
    {
        boost::tokenizer<Separator> tokenizer(inText, Separator("\\", " ", "\""));
        for (const std::string& token : tokenizer)
            tokens.push_back(token);
    }
    catch (const boost::escaped_list_error& error)
    {
        outError = error.what();
        return {};
    }
    return tokens;
}

std::string RemoteController::ExecuteLine(const std::string& inText)
{
    std::string line = inText;
    if (const auto first = line.find_first_not_of(' '); first != std::string::npos)
        line = line.substr(first, line.find_last_not_of(' ') - first + 1);

    std::string error;
    Tokens tokens = Tokenize(line, error);
    if (!error.empty())
        return "Error: can't parse command: " + error;
    if (tokens.empty())
        return "Error: empty command";

    bool completing = false;
    std::uint64_t index = 0;
    if (const auto flag = std::find(tokens.begin(), tokens.end(), kCompleteFlag); flag != tokens.end())
    {
        completing = true;
        const auto position = tokens.erase(flag);
        if (position == tokens.end())
            return "Error: internal autocompletion error.";
        int number = 0;
        try
        {
            number = std::stoi(*position);
        }
        catch (const std::exception&)
        {
            return "Error: internal autocompletion error.";
        }
        if (number < 0 || static_cast<std::size_t>(number) > tokens.size())
            return "Error: internal autocompletion error.";
        tokens.erase(position);
        index = static_cast<std::uint64_t>(number);
    }

    if (completing && index == 0)
        return CompleteCommandName(tokens.At(0));
    if (mController == nullptr)
        return completing ? std::string() : "Error: no access to controller.";
    const auto entry = mCommands.find(tokens.At(0));
    if (entry == mCommands.end())
        return completing ? std::string() : NotFound(tokens.At(0));
    const Command& command = entry->second;
    if (completing)
        return command.complete ? command.complete(tokens, index) : std::string();
    if (!command.run)
        return "Error: Command '" + entry->first + "' not implemented.";
    return command.run(tokens);
}

const RemoteController::Command& RemoteController::FindCommand(const std::string& inName) const
{
    const auto entry = mCommands.find(inName);
    if (entry == mCommands.end())
        throw std::out_of_range("Command " + inName + " not found.");
    return entry->second;
}

std::string RemoteController::CompleteCommandName(const std::string& inPrefix) const
{
    std::vector<std::string> names;
    names.reserve(mCommands.size());
    for (const auto& [name, command] : mCommands)
        names.push_back(name);
    return FilterCompletions(names, inPrefix, false);
}

std::string RemoteController::Help(const Tokens& inTokens) const
{
    const std::string& name = inTokens.At(1);
    if (name.empty())
    {
        std::vector<std::string> items;
        for (const auto& [key, command] : mCommands)
            items.push_back(command.usage + "\n        " + command.description);
        return "Available commands: (type 'help <command>' for more info)\n    " + Join(items, "\n    ");
    }
    const auto entry = mCommands.find(name);
    if (entry == mCommands.end())
        return NotFound(name);
    const Command& command = entry->second;
    return command.usage + "\n    " + command.description + "\n" + command.help;
}

// --- Signal ------------------------------------------------------------------------------

bool RemoteController::CreateSignal(const std::string& inTypedKey)
{
    if (inTypedKey != "__Internal_PreActionvoid")
        return false;
    // The registry keeps the first signal it was given: an existing one stays.
    if (!mConsoleSignal)
    {
        mConsoleSignal = std::make_unique<JuceVorlakeLib::DeclarativeUI::SignalOf<void()>>();
        RegisterSignal<void()>("__Internal_PreAction", mConsoleSignal.get());
    }
    return true;
}

bool RemoteController::RegisterSignalImpl(const std::string& inName)
{
    return CreateSignal(inName + "void");
}

} // namespace Vorlake::WrapperLib
