#include "Midi/MidiConfigManager.h"

#include "basictools/Log.h"
#include "basictools/XmlTools.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace Vorlake::JuceVorlakeLib
{

namespace
{

constexpr float kCatchTolerance = 1.f / 128.f;
constexpr float kMinimumScaleStep = 1.f / 64.f;
constexpr float kScaleDamping = 0.8f;
constexpr float kSevenBitStep = 1.f / 127.f;

const char* const kTakeoverNames[] = {"none", "hook", "scale", "legacy_relative", "knob", "global"};

std::int32_t To7Bit(float inValue)
{
    // Half away from zero, as the configuration files round; what is not a number is 0.
    if (!std::isfinite(inValue))
        return inValue > 0.f ? 127 : 0;
    return static_cast<std::int32_t>(std::lround(std::clamp(inValue, 0.f, 1.f) * 127.f));
}

int AttributeInt(const XmlNode* inNode, const char* inName, int inDefault)
{
    const XmlAttribute* attribute = FindXmlAttribute(inNode, inName);
    return attribute != nullptr ? std::atoi(std::string(XmlValue(attribute)).c_str()) : inDefault;
}

} // namespace

std::optional<MidiRPN::Message> MidiRPN::BuildMessages() const
{
    if (mParamMsb < 0 || mParamLsb < 0 || mDataMsb < 0 || mDataLsb < 0 || mChannel < 0)
        return std::nullopt;
    Message message;
    message.mNrpn = mNrpn;
    message.mNumber = (mParamMsb << 7) | mParamLsb;
    message.mChannel = mChannel;
    message.mData = (mDataMsb << 7) | mDataLsb;
    return message;
}

const MidiAssignmentEntry* MidiConfig::Find(std::int32_t inController, std::int32_t inChannel) const
{
    const auto found = mAssignments.find(Key(inController, inChannel));
    return found != mAssignments.end() ? &found->second : nullptr;
}

MidiAssignmentEntry* MidiConfig::Find(std::int32_t inController, std::int32_t inChannel)
{
    const auto found = mAssignments.find(Key(inController, inChannel));
    return found != mAssignments.end() ? &found->second : nullptr;
}

MidiConfigManager::MidiConfigManager()
{
    for (auto& bank : mTakeover)
        bank.resize(static_cast<std::size_t>(kNbChannels * kNbControllersPerChannel));
}

void MidiConfigManager::LoadUserMidiConfigs(bool)
{
    mLoaded = true;
}

namespace
{

// Reads the "midiconfig" children of an element into configurations.
void ReadMidiConfigs(const XmlNode* inParent, bool inFactory, const MidiConfigManager::NameResolver& inResolver,
                     std::vector<MidiConfig>& outConfigs)
{
    for (const XmlNode* node = inParent->first_node("midiconfig"); node != nullptr;
         node = node->next_sibling("midiconfig"))
    {
        const XmlAttribute* name = FindXmlAttribute(node, "name");
        if (name == nullptr)
            continue;
        MidiConfig config;
        config.mName = std::string(XmlValue(name)).substr(0, 127);
        config.mFactory = inFactory || AttributeInt(node, "factory", 0) > 0;
        config.mReadOnly = AttributeInt(node, "readonly", 0) > 0;
        for (const XmlNode* item = node->first_node("assignment"); item != nullptr;
             item = item->next_sibling("assignment"))
        {
            MidiAssignmentEntry entry;
            const XmlAttribute* minimum = FindXmlAttribute(item, "min");
            const XmlAttribute* maximum = FindXmlAttribute(item, "max");
            entry.mMin7 = To7Bit(
                minimum != nullptr ? std::max(0.f, std::strtof(std::string(XmlValue(minimum)).c_str(), nullptr)) : 0.f);
            entry.mMax7 = To7Bit(
                maximum != nullptr ? std::min(1.f, std::strtof(std::string(XmlValue(maximum)).c_str(), nullptr)) : 1.f);
            const int controller = AttributeInt(item, "controller", -1);
            const int rpn = AttributeInt(item, "rpn", -1);
            const int nrpn = AttributeInt(item, "nrpn", -1);
            const int channel = AttributeInt(item, "channel", -1);
            entry.mEditable = AttributeInt(item, "editable", 0) != 0;
            entry.mRelative = AttributeInt(item, "isrelative", 0) == 1;
            entry.mIgnore = AttributeInt(item, "ignore", 0) == 1;
            if (const XmlAttribute* changed = FindXmlAttribute(item, "onlyifchanged"))
                entry.mOnlyIfChanged = ParseBoolAttribute(XmlValue(changed), "assignment", "onlyifchanged");
            const XmlAttribute* paramId = FindXmlAttribute(item, "paramid");
            const XmlAttribute* paramName = FindXmlAttribute(item, "param");
            if (paramId != nullptr && paramName != nullptr)
            {
                CLog::Write("midi", kLogError, "[GetMidiConfigsFromXmlDocument] ",
                            " Can't have both 'param' and 'paramid' attributes.");
                continue;
            }
            if (paramName != nullptr)
            {
                if (!inResolver)
                {
                    CLog::Write("midi", kLogError, "[GetMidiConfigsFromXmlDocument] ",
                                "Can't use a param name in that context. Please use paramid instead.");
                    continue;
                }
                entry.mParamId = inResolver(std::string(XmlValue(paramName)));
                if (entry.mParamId == -1)
                {
                    CLog::Write("midi", kLogError, "[GetMidiConfigsFromXmlDocument] ", "Can't load param name ",
                                XmlValue(paramName));
                    continue;
                }
            }
            else
                entry.mParamId = AttributeInt(item, "paramid", -1);
            if (const XmlAttribute* takeover = FindXmlAttribute(item, "takeover"))
            {
                const std::string text(XmlValue(takeover));
                const auto* found = std::find(std::begin(kTakeoverNames), std::end(kTakeoverNames), text);
                if (found == std::end(kTakeoverNames))
                {
                    CLog::Write("midi", kLogError, "[GetMidiConfigsFromXmlDocument] ",
                                " Unknown takeover mode : ", text);
                    continue;
                }
                entry.mTakeoverMode = static_cast<std::int32_t>(found - std::begin(kTakeoverNames));
            }
            if (controller >= 0)
            {
                if (rpn >= 0 || nrpn >= 0)
                {
                    CLog::Write("midi", kLogError, "[GetMidiConfigsFromXmlDocument] ",
                                " Error : We cannot have CC and RPN/NRPN assigned to the same param");
                    continue;
                }
                if (controller == 0 || controller == 32)
                    CLog::Write("midi", kLogError, "[GetMidiConfigsFromXmlDocument] ", " Error : CC ", controller,
                                " is used internally for playlist/song selection. Please use another CC");
                else if (controller > 119)
                    CLog::Write(
                        "midi", kLogError, "[GetMidiConfigsFromXmlDocument] ",
                        " Error : CC >= 120 are used internally for VST3 Program Changes. Please use another CC.");
                // Only cells of the 16 x 130 table can ever be looked up.
                if (controller < MidiConfigManager::kNbControllersPerChannel && channel >= 0 &&
                    channel < MidiConfigManager::kNbChannels)
                    config.mAssignments[MidiConfig::Key(controller, channel)] = entry;
            }
            else if (rpn >= 0 || nrpn >= 0)
            {
                entry.mTakeoverMode = 0;
                entry.mRelative = false;
                (nrpn >= 0 ? config.mNrpn : config.mRpn)[{nrpn >= 0 ? nrpn : rpn, channel}] = entry;
            }
        }
        outConfigs.push_back(std::move(config));
    }
}

} // namespace

bool MidiConfigManager::LoadMidiConfigs(const std::string& inPath, bool inFactory, const NameResolver& inResolver)
{
    XmlRapidDocument document;
    std::string text;
    std::vector<MidiConfig> configs;
    std::string defaultName;
    try
    {
        const XmlNode* root = LoadXmlRootNode(inPath, document, text);
        if (root == nullptr)
        {
            CLog::Write("midi", kLogError, " Error on opening XML file : filename_plug_prefmidi = ", inPath);
            return false;
        }
        for (const XmlNode* include = root->first_node("include"); include != nullptr;
             include = include->next_sibling("include"))
            if (const XmlAttribute* file = FindXmlAttribute(include, "controllers"))
            {
                const std::string included =
                    (std::filesystem::path(inPath).parent_path() / std::string(XmlValue(file))).string();
                XmlRapidDocument includedDocument;
                std::string includedText;
                if (const XmlNode* includedRoot = LoadXmlRootNode(included, includedDocument, includedText))
                    ReadMidiConfigs(includedRoot, inFactory, inResolver, configs);
                else
                    CLog::Write("midi", kLogError, " Error on opening XML file : filename_plug_prefmidi = ", included);
            }
        ReadMidiConfigs(root, inFactory, inResolver, configs);
        if (const XmlNode* selected = root->first_node("defaultmidiconfig"))
            if (const XmlAttribute* name = FindXmlAttribute(selected, "name"))
                defaultName = std::string(XmlValue(name));
    }
    catch (const std::exception& error)
    {
        CLog::Write("midi", kLogError, "Error reading the MIDI configurations of ", inPath, ": ", error.what());
        return false;
    }
    for (MidiConfig& config : configs)
        AddMidiConfig(std::move(config));
    if (!defaultName.empty())
        SetCurrentMidiConfigName(defaultName);
    else if (mCurrentConfigName.empty() && !mConfigs.empty())
        SetCurrentMidiConfigName(mConfigs.front().mName);
    NotifyAssignmentsChanged();
    return true;
}

bool MidiConfigManager::LoadFallbackMIDIConfigs(const std::string& inPath, const NameResolver& inResolver, bool)
{
    XmlRapidDocument document;
    std::string text;
    const XmlNode* root = LoadXmlRootNode(inPath, document, text);
    if (root == nullptr)
        return false;
    std::vector<MidiConfig> configs;
    try
    {
        ReadMidiConfigs(root, true, inResolver, configs);
    }
    catch (const std::exception& error)
    {
        CLog::Write("midi", kLogError, "Error reading the MIDI configurations of ", inPath, ": ", error.what());
        return false;
    }
    for (MidiConfig& config : configs)
    {
        std::erase_if(mFallbackConfigs, [&](const MidiConfig& inOld) { return inOld.mName == config.mName; });
        mFallbackConfigs.push_back(std::move(config));
    }
    return true;
}

void MidiConfigManager::AddMidiConfig(MidiConfig inConfig)
{
    std::erase_if(mConfigs, [&](const MidiConfig& inOld) {
        return inOld.mName == inConfig.mName && inOld.mFactory == inConfig.mFactory;
    });
    mConfigs.push_back(std::move(inConfig));
    for (IListener* listener : mListeners)
        listener->OnMidiConfigListChanged();
}

void MidiConfigManager::DeleteMidiConfig(const std::string& inName)
{
    std::erase_if(mConfigs, [&](const MidiConfig& inOld) { return inOld.mName == inName; });
    if (mCurrentConfigName == inName)
        mCurrentConfigName.clear();
    for (IListener* listener : mListeners)
        listener->OnMidiConfigListChanged();
}

MidiConfig MidiConfigManager::GetMidiConfig(const std::string& inName, bool inFactory) const
{
    for (const MidiConfig& config : mConfigs)
        if (config.mName == inName && config.mFactory == inFactory)
            return config;
    return {};
}

const MidiConfig* MidiConfigManager::FindConfig(const std::string& inName) const
{
    // A user configuration wins over a factory one of the same name.
    const MidiConfig* factory = nullptr;
    for (const MidiConfig& config : mConfigs)
        if (config.mName == inName)
        {
            if (!config.mFactory)
                return &config;
            factory = &config;
        }
    return factory;
}

bool MidiConfigManager::SetCurrentMidiConfigName(const std::string& inName)
{
    if (inName != mCurrentConfigName)
        ResetAllTakeoverStates();
    mCurrentConfigName = inName;
    return FindConfig(inName) != nullptr;
}

void MidiConfigManager::SetCurrentFallbackMidiConfigName(const std::string& inName)
{
    if (inName != mFallbackConfigName)
        ResetAllTakeoverStates();
    mFallbackConfigName = inName;
}

MidiConfig& MidiConfigManager::GetCurrentConfig()
{
    if (const MidiConfig* config = FindConfig(mCurrentConfigName))
        return const_cast<MidiConfig&>(*config);
    mEmptyConfig = MidiConfig();
    return mEmptyConfig;
}

const MidiConfig& MidiConfigManager::GetCurrentConfig() const
{
    if (const MidiConfig* config = FindConfig(mCurrentConfigName))
        return *config;
    return mEmptyConfig;
}

std::int32_t MidiConfigManager::GetAssignedParamId(int inController, int inChannel, bool inGlobal) const
{
    if (!IsValidCell(inController, inChannel))
        return -1;
    const MidiConfig& config = inGlobal ? mGlobalConfig : GetCurrentConfig();
    const MidiAssignmentEntry* entry = config.Find(inController, inChannel);
    return entry != nullptr ? entry->mParamId : -1;
}

MidiConfigManager::AssignmentInfo MidiConfigManager::GetAssignment(int inController, int inChannel,
                                                                   bool inFallback) const
{
    AssignmentInfo info;
    if (!IsValidCell(inController, inChannel))
        return info;
    const MidiAssignmentEntry* entry = GetCurrentConfig().Find(inController, inChannel);
    if ((entry == nullptr || entry->mIgnore) && inFallback && !mFallbackConfigName.empty())
        for (const MidiConfig& config : mFallbackConfigs)
            if (config.mName == mFallbackConfigName)
                entry = config.Find(inController, inChannel);
    if (entry == nullptr || entry->mIgnore)
        return info;
    info.mFound = true;
    info.mParamId = entry->mParamId;
    info.mMin = entry->GetMin();
    info.mMax = entry->GetMax();
    info.mTakeoverMode = entry->mTakeoverMode != 0 ? entry->mTakeoverMode : mDefaultTakeoverMode;
    info.mRelative = entry->mRelative;
    info.mOnlyIfChanged = entry->mOnlyIfChanged;
    return info;
}

std::vector<std::pair<int, int>> MidiConfigManager::GetParamAssignments(std::int32_t inParamId) const
{
    std::vector<std::pair<int, int>> result;
    for (const auto& [key, entry] : GetCurrentConfig().mAssignments)
        if (entry.mParamId == inParamId)
            result.emplace_back(key % kNbControllersPerChannel, key / kNbControllersPerChannel);
    return result;
}

std::int32_t MidiConfigManager::FindRpnParamId(std::int32_t inNumber, std::int32_t inChannel, bool inNrpn) const
{
    const MidiConfig& config = GetCurrentConfig();
    const auto& table = inNrpn ? config.mNrpn : config.mRpn;
    const auto found = table.find({inNumber, inChannel});
    return found != table.end() ? found->second.mParamId : -1;
}

bool MidiConfigManager::SetMIDICCAssigned(std::int32_t inParamId, std::int32_t inController, std::int32_t inChannel,
                                          bool inGlobal)
{
    MidiConfig& config = ConfigFor(inGlobal);
    if (inController == -1)
    {
        std::vector<std::pair<int, int>> removed;
        std::erase_if(config.mAssignments, [&](const auto& inEntry) {
            if (inEntry.second.mParamId != inParamId)
                return false;
            removed.emplace_back(inEntry.first % kNbControllersPerChannel, inEntry.first / kNbControllersPerChannel);
            return true;
        });
        for (const auto& [controller, channel] : removed)
        {
            ResetTakeoverState(controller, channel);
            NotifyAssignmentChanged(-1, controller, channel, 0.f, 1.f, 0.f);
        }
        return true;
    }
    if (!IsValidCell(inController, inChannel) || inController == 0 || inController == 32 || inController > 119)
    {
        CLog::Write("midi", kLogError, "[SetMIDICCAssigned] controller ", inController, " on channel ", inChannel,
                    " cannot be assigned");
        return false;
    }
    const auto hasRpn = [&](const auto& inTable) {
        return std::any_of(inTable.begin(), inTable.end(),
                           [&](const auto& inEntry) { return inEntry.second.mParamId == inParamId; });
    };
    if (hasRpn(config.mRpn) || hasRpn(config.mNrpn))
    {
        CLog::Write("midi", kLogError, "[SetMIDICCAssigned] parameter ", inParamId, " already has an RPN/NRPN");
        return false;
    }
    // A parameter follows one controller: its earlier assignment goes.
    std::erase_if(config.mAssignments, [&](const auto& inEntry) { return inEntry.second.mParamId == inParamId; });
    MidiAssignmentEntry entry;
    entry.mParamId = inParamId;
    entry.mEditable = true;
    config.mAssignments[MidiConfig::Key(inController, inChannel)] = entry;
    ResetTakeoverState(inController, inChannel);
    NotifyAssignmentChanged(inParamId, inController, inChannel, entry.GetMin(), entry.GetMax(), 0.f);
    return true;
}

bool MidiConfigManager::SetAssignmentRelative(bool inRelative, int inController, int inChannel, bool inGlobal)
{
    MarkConfigModified(inGlobal);
    MidiAssignmentEntry* entry = ConfigFor(inGlobal).Find(inController, inChannel);
    if (entry == nullptr)
        return false;
    entry->mRelative = inRelative;
    MarkConfigModified(inGlobal);
    for (IListener* listener : mListeners)
        listener->OnRelativeChanged(inController, inGlobal);
    return true;
}

bool MidiConfigManager::SetAssignmentRange(float inMin, float inMax, int inController, int inChannel, bool inGlobal)
{
    MarkConfigModified(inGlobal);
    MidiAssignmentEntry* entry = ConfigFor(inGlobal).Find(inController, inChannel);
    if (entry == nullptr)
        return false;
    entry->mMin7 = To7Bit(inMin);
    entry->mMax7 = To7Bit(inMax);
    MarkConfigModified(inGlobal);
    for (IListener* listener : mListeners)
        listener->OnRangeChanged(inController, inChannel, inMin, inMax, inGlobal);
    return true;
}

bool MidiConfigManager::SetAssignmentEditable(bool inEditable, int inController, int inChannel, bool inGlobal)
{
    MarkConfigModified(inGlobal);
    MidiAssignmentEntry* entry = ConfigFor(inGlobal).Find(inController, inChannel);
    if (entry == nullptr)
        return false;
    entry->mEditable = inEditable;
    return true;
}

bool MidiConfigManager::SetAssignmentTakeoverMode(std::int32_t inMode, int inController, int inChannel, bool inGlobal)
{
    MidiAssignmentEntry* entry = ConfigFor(inGlobal).Find(inController, inChannel);
    if (entry == nullptr || inMode < 0 || inMode > 5)
        return false;
    entry->mTakeoverMode = inMode;
    ResetTakeoverState(inController, inChannel);
    return true;
}

void MidiConfigManager::MarkConfigModified(bool inGlobal)
{
    if (inGlobal)
    {
        mGlobalConfig.mModified = true;
        return;
    }
    MidiConfig* current = const_cast<MidiConfig*>(FindConfig(mCurrentConfigName));
    if (current == nullptr)
    {
        // Edits without a configuration start a user configuration of their own.
        MidiConfig config;
        config.mName = mCurrentConfigName.empty() ? "Default" : mCurrentConfigName;
        mConfigs.push_back(std::move(config));
        mCurrentConfigName = mConfigs.back().mName;
        current = &mConfigs.back();
    }
    if (current->mFactory)
    {
        for (int number = 1; number <= 99; ++number)
        {
            const std::string name = current->mName + "_" + std::to_string(number);
            if (std::none_of(mConfigs.begin(), mConfigs.end(),
                             [&](const MidiConfig& inConfig) { return inConfig.mName == name; }))
            {
                MidiConfig copy = *current;
                copy.mName = name;
                copy.mFactory = false;
                mConfigs.push_back(std::move(copy));
                mCurrentConfigName = name;
                current = &mConfigs.back();
                break;
            }
        }
    }
    current->mModified = true;
}

bool MidiConfigManager::ComputeTakeoverValue(int inBank, int inController, int inChannel, std::int32_t inMode,
                                             float inIncoming, float& ioValue)
{
    if (inMode == 5)
        inMode = mGlobalTakeoverMode;
    if (inMode == 3)
    {
        const int m = std::clamp(static_cast<int>(inIncoming * 128.f), 0, 127);
        const int r = m < 64 ? m : 64 - m;
        ioValue = static_cast<float>(64 + r) * kSevenBitStep;
        return true;
    }
    if (inBank < 0 || inBank >= kTakeoverBanks || !IsValidCell(inController, inChannel))
        return false;
    TakeoverState& s = mTakeover[inBank][static_cast<std::size_t>(inController + inChannel * kNbControllersPerChannel)];
    const float v = ioValue;
    const auto take = [&] {
        ioValue = inIncoming;
        s.mLastOutput = inIncoming;
        s.mLastIncoming = inIncoming;
        return true;
    };
    const auto refuse = [&] {
        s.mLastOutput = v;
        s.mLastIncoming = inIncoming;
        return false;
    };
    if (s.mCaught == 1 && s.mLastOutput != v)
        s = TakeoverState();
    if (inMode == 0 || inMode == 4 || s.mCaught == 1)
        return take();
    const float d = inIncoming - v;
    if (std::fabs(d) <= kCatchTolerance)
    {
        s.mCaught = 1;
        return take();
    }
    const float u = s.mLastIncoming;
    if (inIncoming == u)
        return refuse();
    if (inMode == 1)
    {
        if (u < 0.f || (u - v) * d > 0.f)
            return refuse();
        s.mCaught = 1;
        return take();
    }
    if (inMode == 2)
    {
        if (u < 0.f)
            return refuse();
        const float e = inIncoming - u;
        const float c = e > 0.f ? 1.f - v : v;
        const float dd = e > 0.f ? 1.f - inIncoming : inIncoming;
        float step = 0.f;
        if (dd == 0.f)
            step = 0.f;
        else if (c > dd)
            step = std::copysign(std::max(std::fabs(e) * c / dd, kMinimumScaleStep), e >= 0.f ? 1.f : -1.f);
        else
            step = e * (c / dd) * kScaleDamping;
        const float n = std::clamp(v + step, 0.f, 1.f);
        ioValue = n;
        if ((inIncoming - n) * d > 0.f)
        {
            s.mLastOutput = n;
            s.mLastIncoming = inIncoming;
            return true;
        }
        s.mCaught = 1;
        return take();
    }
    return refuse();
}

void MidiConfigManager::ResetTakeoverState(int inController, int inChannel)
{
    if (!IsValidCell(inController, inChannel))
        return;
    for (auto& bank : mTakeover)
        bank[static_cast<std::size_t>(inController + inChannel * kNbControllersPerChannel)] = TakeoverState();
}

void MidiConfigManager::ResetAllTakeoverStates()
{
    for (auto& bank : mTakeover)
        std::fill(bank.begin(), bank.end(), TakeoverState());
}

void MidiConfigManager::AddMidiConfigListener(IListener* inListener)
{
    if (inListener != nullptr && std::find(mListeners.begin(), mListeners.end(), inListener) == mListeners.end())
        mListeners.push_back(inListener);
}

void MidiConfigManager::RemoveMidiConfigListener(IListener* inListener)
{
    std::erase(mListeners, inListener);
}

void MidiConfigManager::NotifyAssignmentsChanged()
{
    for (IListener* listener : mListeners)
        listener->OnMidiConfigListChanged();
}

void MidiConfigManager::NotifyAssignmentChanged(std::int32_t inParamId, std::int32_t inController,
                                                std::int32_t inChannel, float inA, float inB, float inC)
{
    for (IListener* listener : mListeners)
        listener->OnAssignmentChanged(inParamId, inController, inChannel, inA, inB, inC);
}

void MidiConfigManager::NotifyLearnTargetChanged(std::int32_t inParamId, bool inFlag)
{
    for (IListener* listener : mListeners)
        listener->OnMidiLearnTargetChanged(inParamId, inFlag);
}

} // namespace Vorlake::JuceVorlakeLib
