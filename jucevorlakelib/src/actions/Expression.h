// The "expression" action: computes a value from named arguments (constants
// of the XML, parameter values, values received from signals and results of
// other expressions) and publishes it as the signal "Result".
#pragma once

#include "DeclarativeUI/Builder/ViewControlled.h"
#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/Signals.h"
#include "DeclarativeUI/Slots.h"

#include "basictools/StringUtils.h"
#include "basictools/XmlTools.h"
#include "basictools/math/mapping/ArithmeticExpression.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{

namespace DeclarativeUI
{
class UIBuilder;
class SShared;
} // namespace DeclarativeUI

namespace ExpressionType
{
constexpr std::int32_t Bool = 0;
constexpr std::int32_t Int = 1;
constexpr std::int32_t Double = 2;
constexpr std::int32_t String = 3;
} // namespace ExpressionType

struct ExpressionParameterArgument
{
    std::int32_t mParam = -1; // the id, then its index in the binding list
    std::int32_t mKind = 0;   // 0 normalised, 1 mapped, 2 data
};

struct ExpressionArgument
{
    double mNumber = 0.0;
    std::string mText;
    std::string mSource;
    std::string mSignal;
    std::int32_t mType = ExpressionType::Int;
};

class ExpressionArgumentStore
{
public:
    explicit ExpressionArgumentStore(bool inStringMode) : mStringMode(inStringMode) {}
    // Each returns whether the stored value changed.
    bool SetInt(const std::string& inName, int inValue);
    bool SetDouble(const std::string& inName, double inValue);
    bool SetString(const std::string& inName, const std::string& inValue);

    bool mStringMode;
    ConstantTable mNumbers;
    StringConstantMap mTexts;
};

class Expression : public DeclarativeUI::Signals,
                   public DeclarativeUI::Slots,
                   public DeclarativeUI::ISmartComponentListener,
                   public DeclarativeUI::IViewControlled
{
public:
    using ParameterArguments = std::unordered_map<std::string, ExpressionParameterArgument>;
    using ValueArguments = std::unordered_map<std::string, ExpressionArgument>;

    static std::unique_ptr<Expression> Create(DeclarativeUI::UIBuilder& ioBuilder, const XmlNode& inNode,
                                              const std::string& inTitle);
    Expression(const std::string& inTitle, DeclarativeUI::IViewControllerGenerator* inGenerator, std::string inText,
               std::int32_t inType, ParameterArguments inParameters, ValueArguments inValues,
               std::vector<std::pair<std::string, std::string>> inReferences, DeclarativeUI::SShared* inShared);

    void OnAllGUILoaded() override;
    void UpdateViewFromModel(int inParamId) override;

    void Evaluate();
    void EvaluateIfEnabled();

    bool mEvaluateOnChange = true;
    const ExpressionArgumentStore& GetStore() const { return mStore; }

private:
    void RefreshParameterArguments(int inParamId);
    // First pass (inFinal false) remembers missing sources; the second fails on them.
    void CreateSignalConnection(const std::string& inName, const ExpressionArgument& inArgument, bool inFinal);
    void Deliver(Expression& ioDependent, const std::string& inName, double inNumber, const std::string& inText);

    std::string mText;
    std::int32_t mType;
    ParameterArguments mParameters;
    ValueArguments mValues;
    ValueArguments mDeferred;
    ExpressionArgumentStore mStore;
    DeclarativeUI::SignalOf<void(int)> mResultInt;
    DeclarativeUI::SignalOf<void(double)> mResultDouble;
    DeclarativeUI::SignalOf<void(const std::string&)> mResultString;
    std::vector<std::pair<std::string, std::string>> mReferences;
    DeclarativeUI::SShared* mShared;
    std::vector<std::pair<Expression*, std::string>> mDependents;
    // Expressions that feed each other through "exprVal(" would evaluate
    // each other without end: an evaluation never re-enters itself.
    bool mEvaluating = false;
    bool mCycleLogged = false;
};

} // namespace Vorlake::JuceVorlakeLib
