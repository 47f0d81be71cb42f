/*
 * Builds a routing node from an XML element and forwards each incoming slot call to an ordered
 * list of targets. Create reads the mode, arguments and targets, then CreateGeneratedSlots checks
 * them against the mode, gives each target that has slots its own signal, and registers the slots
 * callers use. Only then can the element's own source signal be connected, since its slot must
 * already exist. At run time a registered slot selects or computes what to send, and EmitTo fires
 * the target's signal, unless the dispatcher is disabled or the target has no signal.
 */
#include "actions/SignalDispatcher.h"

#include "DeclarativeUI/SShared.h"
#include "DeclarativeUI/SignalConnector.h"
#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeUI/UIBuilderUtils.h"
#include "DeclarativeUI/XMLUtils.h"

#include "basictools/Exception.h"
#include "basictools/Log.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

namespace
{
using Str = const std::string&;

// Modes of one family share the same set-up checks and the same routing rule; within a family they
// differ by the signature of the call. CreateGeneratedSlots switches on this value.
enum class Family
{
    // The last int of the call picks one target by position, and that target gets the remaining
    // arguments, if any.
    Transfer,
    // Numbered slots feed a single target and append their own number as its last argument.
    AddIdx,
    // One call is repeated to the targets in list order. Except for the void mode, the last value
    // is kept so that "Reemit" can send it again.
    SignalAll,
    // Each numbered slot sets one boolean input, and the combined result is sent to the targets.
    Logic,
    // An index in the call is replaced by the entry at that position in the "arguments" table.
    Reindex,
    // The arguments of the call are discarded and the single target is called without any.
    Drop
};

// Ties the exact text of a mode to its family. A name missing from the table below is refused by
// CreateGeneratedSlots.
struct ModeInfo
{
    std::string_view mName;
    Family mFamily;
};

// In the order the modes are recognised.
constexpr std::array kModes = {
    ModeInfo{"TransfertVoidToChildren", Family::Transfer},
    ModeInfo{"TransfertIntToChildren", Family::Transfer},
    ModeInfo{"TransfertStringToChildren", Family::Transfer},
    ModeInfo{"Void_AddIdx", Family::AddIdx},
    ModeInfo{"String_AddIdx", Family::AddIdx},
    ModeInfo{"Double_AddIdx", Family::AddIdx},
    ModeInfo{"SignalAllVoid", Family::SignalAll},
    ModeInfo{"SignalAllInt", Family::SignalAll},
    ModeInfo{"SignalAllString", Family::SignalAll},
    ModeInfo{"SignalAllStringInt", Family::SignalAll},
    ModeInfo{"SignalAllDoubleDouble", Family::SignalAll},
    ModeInfo{"SignalAllDouble", Family::SignalAll},
    ModeInfo{"And", Family::Logic},
    ModeInfo{"AndVoid", Family::Logic},
    ModeInfo{"Or", Family::Logic},
    ModeInfo{"OrVoid", Family::Logic},
    ModeInfo{"ReindexVoid", Family::Reindex},
    ModeInfo{"ReindexInt1", Family::Reindex},
    ModeInfo{"ReindexInt2", Family::Reindex},
    ModeInfo{"ReindexString", Family::Reindex},
    ModeInfo{"DropInt", Family::Drop},
    ModeInfo{"DropIntInt", Family::Drop},
    ModeInfo{"DropString", Family::Drop},
    ModeInfo{"DropStringInt", Family::Drop},
};

// Cuts at each comma and keeps empty and untrimmed pieces: "4,,_" gives "4", "" and "_", while an
// empty text gives one empty item, not an empty list. An "arguments" attribute that is present but
// empty therefore still counts as having arguments.
std::vector<std::string> SplitArguments(const std::string& inText)
{
    std::vector<std::string> items;
    std::size_t begin = 0;
    while (true)
    {
        const std::size_t comma = inText.find(',', begin);
        // Without a further comma the piece runs to the end of the text, so a trailing comma
        // yields a final empty item.
        items.push_back(inText.substr(begin, comma == std::string::npos ? std::string::npos : comma - begin));
        if (comma == std::string::npos)
            return items;
        begin = comma + 1;
    }
}

// Accepts "_" (no output for that index) or a non-empty run of decimal digits. A sign or a space
// is refused, so "1, 2" fails on its second item " 2".
bool IsTableItem(const std::string& inItem)
{
    return inItem == "_" ||
           (!inItem.empty() && std::all_of(inItem.begin(), inItem.end(), [](char c) { return c >= '0' && c <= '9'; }));
}
} // namespace

// -- Creation -------------------------------------------------------------------------------------

std::unique_ptr<SignalDispatcher> SignalDispatcher::Create(const XmlNode& inNode, const std::string& inName,
                                                           SShared& ioShared)
{
    // The style node serves as a second source for the mode and for "always-evaluate-and-signal";
    // the slot count and the arguments are read with no style node.
    const XmlNode* style = ioShared.GetStyleNode(&inNode);
    const std::string transfered = XMLUtils::GetRequiredAttribute(ioShared, "slot_transfered", &inNode, style);
    // The mode is the slot name without its parenthesised part: "SignalAllInt(3)" gives the mode
    // "SignalAllInt". The full text is kept in transfered, because the source connection below
    // needs it. A closing parenthesis with no opening one leaves the text whole, and it then
    // matches no mode.
    std::string mode = transfered;
    if (!transfered.empty() && transfered.back() == ')')
        if (const std::size_t open = transfered.find('('); open != std::string::npos)
            mode = transfered.substr(0, open);
    const std::int32_t generated =
        XMLUtils::GetAttributeWithMax<int>("nb-generated-slots", &inNode, nullptr, 0, ioShared.mDoubleConstants);
    std::vector<std::string> arguments;
    if (const XmlAttribute* attribute = XMLUtils::GetAttribute("arguments", &inNode, nullptr))
        arguments = SplitArguments(std::string(XmlValue(attribute)));

    auto dispatcher =
        std::make_unique<SignalDispatcher>(ioShared.ExpandBase(inName), mode, generated, std::move(arguments));
    dispatcher->mAlwaysEvaluate = XMLUtils::GetBoolAttributeOrConstant("always-evaluate-and-signal", &inNode, style,
                                                                       false, ioShared.mDoubleConstants);
    // Targets are appended in the order the children are visited, and that position is the index
    // the transfer modes use.
    UIBuilderUtils::ForEachChildNode(
        &inNode, ioShared,
        [&](const XmlNode& inChild) {
            if (XmlName(&inChild) != "target")
                KYV_THROW("[SIGNAL DISPATCHER] Unknown node ", XmlName(&inChild));
            // A child without attributes stays a placeholder with null slots. It holds its
            // position: with a placeholder as second of three targets, index 2 still reaches the
            // third one and index 1 reaches nobody.
            Target target;
            if (const XmlAttribute* titleAttribute = inChild.first_attribute("title"))
            {
                target.mTitle = ioShared.ExpandBase(std::string(XmlValue(titleAttribute)));
                // Components are searched before actions, so a component hides an action with the
                // same title. Either one must already be in its map when this element is built,
                // otherwise creation throws.
                if (const auto it = ioShared.mComponents.find(target.mTitle); it != ioShared.mComponents.end())
                    target.mSlots = it->second;
                else if (const auto action = ioShared.mActions.find(target.mTitle); action != ioShared.mActions.end())
                {
                    // The action map does not hold its entries as Slots, so the cast finds out
                    // whether this action offers any.
                    target.mSlots = dynamic_cast<Slots*>(action->second);
                    if (target.mSlots == nullptr)
                        KYV_THROW("The SignalDispatcher target component \"", target.mTitle, "\" has no slots.");
                }
                else
                    KYV_THROW("The SignalDispatcher target component \"", target.mTitle, "\" has not been found.");
                target.mSlotCall = XMLUtils::GetRequiredAttribute(ioShared, "slot", &inChild, nullptr);
            }
            else if (inChild.first_attribute() != nullptr)
                KYV_THROW("SignalDispatcher : a child with no title can't have any attributes");
            dispatcher->mTargets.push_back(std::move(target));
        },
        0);
    // Must come after the targets are collected, because it connects them, and before the source
    // is connected, because it registers the slot that the source will call.
    dispatcher->CreateGeneratedSlots();

    std::string signal;
    std::string source;
    if (Signals* sourceSignals = ioShared.ReadSignalAttributes(&inNode, signal, source))
    {
        // Unlike a target that can't be connected, which throws, a source that can't be connected
        // is only logged: the dispatcher is still returned. The connection is recorded on success
        // alone, so that ReportConnections doesn't list one that was never made.
        if (SignalConnector(sourceSignals, dispatcher.get()).Connect(signal, transfered))
            dispatcher->mSourceConnection = {sourceSignals, source, signal, transfered};
        else
            CLog::Write("gui", kLogError, "SignalDispatcher ", dispatcher->mName, ": Can't connect signal ", signal,
                        " of ", source, " to ", transfered);
    }
    return dispatcher;
}

SignalDispatcher::SignalDispatcher(const std::string& inName, std::string inMode, std::int32_t inGeneratedSlots,
                                   std::vector<std::string> inArguments)
    : ISmartComponentListener(inName), mName(inName), mMode(std::move(inMode)), mGeneratedSlots(inGeneratedSlots),
      mArguments(std::move(inArguments))
{
    // Registered in the constructor, so it exists whatever the mode is. Zero and negative values
    // disable. The dispatcher starts enabled, so without a call to this slot it forwards
    // everything.
    RegisterSlot<void(int)>("Enable", [this](int inValue) { mEnabled = inValue > 0; });
}

SignalDispatcher::~SignalDispatcher()
{
    // The registered slots capture this and use members such as mTargets. Incoming connections are
    // cut here, in the destructor body, because the members are destroyed right after it and
    // before the base classes.
    DisconnectIncomingConnections();
}

// A target's signal pointer tells whether it is connected: placeholders never get one, and
// ConnectTargets moves it away when a connection fails. Both are left out of the report.
void SignalDispatcher::ReportConnections(const ConnectionReport& inReport)
{
    if (mSourceConnection.mSignals != nullptr)
        inReport(*mSourceConnection.mSignals, mSourceConnection.mSource, mSourceConnection.mSignal, mName,
                 mSourceConnection.mSlot);
    for (const Target& target : mTargets)
        if (target.mSignal != nullptr)
            inReport(*this, mName, target.mSignalName, target.mTitle, target.mSlotCall);
}

// -- Targets --------------------------------------------------------------------------------------

template <class Sig>
void SignalDispatcher::ConnectTargets()
{
    // A failure is remembered instead of thrown at once, so that every bad target is logged before
    // the set-up is refused.
    bool failed = false;
    for (Target& target : mTargets)
    {
        if (target.mSlots == nullptr)
            continue;
        auto signal = std::make_unique<SignalOf<Sig>>();
        // The counter belongs to the dispatcher and starts at 1, giving "__1", "__2" and so on.
        // Placeholders use up no number, so the number in a name is not the target's index.
        const std::string name = "__" + std::to_string(mSignalCounter++);
        // The signal has to be registered under its name first, because the connector is given
        // that name and not the signal itself.
        RegisterSignal<Sig>(name, signal.get());
        target.mSignal = std::move(signal);
        target.mSignalName = name;
        if (!SignalConnector(this, target.mSlots).Connect(name, target.mSlotCall))
        {
            // The registry keeps naming the signal: it stays alive, but the
            // target is left unconnected and receives nothing.
            mUnconnected.push_back(std::move(target.mSignal));
            CLog::Write("gui", kLogError, "SignalDispatcher ", mName, ": Can't connect ", mMode, " to slot ",
                        target.mSlotCall, " of component ", target.mTitle);
            failed = true;
        }
    }
    if (failed)
        KYV_THROW("SignalDispatcher ", mName, ": failed to connect to children slots.");
}

// Sig must be the signature that ConnectTargets was called with for the current mode: the
// static_cast from the signal base class checks nothing. When changing a mode, change both places
// together.
template <class Sig, class... Args>
void SignalDispatcher::EmitTo(Target& ioTarget, Args&&... inArguments)
{
    // The enabled flag is tested here, at the last step. While disabled, slots still run and
    // update their remembered values and logic states; just the outgoing call is dropped, and it
    // is not replayed on enabling.
    if (ioTarget.mSignal != nullptr && mEnabled)
        (*static_cast<SignalOf<Sig>*>(ioTarget.mSignal.get()))(std::forward<Args>(inArguments)...);
}

template <class Sig, class... Args>
void SignalDispatcher::EmitToAll(Args&&... inArguments)
{
    // The arguments are passed as plain lvalues, not forwarded: each target needs the same value,
    // and a moved string would be empty for the second one.
    for (Target& target : mTargets)
        EmitTo<Sig>(target, inArguments...);
}

// Calls inEmit at once, before returning, with the target at that index. An index outside the list
// is logged and dropped; a placeholder at a valid index is passed on, and EmitTo then ignores it.
void SignalDispatcher::TransferToChild(int inIndex, const std::function<void(Target&)>& inEmit)
{
    if (inIndex < 0 || static_cast<std::size_t>(inIndex) >= mTargets.size())
    {
        CLog::Write("gui", kLogError, "The SignalDispatcher ", mName, " doesnt have children index ", inIndex);
        return;
    }
    inEmit(mTargets[static_cast<std::size_t>(inIndex)]);
}

// Refuses a table given to a mode that would ignore it, so a wrong mode name or a stray attribute
// shows up at build time.
void SignalDispatcher::RequireNoArguments() const
{
    if (!mArguments.empty())
        KYV_THROW("SignalDispatcher ", mName, ": \"arguments\" are useless for slot ", mMode);
}

// Placeholders count too, since they are entries of the list. An empty list passes, so the modes
// relying on this check must test for it before using the first target.
void SignalDispatcher::RequireAtMostOneChild() const
{
    if (mTargets.size() > 1)
        KYV_THROW("The SignalDispatcher ", mName, " cannot have more than one child for slot ", mMode);
}

// -- Modes ----------------------------------------------------------------------------------------

void SignalDispatcher::AddTarget(Slots* inSlots, std::string inTitle, std::string inSlotCall)
{
    // Nothing is connected here. A target added after CreateGeneratedSlots keeps a null signal and
    // receives nothing.
    Target& target = mTargets.emplace_back();
    target.mSlots = inSlots;
    target.mTitle = std::move(inTitle);
    target.mSlotCall = std::move(inSlotCall);
}

// Meant to run once, when the targets and arguments are complete. The registered lambdas capture
// this and look targets up at call time, so they hold no pointer into the vector.
void SignalDispatcher::CreateGeneratedSlots()
{
    // The comparison is on the whole name: "And" is a mode, while "And_0" is merely a slot which
    // that mode registers.
    const auto info =
        std::find_if(kModes.begin(), kModes.end(), [&](const ModeInfo& inInfo) { return inInfo.mName == mMode; });
    if (info == kModes.end())
        KYV_THROW("The SignalDispatcher ", mName, " cannot handle slot ", mMode);
    const std::string& mode = mMode;
    // The count numbers generated slots and inputs: a negative one would give
    // a dispatcher that offers nothing.
    if (mGeneratedSlots < 0 && (info->mFamily == Family::AddIdx || info->mFamily == Family::Logic))
        KYV_THROW("SignalDispatcher ", mName, ": 'nb-generated-slots' can't be negative (", mGeneratedSlots,
                  ") for slot ", mode);
    switch (info->mFamily)
    {
        case Family::Transfer:
            RequireNoArguments();
            if (mode == "TransfertVoidToChildren")
            {
                ConnectTargets<void()>();
                RegisterSlot<void(int)>(mode, [this](int inIndex) {
                    TransferToChild(inIndex, [this](Target& ioTarget) { EmitTo<void()>(ioTarget); });
                });
            }
            else if (mode == "TransfertIntToChildren")
            {
                ConnectTargets<void(int)>();
                RegisterSlot<void(int, int)>(mode, [this](int inValue, int inIndex) {
                    // Capturing by reference is fine for the inner lambda because TransferToChild
                    // calls it before returning. The outer one outlives this function and so
                    // captures this alone.
                    TransferToChild(inIndex, [&](Target& ioTarget) { EmitTo<void(int)>(ioTarget, inValue); });
                });
            }
            else
            {
                ConnectTargets<void(Str)>();
                RegisterSlot<void(Str, int)>(mode, [this](Str inValue, int inIndex) {
                    TransferToChild(inIndex, [&](Target& ioTarget) { EmitTo<void(Str)>(ioTarget, inValue); });
                });
            }
            return;
        case Family::AddIdx:
            RequireNoArguments();
            RequireAtMostOneChild();
            if (mode == "Void_AddIdx")
                ConnectTargets<void(int)>();
            else if (mode == "String_AddIdx")
                ConnectTargets<void(Str, int)>();
            else
                ConnectTargets<void(double, int)>();
            // With a count of 3, "String_AddIdx" registers "String_AddIdx_0" to "String_AddIdx_2",
            // and calling the last one with "a" sends ("a", 2). A count of zero registers none.
            // The lambdas copy i, since the loop variable is gone when they run.
            for (int i = 0; i < mGeneratedSlots; ++i)
            {
                const std::string name = mode + "_" + std::to_string(i);
                // Without any target a generated slot has nobody to call.
                if (mode == "Void_AddIdx")
                    RegisterSlot<void()>(name, [this, i] {
                        if (!mTargets.empty())
                            EmitTo<void(int)>(mTargets.front(), i);
                    });
                else if (mode == "String_AddIdx")
                    RegisterSlot<void(Str)>(name, [this, i](Str inValue) {
                        if (!mTargets.empty())
                            EmitTo<void(Str, int)>(mTargets.front(), inValue, i);
                    });
                else
                    RegisterSlot<void(double)>(name, [this, i](double inValue) {
                        if (!mTargets.empty())
                            EmitTo<void(double, int)>(mTargets.front(), inValue, i);
                    });
            }
            return;
        case Family::SignalAll:
            RequireNoArguments();
            if (mode == "SignalAllVoid")
            {
                ConnectTargets<void()>();
                // There is no value to remember, hence no "Reemit" slot in this mode.
                RegisterSlot<void()>(mode, [this] { EmitToAll<void()>(); });
                return;
            }
            if (mode == "SignalAllInt")
            {
                ConnectTargets<void(int)>();
                RegisterSlot<void(int)>(mode, [this](int inValue) {
                    // The value is stored before it is emitted, and even while disabled. A call
                    // with 5 on a disabled dispatcher sends nothing, but after "Enable" with 1,
                    // "Reemit" sends 5.
                    mLastInt = inValue;
                    mHasLastValue = true;
                    EmitToAll<void(int)>(inValue);
                });
                RegisterSlot<void()>("Reemit", [this] {
                    // Before the first call there is no real value, just the initial 0, so nothing
                    // is sent. The other "Reemit" slots follow the same rule.
                    if (mHasLastValue)
                        EmitToAll<void(int)>(mLastInt);
                });
            }
            else if (mode == "SignalAllString")
            {
                ConnectTargets<void(Str)>();
                RegisterSlot<void(Str)>(mode, [this](Str inValue) {
                    mLastString = inValue;
                    mHasLastValue = true;
                    EmitToAll<void(Str)>(mLastString);
                });
                RegisterSlot<void()>("Reemit", [this] {
                    if (mHasLastValue)
                        EmitToAll<void(Str)>(mLastString);
                });
            }
            else if (mode == "SignalAllStringInt")
            {
                ConnectTargets<void(Str, int)>();
                RegisterSlot<void(Str, int)>(mode, [this](Str inText, int inValue) {
                    mLastStringOfPair = inText;
                    mLastIntOfPair = inValue;
                    mHasLastValue = true;
                    EmitToAll<void(Str, int)>(mLastStringOfPair, inValue);
                });
                RegisterSlot<void()>("Reemit", [this] {
                    if (mHasLastValue)
                        EmitToAll<void(Str, int)>(mLastStringOfPair, mLastIntOfPair);
                });
            }
            else if (mode == "SignalAllDoubleDouble")
            {
                ConnectTargets<void(double, double)>();
                RegisterSlot<void(double, double)>(mode, [this](double inA, double inB) {
                    // Both numbers are stored together, so "Reemit" repeats a pair that really
                    // arrived as one call.
                    mLastDoubles[0] = inA;
                    mLastDoubles[1] = inB;
                    mHasLastValue = true;
                    EmitToAll<void(double, double)>(inA, inB);
                });
                RegisterSlot<void()>("Reemit", [this] {
                    if (mHasLastValue)
                        EmitToAll<void(double, double)>(mLastDoubles[0], mLastDoubles[1]);
                });
            }
            else
            {
                ConnectTargets<void(double)>();
                RegisterSlot<void(double)>(mode, [this](double inValue) {
                    mLastDouble = inValue;
                    mHasLastValue = true;
                    EmitToAll<void(double)>(inValue);
                });
                RegisterSlot<void()>("Reemit", [this] {
                    if (mHasLastValue)
                        EmitToAll<void(double)>(mLastDouble);
                });
            }
            return;
        case Family::Logic:
        {
            RequireNoArguments();
            // Resolved once here and copied into the lambdas, so no mode name is compared at each
            // input change.
            const bool isAnd = mode == "And" || mode == "AndVoid";
            const bool isVoid = mode == "AndVoid" || mode == "OrVoid";
            if (isVoid)
                ConnectTargets<void()>();
            else
                ConnectTargets<void(int)>();
            if (mGeneratedSlots == 0)
                KYV_THROW("SignalDispatcher ", mName, ": slot ", mode, " requires a 'nb-generated-slots' attribute");
            if (mTargets.empty())
                KYV_THROW("The SignalDispatcher ", mName, " must have at least one child for slot ", mode);
            const std::string prefix = isAnd ? "And" : "Or";
            for (int i = 0; i < mGeneratedSlots; ++i)
            {
                const auto input = static_cast<std::size_t>(i);
                // Positive means true. The plain slot and its "Not" twin write the same input, so
                // with both in use the latest call wins.
                RegisterSlot<void(int)>(prefix + "_" + std::to_string(i), [this, input, isAnd, isVoid](int inValue) {
                    SetLogicInput(input, inValue > 0, isAnd, isVoid);
                });
                // True for exactly zero. A negative value is therefore false through this slot as
                // well as through the plain one.
                RegisterSlot<void(int)>(prefix + "Not_" + std::to_string(i), [this, input, isAnd, isVoid](int inValue) {
                    SetLogicInput(input, inValue == 0, isAnd, isVoid);
                });
            }
            // One state per input, all false at first, followed by one extra entry for the last
            // output. Two inputs give {0, 0, kNoOutputYet}. SetLogicInput depends on this layout.
            mInputStates.assign(static_cast<std::size_t>(std::max(mGeneratedSlots, 0)), 0);
            mInputStates.push_back(kNoOutputYet);
            return;
        }
        case Family::Reindex:
            // An empty target list is let through here; Reindex then returns false, which keeps
            // the lambdas below from calling front() on an empty vector.
            RequireAtMostOneChild();
            if (mArguments.empty())
                KYV_THROW("SignalDispatcher ", mName, ": must have an \"arguments\" attribute for slot ", mode);
            // The table is checked once at set-up, so that Reindex can convert an entry without
            // checking its form again.
            for (const std::string& item : mArguments)
                if (!IsTableItem(item))
                    KYV_THROW("SignalDispatcher ", mName, ": bad argument \"", item, "\"  for ", mode,
                              ". Expected integer or \"_\".");
            if (mode == "ReindexVoid")
            {
                ConnectTargets<void(int)>();
                RegisterSlot<void(int)>(mode, [this](int inIndex) {
                    int value = 0;
                    // With the table "4,_,0", index 0 sends 4, index 1 sends nothing and index 2
                    // sends 0.
                    if (Reindex(inIndex, false, value))
                        EmitTo<void(int)>(mTargets.front(), value);
                });
            }
            else if (mode == "ReindexInt1")
            {
                ConnectTargets<void(int, int)>();
                RegisterSlot<void(int, int)>(mode, [this](int inIndex, int inValue) {
                    int value = 0;
                    // The first argument is the index and the second passes unchanged: with the
                    // table "4,_,0", (2, 7) becomes (0, 7). The next mode swaps the roles, so
                    // there (7, 2) becomes (7, 0).
                    if (Reindex(inIndex, true, value))
                        EmitTo<void(int, int)>(mTargets.front(), value, inValue);
                });
            }
            else if (mode == "ReindexInt2")
            {
                ConnectTargets<void(int, int)>();
                RegisterSlot<void(int, int)>(mode, [this](int inValue, int inIndex) {
                    int value = 0;
                    if (Reindex(inIndex, false, value))
                        EmitTo<void(int, int)>(mTargets.front(), inValue, value);
                });
            }
            else
            {
                ConnectTargets<void(Str, int)>();
                RegisterSlot<void(Str, int)>(mode, [this](Str inValue, int inIndex) {
                    int value = 0;
                    if (Reindex(inIndex, false, value))
                        EmitTo<void(Str, int)>(mTargets.front(), inValue, value);
                });
            }
            return;
        case Family::Drop:
            RequireNoArguments();
            // Exactly one entry is required, and a placeholder satisfies the count although
            // nothing is then sent to it.
            if (mTargets.size() != 1)
                KYV_THROW("The SignalDispatcher ", mName, " must have exactly one child for slot ", mode);
            ConnectTargets<void()>();
            if (mGeneratedSlots != 0)
                KYV_THROW("SignalDispatcher ", mName, ": slot ", mode, " doesn't use 'nb-generated-slots' attribute.");
            if (mode == "DropInt")
                RegisterSlot<void(int)>(mode, [this](int) { EmitToAll<void()>(); });
            else if (mode == "DropIntInt")
                RegisterSlot<void(int, int)>(mode, [this](int, int) { EmitToAll<void()>(); });
            else if (mode == "DropString")
                RegisterSlot<void(Str)>(mode, [this](Str) { EmitToAll<void()>(); });
            else
                RegisterSlot<void(Str, int)>(mode, [this](Str, int) { EmitToAll<void()>(); });
            return;
    }
}

// Stores one input, recomputes the result over all inputs and emits if the result changed, if none
// was produced yet, or if mAlwaysEvaluate is set. For "And" with two inputs, setting input 0 to
// true sends 0 as the first output, setting input 1 sends 1, and repeating either sends nothing
// more.
void SignalDispatcher::SetLogicInput(std::size_t inInput, bool inTrue, bool inAnd, bool inVoid)
{
    mInputStates[inInput] = inTrue ? 1 : 0;
    // The final entry is the last output, not an input, and must stay out of the evaluation.
    const std::size_t count = mInputStates.size() - 1;
    const auto begin = mInputStates.begin();
    const auto end = begin + static_cast<std::ptrdiff_t>(count);
    const auto isTrue = [](std::int32_t inState) { return inState > 0; };
    const bool result = inAnd ? std::all_of(begin, end, isTrue) : std::any_of(begin, end, isTrue);
    std::int32_t& last = mInputStates.back();
    // kNoOutputYet differs from both 0 and 1, so the first evaluation always gets past this test,
    // even when its result is false.
    if (last != kNoOutputYet && (last != 0) == result && !mAlwaysEvaluate)
        return;
    // Updated before emitting, so a target that calls back into an input during the emission is
    // compared with the new result. It is also updated while disabled, so a change made then is
    // not sent later unless the result changes again or always-evaluate is on.
    last = result ? 1 : 0;
    if (!inVoid)
        EmitToAll<void(int)>(last);
    else if (result)
        EmitToAll<void()>();
}

// Returns true when outValue was set and should be sent. On false outValue is left untouched and
// the caller sends nothing.
bool SignalDispatcher::Reindex(int inIndex, bool inIndexFirst, int& outValue)
{
    const auto index = static_cast<std::int64_t>(inIndex);
    if (index < 0 || static_cast<std::uint64_t>(index) >= mArguments.size() || mTargets.empty())
    {
        CLog::Write("gui", kLogError, "Index ", static_cast<std::uint64_t>(index),
                    " out of range for SignalDispatcher ", mName,
                    inIndexFirst ? " in Reindex_IdxFirst mode." : " in Reindex mode.");
        return false;
    }
    const std::string& item = mArguments[static_cast<std::size_t>(index)];
    // A deliberate gap in the table, so unlike an index out of range it is not logged.
    if (item == "_")
        return false;
    outValue = std::atoi(item.c_str());
    return true;
}

} // namespace Vorlake::JuceVorlakeLib
