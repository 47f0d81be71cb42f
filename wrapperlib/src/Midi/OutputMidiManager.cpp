#include "Midi/OutputMidiManager.h"

#include "basictools/Log.h"
#include "basictools/XmlTools.h"

#include <filesystem>
#include <stdexcept>

namespace Vorlake::WrapperLib
{

bool OutputMidiManager::AddParameterPacketOnAudioMidiOutputQueue(const MidiOutputParameterPacket& inPacket)
{
    return mParameterQueue.Push(inPacket);
}

bool OutputMidiManager::AddMidiNoteOnAudioMidiOutputQueue(std::int32_t inNote, std::int32_t inVelocity, bool inOn,
                                                          std::int32_t inSlot, std::int32_t inChannel)
{
    return mNoteQueue.Push({inNote, inVelocity, inOn, inSlot, inChannel});
}

void OutputMidiManager::SendAllNotesOffOnAudioMidiOutputQueue(int inQueue)
{
    if (inQueue == 0)
        mParameterQueue.Push({-1, 0.0f, 0});
    else
        mNoteQueue.Push(MidiOutputNote{});
}

void OutputMidiManager::Wake()
{
    mWakeFlag.store(true, std::memory_order_release);
    mWakeCondition.notify_one();
}

bool OutputMidiManager::WaitForWork(std::chrono::milliseconds inTimeout)
{
    std::unique_lock<std::mutex> lock(mWakeMutex);
    const bool woken =
        mWakeCondition.wait_for(lock, inTimeout, [this] { return mWakeFlag.load(std::memory_order_acquire); });
    mWakeFlag.store(false, std::memory_order_release);
    return woken;
}

std::vector<std::string> OutputMidiManager::ParseControllerNames(const std::string& inPath, bool inWithDefault)
{
    // Only the names of the controller models: the default one first (when
    // asked for), then each "controller" element, then those of included files.
    std::vector<std::string> names;
    try
    {
        XmlRapidDocument document;
        std::string text;
        const XmlNode* root = LoadXmlRootNode(inPath, document, text);
        if (root == nullptr)
        {
            CLog::Write("midi", kLogError, " Error on opening XML file : ", inPath);
            return {};
        }
        if (root->first_node("controller") == nullptr)
        {
            CLog::Write("midi", kLogInfo, inPath, ": no MIDI controller.");
            return {};
        }
        const auto nameOf = [&inPath](const XmlNode* inNode) {
            const XmlAttribute* name = FindXmlAttribute(inNode, "name");
            if (name == nullptr)
                throw std::runtime_error(inPath + ": Attribute (name) required not defined");
            return std::string(name->value(), name->value_size());
        };
        if (const XmlNode* fallback = root->first_node("defaultcontroller"); inWithDefault || fallback != nullptr)
        {
            if (fallback == nullptr)
                throw std::runtime_error(inPath + ": Node (defaultcontroller) required not defined ");
            names.push_back(nameOf(fallback));
        }
        for (const XmlNode* node = root->first_node("controller"); node != nullptr;
             node = node->next_sibling("controller"))
            names.push_back(nameOf(node));
        const std::string folder = std::filesystem::path(inPath).parent_path().string();
        for (const XmlNode* node = root->first_node("include"); node != nullptr; node = node->next_sibling("include"))
            if (const XmlAttribute* file = FindXmlAttribute(node, "controllers"))
                for (std::string& name :
                     ParseControllerNames(folder + "/" + std::string(file->value(), file->value_size()), false))
                    if (std::find(names.begin(), names.end(), name) == names.end())
                        names.push_back(std::move(name));
    }
    catch (const std::exception& error)
    {
        CLog::Write("midi", kLogError, "[OutputMidiManager] ", error.what());
        return {};
    }
    return names;
}

} // namespace Vorlake::WrapperLib
