// The console's MIDI commands: control changes, notes and raw messages handed
// to the stand-alone host (which feeds them to the plug-in's MIDI input), and
// the keys the engine reports held.
#include "Remote/RemoteController.h"

#include "VST3/BaseController.h"

#include "basictools/StartupTables.h"

#include <cctype>
#include <stdexcept>

namespace Vorlake::WrapperLib
{
namespace
{

// Returned by the three commands that send, when the controller has no stand-alone host listener.
// "noteplayed" makes no such test, as it only reads mPlayedNotes.
const char* const kStandaloneOnly = "Error: midi commands only available in standalone.";

// A decimal MIDI number in 0..min(maximum, 127), read as std::stoi reads it.
int ParseMidiNumber(const std::string& inToken, int inMaximum)
{
    // Callers pass 15 for a channel and 127 for a data byte. The cap at 127 keeps the result in
    // seven bits, so it can't be taken for a status byte.
    const int limit = std::min(inMaximum, 127);
    int number = 0;
    try
    {
        // std::stoi skips leading blanks and stops at the first character that is no digit, so
        // "12abc" reads as 12.
        number = std::stoi(inToken);
    }
    catch (const std::invalid_argument&)
    {
        // Callers append what() to their reply, and the library's own wording differs between
        // implementations; a fixed text keeps the reply the same on each.
        throw std::invalid_argument("invalid stoi argument");
    }
    catch (const std::out_of_range&)
    {
        throw std::out_of_range("stoi argument out of range");
    }
    // Channel "16" with limit 15 ends as "Error: bad channel: must be between 0 and 15."
    if (number < 0 || number > limit)
        throw std::out_of_range("must be between 0 and " + std::to_string(limit) + ".");
    return number;
}

// The length of the message that starts with a status byte (0 for system exclusive).
std::size_t MessageLength(std::uint8_t inStatus)
{
    // Statuses below 0x80 don't get here, as SendMidiMessages refuses them first. What remains is
    // 0x80 to 0xBF and pitch bend, each with two data bytes.
    if (inStatus < 0xC0 || (inStatus >= 0xE0 && inStatus < 0xF0))
        return 3;
    if (inStatus < 0xE0 || inStatus == 0xF1 || inStatus == 0xF3)
        return 2;
    if (inStatus == 0xF2)
        return 3;
    // Zero is no length but a sign to the caller that it must look for the closing F7 itself.
    if (inStatus == 0xF0)
        return 0;
    return 1;
}

// Channels count from 0 on this console, so the list runs from "0" to "15", the range
// ParseMidiNumber accepts for a channel.
std::vector<std::string> ChannelNumbers()
{
    std::vector<std::string> channels;
    for (int channel = 0; channel < 16; ++channel)
        channels.push_back(std::to_string(channel));
    return channels;
}

} // namespace

// Splits the bytes into whole messages and posts them one by one. Messages ahead of a bad one have
// already gone out when the error is returned: 90 3C 40 3C posts the note, then fails on the last
// 3C. An empty reply means that all were posted.
std::string RemoteController::SendMidiMessages(const std::vector<std::uint8_t>& inBytes)
{
    std::size_t at = 0;
    while (at < inBytes.size())
    {
        const std::uint8_t status = inBytes[at];
        // Each message needs its own status byte; running status, where a repeated one is left
        // out, is refused here.
        if (status < 0x80)
            return "Error: bad midi message : should start with a status byte";
        std::size_t length = MessageLength(status);
        if (length == 0)
        {
            // The length counts both F0 and F7: for F0 01 02 F7 starting at 0, end stops at 3 and
            // the length is 4.
            std::size_t end = at + 1;
            while (end < inBytes.size() && inBytes[end] != 0xF7)
                ++end;
            if (end == inBytes.size())
                return "Error: Unfinished SysEx: missing F7.";
            length = end - at + 1;
        }
        // The loop condition keeps at below the size, so the subtraction can't wrap around.
        if (inBytes.size() - at < length)
            return "Error: bad midi message: length does not match status byte.";
        mController->PostMidiMessage(inBytes.data() + at, length);
        at += length;
    }
    return {};
}

// Turns hex digits into bytes for SendMidiMessages. The text is lowered first, so both cases are
// accepted and an error quotes it in lower case.
std::string RemoteController::SendMidiHex(const std::string& inHex)
{
    if (mController->GetStandaloneHostListener() == nullptr)
        return kStandaloneOnly;
    std::string text = inHex;
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // An empty text would pass the two tests below and be answered as a success that sent nothing.
    if (text.empty())
        return "Error: empty midi message.";
    // Must come before std::stoi, which would throw on a pair such as "zz" and accept a sign,
    // reading "+f" as 15.
    if (text.find_first_not_of("0123456789abcdef") != std::string::npos)
        return "Error: bad midi message: " + text;
    if (text.size() % 2 != 0)
        return "Error: bad midi message size (should be even): " + text;
    std::vector<std::uint8_t> bytes;
    // "903c40" becomes 0x90, 0x3C, 0x40.
    for (std::size_t i = 0; i < text.size(); i += 2)
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)));
    return SendMidiMessages(bytes);
}

// Takes a channel and then pairs of controller number and value: "cc 3 7 100" sends B3 07 64.
std::string RemoteController::SendControlChanges(const Tokens& inTokens)
{
    if (mController->GetStandaloneHostListener() == nullptr)
        return kStandaloneOnly;
    // Name, channel and whole pairs make an even count of at least 4.
    if (inTokens.size() < 4 || inTokens.size() % 2 != 0)
        return UsageError("cc", "\nusage:\n");
    int channel = 0;
    try
    {
        channel = ParseMidiNumber(inTokens[1], 15);
    }
    catch (const std::exception& error)
    {
        return std::string("Error: bad channel: ") + error.what();
    }
    // The pairs are collected before anything is sent, so a bad number in a later pair means that
    // none of them goes out.
    std::vector<std::uint8_t> bytes;
    try
    {
        for (std::size_t i = 2; i + 1 < inTokens.size(); i += 2)
        {
            const int number = ParseMidiNumber(inTokens[i], 127);
            const int value = ParseMidiNumber(inTokens[i + 1], 127);
            bytes.insert(bytes.end(), {static_cast<std::uint8_t>(0xB0 + channel), static_cast<std::uint8_t>(number),
                                       static_cast<std::uint8_t>(value)});
        }
    }
    catch (const std::exception& error)
    {
        return std::string("Error: bad cc/value: ") + error.what();
    }
    return SendMidiMessages(bytes);
}

std::string RemoteController::SendNotes(const Tokens& inTokens)
{
    if (mController->GetStandaloneHostListener() == nullptr)
        return kStandaloneOnly;
    // UsageError finds the text through FindCommand, so "note" must be in the command table.
    const std::string usage = UsageError("note", "\nusage:\n");
    if (inTokens.size() < 4)
        return usage;
    const bool on = inTokens[1] == "on";
    if (!on && inTokens[1] != "off")
        return "Error: expected 'on' or 'off' after 'note'";
    int channel = 0;
    try
    {
        channel = ParseMidiNumber(inTokens[2], 15);
    }
    catch (const std::exception& error)
    {
        return std::string("Error: bad channel: ") + error.what();
    }
    // Tested before the pair count below, which would refuse the four tokens of "note off 0 all".
    if (inTokens[3] == "all")
    {
        if (on)
            return "Error: can't use 'all' for note on. Only note off.";
        if (inTokens.size() != 4)
            return usage;
        // Controller 123 with value 0 is MIDI's All Notes Off, sent on the one channel given.
        return SendMidiMessages({static_cast<std::uint8_t>(0xB0 + channel), 123, 0});
    }
    // Command, on or off, channel and whole pairs make an odd count of at least 5, as in "note on
    // 0 60 100".
    if (inTokens.size() < 5 || inTokens.size() % 2 == 0)
        return usage;
    std::vector<std::uint8_t> bytes;
    try
    {
        for (std::size_t i = 3; i + 1 < inTokens.size(); i += 2)
        {
            // A note may be a name or a number: a negative result means the token is no known
            // name, and it is then read as 0 to 127.
            const int named = MidiNoteFromName(inTokens[i]);
            const int note = named >= 0 ? named : ParseMidiNumber(inTokens[i], 127);
            const int velocity = ParseMidiNumber(inTokens[i + 1], 127);
            // On channel 9, "on" gives status 0x99 and "off" 0x89. As with cc, nothing is sent
            // until each pair has parsed.
            bytes.insert(bytes.end(), {static_cast<std::uint8_t>((on ? 0x90 : 0x80) + channel),
                                       static_cast<std::uint8_t>(note), static_cast<std::uint8_t>(velocity)});
        }
    }
    catch (const std::exception& error)
    {
        return std::string("Error: bad note/velo : ") + error.what();
    }
    return SendMidiMessages(bytes);
}

// Fills in the actions of commands already in the table: at() throws for a missing name, so the
// entries must exist before this runs.
void RemoteController::AddMidiCommands()
{
    mCommands.at("cc").run = [this](const Tokens& inTokens) { return SendControlChanges(inTokens); };
    mCommands.at("note").run = [this](const Tokens& inTokens) { return SendNotes(inTokens); };
    // The tokens are joined, so "midi 90 3C 40" and "midi 903C40" send the same bytes.
    mCommands.at("midi").run = [this](const Tokens& inTokens) {
        std::string hex;
        for (std::size_t i = 1; i < inTokens.size(); ++i)
            hex += inTokens[i];
        return SendMidiHex(hex);
    };
    mCommands.at("noteplayed").run = [this](const Tokens& inTokens) {
        if (inTokens.size() >= 2)
            return std::string("Error: incorrect number of arguments in command 'note played'\n");
        // With keys 60 and 64 held the reply is "[60,64]", with none "[]". A size above 1 means
        // that a number already follows the bracket, so a comma is due.
        std::string reply = "[";
        for (std::size_t note = 0; note < kKeyCount; ++note)
            if (mPlayedNotes.test(note))
                reply += (reply.size() > 1 ? "," : "") + std::to_string(note);
        return reply + "]";
    };
    // Fixed word lists: filtered by the token, all of them when none matches.
    mCommands.at("cc").complete = [](const Tokens& inTokens, std::uint64_t inIndex) {
        // The index counts tokens with the command name as 0, so 1 is the channel; numbers and
        // values get no completion.
        return inIndex == 1 ? FilterCompletions(ChannelNumbers(), inTokens.At(1), true) : std::string();
    };
    mCommands.at("note").complete = [](const Tokens& inTokens, std::uint64_t inIndex) {
        if (inIndex == 1)
            return FilterCompletions({"on", "off"}, inTokens.At(1), true);
        return inIndex == 2 ? FilterCompletions(ChannelNumbers(), inTokens.At(2), true) : std::string();
    };
}

} // namespace Vorlake::WrapperLib
