// kyv-controllers: checks a controller definition file the way the plug-in
// reads it, and prints the SysEx bytes one action sends.
//
//   kyv-controllers check FILE
//   kyv-controllers send FILE CONTROLLER PARAM VALUE
//   kyv-controllers ui FILE [--events "button 2 down; wait 600; button 2 up"]
//
// Parameter names are taken as they come (every name is a parameter, none has
// value names). PARAM may also be "init", "on_close" or "cc:N" (the action of
// a control number). VALUE is a number for the value and LED actions and the
// text for "lcd" (\n and \0 escapes allowed).
#include "Midi/ControllerDefinitionReader.h"
#include "Midi/OutputMidiManager.h"
#include "Midi/SysexMessages.h"
#include "Params/BaseParameter.h"
#include "basictools/Log.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>

using namespace Vorlake::WrapperLib;

namespace Vorlake::WrapperLib::ControllersUi
{
// The hardware UI description command (ControllersUi.cpp).
int Run(const std::filesystem::path& inFile, const std::string& inEvents, std::ostream& ioOut);
} // namespace Vorlake::WrapperLib::ControllersUi
namespace Vorlake::WrapperLib::ControllersDecode
{
// The recorded device file command (ControllersDecode.cpp).
int Run(const std::string& inFile, std::ostream& ioOut);
} // namespace Vorlake::WrapperLib::ControllersDecode

namespace
{

// The results; the standard output is the log's (error lines of "midi"),
// turned to the standard error.
std::ostream& Out()
{
    // A function static is set up at the first call, so this stream takes whichever buffer
    // std::cout has at that moment and keeps it. Later changes to std::cout's buffer do not move
    // it. That is why the first call has to come before main redirects std::cout.
    static std::ostream results(std::cout.rdbuf());
    return results;
}

// Stands in for a MIDI device: a message handed to it becomes one line of byte text in the results
// and raises mSent. The other calls report success or a neutral value, so sending goes ahead as if
// a device were there.
class PrintingPort final : public IMidiOutputPort
{
public:
    bool LockPort() override { return true; }
    bool UnlockPort() override { return true; }
    bool SendMessageNow(const juce::MidiMessage& inMessage) override
    {
        std::string text =
            FormatSysexBytes(inMessage.getRawData(), static_cast<std::size_t>(inMessage.getRawDataSize()));
        // The last character of the formatted text is dropped before printing. pop_back on an
        // empty string is undefined, so an empty text has to be left alone.
        if (!text.empty())
            text.pop_back();
        Out() << text << '\n';
        ++mSent;
        return true;
    }
    bool SendSoftDisconnect() override { return true; }
    bool CanSpeak() override { return true; }
    std::int32_t GetLockState() override { return 0; }
    int mSent = 0;
};

// Opens nothing, by name or by index, so neither command can reach a real device through the
// manager. Send attaches its own PrintingPort afterwards; Check needs no port at all.
class NoPorts final : public IMidiOutputPortFactory
{
public:
    std::unique_ptr<IMidiOutputPort> OpenPortByName(const std::string&) override { return nullptr; }
    std::unique_ptr<IMidiOutputPort> OpenPortByIndex(std::int32_t) override { return nullptr; }
    std::string GetOpenErrorMessage(const std::string& inPortName) override { return "No port " + inPortName; }
};

// Every name is a parameter, numbered in the order first met.
struct NameTable
{
    std::map<std::string, std::uint32_t> mIds;
    std::map<std::uint32_t, std::string> mNames;
    // The returned function holds a pointer to this table, so the table must stay alive and in
    // place for as long as the function may be called. Load uses it within one call, with a table
    // its caller owns.
    ParamNameResolver Resolver()
    {
        return [this](const std::string& inName) {
            // The size is read before the entry goes in, so ids run 0, 1, 2 in order of first
            // meeting. With "Cutoff" then "Volume" the ids are 0 and 1, and a second "Cutoff" gets
            // 0 again. mNames is filled just for new names, which keeps the two maps mirror
            // images.
            const auto [it, added] = mIds.try_emplace(inName, static_cast<std::uint32_t>(mIds.size()));
            if (added)
                mNames[it->second] = inName;
            return it->second;
        };
    }
};

// Turns the two characters \n into a line feed and \0 into a zero byte. Any other backslash, also
// one at the very end, is copied as it is. The result can hold zeros inside, so callers must go by
// its size and not treat it as a C string.
std::string Unescape(const std::string& inText)
{
    std::string text;
    for (std::size_t i = 0; i < inText.size(); ++i)
    {
        if (inText[i] == '\\' && i + 1 < inText.size() && (inText[i + 1] == 'n' || inText[i + 1] == '0'))
        {
            // The inner ++i moves on to the letter after the backslash, and the loop's own ++i
            // then passes it. Without the continue the letter would be added a second time.
            text += inText[++i] == 'n' ? '\n' : '\0';
            continue;
        }
        text += inText[i];
    }
    return text;
}

// Builds one line for an action, leaving out the fields it does not set. In the number fields -1
// means not set, so 0 is a real value and is printed: parameter id 0 is the first name met.
std::string Describe(const ControllerAction& inAction, const NameTable& inNames)
{
    std::string text = std::string(ControllerActionTypeName(inAction.mType)) + " v" + std::to_string(inAction.mVersion);
    if (inAction.mParamId != -1)
    {
        // The id is turned back into the name through the table filled while loading. An id the
        // table does not know is shown as its number.
        const auto it = inNames.mNames.find(static_cast<std::uint32_t>(inAction.mParamId));
        text += " param \"" + (it == inNames.mNames.end() ? std::to_string(inAction.mParamId) : it->second) + "\"";
    }
    if (inAction.mControl != -1)
        text += " cc " + std::to_string(inAction.mControl);
    if (inAction.mItemId != -1)
        text += " item " + std::to_string(inAction.mItemId);
    if (!inAction.mItems.empty())
    {
        text += " items [";
        for (std::size_t i = 0; i < inAction.mItems.size(); ++i)
            text += (i == 0 ? "" : ",") + std::to_string(inAction.mItems[i]);
        text += "]";
    }
    if (inAction.mSubCommandId != -1)
        text += " subcommand " + std::to_string(inAction.mSubCommandId);
    if (inAction.mOnValue != -1)
        text += " onvalue " + std::to_string(inAction.mOnValue);
    for (const std::string& value : inAction.mValues)
    {
        // Printable means 0x20 to 0x7E. One byte outside that range switches the whole value to
        // byte text, so control characters never reach the terminal. An empty value passes the
        // test and is shown as a pair of quotes.
        const bool printable = std::all_of(value.begin(), value.end(), [](char inChar) {
            return static_cast<unsigned char>(inChar) >= 0x20 && static_cast<unsigned char>(inChar) < 0x7F;
        });
        text += printable ? " value \"" + value + "\""
                          : " value bytes " +
                                FormatSysexBytes(reinterpret_cast<const std::uint8_t*>(value.data()), value.size());
    }
    return text;
}

// Reads the file as the plug-in does; false (reported) when nothing was read.
bool Load(OutputMidiManager& ioManager, const std::string& inFile, NameTable& ioTable)
{
    // Loading can fail in two ways, by returning false or by throwing. Both are reported here and
    // become false, so the callers have one case to handle and exit with 1.
    try
    {
        if (ioManager.LoadControllersFile(inFile, ioTable.Resolver()))
            return true;
        std::cerr << inFile << ": no controller definitions read\n";
    }
    catch (const std::exception& error)
    {
        std::cerr << inFile << ": refused: " << RefusalText(error) << '\n';
    }
    return false;
}

void PrintNames(const std::vector<std::string>& inNames)
{
    for (std::size_t i = 0; i < inNames.size(); ++i)
        Out() << (i == 0 ? "" : ", ") << '"' << inNames[i] << '"';
    Out() << '\n';
}

// Same form as PrintNames, but as a string to be set inside a longer line. An empty text marks the
// first name; this holds even if that name is empty, because its quotes are added anyway.
std::string Joined(const std::vector<std::string>& inNames)
{
    std::string text;
    for (const std::string& name : inNames)
        text += (text.empty() ? "\"" : ", \"") + name + "\"";
    return text;
}

// Works in two passes: first the names and the reader's remarks, then a full load that lists the
// actions. The remarks are printed before the load, so they are seen even when the load fails.
// They do not change the exit code; a failed load gives 1.
int Check(const std::string& inFile)
{
    ControllerFileProblems problems;
    const std::vector<std::string> names = OutputMidiManager::ParseControllerNames(inFile, true, problems);
    // The list starts with the default controller's name, which usually
    // names a controller too: each name is shown once, in file order.
    std::vector<std::string> unique;
    // Index 0 is the default's name and is skipped. For the names B, A, B the default line shows B
    // and the list shows A, B. With no names at all the loop does not run.
    for (std::size_t i = 1; i < names.size(); ++i)
        if (std::find(unique.begin(), unique.end(), names[i]) == unique.end())
            unique.push_back(names[i]);
    if (!names.empty())
        Out() << "default: \"" << names.front() << "\"\n";
    Out() << "controllers: ";
    PrintNames(unique);
    for (const auto& [level, text] : problems)
        Out() << (level >= kLogError ? "problem: " : "note: ") << text << '\n';

    OutputMidiManager manager(nullptr, std::make_unique<NoPorts>());
    NameTable table;
    if (!Load(manager, inFile, table))
        return 1;
    for (const ControllerDefinition& definition : manager.GetControllers())
    {
        // Compares addresses, not contents: a lookup by name has to lead back to this very object.
        // For a later definition of the same name it leads to another one, and its actions are not
        // listed.
        if (&manager.FindController(definition.mName) != &definition)
        {
            Out() << "controller \"" << definition.mName << "\": shadowed by the first definition of that name\n";
            continue;
        }
        // std::hex stays in force on a stream until changed, so std::dec follows the flags at
        // once; otherwise later numbers on this stream would come out in hexadecimal.
        Out() << "controller \"" << definition.mName << "\": outputs " << Joined(definition.mOutputNames) << "; inputs "
              << Joined(definition.mInputNames) << "; patch ids " << definition.mPatchIdSetValues << "/"
              << definition.mPatchIdGlobal << "; midiforward " << definition.mMidiForward << "; flags 0x" << std::hex
              << definition.mFlags << std::dec << (definition.mSubstr ? "; substr" : "") << '\n';
        for (const ControllerAction& action : definition.mInitActions)
            Out() << "  init: " << Describe(action, table) << '\n';
        // Map order is not file order: list by parameter name and cc number.
        std::map<std::string, const ControllerAction*> params;
        // Sorted through pointers into the definition, which the manager keeps, so no action is
        // copied. The names come from the same table that gave out the ids during Load.
        for (const auto& [id, action] : definition.mParamActions)
            params[table.mNames[static_cast<std::uint32_t>(id)]] = &action;
        for (const auto& [name, action] : params)
            Out() << "  param: " << Describe(*action, table) << '\n';
        // Keyed by number rather than text, so control 9 is listed before control 10.
        std::map<std::int32_t, const ControllerAction*> controls;
        for (const auto& [number, action] : definition.mControlActions)
            controls[number] = &action;
        for (const auto& [number, action] : controls)
            Out() << "  control: " << Describe(*action, table) << '\n';
        for (const ControllerAction& action : definition.mOnCloseActions)
            Out() << "  on_close: " << Describe(action, table) << '\n';
    }
    return 0;
}

int Send(const std::string& inFile, const std::string& inController, const std::string& inParam,
         const std::string& inValue)
{
    OutputMidiManager manager(nullptr, std::make_unique<NoPorts>());
    NameTable table;
    if (!Load(manager, inFile, table))
        return 1;
    const ControllerDefinition& definition = manager.FindController(inController);
    // An empty name on the returned definition is taken as not found, since the lookup gives back
    // a reference and has no null to return.
    if (definition.mName.empty())
    {
        std::cerr << inFile << ": no controller \"" << inController << "\"\n";
        return 1;
    }
    manager.SetCurrentController(definition, {}, {}, {});
    // Holds pointers into the definition, so the manager must outlive the list. The words init,
    // on_close and the prefix cc: are tested before the parameter names and win over a parameter
    // called the same.
    std::vector<const ControllerAction*> actions;
    if (inParam == "init")
        for (const ControllerAction& action : definition.mInitActions)
            actions.push_back(&action);
    else if (inParam == "on_close")
        for (const ControllerAction& action : definition.mOnCloseActions)
            actions.push_back(&action);
    else if (inParam.rfind("cc:", 0) == 0)
    {
        // Skips the three characters of the prefix: "cc:74" looks up control 74.
        const auto it = definition.mControlActions.find(std::atoi(inParam.c_str() + 3));
        if (it != definition.mControlActions.end())
            actions.push_back(&it->second);
    }
    else if (const auto id = table.mIds.find(inParam); id != table.mIds.end())
        if (const auto it = definition.mParamActions.find(static_cast<std::int32_t>(id->second));
            it != definition.mParamActions.end())
            actions.push_back(&it->second);
    if (actions.empty())
    {
        std::cerr << inController << ": no action on " << inParam << '\n';
        return 1;
    }
    auto port = std::make_unique<PrintingPort>();
    // Ownership of the port moves to the manager on the next line, so this plain pointer is kept
    // to read the count after sending. It must not be used once the manager has let the port go.
    PrintingPort* printing = port.get();
    manager.SetOutputPort(std::move(port));
    for (const ControllerAction* action : actions)
    {
        // A fresh value for each action, because its form depends on the type: text for an lcd
        // action, a number for the rest. With init or on_close the same VALUE argument therefore
        // goes to every action of the list.
        ParamValue value;
        if (action->mType == kActionLcd)
        {
            const std::string text = Unescape(inValue);
            // The size is passed along, so zero bytes made by \0 count as part of the text.
            value.SetData(text.data(), text.size());
        }
        else
            value = ParamValue(std::strtof(inValue.c_str(), nullptr));
        manager.SendSysexAction(*action, value);
    }
    // An action may run without giving the port a message. That is told in the results and still
    // ends with exit code 0.
    if (printing->mSent == 0)
        Out() << "(nothing sent)\n";
    return 0;
}

} // namespace

int main(int inArgc, char** inArgv)
{
    // Called for its effect alone: it ties the results to the real standard output before the next
    // line sends std::cout to the standard error.
    Out();
    std::cout.rdbuf(std::cerr.rdbuf());
    CLog* log = CLog::GetInstance();
    {
        // A stream without a buffer drops what is written to it. Putting the buffer back also
        // clears the error state that the null buffer caused, so std::cout works again afterwards.
        std::streambuf* err = std::cout.rdbuf(nullptr); // the level change is announced
        log->SetCategoryLevel("midi", kLogError);
        std::cout.rdbuf(err);
    }
    log->SetLogInRelease(true, false);
    const std::vector<std::string> args(inArgv + 1, inArgv + inArgc);
    // Stays 2 when no command matches the arguments, which tells a usage error from the 1 of a
    // file that could not be read.
    int result = 2;
    if (args.size() == 2 && args[0] == "check")
        result = Check(args[1]);
    else if (args.size() == 5 && args[0] == "send")
        result = Send(args[1], args[2], args[3], args[4]);
    else if ((args.size() == 2 || (args.size() == 4 && args[2] == "--events")) && args[0] == "ui")
        result = ControllersUi::Run(args[1], args.size() == 4 ? args[3] : std::string(), Out());
    else if (args.size() == 2 && args[0] == "decode")
        result = ControllersDecode::Run(args[1], Out());
    else
        std::cerr << "usage: kyv-controllers check FILE\n"
                     "       kyv-controllers send FILE CONTROLLER PARAM VALUE\n"
                     "       kyv-controllers ui FILE [--events \"button 2 down; wait 600; button 2 up\"]\n"
                     "       kyv-controllers decode FILE.midiout\n";
    // Destroying an std::ostream does not flush its buffer, and std::cout, which is flushed at
    // exit, points at another buffer by now. So the results are flushed by hand.
    Out().flush();
    return result;
}
