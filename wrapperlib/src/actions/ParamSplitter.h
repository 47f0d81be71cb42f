// A discrete parameter whose item index is a bit field: each case picks the
// indexes it applies to by a bit pattern and computes its destination from
// the pattern's bit groups; "merge" cases also fold their destination back.
#pragma once

#include "Params/BaseParameter.h"
#include "VST3/PluginBrowserController.h"
#include "basictools/XmlTools.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Vorlake::WrapperLib
{

class BaseController;
struct ActionBuildContext;

class ParamSplitter final : public ISlotAction, public IParamListener
{
public:
    struct BitPattern
    {
        std::uint32_t mValue = 0;
        std::uint32_t mMask = 0;
        // Variable character -> bit range [low, high).
        std::map<char, std::pair<int, int>> mVariables;

        bool Matches(std::uint32_t inIndex) const { return (inIndex & mMask) == mValue; }
        // The expression variables ("_a_" for a) of an index.
        std::map<std::string, double> VariablesOf(std::uint32_t inIndex) const;
    };
    struct SplitCase
    {
        std::int64_t mDestinationId = -1;
        std::string mExpression;
        BitPattern mPattern;
        bool mMerge = false;
    };

    static BitPattern ParseBitPattern(const std::string& inText);
    static std::unique_ptr<ParamSplitter> Create(const XmlNode* inElement, ActionBuildContext& ioContext);

    const std::string& GetKind() const override;
    void ParamChangedNotification(std::uint32_t inParamId, const ParamValue* inValue, std::uint32_t inSource) override;

    const std::vector<SplitCase>& GetCases() const { return mCases; }
    std::uint32_t GetSourceId() const { return mListenerId; }

private:
    ParamSplitter(BaseController& inController, std::uint32_t inSourceParam, std::vector<SplitCase> inCases);
    void Split(float inValue);
    void Merge(std::uint32_t inParamId, float inValue);
    std::size_t ItemCount(std::uint32_t inParamId) const;

    std::uint32_t mSourceParam;
    std::vector<SplitCase> mCases;
    BaseController& mController;
    bool mWritingBack = false;
    std::uint32_t mListenerId = 0;
};

} // namespace Vorlake::WrapperLib
