// Reading and writing the MIDI configuration files.
#include "Midi/MidiConfigManager.h"

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/PathInside.h"
#include "basictools/StringUtils.h"
#include "basictools/XmlTools.h"

#include <utf8cpp/utf8.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>

namespace Vorlake::JuceVorlakeLib
{

namespace
{

// The first attribute of that name, as text; empty when absent.
std::string Text(const XmlNode* inNode, const char* inName)
{
    const XmlAttribute* attribute = FindXmlAttribute(inNode, inName);
    return attribute != nullptr ? std::string(XmlValue(attribute)) : std::string();
}

// A missing attribute and unreadable text give different answers: the first yields inDefault, the
// second 0, as atoi does. A flag spelled "true" therefore reads as 0, while an absent controller
// reads as the -1 its caller passes.
int Int(const XmlNode* inNode, const char* inName, int inDefault)
{
    const XmlAttribute* attribute = FindXmlAttribute(inNode, inName);
    return attribute != nullptr ? std::atoi(std::string(XmlValue(attribute)).c_str()) : inDefault;
}

// Six decimals: 0.25 becomes "0.250000", and anything finer than a millionth is rounded in the
// file. snprintf keeps the text within the buffer and terminated.
std::string Fraction(float inValue)
{
    char text[32];
    std::snprintf(text, sizeof text, "%f", static_cast<double>(inValue));
    return text;
}

// The located prefix "File.cpp:42 [Operation] " of a message of the named operation.
#define MIDI_LOG_IN(inOperation) (::CLogLocation{__FILE__, __LINE__, inOperation})

// A message of the configuration files: category "midi", level error, behind
// the located prefix of the operation that failed.
template <typename... Pieces>
void LogMidiError(const CLogLocation& inWhere, const Pieces&... inPieces)
{
    CLog::Write("midi", kLogError, inWhere, inPieces...);
}

// Opens a configuration file and hands its root to inRead: a file that cannot
// be opened or parsed is logged under the operation's name and answers false.
template <class Read>
bool ReadConfigFile(const std::string& inPath, const char* inOperation, Read&& inRead)
{
    try
    {
        // RapidXML nodes point into the text they were parsed from, so the document and the text
        // are both declared here and outlive the call of inRead. They end with this function:
        // inRead has to copy what it wants to keep.
        XmlRapidDocument document;
        std::string text;
        const XmlNode* root = LoadXmlRootNode(inPath, document, text);
        if (root == nullptr)
        {
            LogMidiError(MIDI_LOG_IN(inOperation), " Error on opening XML file : filename_plug_prefmidi = ", inPath);
            return false;
        }
        // The answer of inRead is the result, so a file that parsed well can still be refused, as
        // LoadFile does for an unexpected factory name. An exception thrown inside it ends in the
        // handlers below and counts as false.
        return inRead(root);
    }
    catch (const std::exception& error)
    {
        CLog::Write("description", kLogError, "[XML] Error on parse midi config file ", inPath, " : ", error.what());
    }
    catch (...)
    {
        CLog::Write("description", kLogError, "[XML] Error on parse midi config file ", inPath);
    }
    return false;
}

// Shared by CC, RPN and NRPN entries. Values equal to what GetMidiConfigsFromXmlDocument assumes
// for a missing attribute are left out: not relative, a minimum of 0, a maximum of 1, no takeover
// mode. A default changed in the reader has to be changed here too, or files would read back
// differently.
void WriteAssignmentNode(XmlRapidDocument& ioDocument, XmlNode* ioParent, int inNumber, std::int32_t inParamId,
                         float inMin, float inMax, int inChannel, std::int32_t inTakeoverMode, bool inEditable,
                         int inKind, bool inRelative, bool inFallbackForm)
{
    XmlNode* node = AddXmlChildNode(ioDocument, "assignment", ioParent);
    const char* numberName = inKind == kMidiControllerCC     ? "controller"
                             : inKind == kMidiControllerNRPN ? "nrpn"
                                                             : "rpn";
    AddXmlAttribute(ioDocument, node, numberName, std::to_string(inNumber));
    AddXmlAttribute(ioDocument, node, "paramid", std::to_string(inParamId));
    if (inRelative)
        AddXmlAttribute(ioDocument, node, "isrelative", "1");
    if (inMin != 0.f)
        AddXmlAttribute(ioDocument, node, "min", Fraction(inMin));
    if (inMax != 1.f)
        AddXmlAttribute(ioDocument, node, "max", Fraction(inMax));
    AddXmlAttribute(ioDocument, node, "channel", std::to_string(inChannel));
    // Without it a configuration read back would lose its takeover modes.
    if (inTakeoverMode > kTakeoverNone && inTakeoverMode < kNbTakeoverModes)
        AddXmlAttribute(ioDocument, node, "takeover", kTakeoverModeNames[inTakeoverMode]);
    if (inFallbackForm)
        AddXmlAttribute(ioDocument, node, "editable", inEditable ? "1" : "0");
}

// The counterpart of the CC loop in WriteMidiConfigNode, with the same filter: the fallback form
// keeps the entries marked editable, whatever their parameter, and the other form keeps those that
// name a parameter.
void WriteRPNAssignmentNodes(XmlRapidDocument& ioDocument, XmlNode* ioParent, const MidiAssignmentIndex& inRecord,
                             bool inIsNRPN, bool inFallbackForm)
{
    const MidiAssignmentIndex::RPNTable& table = inIsNRPN ? inRecord.mNRPNAssignments : inRecord.mRPNAssignments;
    // In key order, so that a file is written the same way every time.
    std::vector<std::int32_t> keys;
    for (const auto& [key, entry] : table)
        if (inFallbackForm ? entry.mEditable : entry.mParamId != -1)
            keys.push_back(key);
    std::sort(keys.begin(), keys.end());
    for (const std::int32_t key : keys)
    {
        // A key is channel * kNbRPNNumbers + number, so the remainder and the quotient take it
        // apart. With 16384 numbers per channel, key 32773 is number 5 on channel 2.
        const MidiRPNAssignment& entry = table.at(key);
        const int number = key % MidiAssignmentConfig::kNbRPNNumbers;
        const int channel = key / MidiAssignmentConfig::kNbRPNNumbers;
        const auto [min, max] = inRecord.GetRPNRange(number, channel, inIsNRPN);
        WriteAssignmentNode(ioDocument, ioParent, number, entry.mParamId, min, max, channel, kTakeoverNone,
                            entry.mEditable, inIsNRPN ? kMidiControllerNRPN : kMidiControllerRPN, false,
                            inFallbackForm);
    }
}

} // namespace

// Appends the usable midiconfig children of inParent to outList in file order. A refused
// assignment is skipped on its own, and the rest of its configuration still loads. The manager's
// lists are not touched here: each caller decides what becomes of the result.
void MidiConfigManager::GetMidiConfigsFromXmlDocument(ConfigList& outList, const XmlNode* inParent,
                                                      const NameResolver& inResolver)
{
    constexpr const char* kWhere = "GetMidiConfigsFromXmlDocument";
    for (const XmlNode* node = inParent->first_node("midiconfig"); node != nullptr;
         node = node->next_sibling("midiconfig"))
    {
        const XmlAttribute* name = FindXmlAttribute(node, "name");
        if (name == nullptr)
            continue;
        // A name the XML writer cannot write (broken UTF-8, or a NUL from
        // "&#0;") would make every later save of the configurations, and of
        // the host's state that holds the current one, fail.
        const std::string_view nameText = XmlValue(name);
        if (nameText.find('\0') != std::string_view::npos || !utf8::is_valid(nameText.begin(), nameText.end()))
        {
            LogMidiError(MIDI_LOG_IN(kWhere),
                         " Error : a midi config name is not valid UTF-8 text: the config is skipped");
            continue;
        }
        MidiAssignmentIndex& config = outList.emplace_back();
        config.SetName(XmlValue(name));
        config.mFactory = Int(node, "factory", 0) > 0;
        config.mReadOnly = Int(node, "readonly", 0) > 0;
        // A first pass counts the entries of each kind so that the tables can be sized once. The
        // counts are upper bounds: an item refused further down is counted all the same.
        std::size_t counts[3] = {0, 0, 0};
        for (const XmlNode* item = node->first_node("assignment"); item != nullptr;
             item = item->next_sibling("assignment"))
        {
            counts[0] += FindXmlAttribute(item, "controller") != nullptr ? 1 : 0;
            counts[1] += FindXmlAttribute(item, "rpn") != nullptr ? 1 : 0;
            counts[2] += FindXmlAttribute(item, "nrpn") != nullptr ? 1 : 0;
        }
        // The counts come from the file, so each reservation is capped by mCapacity: a file with a
        // huge number of items does not claim memory for entries beyond it.
        config.mCCAssignments.reserve(std::min(counts[0], config.mCapacity));
        config.mRPNAssignments.reserve(std::min(counts[1], config.mCapacity));
        config.mNRPNAssignments.reserve(std::min(counts[2], config.mCapacity));
        config.mParamIndex.reserve(std::min(counts[0] + counts[1] + counts[2], config.mCapacity));

        for (const XmlNode* item = node->first_node("assignment"); item != nullptr;
             item = item->next_sibling("assignment"))
        {
            const XmlAttribute* minimum = FindXmlAttribute(item, "min");
            const XmlAttribute* maximum = FindXmlAttribute(item, "max");
            // The minimum is floored at 0 and the maximum capped at 1: "-0.5" gives 0 and "1.5"
            // gives 1. The bound stands first in std::max and std::min, which return their first
            // argument when the comparison fails, so not-a-number ends at the bound too.
            const float min =
                minimum != nullptr ? std::max(0.f, static_cast<float>(ParseDoubleLikeStrtod(XmlValue(minimum)))) : 0.f;
            const float max =
                maximum != nullptr ? std::min(1.f, static_cast<float>(ParseDoubleLikeStrtod(XmlValue(maximum)))) : 1.f;
            // -1 marks an absent number, hence the tests for >= 0 below. The channel has the same
            // default but is not optional: an RPN or NRPN without one is refused as out of range.
            const int controller = Int(item, "controller", -1);
            const int rpn = Int(item, "rpn", -1);
            const int nrpnNumber = Int(item, "nrpn", -1);
            const bool isNrpn = nrpnNumber >= 0;
            const int number = isNrpn ? nrpnNumber : rpn;
            const bool sendByAction = Int(item, "sendrpnbyaction", 0) != 0;
            const int channel = Int(item, "channel", -1);
            const bool editable = Int(item, "editable", 0) != 0;
            const bool nonExclusive = Int(item, "non-exclusive-param-assignment", 0) != 0;
            const bool relative = Int(item, "isrelative", 0) == 1;
            const bool ignore = Int(item, "ignore", 0) == 1;
            bool onlyIfChanged = false;
            if (const XmlAttribute* changed = FindXmlAttribute(item, "onlyifchanged"))
                onlyIfChanged = ParseBoolAttribute(XmlValue(changed), "assignment", "onlyifchanged");
            const XmlAttribute* paramId = FindXmlAttribute(item, "paramid");
            const XmlAttribute* paramName = FindXmlAttribute(item, "param");
            if (paramId != nullptr && paramName != nullptr)
            {
                LogMidiError(MIDI_LOG_IN(kWhere), " Can't have both 'param' and 'paramid' attributes.");
                continue;
            }
            std::int32_t param = Int(item, "paramid", -1);
            if (paramName != nullptr)
            {
                // Loads without a resolver, such as the import, can use only paramid. A name the
                // resolver answers with -1 drops the item, whereas an item with neither attribute
                // goes on with param at -1.
                if (!inResolver)
                {
                    LogMidiError(MIDI_LOG_IN(kWhere),
                                 "Can't use a param name in that context. Please use paramid instead.");
                    continue;
                }
                param = inResolver(std::string(XmlValue(paramName)));
                if (param == -1)
                {
                    LogMidiError(MIDI_LOG_IN(kWhere), "Can't load param name ", XmlValue(paramName));
                    continue;
                }
            }
            std::int32_t takeover = kTakeoverNone;
            if (const XmlAttribute* mode = FindXmlAttribute(item, "takeover"))
            {
                // The position in kTakeoverModeNames is the mode itself, and WriteAssignmentNode
                // indexes the same table. Renaming an entry there makes items saved under the
                // former name unknown, and they are skipped as a whole.
                const std::string text(XmlValue(mode));
                const auto* found = std::find_if(std::begin(kTakeoverModeNames), std::end(kTakeoverModeNames),
                                                 [&](const char* inName) { return text == inName; });
                if (found == std::end(kTakeoverModeNames))
                {
                    LogMidiError(MIDI_LOG_IN(kWhere), " Unknown takeover mode : ", text);
                    continue;
                }
                takeover = static_cast<std::int32_t>(found - std::begin(kTakeoverModeNames));
            }
            if (controller >= 0)
            {
                if (rpn >= 0 || isNrpn)
                {
                    LogMidiError(MIDI_LOG_IN(kWhere),
                                 " Error : We cannot have CC and RPN/NRPN assigned to the same param");
                    continue;
                }
                // These numbers are only reported. The item still goes on to the cell test, so a
                // controller from 120 to 129 can produce both a message and an assignment.
                if (controller == 0 || controller == 32)
                    LogMidiError(MIDI_LOG_IN(kWhere), " Error : CC ", controller,
                                 " is used internally for playlist/song selection. Please use another CC");
                else if (controller > 119)
                    LogMidiError(MIDI_LOG_IN(kWhere),
                                 " Error : CC >= 120 are used internally for VST3 Program Changes. Please use another "
                                 "CC.");
                // Only cells of the 16 x 130 table exist: anything else would alias another slot.
                if (!IsValidCell(controller, channel))
                {
                    LogMidiError(MIDI_LOG_IN(kWhere), " Error : controller ", controller, " on channel ", channel,
                                 " of midi config ", config.mName, " is not an assignable controller: skipped");
                    continue;
                }
                // The entry has to exist before its range, modes and flags are set. When the add
                // is refused, the setters are passed over so that they do not act on a cell this
                // item did not fill.
                if (!config.AddCCAssignment(controller, channel, param, ignore, onlyIfChanged))
                    continue;
                config.SetRange(controller, channel, min, max);
                config.SetRelative(controller, channel, relative);
                config.SetTakeoverMode(controller, channel, takeover);
                config.SetEditable(controller, channel, editable);
                config.SetNonExclusive(controller, channel, nonExclusive);
            }
            else if (number >= 0)
            {
                // A number past 14 bits or a channel outside 0 to 15 would
                // land on another channel's key of the table.
                if (number >= MidiAssignmentConfig::kNbRPNNumbers || channel < 0 ||
                    channel >= MidiAssignmentConfig::kNbChannels)
                {
                    LogMidiError(MIDI_LOG_IN(kWhere), " Error : ", isNrpn ? "NRPN " : "RPN ", number, " on channel ",
                                 channel, " of midi config ", config.mName, " is out of range: skipped");
                    continue;
                }
                if (!config.AddRPNAssignment(number, channel, param, sendByAction, isNrpn))
                    continue;
                config.SetRPNRange(number, channel, min, max, isNrpn);
                config.SetRPNEditable(number, channel, editable, isNrpn);
                config.SetRPNNonExclusive(number, channel, nonExclusive, isNrpn);
            }
            // An assignment with neither a controller nor a number assigns nothing.
        }
    }
}

// Writes one midiconfig element. The fallback form holds only entries marked editable, because
// LoadFile merges such a file into the fallback list instead of replacing what is there. The other
// form holds the entries that name a parameter.
void MidiConfigManager::WriteMidiConfigNode(XmlRapidDocument& ioDocument, XmlNode* ioParent,
                                            const MidiAssignmentIndex& inRecord, bool inFallbackForm)
{
    XmlNode* node = AddXmlChildNode(ioDocument, "midiconfig", ioParent);
    AddXmlAttribute(ioDocument, node, "name", inRecord.mName);
    AddXmlAttribute(ioDocument, node, "factory", inRecord.mFactory ? "1" : "0");
    for (int channel = 0; channel < kNbChannels; ++channel)
        for (int controller = 0; controller < kNbControllersPerChannel; ++controller)
        {
            const MidiCCAssignment* entry = inRecord.FindCCEntry(controller, channel);
            if (entry == nullptr || (inFallbackForm ? !entry->mEditable : entry->mParamId == -1))
                continue;
            WriteAssignmentNode(ioDocument, node, controller, entry->mParamId, inRecord.GetMin(controller, channel),
                                inRecord.GetMax(controller, channel), channel, entry->mTakeoverMode, entry->mEditable,
                                kMidiControllerCC, inRecord.IsRelative(controller, channel), inFallbackForm);
        }
    // RPN and NRPN assignments too, so that an exported configuration keeps them.
    WriteRPNAssignmentNodes(ioDocument, node, inRecord, true, inFallbackForm);
    WriteRPNAssignmentNodes(ioDocument, node, inRecord, false, inFallbackForm);
}

// Writes one of three forms: the single configuration when inSingle is given, whatever inFallback
// says, else the main list or the fallback list. The document is built in memory first, so an
// exception while building it leaves the file on disk as it was.
bool MidiConfigManager::WriteFile(const std::string& inPath, const MidiAssignmentIndex* inSingle, bool inFallback,
                                  const char* inOperation)
{
    try
    {
        XmlRapidDocument document;
        XmlNode* root = NewXmlDocument(&document);
        if (root == nullptr)
        {
            LogMidiError(MIDI_LOG_IN(inOperation), " Error on opening XML document.");
            return false;
        }
        if (inSingle != nullptr)
            WriteMidiConfigNode(document, root, *inSingle, false);
        else if (!inFallback)
        {
            AddXmlAttribute(document, root, "version", "2");
            XmlNode* selected = AddXmlChildNode(document, "defaultmidiconfig", root);
            AddXmlAttribute(document, selected, "deprecated", "1");
            AddXmlAttribute(document, selected, "name", mDefaultConfig.mName);
            AddXmlAttribute(document, selected, "factory", mDefaultConfig.mFactory ? "1" : "0");
            // Controllers without a chosen configuration get no element. The controller's name is
            // written, not its index, and LoadFile maps it back with GetControllerIndex, so the
            // order of kControllerNames may change between a save and a load.
            for (int i = 0; i < kNbControllerNames; ++i)
            {
                const std::string& config = mDefaultConfigForController[static_cast<std::size_t>(i)];
                if (config.empty())
                    continue;
                XmlNode* entry = AddXmlChildNode(document, "defaultconfigcontrollers", root);
                AddXmlAttribute(document, entry, "midicontrollername", kControllerNames[static_cast<std::size_t>(i)]);
                AddXmlAttribute(document, entry, "config", config);
            }
            for (const MidiAssignmentIndex& config : mConfigs)
                if (!config.mFactory)
                    WriteMidiConfigNode(document, root, config, false);
        }
        else
        {
            AddXmlAttribute(document, root, "version", "2");
            for (const MidiAssignmentIndex& config : mFallbackConfigs)
                WriteMidiConfigNode(document, root, config, true);
        }
        if (!SaveXmlDocument(inPath, &document))
        {
            LogMidiError(MIDI_LOG_IN(inOperation), " Failed to save midi config pref on file ", inPath);
            return false;
        }
        return true;
    }
    catch (const std::exception& error)
    {
        CLog::Write("description", kLogError, "[XML] Error on write midi config file ", inPath, " : ", error.what());
    }
    catch (...)
    {
        CLog::Write("description", kLogError, "[XML] Error on write midi config file ", inPath);
    }
    return false;
}

// What gets written is the list, not the working copy. The fallback copy is stored here first; for
// the main list, edits have to be stored beforehand with StoreCurrentMidiConfigInList(false), as
// SaveMidiConfigToFile does.
bool MidiConfigManager::SaveMIDIConfigs(const std::string& inPath, bool inFallback)
{
    if (inFallback)
        StoreCurrentMidiConfigInList(true);
    return WriteFile(inPath, nullptr, inFallback, "SaveMIDIConfigs");
}

// Works on a copy, so the current configuration keeps its name and factory flag. Edits not yet
// stored in the list are exported too, since the working copy is the source.
bool MidiConfigManager::ExportCurrentMIDIConfigOnFile(const std::string& inPath, const std::string& inName)
{
    MidiAssignmentIndex copy = mCurrentConfig;
    copy.SetName(inName);
    copy.mFactory = false;
    return WriteFile(inPath, &copy, false, "ExportCurrentMIDIConfigOnFile");
}

// The common loader behind the load methods; its two flags give four cases. Neither: the main
// list's factory file. inUserFile: the user's configurations and default choices. inFallback: the
// fallback list. Both: the user's edits, merged into a fallback list that has to be loaded
// already. The configurations are all parsed before a list is touched, so a file that does not
// parse changes none.
bool MidiConfigManager::LoadFile(const std::string& inPath, bool inFallback, const NameResolver& inResolver,
                                 bool inUserFile)
{
    const bool factoryLoad = !inFallback && !inUserFile;
    return ReadConfigFile(inPath, "LoadMIDIConfigs", [&](const XmlNode* root) {
        ConfigList configs;
        GetMidiConfigsFromXmlDocument(configs, root, inResolver);
        // Takes only the midiconfig elements of the extra file: its own includes and default
        // choices are not followed. A file that yields no root is passed over, and the main file
        // still counts.
        const auto readExtra = [&](const std::string& inFile) {
            XmlRapidDocument extraDocument;
            std::string extraText;
            if (const XmlNode* extraRoot = LoadXmlRootNode(inFile, extraDocument, extraText))
                GetMidiConfigsFromXmlDocument(configs, extraRoot, inResolver);
        };
        std::filesystem::path folder = std::filesystem::path(inPath).parent_path();
        if (folder.empty())
            folder = ".";
        for (const XmlNode* include = root->first_node("include"); include != nullptr;
             include = include->next_sibling("include"))
        {
            // The name comes from the file: one that leads out of the including
            // file's folder (an absolute path, "..") would have any XML file of
            // the machine read as configurations, so it is left out.
            const std::string name = GetRequiredAttribute(include, "controllers");
            if (const std::optional<std::filesystem::path> inside = ResolvePathInside(folder, name))
                readExtra(inside->string());
            else
                LogMidiError(MIDI_LOG_IN("LoadMIDIConfigs"), " Error : the include ", name, " of ", inPath,
                             " is not a file of its folder: ignored");
        }
        // Appended after the file's own configurations and the includes. When a name occurs twice,
        // this one is handled last and, outside the merge, replaces the earlier one.
        if (inFallback && !mProductControllerFile.empty() && std::filesystem::exists(mProductControllerFile))
            readExtra(mProductControllerFile);

        for (MidiAssignmentIndex& config : configs)
        {
            // The rename comes before the family test and before GetKey, so "Default" is tested
            // and listed under its new name. The test matters because
            // SelectMidiConfigForController looks factory configurations up by the family names;
            // another name ends the load with false.
            if (factoryLoad)
            {
                config.mFactory = true;
                if (config.mName == "Default")
                    config.SetName(kGenericConfigName);
                if (std::none_of(kControllerFamilies.begin(), kControllerFamilies.end(),
                                 [&](const char* inFamily) { return config.mName == inFamily; }))
                {
                    CLog::Write("midi", kLogError, "The factory midi config ", config.mName,
                                " is not recognized as one of the expected layout");
                    return false;
                }
            }
            else if (inFallback)
                config.mFactory = true;
            if (!inFallback && inUserFile && config.mName == kEmptyConfigName)
                continue;
            const MidiConfigKey key = config.GetKey();
            // The user's fallback file holds only editable entries, so replacing the listed
            // configuration with it would lose the others. A configuration the fallback list lacks
            // is dropped by the merge.
            if (inFallback && inUserFile)
                MergeEditableAssignments(key, config, true);
            else
                AddOrReplaceMidiConfig(key, config, inFallback);
        }
        // DeleteMidiConfig selects this configuration when the current one is deleted, so it has
        // to be listed even if the factory file has none. The test keeps a repeated factory load
        // from adding a second one.
        if (factoryLoad && !MidiConfigExists({kEmptyConfigName, true}))
        {
            MidiAssignmentIndex empty;
            empty.SetName(kEmptyConfigName);
            empty.mFactory = true;
            mConfigs.push_back(std::move(empty));
        }
        // Read after the lists are filled, because selecting a configuration looks its key up
        // there. A user's fallback file is not asked for defaults. A factory file's
        // defaultmidiconfig selects nothing, but its defaultconfigcontrollers entries do apply.
        if (!(inFallback && inUserFile))
        {
            if (const XmlNode* selected = root->first_node("defaultmidiconfig"))
            {
                const std::string name = Text(selected, "name");
                bool factory = false;
                if (const XmlAttribute* flag = FindXmlAttribute(selected, "factory"))
                    factory = ParseBoolAttribute(XmlValue(flag), "defaultmidiconfig", "factory");
                if (!inFallback && inUserFile)
                {
                    mDefaultConfig = {name, factory};
                    SetCurrentMidiConfigName(mDefaultConfig);
                }
                else if (inFallback)
                    SetCurrentFallbackMidiConfigName(name);
            }
            for (const XmlNode* entry = root->first_node("defaultconfigcontrollers"); entry != nullptr;
                 entry = entry->next_sibling("defaultconfigcontrollers"))
            {
                const std::string controller = GetRequiredAttribute(entry, "midicontrollername");
                const std::string config = GetRequiredAttribute(entry, "config");
                mDefaultConfigForController[static_cast<std::size_t>(GetControllerIndex(controller))] = config;
            }
        }
        // The name stays the same, but the merge altered only the list: selecting it again copies
        // the merged configuration into the working copy and publishes it.
        if (inFallback && inUserFile)
            SetCurrentFallbackMidiConfigName(GetCurrentFallbackMidiConfigName());
        return true;
    });
}

bool MidiConfigManager::LoadMIDIConfigs(const std::string& inPath, bool inFallback, const NameResolver& inResolver,
                                        bool inUserFile)
{
    return LoadFile(inPath, inFallback, inResolver, inUserFile);
}

bool MidiConfigManager::LoadMIDIConfigs(const std::string& inPath, bool inFactory)
{
    const bool loaded = LoadFile(inPath, false, nullptr, !inFactory);
    if (!loaded && inFactory)
        CLog::Write("midi", kLogError, "Failed to load factory MIDI Config on file ", inPath);
    return loaded;
}

bool MidiConfigManager::LoadFallbackMIDIConfigs(const std::string& inPath, const NameResolver& inResolver,
                                                bool inUserFile)
{
    const bool loaded = LoadFile(inPath, true, inResolver, inUserFile);
    if (!loaded)
        CLog::Write("midi", kLogError, "Failed to load controller MIDI Config on file ", inPath);
    return loaded;
}

// Unlike the loads above, this one tells the listeners, whatever the load answered. If nothing is
// selected after a good load, the first listed configuration becomes current before they are told.
bool MidiConfigManager::LoadMidiConfigs(const std::string& inPath, bool inFactory, const NameResolver& inResolver)
{
    const bool loaded = LoadFile(inPath, false, inResolver, !inFactory);
    if (loaded && mCurrentConfigName.empty() && !mConfigs.empty())
        SetCurrentMidiConfigName(mConfigs.front().GetKey());
    NotifyMidiConfigChanged();
    return loaded;
}

void MidiConfigManager::SetFilePaths(std::string inFactoryFile, std::string inUserFile, std::string inUserFallbackFile)
{
    mFactoryFile = std::move(inFactoryFile);
    mUserFile = std::move(inUserFile);
    mUserFallbackFile = std::move(inUserFallbackFile);
}

// The factory file goes first, so that a default named in the user file can be a factory
// configuration. A missing file is no failure. Each load stands left of the && so that it runs
// whatever the earlier one answered.
bool MidiConfigManager::LoadAllMIDIConfigs(bool inWithFactoryFile)
{
    bool ok = true;
    if (inWithFactoryFile && !mFactoryFile.empty() && std::filesystem::exists(mFactoryFile))
        ok = LoadMIDIConfigs(mFactoryFile, true) && ok;
    if (!mUserFile.empty() && std::filesystem::exists(mUserFile))
        ok = LoadMIDIConfigs(mUserFile, false) && ok;
    return ok;
}

bool MidiConfigManager::SaveAllMIDIConfigs()
{
    // Both saves run before their answers are combined: calling them inside one && expression
    // would skip the fallback file whenever the user file failed.
    const bool user = SaveMIDIConfigs(mUserFile, false);
    const bool fallback = SaveMIDIConfigs(mUserFallbackFile, true);
    return user && fallback;
}

bool MidiConfigManager::SaveMidiConfig(MidiAssignmentIndex& ioRecord, bool inFactoryFile)
{
    return SaveMidiConfigToFile(ioRecord, inFactoryFile ? mFactoryFile : mUserFile, inFactoryFile);
}

// Answers whether the configuration existed already, not whether the save worked: that is kept in
// mLastSaveFailed. The file is loaded before the record is put in, so the record wins over the
// file's version of it, and existence is judged after that load.
bool MidiConfigManager::SaveMidiConfigToFile(MidiAssignmentIndex& ioRecord, const std::string& inPath,
                                             bool inFallbackList)
{
    // Configurations other instances saved meanwhile survive.
    if (std::filesystem::exists(inPath))
        LoadMIDIConfigs(inPath, ioRecord.mFactory);
    const MidiConfigKey key = ioRecord.GetKey();
    const bool existed = MidiConfigExists(key, inFallbackList);
    AddOrReplaceMidiConfig(key, ioRecord, inFallbackList);
    // The file is written from the list the record went into: written from
    // the main list, a record saved into the fallback list would not reach
    // the file, and the save would be reported as done.
    if (inFallbackList)
    {
        SetCurrentFallbackMidiConfigName(key.mName);
        StoreCurrentMidiConfigInList(true);
    }
    else
    {
        SetCurrentMidiConfigName(key);
        StoreCurrentMidiConfigInList(false);
    }
    mLastSaveFailed = !SaveMIDIConfigs(inPath, inFallbackList);
    return existed;
}

// Adds the file's configurations as user ones. outName gets the new name of a single configuration
// and is cleared when there are several. A file with none leaves it as the caller set it, and the
// answer is still true.
bool MidiConfigManager::ImportMIDIConfigFromFile(const std::string& inPath, std::string& outName)
{
    return ReadConfigFile(inPath, "ImportMIDIConfigFromFile", [&](const XmlNode* root) {
        ConfigList configs;
        GetMidiConfigsFromXmlDocument(configs, root, nullptr);
        for (MidiAssignmentIndex& config : configs)
        {
            const bool fileFactory = config.mFactory;
            std::string name = config.mName;
            // The suffix piles up: with "Live" and "Live_1" both taken, the name becomes
            // "Live_1_1". The length test ends the loop once the name is past 99 characters.
            while (MidiConfigExists({name, fileFactory}) && name.size() <= 99)
                name += "_1";
            config.SetName(name);
            config.mFactory = false;
            AddOrReplaceMidiConfig({config.mName, fileFactory}, config, false);
            outName = config.mName;
        }
        if (configs.size() > 1)
            outName.clear();
        return true;
    });
}

std::string MidiConfigManager::GetCurrentMidiConfigAsXml() const
{
    XmlRapidDocument document;
    XmlNode* root = NewXmlDocument(&document);
    WriteMidiConfigNode(document, root, mCurrentConfig, false);
    std::string text;
    // Top-level nodes are all printed, in order, so a declaration standing beside the root would
    // be kept. SetCurrentMidiConfigFromXml reads such text back, including edits not yet stored in
    // the list.
    for (const XmlNode* node = document.first_node(); node != nullptr; node = node->next_sibling())
        text += PrintXmlNodeToString(node);
    return text;
}

bool MidiConfigManager::SetCurrentMidiConfigFromXml(const std::string& inText, std::string_view inSourceName)
{
    const std::unique_ptr<XmlDocument> document = ParseXmlString(inText, false, inSourceName);
    const XmlNode* root = document->GetRoot();
    if (root == nullptr)
        return false;
    ConfigList configs;
    GetMidiConfigsFromXmlDocument(configs, root, nullptr);
    if (configs.empty())
        return false;
    MidiAssignmentIndex& state = configs.front();
    const int index = FindMidiConfigIndex(state.GetKey(), mConfigs);
    // A listed configuration with the same key and the same assignments is simply selected.
    // Otherwise the text wins: it becomes a user configuration marked modified, which
    // StoreCurrentMidiConfigInList can later put into the list. SetCurrentMidiConfigName publishes
    // by itself, so only the other branch has to.
    if (index >= 0 && mConfigs[static_cast<std::size_t>(index)].SameAssignments(state))
        SetCurrentMidiConfigName(state.GetKey());
    else
    {
        mCurrentConfig = state;
        mCurrentConfigName = state.mName;
        mCurrentConfig.mFactory = false;
        mCurrentConfig.mModified = true;
        PublishSnapshot();
    }
    NotifyMidiConfigChanged();
    return true;
}

} // namespace Vorlake::JuceVorlakeLib
