/*
 * Turns an index into a typed value and sends it out as a signal, with the list of values read
 * from XML nodes. Create builds one of three converters from the node's tag, then connects its
 * source signal and its target slot when the node names them. An index arrives through a slot,
 * from a bound parameter or from a constant; EmitItem looks up the item at that position and fires
 * the signal that belongs to the converter's type. Signal objects are made on request by name, so
 * a value whose signal nobody asked for goes nowhere. The position of a child in the XML is its
 * index, which the reading, changing and emitting code all share.
 */
#include "actions/DiscreteParamConverter.h"

#include "graphics/AColour.h"
#include "graphics/Gradient.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/SShared.h"
#include "DeclarativeUI/SignalConnector.h"
#include "DeclarativeUI/UIBuilderUtils.h"
#include "DeclarativeUI/XMLUtils.h"

#include "basictools/DiscreteValues.h"
#include "basictools/Exception.h"

#include <cmath>
#include <limits>
#include <utility>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

namespace
{
// One reader serves the three converters: its messages name them all alike.
constexpr const char* kReaderLabel = "[discrete_<signal/param>_converter]";
// Parallel to kTypeCodes: a name and its code are matched by position, so a new type goes at the
// same place in both. "int_int" at position 5 gives ConversionType::IntInt at position 5.
constexpr const char* kTypeNames[] = {"string",  "int",         "color",         "double",  "string_int",
                                      "int_int", "int_int_int", "double_double", "gradient"};
constexpr ConversionType kTypeCodes[] = {
    ConversionType::String,    ConversionType::Int,          ConversionType::Color,
    ConversionType::Double,    ConversionType::StringInt,    ConversionType::IntInt,
    ConversionType::IntIntInt, ConversionType::DoubleDouble, ConversionType::Gradient};

// Both callers test the attribute for null first, so an absent flag keeps its default instead of
// being parsed.
bool ReadBool(const XmlAttribute* inAttribute, const std::string& inContext, SShared& ioShared)
{
    return XMLUtils::ParseBoolAttributeWithConstants(inAttribute, inContext, ioShared.mDoubleConstants,
                                                     ioShared.mStringConstants, ioShared.UsesBraceSyntax());
}

// The limit passed is the largest int, so it narrows nothing; the call is used for its
// required-attribute check and its numeric constants.
std::int32_t ReadInt(const XmlNode& inChild, const char* inName, SShared& ioShared)
{
    return XMLUtils::GetRequiredAttributeWithMax<int>(inName, &inChild, nullptr, ioShared.mDoubleConstants, {},
                                                      std::numeric_limits<int>::max());
}

double ReadDouble(const XmlNode& inChild, const char* inName, SShared& ioShared)
{
    return XMLUtils::GetRequiredAttributeWithMax<double>(inName, &inChild, nullptr, ioShared.mDoubleConstants, {},
                                                         std::numeric_limits<double>::max());
}

// Fills just the fields that inType uses and leaves the others at their defaults. EmitItem must
// read the same fields for the same type, so the two switches change together.
ConverterItem ReadItem(const XmlNode& inChild, ConversionType inType, SShared& ioShared, const std::string& inLabel)
{
    ConverterItem item;
    if (const XmlAttribute* ignore = inChild.first_attribute("ignore");
        ignore != nullptr && ReadBool(ignore, inLabel, ioShared))
    {
        // An ignored child is still returned and stored, so it keeps its place and the children
        // after it keep their indexes. With three children and the second ignored, index 1 emits
        // nothing and index 2 still gives the third.
        item.ignored = true;
        if (inChild.first_attribute("string") != nullptr || inChild.first_attribute("int") != nullptr ||
            inChild.first_attribute("color") != nullptr)
            KYV_THROW(kReaderLabel, " ignored child can't have a value.");
        return item;
    }
    switch (inType)
    {
        case ConversionType::String:
            item.stringValue = XMLUtils::GetRequiredAttribute(ioShared, "string", &inChild, nullptr);
            break;
        case ConversionType::Color:
            // The colour is kept as upper-case hexadecimal text with alpha first, so opaque red is
            // stored as FFFF0000 however the attribute spelled it.
            item.colourValue = AColour::GetRequiredColourAttribute("color", &inChild, nullptr, ioShared, {})
                                   .toDisplayString(true)
                                   .toUpperCase()
                                   .toStdString();
            break;
        case ConversionType::Int:
            item.int1 = ReadInt(inChild, "int", ioShared);
            break;
        case ConversionType::Double:
            item.double1 = ReadDouble(inChild, "double", ioShared);
            break;
        case ConversionType::StringInt:
            item.stringValue = XMLUtils::GetRequiredAttribute(ioShared, "string", &inChild, nullptr);
            item.int1 = ReadInt(inChild, "int", ioShared);
            break;
        case ConversionType::IntInt:
            item.int1 = ReadInt(inChild, "int1", ioShared);
            item.int2 = ReadInt(inChild, "int2", ioShared);
            break;
        case ConversionType::IntIntInt:
            item.int1 = ReadInt(inChild, "int1", ioShared);
            item.int2 = ReadInt(inChild, "int2", ioShared);
            item.int3 = ReadInt(inChild, "int3", ioShared);
            break;
        case ConversionType::DoubleDouble:
            item.double1 = ReadDouble(inChild, "double1", ioShared);
            item.double2 = ReadDouble(inChild, "double2", ioShared);
            break;
        case ConversionType::Gradient:
        {
            // The stops are parsed and then written back as text, so the item holds the form that
            // StopsText produces and not the attribute's own spelling. It shares colourValue with
            // the Color type.
            Gradient gradient;
            gradient.mStops = Gradient::ReadColourStops(
                XMLUtils::GetRequiredAttribute(ioShared, "gradient", &inChild, nullptr), &ioShared);
            item.colourValue = gradient.StopsText();
            break;
        }
    }
    return item;
}

template <class Sig, class... Args>
void EmitIfAny(const std::unique_ptr<SignalOf<Sig>>& inSignal, Args&&... inArgs)
{
    // The holder stays null until Offer creates the signal, which makes an unrequested signal a
    // normal case and not an error.
    if (inSignal != nullptr)
        (*inSignal)(std::forward<Args>(inArgs)...);
}
} // namespace

// -- Reading ----------------------------------------------------------------------------

void DiscreteSignalConverter::GetTypeAndChildrenInfo(const XmlNode& inNode, SShared& ioShared,
                                                     const std::string& inLabel, ConversionType& outType,
                                                     std::vector<ConverterItem>& outItems)
{
    // Items from an earlier call are dropped before anything can throw. outType is written only
    // once a name matches, so the caller's value survives an unknown type.
    outItems.clear();
    const XmlAttribute* typeAttribute = inNode.first_attribute("type");
    if (typeAttribute == nullptr)
        XMLUtils::ThrowRequiredAttribute("type", {});
    const std::string type(XmlValue(typeAttribute));
    // The comparison is exact, including case: "int" is found, "Int" ends in the exception below.
    bool found = false;
    for (std::size_t i = 0; i < std::size(kTypeNames) && !found; ++i)
        if (type == kTypeNames[i])
        {
            outType = kTypeCodes[i];
            found = true;
        }
    if (!found)
        KYV_THROW(kReaderLabel, " Unknown type ", type);
    const ConversionType read = outType;
    // Items are appended in the order in which the child nodes are handed over, and that order
    // defines the indexes used from here on.
    UIBuilderUtils::ExpandTemplateNodes(
        &inNode, ioShared, "child",
        [&](const XmlNode& inChild) { outItems.push_back(ReadItem(inChild, read, ioShared, inLabel)); }, 0);
}

// These names must stay equal to the ones RegisterSignalImpl offers, because ConnectTargetSlot
// looks up the converter's own signal by this text. The empty string after the switch covers a
// value outside the enumeration.
const char* DiscreteSignalConverter::GetSignalName(ConversionType inType)
{
    switch (inType)
    {
        case ConversionType::String:
            return "StringChanged";
        case ConversionType::Color:
            return "ColorChanged";
        case ConversionType::Int:
            return "IntChanged";
        case ConversionType::Double:
            return "DoubleChanged";
        case ConversionType::StringInt:
            return "StringIntChanged";
        case ConversionType::IntInt:
            return "IntIntChanged";
        case ConversionType::IntIntInt:
            return "IntIntIntChanged";
        case ConversionType::DoubleDouble:
            return "DoubleDoubleChanged";
        case ConversionType::Gradient:
            return "GradientChanged";
    }
    return "";
}

std::unique_ptr<ISmartComponentListener> DiscreteSignalConverter::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                                         const std::string& inTitle,
                                                                         const std::string& inTag)
{
    // The two preset locals are filled by GetTypeAndChildrenInfo in the branches that call it; the
    // constant converter reads its node by itself.
    SShared& shared = ioBuilder.GetShared();
    std::unique_ptr<DiscreteSignalConverter> converter;
    ConversionType type = ConversionType::String;
    std::vector<ConverterItem> items;
    if (inTag == "discrete_param_converter")
    {
        const ParametersAttributes params = ReadParametersAttributes(&inNode, inTitle, shared);
        GetTypeAndChildrenInfo(inNode, shared, inTag, type, items);
        const std::vector<int> ids = params.IdsWithMainFirst();
        // The converter binds to one parameter, the first of the ordered ids. With no ids it gets
        // -1, which its constructor then uses for the controller lookup.
        auto bound = std::make_unique<DiscreteParamConverter>(inTitle, &ioBuilder, ids.empty() ? -1 : ids.front(), type,
                                                              std::move(items));
        if (const XmlAttribute* flag = inNode.first_attribute("signal_on_param_changed"))
            bound->mSignalOnParamChanged = ReadBool(flag, inTitle, shared);
        converter = std::move(bound);
    }
    else if (inTag == "discrete_constant_converter")
        converter = DiscreteConstantConverter::Create(inNode, inTitle, shared);
    else
    {
        GetTypeAndChildrenInfo(inNode, shared, inTag, type, items);
        converter = std::make_unique<DiscreteSignalConverter>(inTitle, type, std::move(items));
    }

    std::string signal;
    std::string source;
    // A null result skips the connection, so a converter may be built without a source, and
    // likewise without a target below. A connection that was asked for and fails throws, and the
    // unique_ptr then destroys the half-connected converter.
    if (Signals* sourceSignals = shared.ReadSignalAttributes(&inNode, signal, source))
        if (!converter->ConnectSourceSignal(*sourceSignals, signal))
            KYV_THROW("Cannot connect signal ", signal, " from component (", source, ") to discrete converter (",
                      inTitle, ")");
    std::string slot;
    std::string target;
    if (Slots* targetSlots = shared.ReadSlotAttributes(&inNode, slot, target))
        if (!converter->ConnectTargetSlot(*targetSlots, slot))
            KYV_THROW("Cannot connect discrete converter (", inTitle, ") to slot ", slot, " for component (", target,
                      ")");
    return converter;
}

// -- Signal converter -------------------------------------------------------------------

DiscreteSignalConverter::DiscreteSignalConverter(const std::string& inTitle, ConversionType inType,
                                                 std::vector<ConverterItem> inItems)
    : ISmartComponentListener(inTitle), mType(inType), mItems(std::move(inItems))
{
    // Convert emits the one item at the given index. ConvertVoid has no index to go by and emits
    // the whole list in order: three items give three signals, for 0, 1 and 2.
    RegisterSlot<void(int)>("Convert", [this](int inIndex) { EmitItem(inIndex); });
    RegisterSlot<void()>("ConvertVoid", [this] {
        for (int i = 0; i < static_cast<int>(mItems.size()); ++i)
            EmitItem(i);
    });
    // The signature of ChangeChildValue depends on the type, and types other than String, Color
    // and Int do not get the slot. The value comes first and the index second, the reverse of the
    // method's own order: (7, 2) on an Int converter sets item 2 to 7.
    if (mType == ConversionType::String || mType == ConversionType::Color)
        RegisterSlot<void(const std::string&, int)>("ChangeChildValue", [this](const std::string& inText, int inIndex) {
            ChangeChildValue(inIndex, inText, 0);
        });
    else if (mType == ConversionType::Int)
        RegisterSlot<void(int, int)>("ChangeChildValue",
                                     [this](int inValue, int inIndex) { ChangeChildValue(inIndex, {}, inValue); });
    // Any value above zero disables, while zero and negative values enable: 1 gives mEnabled =
    // false, 0 gives true.
    RegisterSlot<void(int)>("SetDisabled", [this](int inValue) { mEnabled = inValue <= 0; });
}

DiscreteSignalConverter::~DiscreteSignalConverter()
{
    // The slots hold lambdas that capture this, so incoming connections are cut while the members
    // they use still exist.
    DisconnectIncomingConnections();
}

template <class Sig>
bool DiscreteSignalConverter::Offer(const std::string& inName, const char* inOwnName,
                                    std::unique_ptr<SignalOf<Sig>>& ioHolder)
{
    // A mismatch returns false without touching the holder, which lets RegisterSignalImpl try one
    // name after another.
    if (inName != inOwnName)
        return false;
    // The holder owns the signal and the registry gets a plain pointer to it, so the object has to
    // stay in the holder for as long as it is registered.
    ioHolder = std::make_unique<SignalOf<Sig>>();
    RegisterSignal<Sig>(inName, ioHolder.get());
    return true;
}

bool DiscreteSignalConverter::RegisterSignalImpl(const std::string& inName)
{
    // The chain stops at the first match, so one call creates at most one signal. A name of
    // another type is accepted too, but EmitItem fires by mType: IntChanged on a Color converter
    // stays silent.
    return Offer(inName, "DoubleChanged", mDoubleChanged) ||
           Offer(inName, "DoubleDoubleChanged", mDoubleDoubleChanged) ||
           Offer(inName, "IntIntChanged", mIntIntChanged) || Offer(inName, "IntIntIntChanged", mIntIntIntChanged) ||
           Offer(inName, "StringIntChanged", mStringIntChanged) || Offer(inName, "StringChanged", mStringChanged) ||
           Offer(inName, "ColorChanged", mColorChanged) || Offer(inName, "GradientChanged", mGradientChanged) ||
           Offer(inName, "IntChanged", mIntChanged);
}

bool DiscreteSignalConverter::ConnectSourceSignal(Signals& ioSource, const std::string& inSignalName)
{
    // The source signal's signature decides the slot: one without arguments goes to ConvertVoid,
    // others go to Convert, which takes the index. An unregistered name throws here, whereas a
    // failed connection is reported by the return value.
    RegistryEntry entry;
    if (!ioSource.GetSignal(inSignalName, entry))
        KYV_THROW("this signal is not registered: ", inSignalName);
    return SignalConnector(&ioSource, this)
        .Connect(inSignalName, entry.mSignature == e_void_void ? "ConvertVoid" : "Convert");
}

bool DiscreteSignalConverter::ConnectTargetSlot(Slots& ioTarget, const std::string& inSlotCall)
{
    return SignalConnector(this, &ioTarget).Connect(GetSignalName(mType), inSlotCall);
}

void DiscreteSignalConverter::ChangeChildValue(int inIndex, const std::string& inText, int inValue)
{
    // The index comes from another widget's signal: one outside the items
    // changes nothing.
    if (inIndex < 0 || inIndex >= static_cast<int>(mItems.size()))
        return;
    // Only the stored item changes; nothing is emitted. The new value goes out the next time this
    // index is converted.
    ConverterItem& item = mItems[static_cast<std::size_t>(inIndex)];
    if (mType == ConversionType::String)
        item.stringValue = inText;
    else if (mType == ConversionType::Color)
        item.colourValue = inText;
    else
        item.int1 = inValue;
}

void DiscreteSignalConverter::EmitItem(int inIndex)
{
    // A String converter without items passes on the index itself as text, so 3 becomes "3". This
    // has to precede the range check, which turns away every index when the list is empty.
    if (mItems.empty() && mType == ConversionType::String)
        EmitIfAny(mStringChanged, std::to_string(inIndex));
    if (inIndex < 0 || inIndex >= static_cast<int>(mItems.size()))
        return;
    const ConverterItem& item = mItems[static_cast<std::size_t>(inIndex)];
    if (item.ignored || !mEnabled)
        return;
    switch (mType)
    {
        case ConversionType::String:
            EmitIfAny(mStringChanged, item.stringValue);
            break;
        case ConversionType::Color:
            EmitIfAny(mColorChanged, item.colourValue);
            break;
        // Gradient text lives in colourValue, where ReadItem put it, but leaves through a signal
        // of its own.
        case ConversionType::Gradient:
            EmitIfAny(mGradientChanged, item.colourValue);
            break;
        case ConversionType::Int:
            EmitIfAny(mIntChanged, item.int1);
            break;
        case ConversionType::Double:
            EmitIfAny(mDoubleChanged, item.double1);
            break;
        case ConversionType::StringInt:
            EmitIfAny(mStringIntChanged, item.stringValue, item.int1);
            break;
        case ConversionType::IntInt:
            EmitIfAny(mIntIntChanged, item.int1, item.int2);
            break;
        case ConversionType::IntIntInt:
            EmitIfAny(mIntIntIntChanged, item.int1, item.int2, item.int3);
            break;
        case ConversionType::DoubleDouble:
            EmitIfAny(mDoubleDoubleChanged, item.double1, item.double2);
            break;
    }
}

// -- Parameter converter ----------------------------------------------------------------

DiscreteParamConverter::DiscreteParamConverter(const std::string& inTitle, IViewControllerGenerator* inGenerator,
                                               int inParamId, ConversionType inType, std::vector<ConverterItem> inItems)
    : IViewControlled(inGenerator, {inParamId}, nullptr), DiscreteSignalConverter(inTitle, inType, std::move(inItems)),
      mParamId(inParamId)
{
    IBoundParameterController& controller = GetParameterController(mParamId);
    const int count = CheckDiscreteParameter(mParamId);
    // Without children, an Int or String converter builds its list from the parameter: a count of
    // 3 gives the integers 0, 1 and 2, or the three value names. An item beyond the end of the
    // names keeps its default text. Other types have no such fallback and go on with an empty
    // list.
    if (mItems.empty() && (mType == ConversionType::Int || mType == ConversionType::String))
    {
        const std::vector<std::string> names = controller.GetDiscreteValueNames();
        for (int i = 0; i < count; ++i)
        {
            ConverterItem& item = mItems.emplace_back();
            if (mType == ConversionType::Int)
                item.int1 = i;
            else if (static_cast<std::size_t>(i) < names.size())
                item.stringValue = names[static_cast<std::size_t>(i)];
        }
    }
    // Done after the fallback above, so that the count handed over is that of the finished list,
    // whether read or generated.
    CheckDiscreteValueCount(mParamId, static_cast<int>(mItems.size()));
    RegisterSlot<void(int)>("SetParamValue", [this](int inIndex) { SetParamIndex(inIndex); });
    // One slot without arguments per value, for sources that carry no index: a count of 3 gives
    // SetParamValue_0 to SetParamValue_2. The lambda copies i, since the loop variable is gone by
    // the time the slot is called.
    for (int i = 0; i < count; ++i)
        RegisterSlot<void()>("SetParamValue_" + std::to_string(i), [this, i] { SetParamIndex(i); });
    RegisterSlot<void()>("ConvertAndSignalParam", [this] { ConvertAndSignalParam(); });
}

DiscreteParamConverter::~DiscreteParamConverter() = default;

void DiscreteParamConverter::ConvertAndSignalParam()
{
    IBoundParameterController& controller = GetParameterController(mParamId);
    const int count = controller.GetDiscreteValueCount();
    int index = 0;
    if (count > 0)
    {
        // Splits the normalised range into equal steps, one per value. With a count of 4, 0.3
        // gives 1.2 and so index 1, 0.5 gives 2, and 1.0 gives 4, which the clamp below brings
        // back to 3.
        const float scaled = std::trunc(static_cast<float>(count) * controller.GetNormalizedValue());
        // Casting a float that int can't hold is undefined, so the range is tested first; NaN
        // fails both comparisons and leaves the index at 0. The upper test is strict because the
        // largest int rounds up to 2147483648 as a float.
        if (scaled >= static_cast<float>(std::numeric_limits<int>::min()) &&
            scaled < static_cast<float>(std::numeric_limits<int>::max()))
            index = std::clamp(static_cast<int>(scaled), 0, count - 1);
    }
    EmitItem(index);
}

void DiscreteParamConverter::SetParamIndex(int inIndex)
{
    // The limit is the parameter's current count, asked for on each call, and not the number of
    // items. An index outside it leaves the parameter unchanged.
    const int count = GetParameterController(mParamId).GetDiscreteValueCount();
    if (inIndex < 0 || inIndex >= count)
        return;
    const float value = NormalisedOfItem(inIndex, count);
    SetParamNormalizedValue(mParamId, value, true);
}

void DiscreteParamConverter::UpdateViewFromModel(int /*inParamId*/)
{
    // The id is ignored because this converter is registered for a single parameter. With the flag
    // off, a parameter change emits nothing by itself, and the ConvertAndSignalParam slot remains
    // the way to ask for the current value.
    if (mSignalOnParamChanged)
        ConvertAndSignalParam();
}

void DiscreteParamConverter::OnAllGUILoaded()
{
    // Goes through the same path as a parameter change, so mSignalOnParamChanged also decides
    // whether the initial value is sent.
    UpdateViewFromModel(mParamId);
}

// -- Constant converter -----------------------------------------------------------------

std::unique_ptr<DiscreteConstantConverter>
DiscreteConstantConverter::Create(const XmlNode& inNode, const std::string& inTitle, SShared& ioShared)
{
    ConversionType type = ConversionType::String;
    std::vector<ConverterItem> items;
    GetTypeAndChildrenInfo(inNode, ioShared, "discrete_constant_converter", type, items);
    // The size must be taken before the items are moved into the converter, since the vector can't
    // be relied on to hold them afterwards.
    const int maximum = static_cast<int>(items.size());
    auto converter = std::make_unique<DiscreteConstantConverter>(inTitle, type, std::move(items));
    const int constant = XMLUtils::GetRequiredAttributeWithMax<int>("constant", &inNode, nullptr,
                                                                    ioShared.mDoubleConstants, inTitle, maximum);
    // Zero is accepted, being the index of the first item.
    if (constant < 0)
        KYV_THROW(inTitle, ": attribute ", "constant", " must be positive.");
    converter->mConstantIndex = constant;
    return converter;
}

bool DiscreteConstantConverter::ConnectTargetSlot(Slots& ioTarget, const std::string& inSlotCall)
{
    // The connection comes first because a constant has no later change to announce: this emission
    // is what delivers the value to the slot, and sent earlier it would miss it.
    const bool connected = DiscreteSignalConverter::ConnectTargetSlot(ioTarget, inSlotCall);
    EmitItem(mConstantIndex);
    return connected;
}

} // namespace Vorlake::JuceVorlakeLib
