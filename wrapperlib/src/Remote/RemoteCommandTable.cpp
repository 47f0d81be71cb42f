// The console's command table: every command's usage, description and help,
// and the runs and completions built so far. A command without a run answers
// that it is not implemented.
#include "Remote/RemoteController.h"

#include <array>
#include <cctype>

namespace Vorlake::WrapperLib
{
namespace
{

// One row of the table, held as string literals. FillCommandTable builds a std::string from all
// four pointers, so none may be null; a text with nothing to say is "", as the help of next is.
struct Entry
{
    // The key that ExecuteLine looks up from the first token of a line. A final 1 or 2 marks a
    // Part command: a new command ending in one of these digits for another reason would get its
    // help rewritten too.
    const char* mName;
    // May span several lines, as click's does with one per form. In the listing Help indents just
    // the first of them.
    const char* mUsage;
    const char* mDescription;
    // Left out of the listing and shown by "help <command>". Help adds no indentation to it, so
    // leading spaces belong in the text itself.
    const char* mHelp;
};

// Shared by set, set1 and set2. An example must have the base name right after "Ex: ", the exact
// text RenameExamples looks for; written as "Ex:set" it would still say set in the help of set1.
const char* const kSetHelp = "    By default, sets the mapped value.\n"
                             "    If the values ends with a 'n', set the normalized value instead.\n"
                             "    This command accepts as many pairs name/value as you want.\n"
                             "    Ex: set Cutoff 1234.5\n"
                             "    Ex: set Cutoff 0.5n\n"
                             "    Ex: set Cutoff 0.5n \"Master Volume\" -6\n";
// Shared by get, get1 and get2. The lines with ">" are sample output without "Ex: ", so they stay
// the same for the three commands.
const char* const kGetHelp = "    This command accepts as many parameter names as you want.\n"
                             "    Returns for each parameter on a separated line:\n"
                             "    name: mapped_value (normalized_value)\n"
                             "    Ex: get Cutoff \n"
                             "    > Cutoff: 441.00 (0.4321)\n"
                             "    Ex: get Cutoff \"Master Volume\"\n"
                             "    > Cutoff: 441.00 (0.4321)\n"
                             "    > Master Volume: -6 (0.0000)\n";
// Shared by load, load1 and load2. The part after // is for the reader of the help: ExecuteLine
// does not strip it from a typed line.
const char* const kLoadHelp = "    Usually you can give only the preset name,\n"
                              "    but for presets that have the same name,\n"
                              "    you will need to specify the instrument and/or bank.\n"
                              "    Ex: load \"Mystic Pluck\" // instrument and bank are deduced\n";
// The name is followed directly by a line break, which the whole-word test in RenameExamples
// accepts, so get_preset1 shows "Ex: get_preset1".
const char* const kGetPresetHelp = "   Ex: get_preset\n   > Classic Road\n   > Factory";

// In byte order of the names, the order of the table and of the help listing.
const std::array<Entry, 36> kEntries = {{
    {"cc", "cc channel number value [number value ...] :", "send one or more MIDI CCs on a channel.",
     "    channel: 0..15, number: 0..127, value: 0..127\n"
     "    This command accepts as many pairs number/value as you want.\n"
     "    Ex: cc 0 64 127 // activate Sustain\n"
     "    Ex: cc 0 74 64 71 0 // sets cc 74 to 64 and cc 71 to 0.\n"
     "    Ex: cc 1 74 64 71 0 // same thing on channel 1\n"},
    {"click",
     "click comp_name :\nclick playlist [0-9] :\nclick smartfilled sc_name index :\nclick smartfilledchild sc_name "
     "index :\nclick textbox textbox_name text :",
     "Simulate a mouse click on a component.", ""},
    {"debug_repaint", "debug_repaint [0|1] :", "Enable or disable showing repaint zones.", ""},
    {"deletebank", "deletebank bank :", "Delete a bank in the Preset Browser.", ""},
    {"export", "export bank_name path_to_file :", "Export a bank to a given location.",
     "    path_to_file must be an absolute path to an exported file on the disk."},
    {"get", "get param [param ...] :", "get a parameter's value in the main slot.", kGetHelp},
    {"get1", "get1 param [param ...] :", "get a parameter's value in Part 1.", kGetHelp},
    {"get2", "get2 param [param ...] :", "get a parameter's value in Part 2.", kGetHelp},
    {"get_preset", "get_preset:", "Returns the name and bank of the current preset", kGetPresetHelp},
    {"get_preset1", "get_preset1:", "Returns the name and bank of the current preset part1", kGetPresetHelp},
    {"get_preset2", "get_preset2:", "Returns the name and bank of the current preset part2", kGetPresetHelp},
    {"help", "help [command] :", "this help. Type 'help <command>' for more info on a specific commmand.", ""},
    {"import", "import path_to_file :", "Import a preset, bank or playlist.",
     "    path_to_file must be an absolute path to an exported file on the disk.\n"
     "    Ex: import /root/MyPlaylist.aplst // Import playlist"},
    {"is_loading_preset", "is_loading_preset:", "Returns 'true' if we are currently loading a preset or its samples.",
     ""},
    {"list", "list [factory_only]:", "List all presets, with their bank and instrument.", ""},
    {"list_presets", "list_presets [factory|user|all] [bank] [instrument]",
     "List all presets, with their bank and instrument, with filtering.", ""},
    {"load", "load preset [bank] [instrument] :", "load a preset in the main slot.", kLoadHelp},
    {"load1", "load1 preset [bank] [instrument] :", "load a preset in Part 1.", kLoadHelp},
    {"load2", "load2 preset [bank] [instrument] :", "load a preset in Part 2.", kLoadHelp},
    {"logs", "logs category level :", "Update the current log level for a given category.",
     "Check log.conf for the list of categories and levels."},
    {"midi", "midi message :", "Send any kind of MIDI message.",
     "    message : any list of hex digits. spaces are removed.\n"
     "    See also the 'note' and 'cc' commands for simpler midi messages.\n"
     "    Ex: midi 90 3c 40 // note on C3 velo 64\n"
     "    Ex: midi b0007f // CC 0 (mod wheel) to 127\n"
     "    Ex: midi f0 ... f7 // sysex \n"},
    {"mouse", "mouse up|down component :\nmouse hover true|false component :", "Simulate a mouse event on a component.",
     ""},
    {"next", "next :", "load the next preset in the main slot.", ""},
    {"note", "note on|off channel note velo [note velo ...] :\nnote off channel all :",
     "Press or release MIDI notes on a channel.",
     "    channel: 0..15, note: 0..127 or A0..C8, velo: 0..127\n"
     "    Ex: note on 0 C3 100\n"
     "    Ex: note on 0 60 100 // same as above\n"
     "    Ex: note on 0 C3 127 E3 127 G3 127\n"
     "    Ex: note off 0 C3 0 E3 0 G3 0\n"
     "    Ex: note off 0 all // All Notes Off\n"},
    {"noteplayed", "noteplayed :", "Returns the index of the last note played by the audio engine", ""},
    {"perf",
     "perf start [recording name]\n\tperf stop\n\tperf dump [filename] [no_named_dps] [only_named_dps]\tperf "
     "clean_named_dps",
     "Controls the recording of performance statistics.",
     "    dump no_named_dps: Do not dump named datapoints\n"
     "    dump only_named_dps: Dump only the named datapoints\n"
     "    clean_named_dps: Clean the named datapoints, in case you want to discard previous values.\n"
     "    Example:\n"
     "        perf start \"Mucho Bello\"\n"
     "        #More commands?\n"
     "        perf stop\n"
     "        perf dump \"Perf record - Mucho Bello.json\" no_named_dps\n"},
    {"prev", "prev :", "load the previous preset in the main slot.", ""},
    {"save", "save :", "Save the current preset.", ""},
    {"saveas", "saveas bank name",
     "Saves the current preset with the specified name in the specified bank.\nThe preset will be saved as Factory if "
     "the Sound Design mode is on, otherwise it\nwill save as a User preset.",
     "    Ex: saveas \"Vintage Factory\" \"So Warm, Much Age\""},
    {"saveto", "saveto filepath :", "Save the current preset to the given file.",
     " /!\\ This does not change ANYTHING about the file, only save the current preset to a file.    Use `saveto` to "
     "properly retrieve the current state into a file.   Ex: saveto \"Extracted Preset\""},
    {"set", "set param value [param value ...] :", "set a parameter's value in the main slot.", kSetHelp},
    {"set1", "set1 param value [param value ...] :", "set a parameter's value in Part 1.", kSetHelp},
    {"set2", "set2 param value [param value ...] :", "set a parameter's value in Part 2.", kSetHelp},
    {"show_macro",
     "show_macro [param_name] [depth] :", "Display the mappings of a macro or mirrored param from the ParamMappingMgr.",
     "    If param_name is not given, shows all the macro parameters.\n"
     "    depth controls the number of nested levels of mappings displayed.\n"
     "    Ex: show_macro __Macro1 \n"
     "     __Macro1 \n"
     "       |-> _Slot1___Macro1\n"
     "       |-> _Slot2___Macro1\n"
     "    Ex: show_macro __Macro1 2\n"
     "     __Macro1 \n"
     "       |-> _Slot1___Macro1\n"
     "       |     |-> _Slot1_Cutoff\n"
     "       |-> _Slot2___Macro1\n"
     "             |-> _Slot2_Brightness\n"},
    {"signal", "signal slot_name comp_name :", "Send a signal to the slot slot_name of component comp_name.",
     " Only works with for signals without arguments."},
    {"smooth_preset_transition", "smooth_preset_transition on|off:", "Enabled or disables smooth preset transitions.",
     ""},
}};

// The help of a Part command is its base command's, with its own name in every example.
std::string RenameExamples(std::string inHelp, const std::string& inBase, const std::string& inName)
{
    // The "Ex: " in front keeps the search away from prose: the set help also says "set the
    // normalized value instead", which a search for the bare word would turn into "set1 the
    // normalized value".
    const std::string from = "Ex: " + inBase;
    const std::string to = "Ex: " + inName;
    // The search goes on behind the text just put in. Starting at the same place again would find
    // "Ex: get" inside the new "Ex: get1", fail the whole-word test on the 1 and repeat for ever.
    // A start beyond the end of the text gives npos and ends the loop.
    for (std::size_t at = inHelp.find(from); at != std::string::npos; at = inHelp.find(from, at + to.size()))
    {
        // First position after the match. It equals the size when the help ends with the command
        // name, so the bound is tested before the character is read, and such a match counts as a
        // whole word.
        const std::size_t end = at + from.size();
        // Only the whole word: "get" in "get_preset" is another command.
        if (end < inHelp.size() && (std::isalnum(static_cast<unsigned char>(inHelp[end])) || inHelp[end] == '_'))
            continue;
        // For get1, the 7 characters "Ex: get" become the 8 of "Ex: get1"; the rest moves by one,
        // and the next search starts at the space after the name.
        inHelp.replace(at, from.size(), to);
    }
    return inHelp;
}

} // namespace

// The constructor calls this before it starts the watch thread and the server, so no client line
// is looked up while the table fills, and no lock is taken. The rows go in first because the steps
// after the loop fetch entries by name.
void RemoteController::FillCommandTable()
{
    // The size given for kEntries must match its rows. Were it larger, std::array would fill the
    // rest with null pointers, and the name below would be built from null.
    for (const Entry& entry : kEntries)
    {
        // The texts go in by position, so Command must keep usage, description and help first, in
        // this order. As long as complete stays null, ExecuteLine answers a completion request
        // with empty text.
        Command command{entry.mUsage, entry.mDescription, entry.mHelp, nullptr, nullptr};
        const std::string name = entry.mName;
        // back() needs at least one character, so a row may not have an empty name.
        const char last = name.back();
        // For "load2" the base is the first 4 of its 5 characters, "load", and "Ex: load" becomes
        // "Ex: load2".
        if ((last == '1' || last == '2') && !command.help.empty())
            command.help = RenameExamples(command.help, name.substr(0, name.size() - 1), name);
        // When a list holds a name twice, the first entry wins.
        mCommands.emplace(name, std::move(command));
    }

    // at() throws std::out_of_range when the row is missing, where operator[] would quietly add an
    // entry without texts.
    Command& help = mCommands.at("help");
    help.run = [this](const Tokens& inTokens) { return Help(inTokens); };
    // ExecuteLine answers index 0 itself. For "help --complete 1 lo" the word is "lo", which gives
    // load, load1, load2 and logs; words further on have no candidates.
    help.complete = [this](const Tokens& inTokens, std::uint64_t inIndex) {
        return inIndex == 1 ? CompleteCommandName(inTokens.At(1)) : std::string();
    };

    AddParamCommands();
    AddMidiCommands();
    AddPresetCommands();
    AddUICommands();
    AddDiagnosticsCommands();
    // Sets just the completion and leaves run as it stands. The fallback is on: "1" gives "1",
    // while an empty word or "x" gives both values, one per line.
    mCommands.at("debug_repaint").complete = [](const Tokens& inTokens, std::uint64_t inIndex) {
        return inIndex == 1 ? FilterCompletions({"0", "1"}, inTokens.At(1), true) : std::string();
    };
}

} // namespace Vorlake::WrapperLib
