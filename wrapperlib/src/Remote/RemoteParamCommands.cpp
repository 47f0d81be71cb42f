// The console's parameter commands: set and get by name in the main slot or a
// part, with completion of names and of a parameter's range.
#include "Remote/RemoteController.h"

#include "Params/EditSource.h"
#include "Params/ParameterDescriptors.h"
#include "VST3/BaseController.h"
#include "basictools/DiscreteValues.h"
#include "basictools/StringUtils.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace Vorlake::WrapperLib
{
namespace
{

// std::tolower is undefined for negative values, which a plain char beyond ASCII can have; hence
// the cast to unsigned char.
char Lower(char inChar)
{
    return static_cast<char>(std::tolower(static_cast<unsigned char>(inChar)));
}

// An empty prefix matches any text, so completing an empty word lists all the names.
bool StartsWithNoCase(const std::string& inText, const std::string& inPrefix)
{
    if (inText.size() < inPrefix.size())
        return false;
    for (std::size_t i = 0; i < inPrefix.size(); ++i)
        if (Lower(inText[i]) != Lower(inPrefix[i]))
            return false;
    return true;
}

// "set1" and "get1" address Part 1, "set2" and "get2" Part 2, the others the main slot.
std::uint32_t SlotOfCommand(const std::string& inName)
{
    if (inName == "set1" || inName == "get1")
        return 1;
    if (inName == "set2" || inName == "get2")
        return 2;
    return 0;
}

// A parameter whose default is not a float holds bytes: it is set from the text as typed, read
// back as a string, and has no range to complete.
bool IsData(const ParamDescriptor& inDescriptor)
{
    return !inDescriptor.mDefaultValue.IsFloat();
}

// Zero marks a continuous parameter; the callers choose between item index and mapped value by it.
std::size_t ItemCount(const ParamDescriptor& inDescriptor)
{
    return inDescriptor.GetItemList().mNames.size();
}

// The lowest and highest mapped value of a continuous parameter.
std::pair<float, float> RangeOf(const ParamDescriptor& inDescriptor)
{
    // An absolute mapping gets its ends by converting normalised 0 and 1, swapped when it is
    // reversed; any other gives mMin and mMax as they stand. Nothing here sorts the pair, so
    // SetParam compares through std::min and std::max.
    const auto& mapping = inDescriptor.mMapping;
    if (mapping.mIsAbsolute)
        return {mapping.ToValue(mapping.mIsReversed ? 1.f : 0.f), mapping.ToValue(mapping.mIsReversed ? 0.f : 1.f)};
    return {mapping.mMin, mapping.mMax};
}

// The shown value of a normalised one: the item index of a discrete parameter,
// else the mapped value.
double ShownValue(const ParamDescriptor& inDescriptor, float inNormalized)
{
    const std::size_t count = ItemCount(inDescriptor);
    if (count == 0)
        return inDescriptor.mMapping.ToValue(inNormalized);
    // With 4 items, 0.5 gives index 2. A normalised 1.0 gives 4, one past the last item, which the
    // clamp brings back to 3.
    const double index = std::trunc(static_cast<double>(count) * inNormalized);
    return std::clamp(index, 0.0, static_cast<double>(count - 1));
}

} // namespace

std::string FixedText(double inValue)
{
    // A float takes at most 47 characters in this form. A huge double can take over 300 and is cut
    // at 63, without overrunning the buffer.
    char text[64];
    std::snprintf(text, sizeof text, "%f", inValue);
    return text;
}

bool CaseInsensitiveLess::operator()(const std::string& inLeft, const std::string& inRight) const
{
    // Names that differ only in case compare as equal, which is why the name lists are multisets:
    // a set would drop one of them.
    return std::lexicographical_compare(inLeft.begin(), inLeft.end(), inRight.begin(), inRight.end(),
                                        [](char inA, char inB) { return Lower(inA) < Lower(inB); });
}

// inName must be in the command table, since FindCommand throws for an unknown one. inBeforeUsage
// lets the MIDI commands put the usage on a line of its own.
std::string RemoteController::UsageError(const std::string& inName, const std::string& inBeforeUsage) const
{
    return "Error: incorrect number of arguments in command '" + inName + "'." + inBeforeUsage +
           FindCommand(inName).usage;
}

// Main-slot names and part names go through different lookups; either way the result is empty
// unless the name is found and the controller has that parameter.
std::optional<std::uint32_t> RemoteController::ResolveParam(std::uint32_t inSlot, const std::string& inName) const
{
    const std::uint32_t instrument = mController->GetSlotInstrumentId(inSlot);
    const auto [id, found] =
        inSlot == 0 ? ResolveParamIdFromString(instrument, inName) : FindSlotParamIdByName(instrument, inSlot, inName);
    // Without the second test, callers would go on with an id the controller does not know, for
    // which GetDescriptorOfId answers a shared default descriptor.
    if (!found || mController->FindParamInSlot(id) == nullptr)
        return std::nullopt;
    return id;
}

// Reads the value in one of four ways: as bytes for a data parameter, as a normalised number when
// it ends in "n", as an item index for a discrete parameter, else as a mapped value. Each refusal
// returns before SetParamValue, so a bad value changes nothing.
std::string RemoteController::SetParam(std::uint32_t inSlot, const std::string& inName, const std::string& inValue)
{
    // The test of the value also protects inValue.back() below, which is undefined on an empty
    // string.
    if (inName.empty() || inValue.empty())
        return "Error: empty argument.\n";
    const auto id = ResolveParam(inSlot, inName);
    if (!id)
        return "Error: invalid parameter name: " + inName + "\n";
    const ParamDescriptor& descriptor = mController->GetDescriptorOfId(*id);
    const std::string quoted = "\"" + inName + "\" -> ";

    if (IsData(descriptor))
    {
        const std::size_t size = descriptor.mDefaultValue.GetSize();
        std::string bytes = inValue;
        // A fixed-size parameter gets exactly its own size: "abc" for 8 bytes is filled up with
        // five zero bytes, and a longer text is refused rather than cut. A variable-size one takes
        // the text at its own length.
        if ((descriptor.mFlags & kParamVariableSize) == 0)
        {
            if (bytes.size() > size)
                return "Error: data is too big for this parameter. Expected Data Size: " + std::to_string(size) + "\n";
            bytes.resize(size, '\0');
        }
        ParamValue value;
        value.SetData(bytes.data(), bytes.size());
        mController->SetParamValue(kSourceInternal, *id, value);
        return quoted + "\"" + inValue + "\"\n";
    }

    std::size_t consumed = 0;
    // Only a text with no number at its start counts as unread, so the "n" of "0.5n" may follow
    // the number.
    const float number = ParseFloatLikeStrtof(inValue, &consumed);
    // Every number that is not finite is refused (an index of -inf or 1e30 has no int).
    if (consumed == 0 || !std::isfinite(number))
        return "Error: incorrect value for param " + inName + ": " + inValue + "\n";
    // "0.5n" is a normalised value, "0.5" an index or a mapped value. "nan" also ends in "n", but
    // the test for finite numbers has already refused it.
    const bool normalizedInput = inValue.back() == 'n';
    float normalized = 0.0f;
    if (normalizedInput)
    {
        if (number < 0.0f || number > 1.0f)
            return "Error: bad normalized value for param " + inName + ": " + inValue + "\n";
        normalized = number;
    }
    else if (const std::size_t count = ItemCount(descriptor); count > 0)
    {
        // The range is compared before the number becomes an index.
        if (!(number > -1.0f && static_cast<double>(number) < static_cast<double>(count)))
            return "Error: bad discrete value for param " + inName + ": " + inValue + ".\nParam has " +
                   std::to_string(count) + " values.\n";
        // The cast drops the fraction: with 4 items 2.9 selects item 2, and -0.5 selects item 0,
        // which is why the lower bound above is -1 and not 0.
        const auto index = static_cast<long>(number);
        normalized = NormalisedOfItem(index, count);
    }
    else
    {
        const auto [minimum, maximum] = RangeOf(descriptor);
        // Both ends are allowed, and the range may run in either direction.
        if (!(number >= std::min(minimum, maximum) && number <= std::max(minimum, maximum)))
            return "Error: bad mapped value for param " + inName + ": " + inValue + ".\nShould be between " +
                   FixedText(minimum) + " and " + FixedText(maximum) + ".\n";
        normalized = descriptor.mMapping.ToNormalized(number);
    }
    // All the numeric forms meet here: whatever was typed, the controller is given a normalised
    // value.
    mController->SetParamValue(kSourceInternal, *id, ParamValue(normalized));
    if (normalizedInput)
        return quoted + FixedText(normalized) + "n";
    return quoted + FixedText(number) + " (" + FixedText(normalized) + "n)\n";
}

// A discrete parameter with 4 items at 0.5 is answered "name: 2.000000(0.500000)", the item index
// first and the normalised value in brackets.
std::string RemoteController::GetParam(std::uint32_t inSlot, const std::string& inName) const
{
    if (inName.empty())
        return "Error: empty argument.\n";
    const auto id = ResolveParam(inSlot, inName);
    if (!id)
        return "Error: invalid parameter name: " + inName + "\n";
    const ParamDescriptor& descriptor = mController->GetDescriptorOfId(*id);
    if (IsData(descriptor))
        return inName + ": " + std::string(mController->GetParamStringValue(*id)) + "\n";
    const float normalized = mController->GetParamValueById(*id);
    return inName + ": " + FixedText(ShownValue(descriptor, normalized)) + "(" + FixedText(normalized) + ")\n";
}

// Returns the matching names one per line, sorted without regard to case. It can't be const, as
// the first call for a slot fills that slot's list.
std::string RemoteController::CompleteParamName(std::uint32_t inSlot, const std::string& inPrefix)
{
    // mParamNames has three entries, so a higher slot would read beyond the array.
    if (inSlot >= 3)
        return {};
    auto& names = mParamNames[inSlot];
    // The list is built once and then kept. When no descriptor set is found it stays empty, and
    // the next call tries again.
    if (names.empty())
    {
        std::cout << "Creating param names set." << std::flush;
        if (const InstrumentParamDesc* set = FindInstrumentParamDesc(mController->GetSlotInstrumentId(inSlot)))
        {
            // Both groups go into one list, so internal parameters are offered beside the VST
            // ones.
            for (const ParamDescriptor& descriptor : set->mVstParamDescriptors)
                names.insert(descriptor.mName);
            for (const ParamDescriptor& descriptor : set->mInternalParamDescriptors)
                names.insert(descriptor.mName);
        }
    }
    std::string reply;
    for (const std::string& name : names)
    {
        if (!StartsWithNoCase(name, inPrefix))
            continue;
        if (!reply.empty())
            reply += '\n';
        reply += name;
    }
    return reply;
}

// Gives a hint to read, not candidates to choose from: the range and the current value of the
// parameter. An unknown name or a data parameter gives an empty text.
std::string RemoteController::CompleteParamValue(std::uint32_t inSlot, const std::string& inName) const
{
    const auto id = ResolveParam(inSlot, inName);
    if (!id)
        return {};
    const ParamDescriptor& descriptor = mController->GetDescriptorOfId(*id);
    if (IsData(descriptor))
        return {};
    const float normalized = mController->GetParamValueById(*id);
    // With 4 items and a normalised 0.5 this reads "Range:0...3", then "Current:2". The count is
    // above zero here, so count - 1 can't wrap around.
    if (const std::size_t count = ItemCount(descriptor); count > 0)
        return "Range:0..." + std::to_string(count - 1) +
               "\nCurrent:" + std::to_string(static_cast<long>(ShownValue(descriptor, normalized)));
    const auto [minimum, maximum] = RangeOf(descriptor);
    return "Range:" + FixedText(minimum) + "..." + FixedText(maximum) +
           "\nCurrent:" + FixedText(ShownValue(descriptor, normalized));
}

void RemoteController::AddParamCommands()
{
    // The three commands share the same code: the slot is worked out from token 0 when a line
    // runs, not captured here.
    for (const char* name : {"set", "set1", "set2"})
    {
        Command& command = mCommands.at(name);
        command.run = [this](const Tokens& inTokens) {
            const std::string& name = inTokens.At(0);
            // The command and whole pairs of name and value make an odd count of at least 3: "set
            // a 1 b 2" has 5 tokens.
            if (inTokens.size() < 3 || inTokens.size() % 2 == 0)
                return UsageError(name);
            std::string reply;
            // Pairs are applied in order and the replies joined. One that fails adds its error but
            // neither stops the later pairs nor undoes the earlier ones.
            for (std::size_t i = 1; i + 1 < inTokens.size(); i += 2)
                reply += SetParam(SlotOfCommand(name), inTokens[i], inTokens[i + 1]);
            return reply;
        };
        command.complete = [this](const Tokens& inTokens, std::uint64_t inIndex) {
            const std::uint32_t slot = SlotOfCommand(inTokens.At(0));
            // An index equal to the token count is a new word not yet begun: At() gives an empty
            // text for it, which completes to all the names.
            if (inIndex > inTokens.size())
                return std::string("Error: internal autocompletion error");
            // Names stand at odd positions and values at even ones, so a value is completed from
            // the name just before it.
            if (inIndex % 2 == 1)
                return CompleteParamName(slot, inTokens.At(inIndex));
            return CompleteParamValue(slot, inTokens.At(inIndex - 1));
        };
    }
    for (const char* name : {"get", "get1", "get2"})
    {
        Command& command = mCommands.at(name);
        command.run = [this](const Tokens& inTokens) {
            const std::string& name = inTokens.At(0);
            if (inTokens.size() < 2)
                return UsageError(name);
            std::string reply;
            // Each token after the command is a name with its own reply, so an unknown one leaves
            // the others answered.
            for (std::size_t i = 1; i < inTokens.size(); ++i)
                reply += GetParam(SlotOfCommand(name), inTokens[i]);
            return reply;
        };
        command.complete = [this](const Tokens& inTokens, std::uint64_t inIndex) {
            // "get" takes names only, so there is no split into odd and even positions as in
            // "set".
            return CompleteParamName(SlotOfCommand(inTokens.At(0)), inTokens.At(inIndex));
        };
    }
}

} // namespace Vorlake::WrapperLib
