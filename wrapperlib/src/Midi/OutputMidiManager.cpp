#include "Midi/OutputMidiManager.h"

#include "Params/BaseParameter.h"
#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Resources.h"
#include "basictools/WorkerThread.h"
#include "basictools/XmlTools.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>

#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace Vorlake::WrapperLib
{

namespace
{

constexpr const char* kCategory = "midi";
constexpr const char* kProductTitle = "KYV V";
// Includes of included files are followed this deep when listing names:
// each level holds a parsed document of its own on the stack (the XML
// reader's 64 KiB pool), so a long chain of includes would overflow the
// stack and take the plug-in down.
constexpr int kMaxIncludeDepth = 4;

// The canonical form of a path that may not exist (for cycle and folder checks).
std::filesystem::path Canonical(const std::filesystem::path& inPath)
{
    std::error_code error;
    std::filesystem::path canonical = std::filesystem::weakly_canonical(inPath, error);
    return error ? inPath.lexically_normal() : canonical;
}

bool IsInsideFolder(const std::filesystem::path& inPath, const std::filesystem::path& inFolder)
{
    const std::filesystem::path relative = Canonical(inPath).lexically_relative(Canonical(inFolder));
    return !relative.empty() && *relative.begin() != ".." && !relative.is_absolute();
}

// The file an "include" names: relative to the including file's folder, and
// never outside the folder of the main file, or a definition file could make
// the plug-in read any file on the disk.
std::optional<std::string> IncludedPath(const std::string& inIncludingFile, const std::string& inValue,
                                        const std::filesystem::path& inRootFolder, ControllerFileProblems& ioProblems)
{
    const std::string path = std::filesystem::path(inIncludingFile).parent_path().string() + "/" + inValue;
    if (!IsInsideFolder(path, inRootFolder))
    {
        ioProblems.push_back(
            {kLogError, inIncludingFile + ": include '" + inValue + "' leaves the controllers folder: ignored."});
        return std::nullopt;
    }
    return path;
}

// The logger's location prefix, for a problem logged later than it is found.
std::string LocationText(const CLogLocation& inLocation)
{
    std::ostringstream text;
    text << inLocation;
    return text.str();
}

void LogProblems(const ControllerFileProblems& inProblems)
{
    for (const auto& [level, text] : inProblems)
        CLog::Write(kCategory, level, text);
}

void AppendNew(std::vector<std::string>& ioNames, std::vector<std::string> inMore)
{
    for (std::string& name : inMore)
        if (std::find(ioNames.begin(), ioNames.end(), name) == ioNames.end())
            ioNames.push_back(std::move(name));
}

std::vector<std::string> ParseNames(const std::string& inPath, bool inWithDefault,
                                    const std::filesystem::path& inRootFolder,
                                    std::vector<std::filesystem::path>& ioVisited, int inDepth,
                                    ControllerFileProblems& ioProblems)
{
    const std::filesystem::path canonical = Canonical(inPath);
    // A file that includes itself, directly or through another, would be
    // read again without end and the plug-in would hang at start.
    if (std::find(ioVisited.begin(), ioVisited.end(), canonical) != ioVisited.end())
    {
        ioProblems.push_back({kLogError, inPath + ": include cycle: the file is already being read."});
        return {};
    }
    if (inDepth > kMaxIncludeDepth)
    {
        ioProblems.push_back(
            {kLogError, inPath + ": includes nested deeper than " + std::to_string(kMaxIncludeDepth) + ": ignored."});
        return {};
    }
    ioVisited.push_back(canonical);
    XmlRapidDocument document;
    std::string text;
    // A file that is not well-formed ends the list with its parse error.
    const XmlNode* root = LoadXmlRootNode(inPath, document, text);
    if (root == nullptr)
    {
        ioProblems.push_back({kLogError, LocationText(KYV_LOG_HERE) + " Error on opening XML file : " + inPath});
        return {};
    }
    if (root->first_node("controller") == nullptr)
    {
        ioProblems.push_back({kLogInfo, LocationText(KYV_LOG_HERE) + inPath + ": no MIDI controller."});
        return {};
    }
    std::vector<std::string> names;
    const XmlNode* fallback = root->first_node("defaultcontroller");
    if (inWithDefault || fallback != nullptr)
    {
        if (fallback == nullptr)
            KYV_THROW("Node (defaultcontroller) required not defined ");
        names.push_back(GetRequiredAttribute(fallback, "name"));
    }
    for (const XmlNode* node = root->first_node("controller"); node != nullptr; node = node->next_sibling("controller"))
        names.push_back(GetRequiredAttribute(node, "name"));
    for (const XmlNode* node = root->first_node("include"); node != nullptr; node = node->next_sibling("include"))
    {
        const std::string value = GetRequiredAttribute(node, "controllers");
        if (const std::optional<std::string> path = IncludedPath(inPath, value, inRootFolder, ioProblems))
            AppendNew(names, ParseNames(*path, false, inRootFolder, ioVisited, inDepth + 1, ioProblems));
    }
    return names;
}

} // namespace

// The send lock: an integer taken by exchange, yielding while another holds it.
class OutputMidiManager::SendLock
{
public:
    explicit SendLock(std::atomic<std::int32_t>& ioLock) : mLock(ioLock)
    {
        while (mLock.exchange(1, std::memory_order_acquire) == 1)
            std::this_thread::yield();
    }
    ~SendLock() { mLock.store(0, std::memory_order_release); }
    SendLock(const SendLock&) = delete;
    SendLock& operator=(const SendLock&) = delete;

private:
    std::atomic<std::int32_t>& mLock;
};

// The handlers' output: the port (each message logged, then sent at once) and
// the "midi" log.
class OutputMidiManager::SysexLog final : public ISysexOutput
{
public:
    explicit SysexLog(OutputMidiManager& ioManager) : mManager(ioManager) {}
    void Send(const SysexBytes& inMessage) override
    {
        if (mManager.mOutputPort == nullptr)
            return;
        mManager.mOutputPort->SendMessageLogged(
            juce::MidiMessage(inMessage.data(), static_cast<int>(inMessage.size())));
    }
    void Log(int inLevel, const std::string& inText) override { CLog::Write(kCategory, inLevel, inText); }
    void LogOnce(const std::string& inKey, const std::string& inText) override
    {
        if (mManager.mReportedRefusals.insert(inKey).second)
            CLog::Write(kCategory, kLogError, inText);
    }

private:
    OutputMidiManager& mManager;
};

bool IsGenericControllerName(const std::string& inName)
{
    return inName == kGenericControllerName || inName == "Generic 9 Knobs" || inName == "Generic 9 Knobs + 9 Faders";
}

OutputMidiManager::OutputMidiManager(IOutputMidiOwner* inOwner) : mOwner(inOwner)
{
    mLastValues.max_load_factor(1.0f);
    ChooseDefaultFactory();
    StartSender();
}

OutputMidiManager::OutputMidiManager(IOutputMidiOwner* inOwner, std::unique_ptr<IMidiOutputPortFactory> inFactory,
                                     SenderThread inSender)
    : mOwner(inOwner), mPortFactory(std::move(inFactory))
{
    mLastValues.max_load_factor(1.0f);
    if (mPortFactory == nullptr)
        ChooseDefaultFactory();
    if (inSender == SenderThread::kStart)
        StartSender();
}

OutputMidiManager::~OutputMidiManager()
{
    // The sender thread uses the queues and the port: it ends first.
    StopSender();
    *mAlive = false;
    stopTimer();
    // The port goes before the factory that made it.
    SetOutputPort(nullptr);
    mPortFactory.reset();
}

void OutputMidiManager::ChooseDefaultFactory()
{
    try
    {
        // The library reports lock states on its own thread: they are handed
        // to the owner on the message thread, and only while the manager lives.
        std::weak_ptr<bool> alive = mAlive;
        IOutputMidiOwner* owner = mOwner;
        mPortFactory = std::make_unique<SingleMidiOutputPortFactory>([alive, owner](int inState) {
            if (owner == nullptr)
                return;
            juce::MessageManager::callAsync([alive, owner, inState] {
                if (const std::shared_ptr<bool> live = alive.lock(); live && *live)
                    owner->OnMidiControllerLockState(inState);
            });
        });
    }
    catch (const std::exception& error)
    {
        CLog::Write(kCategory, kLogDebug, error.what());
        mPortFactory = std::make_unique<JuceMidiOutputPortFactory>();
        CLog::Write(kCategory, kLogError, "singlemidiout.dll not found !");
        if (mOwner != nullptr)
            mOwner->ShowMissingFilesNotice();
    }
}

// -- Loading -----------------------------------------------------------------------------------

ControllerReadContext OutputMidiManager::MakeReadContext(const std::string& inPath,
                                                         const ParamNameResolver& inResolver) const
{
    ControllerReadContext context{inPath, inResolver, {}};
    if (mOwner != nullptr)
    {
        IOutputMidiOwner* owner = mOwner;
        context.mParamLookup = [owner](std::int32_t inParamId) {
            const ParamInterface* param = owner->GetParamInterface(static_cast<std::uint32_t>(inParamId));
            ControllerParamInfo info;
            info.mDiscrete = param->IsList();
            info.mValueNameCount = param->IsList() ? param->GetNbItems() : 0;
            return info;
        };
    }
    return context;
}

bool OutputMidiManager::LoadControllersFile(const std::string& inPath, const ParamNameResolver& inResolver)
{
    XmlRapidDocument document;
    std::string text;
    const XmlNode* root = LoadXmlRootNode(inPath, document, text);
    try
    {
        return LoadMIDIControllers(root, inPath, inResolver);
    }
    catch (const std::exception& error)
    {
        CLog::Write(kCategory, kLogError, "Error when parsing xml file: ", error.what());
        throw;
    }
}

void OutputMidiManager::ReadIncludedFile(const ControllerReadContext& inContext, const std::string& inPath)
{
    XmlRapidDocument document;
    std::string text;
    const XmlNode* root = LoadXmlRootNode(inPath, document, text);
    if (root == nullptr)
    {
        CLog::Write(kCategory, kLogError, " Error on opening XML file : ", inPath);
        return;
    }
    ParseControllerElements(inContext, root, mControllers);
}

std::string OutputMidiManager::GetProductControllersFile()
{
    try
    {
        std::string path = GetSharedFolder() + "controllers/" + kProductTitle + ".xml";
        std::replace(path.begin(), path.end(), '\\', '/');
        return path;
    }
    catch (const std::runtime_error&)
    {
        // No shared folder: no product file, like a missing file. Nothing
        // makes that folder on a new machine, so ending the load here would
        // leave a plugged-in keyboard undriven, every definition gone, with
        // only a log line to say why.
        return {};
    }
}

bool OutputMidiManager::LoadMIDIControllers(const XmlNode* inRoot, const std::string& inPath,
                                            const ParamNameResolver& inResolver)
{
    mControllers.clear();
    // Under the send lock: the sender thread may be forwarding a note on it.
    SetOutputPort(nullptr);
    mCurrentControllerName.clear();
    if (inRoot == nullptr)
    {
        CLog::Write(kCategory, kLogError, KYV_LOG_HERE, " Error on opening XML file : ", inPath);
        return false;
    }
    if (inRoot->first_node("controller") == nullptr)
    {
        CLog::Write(kCategory, kLogInfo, KYV_LOG_HERE, inPath, ": no output midi config.");
        return false;
    }
    std::string start;
    try
    {
        const XmlNode* fallback = inRoot->first_node("defaultcontroller");
        if (fallback == nullptr)
            KYV_THROW("Node (defaultcontroller) required not defined ");
        const std::string defaultName = GetRequiredAttribute(fallback, "name");
        mStandalone = ParseStandaloneElement(inRoot->first_node("standalone"),
                                             FindXmlAttribute(fallback, "standaloneopenallinputs"));

        const ControllerReadContext context = MakeReadContext(inPath, inResolver);
        ParseControllerElements(context, inRoot, mControllers);
        const std::filesystem::path folder = std::filesystem::path(inPath).parent_path();
        for (const XmlNode* node = inRoot->first_node("include"); node != nullptr; node = node->next_sibling("include"))
        {
            const std::string value = GetRequiredAttribute(node, "controllers");
            ControllerFileProblems problems;
            if (const std::optional<std::string> path = IncludedPath(inPath, value, folder, problems))
                ReadIncludedFile(context, *path);
            LogProblems(problems);
        }
        if (const std::string product = GetProductControllersFile();
            !product.empty() && std::filesystem::exists(product))
            ReadIncludedFile(context, product);

        if (std::none_of(mControllers.begin(), mControllers.end(),
                         [&](const ControllerDefinition& inDefinition) { return inDefinition.mName == defaultName; }))
        {
            mControllers.emplace_back();
            mControllers.back().mName = defaultName;
        }
        start = defaultName;
        if (mOwner != nullptr)
            if (const std::string stored = mOwner->GetStoredTextSetting("MidiController"); !stored.empty())
                start = stored;
    }
    catch (...)
    {
        // The definitions read before the refused one stay, to be chosen
        // later; none is selected.
        mCurrentControllerName.clear();
        throw;
    }
    // The file is read: a selection that fails midway keeps the definitions.
    SetCurrentControllerOnMessageThread(start);
    return true;
}

namespace
{
std::vector<std::string> ParseAllNames(const std::string& inPath, bool inWithDefaultAndProduct,
                                       ControllerFileProblems& ioProblems)
{
    std::vector<std::filesystem::path> visited;
    const std::filesystem::path folder = std::filesystem::path(inPath).parent_path();
    std::vector<std::string> names = ParseNames(inPath, inWithDefaultAndProduct, folder, visited, 0, ioProblems);
    if (inWithDefaultAndProduct && !names.empty())
        if (const std::string product = OutputMidiManager::GetProductControllersFile();
            !product.empty() && std::filesystem::exists(product))
        {
            std::vector<std::filesystem::path> productVisited;
            AppendNew(names, ParseNames(product, false, std::filesystem::path(product).parent_path(), productVisited, 0,
                                        ioProblems));
        }
    return names;
}
} // namespace

std::vector<std::string> OutputMidiManager::ParseControllerNames(const std::string& inPath,
                                                                 bool inWithDefaultAndProduct)
{
    ControllerFileProblems problems;
    try
    {
        std::vector<std::string> names = ParseAllNames(inPath, inWithDefaultAndProduct, problems);
        LogProblems(problems);
        return names;
    }
    catch (...)
    {
        LogProblems(problems);
        throw;
    }
}

std::vector<std::string> OutputMidiManager::ParseControllerNames(const std::string& inPath,
                                                                 bool inWithDefaultAndProduct,
                                                                 ControllerFileProblems& outProblems)
{
    try
    {
        return ParseAllNames(inPath, inWithDefaultAndProduct, outProblems);
    }
    catch (const std::exception& error)
    {
        outProblems.push_back({kLogError, inPath + ": " + RefusalText(error)});
        return {};
    }
}

const ControllerDefinition& OutputMidiManager::FindController(const std::string& inName) const
{
    for (const ControllerDefinition& definition : mControllers)
        if (definition.mName == inName)
            return definition;
    return mNoController;
}

bool OutputMidiManager::SetCurrentControllerOnMessageThread(const std::string& inName)
{
    juce::MessageManager* messages = juce::MessageManager::getInstanceWithoutCreating();
    if (messages == nullptr || !messages->isThisTheMessageThread())
        return false;
    return SelectLogged(
        inName, [&] { return SetCurrentController(FindController(inName), GetOutputDeviceNames(), {}, {}) != 0; });
}

// -- SysEx actions -----------------------------------------------------------------------------

void OutputMidiManager::SetOutputPort(std::unique_ptr<IMidiOutputPort> inPort)
{
    SendLock lock(mSendLock);
    mOutputPort = std::move(inPort);
}

void OutputMidiManager::CloseDevices()
{
    stopTimer();
    mPendingParams.clear();
    mConnectedInputName.clear();
    mConnectedOutputName.clear();
    SetOutputPort(nullptr);
}

void OutputMidiManager::SendSysexAction(const ControllerAction& inAction, const ParamValue& inValue)
{
    if (mOutputPort == nullptr)
        return;
    if (inAction.mVersion < 1 || inAction.mVersion > kProtocolVersionCount)
    {
        CLog::Write(kCategory, kLogError, "OutputMidiManager: Unknown protocol version '", inAction.mVersion, "'");
        return;
    }
    if (inAction.mType < 0 || inAction.mType >= kActionTypeCount)
    {
        CLog::Write(kCategory, kLogError, "OutputMidiManager: Unknown action");
        return;
    }
    if (inAction.mType == kActionSendCurrentValues)
        SendCurrentValues();
    else if (const SysexActionHandler handler =
                 kSysexActionHandlers[inAction.mType][static_cast<std::size_t>(inAction.mVersion - 1)])
    {
        SysexLog output(*this);
        SysexContext context{mPatchIdSetValues, mPatchIdGlobal, mCurrentControllerName, mRpnOutputMuted, &output};
        // A byte value reads as the number 0 where a handler needs one, with
        // the value's own error; a display text takes bytes as they are, and
        // a connect message reads no value at all.
        const bool needsNumber = inAction.mType != kActionLcd && inAction.mType != kActionConnect;
        const float number = inValue.IsFloat() || needsNumber ? inValue.GetFloat() : 0.0f;
        std::size_t size = 0;
        const std::uint8_t* bytes = inValue.GetData(size);
        const SysexValue value{inValue.IsFloat(), number, bytes, size};
        SendLock lock(mSendLock);
        handler(context, inAction, value);
    }
    else
        CLog::Write(kCategory, kLogError, "OutputMidiManager: No action ", ControllerActionTypeName(inAction.mType),
                    " for protocol version ", inAction.mVersion);
    mLastValues.insert_or_assign(inAction.mParamId, inValue);
}

void OutputMidiManager::SendCurrentValues()
{
    const ControllerDefinition& definition = FindController(mCurrentControllerName);
    const auto replay = [&](const std::unordered_map<std::int32_t, ControllerAction>& inActions) {
        for (const auto& [key, action] : inActions)
        {
            if (action.mParamId == -1)
                continue;
            if (action.mType != kActionSetValue && action.mType != kActionSetLed &&
                action.mType != kActionSetValueWide && action.mType != kActionSetProperty)
                continue;
            // Without an owner there is no parameter to read a current value
            // from: reading one would go through a null owner (a crash), and
            // an action sent with a made-up value would show the hardware a
            // value the plug-in does not hold. Nothing is sent.
            if (mOwner == nullptr)
                continue;
            ParamValue value;
            try
            {
                value = *mOwner->GetParamInterface(static_cast<std::uint32_t>(action.mParamId))->GetValue();
            }
            catch (const std::exception& error)
            {
                // This runs inside the parameter change that triggered the
                // action: thrown on, the error would leave the host's call
                // (ending the host) with the remaining values never sent.
                CLog::Write(kCategory, kLogError, mCurrentControllerName, ": send_current_values skips parameter ",
                            action.mParamId, ": ", error.what());
                continue;
            }
            if (definition.mSleepBetweenMessages)
                mPendingParams.emplace_back(action.mParamId, value);
            else
                SendSysexAction(action, value);
        }
    };
    replay(definition.mParamActions);
    replay(definition.mControlActions);
    if (definition.mSleepBetweenMessages)
    {
        stopTimer();
        startTimer(1);
    }
}

// -- Audio queues ------------------------------------------------------------------------------

bool OutputMidiManager::AddParameterPacketOnAudioMidiOutputQueue(const MidiOutputParameterPacket& inPacket)
{
    if (mAudioParamQueue.Push(inPacket))
        return true;
    // Counted, not logged: a log line writes the log file and takes the
    // logger's lock, which another thread may hold. On the audio thread, a
    // queue that stays full would log at every packet of the block, and the
    // block would miss its deadline: an audible drop-out. The sender thread
    // writes the lines (LogQueueOverflows).
    mAudioParamOverflows.fetch_add(1, std::memory_order_relaxed);
    return false;
}

bool OutputMidiManager::AddMidiNoteOnAudioMidiOutputQueue(std::int32_t inNote, std::int32_t inVelocity, bool inOn,
                                                          std::int32_t inPart, std::int32_t inChannel)
{
    std::int32_t channel = inChannel;
    if (mOutputActive.load(std::memory_order_relaxed) && mMidiForwardMode.load(std::memory_order_relaxed) == 2)
        channel = inPart - 1;
    const auto status = static_cast<std::uint8_t>((8 + (inOn ? 1 : 0)) * 16 + (channel & 0x0F));
    if (mMidiNoteQueue.Push(PackShortMidiMessage(status, static_cast<std::uint8_t>(inNote & 0x7F),
                                                 static_cast<std::uint8_t>(inVelocity & 0x7F))))
        return true;
    // Counted for the sender thread's log, as a lost parameter packet is.
    mMidiNoteOverflows.fetch_add(1, std::memory_order_relaxed);
    return false;
}

bool OutputMidiManager::SendAllNotesOffOnAudioMidiOutputQueue(std::int32_t inChannel)
{
    if (mMidiNoteQueue.Push(PackShortMidiMessage(static_cast<std::uint8_t>(0xB0 + (inChannel & 0x0F)), 0x7B, 0x00)))
        return true;
    // Counted for the sender thread's log, as a lost parameter packet is.
    mMidiNoteOverflows.fetch_add(1, std::memory_order_relaxed);
    return false;
}

void OutputMidiManager::Wake()
{
    // The audio side never takes the mutex (see the sender's timed wait).
    mWakeRequested.exchange(true, std::memory_order_acq_rel);
    mWakeCondition.notify_one();
}

// -- Sender thread -----------------------------------------------------------------------------

namespace
{
// How long the sender sleeps at most before it looks at the queues anyway.
constexpr std::chrono::milliseconds kSenderPoll{50};
} // namespace

void OutputMidiManager::StartSender()
{
    // A thread that cannot start throws std::system_error out of the constructor.
    mSenderThread = std::thread([this] { WaitAndSendQueueDataToOutput(); });
}

void OutputMidiManager::StopSender()
{
    if (!mSenderThread.joinable())
        return;
    mStopRequested.exchange(true, std::memory_order_acq_rel);
    {
        std::lock_guard<std::mutex> lock(mWakeMutex);
        mWakeRequested.store(true, std::memory_order_release);
    }
    mWakeCondition.notify_one();
    mSenderThread.join();
}

void OutputMidiManager::WaitAndSendQueueDataToOutput()
{
    SetCurrentThreadName("OutputMidiMgr");
    std::unique_lock<std::mutex> lock(mWakeMutex);
    while (!mStopRequested.load(std::memory_order_acquire))
    {
        // A timed wait: a wake the audio side sent between the test and the
        // wait (it takes no mutex) is found at the next look, not lost.
        mWakeCondition.wait_for(lock, kSenderPoll, [this] {
            return mWakeRequested.load(std::memory_order_acquire) || mStopRequested.load(std::memory_order_acquire);
        });
        if (!mWakeRequested.exchange(false, std::memory_order_acq_rel))
            continue;
        try
        {
            DrainParamQueue();
            DrainAudioParamQueue();
            MIDIForward();
            LogQueueOverflows();
        }
        catch (...)
        {
            CLog::Write("message", kLogError, KYV_LOG_HERE,
                        "OutputMidiManager::WaitAndSendQueueDataToOutput working quit unexpectedly");
        }
    }
}

void OutputMidiManager::LogQueueOverflows()
{
    // One line per wake with the count, not one per entry: a producer
    // refused at every packet of a burst makes thousands of refusals per
    // wake, and as many lines would keep this thread from draining the
    // queue, which would stay full and refuse ever more packets.
    if (const std::uint64_t lost = mAudioParamOverflows.exchange(0, std::memory_order_relaxed); lost > 0)
        CLog::Write("parameters", kLogError, KYV_LOG_HERE, "No more space available in the parameter outputqueue (",
                    lost, lost == 1 ? " packet" : " packets", " lost)");
    if (const std::uint64_t lost = mMidiNoteOverflows.exchange(0, std::memory_order_relaxed); lost > 0)
        CLog::Write("parameters", kLogError, KYV_LOG_HERE, "No more space available in the midi notes outputqueue (",
                    lost, lost == 1 ? " message" : " messages", " lost)");
}

namespace
{
// Every packet of the queue back to the listener as a relay, counted.
template <typename Queue>
void RelayPackets(Queue& ioQueue, IParamListener& ioListener, std::atomic<std::uint64_t>& ioRelayed)
{
    MidiOutputParameterPacket packet;
    while (ioQueue.Pop(packet))
    {
        const ParamValue value(packet.mValue);
        ioListener.ParamChangedNotification(static_cast<std::uint32_t>(packet.mParamId), &value,
                                            kSourceOutputMidiRelay);
        ioRelayed.fetch_add(1, std::memory_order_release);
    }
}
} // namespace

void OutputMidiManager::DrainParamQueue()
{
    RelayPackets(mParamQueue, *this, mRelayedPackets);
}

void OutputMidiManager::DrainAudioParamQueue()
{
    RelayPackets(mAudioParamQueue, *this, mRelayedPackets);
}

void OutputMidiManager::MIDIForward()
{
    std::int32_t packed = 0;
    while (mMidiNoteQueue.Pop(packed))
    {
        SendLock lock(mSendLock);
        if (mOutputPort == nullptr)
        {
            CLog::Write(kCategory, kLogError, "Cannot send midi message. Output port seems closed.");
            continue;
        }
        const juce::MidiMessage message(ShortMidiMessageByte(packed, 0), ShortMidiMessageByte(packed, 1) & 0x7F,
                                        ShortMidiMessageByte(packed, 2) & 0x7F);
        CLog::Write(kCategory, kLogDebug, "[MIDIForward] Send ", message.getDescription().toStdString());
        mOutputPort->SendMessageLogged(message);
    }
}

} // namespace Vorlake::WrapperLib
