/*
 * Reads an "expression" node, keeps its arguments in a store by name and evaluates the text
 * against that store. Create sorts the attributes and children into parameter bindings, plain
 * values and references to other expressions. The constructor seeds the store and registers the
 * slots, and OnAllGUILoaded completes the links that need the other actions and components to
 * exist. From then on a parameter change, a signal or another expression's result writes to the
 * store, and a write that changes something evaluates again if mEvaluateOnChange is set. Evaluate
 * emits "Result" and then hands the value to the dependent expressions, which may evaluate in
 * turn.
 */
#include "actions/Expression.h"

#include "DeclarativeUI/Builder/ControllerExtensions.h"
#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/SShared.h"
#include "DeclarativeUI/SignalConnector.h"
#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeUI/UIBuilderUtils.h"
#include "DeclarativeUI/XMLUtils.h"

#include "basictools/Exception.h"
#include "basictools/Log.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

namespace
{
// The position in the table is the returned type, so its order must match the constants of
// ExpressionType: "double" is found at 2, which is ExpressionType::Double. The match is exact and
// case-sensitive, and another name throws.
std::int32_t TypeFromName(std::string_view inName)
{
    static const char* const kNames[] = {"bool", "int", "double", "string"};
    for (std::int32_t i = 0; i < 4; ++i)
        if (inName == kNames[i])
            return i;
    KYV_THROW("[Expression] Invalid type ", inName);
}

// x truncated toward zero as an int. A NaN gives 0 (as it gives false to a
// "bool" result) and values beyond the int range the nearest end: casting them
// is undefined, and a division by zero upstream must not make a result of it.
int TruncateToInt(double inValue)
{
    if (std::isnan(inValue))
        return 0;
    // The range tests come before the cast. Both int limits are exactly representable as double,
    // so a value that passes them fits: 2147483646.9 truncates to 2147483646, while 3e9 stops here
    // at 2147483647.
    if (inValue >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (inValue <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(std::trunc(inValue));
}

// Fixed notation with six decimals, so 0.5 becomes "0.500000". Numbers that differ only beyond the
// sixth decimal give the same text, and SetString then reports no change.
std::string PrintF(double inValue)
{
    char text[64];
    std::snprintf(text, sizeof text, "%f", inValue);
    return text;
}

// The operand of a function in an argument value: the text between the
// function's opening bracket and the value's first ")".
bool FindFunction(const std::string& inValue, std::string_view inFunction, std::string& outOperand)
{
    const std::size_t start = inValue.find(inFunction);
    const std::size_t close = inValue.find(')');
    if (start == std::string::npos || close == std::string::npos)
        return false;
    // For "normVal(gain)" the operand starts at 8 and the bracket is at 12, which gives "gain".
    // With "normVal()" both are 8, and the operand is empty although the function counts as found.
    // The test also keeps the unsigned subtraction from wrapping when a ")" stands before the
    // function.
    const std::size_t from = start + inFunction.size();
    outOperand = close > from ? inValue.substr(from, close - from) : std::string();
    return true;
}
} // namespace

// -- Argument store -------------------------------------------------------------------

bool ExpressionArgumentStore::SetInt(const std::string& inName, int inValue)
{
    // A string expression keeps its arguments as text, so 3 is stored as "3" here and as
    // "3.000000" through SetDouble.
    if (mStringMode)
        return SetString(inName, std::to_string(inValue));
    return SetDouble(inName, static_cast<double>(inValue));
}

bool ExpressionArgumentStore::SetDouble(const std::string& inName, double inValue)
{
    if (mStringMode)
        return SetString(inName, PrintF(inValue));
    // A new name is entered as 0.0 first, so that Find has an entry to return. As a result,
    // setting 0 on an unknown name creates it but returns false, and the caller does not evaluate
    // for it.
    if (!mNumbers.Contains(inName))
        mNumbers.Assign(inName, 0.0);
    const double stored = *mNumbers.Find(inName);
    // Equal values, and a NaN over a NaN, are no change. A stored NaN gives
    // way to the next number: were it never "different", an argument that
    // once received a NaN (0 / 0 upstream) would ignore its source for good.
    if (stored == inValue || (std::isnan(stored) && std::isnan(inValue)))
        return false;
    mNumbers.Assign(inName, inValue);
    return true;
}

bool ExpressionArgumentStore::SetString(const std::string& inName, const std::string& inValue)
{
    // The lookup creates a missing name with an empty text. A first empty value therefore leaves
    // the entry in place and reports no change.
    std::string& stored = mTexts[inName];
    if (stored == inValue)
        return false;
    stored = inValue;
    return true;
}

// -- Reading --------------------------------------------------------------------------

std::unique_ptr<Expression> Expression::Create(UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle)
{
    SShared& shared = ioBuilder.GetShared();
    const std::string text = shared.ExpandConstants(GetRequiredAttribute(&inNode, "evaluate"));
    const std::int32_t type = TypeFromName(GetRequiredAttribute(&inNode, "type"));
    const bool stringResult = type == ExpressionType::String;
    ParameterArguments parameters;
    ValueArguments values;
    std::vector<std::pair<std::string, std::string>> references;
    for (const XmlAttribute* attribute = inNode.first_attribute(); attribute != nullptr;
         attribute = attribute->next_attribute())
    {
        const std::string name(attribute->name(), attribute->name_size());
        // These attributes configure the action itself; the others are arguments, with the
        // attribute name as the name used in the expression.
        if (name == "evaluate" || name == "type" || name == "evaluate-on-change" || name == "title" || name == "dest" ||
            name == "slot")
            continue;
        const std::string raw(XmlValue(attribute));
        const std::string value = shared.ExpandConstants(raw);
        std::string operand;
        std::int32_t kind = -1;
        // The first function that matches decides the kind, with the numbers
        // RefreshParameterArguments tests later. "dataVal(" is recognised just for a string
        // result, because a block is read as text and has no numeric form here.
        if (FindFunction(value, "normVal(", operand))
            kind = 0;
        else if (FindFunction(value, "mappedVal(", operand))
            kind = 1;
        else if (stringResult && FindFunction(value, "dataVal(", operand))
            kind = 2;
        if (kind >= 0)
        {
            bool internal = false;
            const int id = ResolveParamId(inTitle, shared, operand, internal);
            if (id == -1)
                KYV_THROW("[Expression] Unknown parameter in attribute", value);
            // The parameter is still given by its id at this point; the constructor replaces the
            // id with an index once the bindings exist.
            parameters[name] = ExpressionParameterArgument{id, kind};
            continue;
        }
        if (FindFunction(value, "exprVal(", operand))
        {
            // The pair holds the title of the source expression first, then the argument it feeds.
            // The title is looked up in OnAllGUILoaded, so the source may be created after this
            // expression.
            references.emplace_back(operand, name);
            continue;
        }
        if (values.count(name) != 0)
            KYV_THROW("attribute ", name, " is defined several times");
        ExpressionArgument argument;
        if (stringResult)
        {
            argument.mText = value;
            argument.mType = ExpressionType::String;
        }
        else
        {
            // The Int type does not round the number: the constructor stores it through SetDouble,
            // so an attribute of "0.5" stays 0.5. The type selects a slot for a signal source, and
            // a plain attribute has none.
            argument.mNumber = ArithmeticExpression::Evaluate(raw, shared.mDoubleConstants);
            argument.mType = ExpressionType::Int;
        }
        values[name] = argument;
    }
    UIBuilderUtils::ForEachChildNode(
        &inNode, shared,
        [&](const XmlNode& inChild) {
            const std::string name(XmlName(&inChild));
            ExpressionArgument argument;
            const XmlAttribute* typeAttribute = inChild.first_attribute("type");
            // Without a "type", a child follows the result: string for a string expression, int
            // for the others. Without a "default" it starts as 0 or as an empty text.
            argument.mType = typeAttribute != nullptr ? TypeFromName(XmlValue(typeAttribute))
                                                      : (stringResult ? ExpressionType::String : ExpressionType::Int);
            if (const XmlAttribute* initial = inChild.first_attribute("default"))
            {
                if (argument.mType == ExpressionType::String)
                    argument.mText = shared.ExpandConstants(std::string(XmlValue(initial)));
                else
                    argument.mNumber = ArithmeticExpression::Evaluate(XmlValue(initial), shared.mDoubleConstants);
            }
            argument.mSource = XMLUtils::GetStringAttribute("src", &inChild, nullptr, "");
            argument.mSignal = XMLUtils::GetStringAttribute("signal", &inChild, nullptr, "");
            // Each child is added to the same table as the plain attributes, so this also rejects
            // two children of the same name.
            if (values.count(name) != 0)
                KYV_THROW("Argument ", name, " is already defined. Remove it from the standard value attributes");
            values[name] = argument;
        },
        0);
    auto expression = std::make_unique<Expression>(inTitle, &ioBuilder, text, type, std::move(parameters),
                                                   std::move(values), std::move(references), &shared);
    if (const XmlAttribute* onChange = inNode.first_attribute("evaluate-on-change"))
        expression->mEvaluateOnChange = ParseBoolAttribute(XmlValue(onChange), "expression", "evaluate-on-change");
    std::string slot;
    std::string target;
    if (Slots* destination = shared.ReadSlotAttributes(&inNode, slot, target))
    {
        // The connection can be made here because the constructor has already registered "Result".
        // Its signature follows the expression's type, and a slot the connector can't link to it
        // is reported as an error.
        SignalConnector connector(expression.get(), destination);
        if (!connector.Connect("Result", slot))
            KYV_THROW("Cannot connect expression (", inTitle, ") to slot ", slot, " for component (", target, ")");
    }
    return expression;
}

Expression::Expression(const std::string& inTitle, IViewControllerGenerator* inGenerator, std::string inText,
                       std::int32_t inType, ParameterArguments inParameters, ValueArguments inValues,
                       std::vector<std::pair<std::string, std::string>> inReferences, SShared* inShared)
    : ISmartComponentListener(inTitle), IViewControlled(inGenerator, std::vector<int>{}, nullptr),
      mText(std::move(inText)), mType(inType), mParameters(std::move(inParameters)), mValues(std::move(inValues)),
      mStore(inType == ExpressionType::String), mReferences(std::move(inReferences)), mShared(inShared)
{
    // The base class was constructed with an empty parameter list; the bindings are made here from
    // the ids collected by Create, and not at all when no argument uses a parameter.
    std::vector<int> ids;
    for (const auto& entry : mParameters)
        ids.push_back(entry.second.mParam);
    if (!ids.empty())
        InitParamController(ids);
    // One signal is registered under the name "Result", chosen by type. A bool result shares the
    // int signal and is sent as 0 or 1.
    if (mType == ExpressionType::String)
        RegisterSignal<void(const std::string&)>("Result", &mResultString);
    else if (mType == ExpressionType::Double)
        RegisterSignal<void(double)>("Result", &mResultDouble);
    else
        RegisterSignal<void(int)>("Result", &mResultInt);
    // The checks must come before the index is written, since GetParameterController is called
    // with the id. Afterwards mParam is a position in GetEntries(): with entries for ids 40 and
    // 52, an argument on 52 ends up with 1.
    for (auto& [name, argument] : mParameters)
    {
        auto* data = dynamic_cast<IDataParameterController*>(&GetParameterController(argument.mParam));
        // By the parameter's kind: a data parameter whose block is still
        // empty is a data all the same.
        const bool isData = data != nullptr && data->IsDataParameter();
        if (argument.mKind == 2 && !isData)
            KYV_THROW("[Expression] Parameter ", name, " has been defined as a data but is not actually a data.");
        if (argument.mKind != 2 && isData)
            KYV_THROW("[Expression] Parameter ", name, " has been not defined as a data but is actually a data.");
        for (std::size_t i = 0; i < GetEntries().size(); ++i)
            if (GetEntries()[i].mParamId == argument.mParam)
            {
                argument.mParam = static_cast<std::int32_t>(i);
                break;
            }
    }
    // The constants go in before the arguments. The assignment replaces the whole table, so done
    // later it would erase the arguments; in this order an argument with the name of a constant
    // overrides it for this expression.
    if (mType == ExpressionType::String)
        mStore.mTexts = inShared->mStringConstants;
    else
        mStore.mNumbers = inShared->mDoubleConstants;
    for (const auto& [name, argument] : mValues)
    {
        if (argument.mType == ExpressionType::String)
            mStore.SetString(name, argument.mText);
        else
            mStore.SetDouble(name, argument.mNumber);
        // Each slot captures its own copy of the name, as the slots live on after this loop.
        const std::string key = name;
        // The slots evaluate only after a real change, so a source that repeats its value causes
        // no new "Result". In a string expression the two numeric slots store their value as text.
        RegisterSlot<void(int)>("SetInt_" + name, [this, key](int inValue) {
            if (mStore.SetInt(key, inValue))
                EvaluateIfEnabled();
        });
        RegisterSlot<void(double)>("SetDouble_" + name, [this, key](double inValue) {
            if (mStore.SetDouble(key, inValue))
                EvaluateIfEnabled();
        });
        if (mType == ExpressionType::String)
            RegisterSlot<void(const std::string&)>("SetString_" + name, [this, key](const std::string& inValue) {
                if (mStore.SetString(key, inValue))
                    EvaluateIfEnabled();
            });
    }
    // Unlike the argument slots, this one evaluates even when "evaluate-on-change" is off, and is
    // then the way to trigger a result by signal.
    RegisterSlot<void()>("Evaluate", [this] { Evaluate(); });
    // A placeholder, so that the name is defined if something evaluates the expression before
    // OnAllGUILoaded reads the parameters.
    for (const auto& entry : mParameters)
        mStore.SetDouble(entry.first, 0.0);
    // Comes after the loop that registers the slots, because a connection looks its slot up by
    // name.
    for (const auto& [name, argument] : mValues)
        CreateSignalConnection(name, argument, false);
}

void Expression::CreateSignalConnection(const std::string& inName, const ExpressionArgument& inArgument, bool inFinal)
{
    if (inArgument.mSource.empty() || inArgument.mSignal.empty())
        return;
    Signals* source = nullptr;
    // A component is preferred to an action of the same title.
    if (const auto component = mShared->mComponents.find(inArgument.mSource); component != mShared->mComponents.end())
        source = component->second;
    else if (const auto action = mShared->mActions.find(inArgument.mSource); action != mShared->mActions.end())
    {
        source = dynamic_cast<Signals*>(action->second);
        if (source == nullptr)
            KYV_THROW("[Expression] Action  ", inArgument.mSource, " does not send signals");
    }
    if (source == nullptr)
    {
        if (inFinal)
            KYV_THROW("[Expression] no component nor action found under the name ", inArgument.mSource);
        // The source may simply not be created yet. The argument is kept for the final pass, where
        // a title that is still missing is an error.
        mDeferred[inName] = inArgument;
        return;
    }
    // The argument's type, not the expression's, selects the slot: an argument "x" of type double
    // is connected to "SetDouble_x".
    const char* prefix = inArgument.mType == ExpressionType::Double   ? "SetDouble_"
                         : inArgument.mType == ExpressionType::Int    ? "SetInt_"
                         : inArgument.mType == ExpressionType::String ? "SetString_"
                                                                      : nullptr;
    if (prefix == nullptr)
        return; // a "bool" argument is never connected
    SignalConnector connector(source, this);
    if (!connector.Connect(inArgument.mSignal, prefix + inName))
        KYV_THROW("[Expression] Cannot connect signal ", inArgument.mSignal, " from source ", inArgument.mSource);
}

// -- Evaluation -----------------------------------------------------------------------

void Expression::OnAllGUILoaded()
{
    std::vector<int> ids;
    for (const ParamControllerEntry& entry : GetEntries())
        ids.push_back(entry.mParamId);
    // This fills the store without evaluating, so the expression does not run once for each
    // parameter.
    for (const int id : ids)
        RefreshParameterArguments(id);
    for (const auto& [sourceTitle, argument] : mReferences)
    {
        const auto found = mShared->mActions.find(sourceTitle);
        if (found == mShared->mActions.end() || found->second == nullptr)
            KYV_THROW("[Expression] Expression ", sourceTitle, " not found");
        auto* source = dynamic_cast<Expression*>(found->second);
        if (source == nullptr)
            KYV_THROW("[Expression] ISmartComponentListener ", sourceTitle, " is not an expression");
        // Once registered, the source runs again to hand its current value to the new dependent. A
        // source with "evaluate-on-change" off is not run, and the argument waits for its next
        // evaluation.
        source->mDependents.emplace_back(this, argument);
        if (source->mEvaluateOnChange)
            source->Evaluate();
    }
    const ValueArguments deferred = std::move(mDeferred);
    // A moved-from map is valid but its content is unspecified, hence the explicit clear.
    mDeferred.clear();
    for (const auto& [name, argument] : deferred)
        CreateSignalConnection(name, argument, true);
    EvaluateIfEnabled();
}

void Expression::UpdateViewFromModel(int inParamId)
{
    RefreshParameterArguments(inParamId);
    EvaluateIfEnabled();
}

void Expression::RefreshParameterArguments(int inParamId)
{
    // The loop goes on after a match, since several arguments can read one parameter, for example
    // one normalised and one mapped.
    for (const auto& [name, argument] : mParameters)
    {
        const ParamControllerEntry& entry = GetEntries().at(static_cast<std::size_t>(argument.mParam));
        if (entry.mParamId != inParamId || !entry.mController)
            continue;
        IBoundParameterController& controller = *entry.mController;
        if (argument.mKind == 0)
            mStore.SetDouble(name, controller.GetNormalizedValue());
        else if (argument.mKind == 2)
        {
            const auto* data = dynamic_cast<const IDataParameterController*>(&controller);
            std::string text;
            if (data != nullptr)
            {
                // Up to the first zero byte: the blocks are padded with zeros
                // to their size, and a text with the padding would never equal
                // the name it holds.
                const std::vector<std::uint8_t> block = data->GetData();
                text.assign(block.begin(), std::find(block.begin(), block.end(), std::uint8_t{0}));
            }
            // The remaining branches serve the mapped kind: the display text in a string
            // expression, the index of a discrete parameter, or else the value in the parameter's
            // own range. A parameter without a mapping gives its normalised value.
            mStore.SetString(name, text);
        }
        else if (mType == ExpressionType::String)
            mStore.SetString(name, controller.GetValueText());
        else if (controller.IsDiscrete())
            mStore.SetInt(name, controller.GetDiscreteIndex());
        else
        {
            const MappingTools::ParamMapping* mapping = controller.GetMapping();
            const float normalized = controller.GetNormalizedValue();
            mStore.SetDouble(name, mapping != nullptr ? mapping->ToValue(normalized) : normalized);
        }
    }
}

void Expression::EvaluateIfEnabled()
{
    if (mEvaluateOnChange)
        Evaluate();
}

void Expression::Evaluate()
{
    // If A feeds B and B feeds A, evaluating A reaches A again through B. The inner call returns
    // here: A has stored B's new value but does not use it until its next evaluation. The message
    // is written once per expression, so a cycle does not flood the log.
    if (mEvaluating)
    {
        if (!mCycleLogged)
            CLog::Write("gui", kLogError, "[Expression]", GetListenerName(),
                        " is part of a cycle of expressions through exprVal(: the cycle is cut here");
        mCycleLogged = true;
        return;
    }
    mEvaluating = true;
    // A failure is logged and ends here, so it does not reach the signal or parameter change that
    // caused the evaluation, and the flag below is still cleared. Without that, the expression
    // would take each later call for a cycle.
    try
    {
        if (mType == ExpressionType::String)
        {
            const std::string result = ExpandStringConstants(mText, mStore.mTexts);
            mResultString(result);
            // The loop runs over a copy, because a delivery can run other expressions and
            // receivers, and an addition to the list meanwhile would invalidate the iteration.
            for (auto& [dependent, name] : std::vector(mDependents))
                Deliver(*dependent, name, 0.0, result);
        }
        else
        {
            // For a bool result a value above zero counts as true: 0.3 sends 1, while -1 and NaN
            // send 0. An int result drops the fraction, so 2.7 sends 2.
            const double x = ArithmeticExpression::Evaluate(mText, mStore.mNumbers);
            if (mType == ExpressionType::Bool)
                mResultInt(x > 0.0 ? 1 : 0);
            else if (mType == ExpressionType::Int)
                mResultInt(TruncateToInt(x));
            else
                mResultDouble(x);
            for (auto& [dependent, name] : std::vector(mDependents))
                Deliver(*dependent, name, x, {});
        }
    }
    catch (const std::exception& inError)
    {
        CLog::Write("gui", kLogError, "[Expression]", GetListenerName(), "Failed to evaluate expression ", mText,
                    ". Error returned: ", inError.what());
    }
    mEvaluating = false;
}

// Writes straight into the dependent's store, without a signal. The type of this expression
// selects the setter, and the dependent's store converts if needed: a double 2.5 reaches a string
// expression as "2.500000".
void Expression::Deliver(Expression& ioDependent, const std::string& inName, double inNumber, const std::string& inText)
{
    bool changed = false;
    if (mType == ExpressionType::String)
        changed = ioDependent.mStore.SetString(inName, inText);
    else if (mType == ExpressionType::Double)
        changed = ioDependent.mStore.SetDouble(inName, inNumber);
    else
        changed = ioDependent.mStore.SetInt(inName, TruncateToInt(inNumber));
    // An unchanged value stops the chain here, so the expressions further down are not evaluated
    // for nothing.
    if (changed)
        ioDependent.EvaluateIfEnabled();
}

} // namespace Vorlake::JuceVorlakeLib
