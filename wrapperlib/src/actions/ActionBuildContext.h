// What every behaviour created from an actions file receives: the slot it
// belongs to, the file's constants, the name-to-id resolver of the slot's
// instrument and the controller that owns it.
#pragma once

#include "DeclarativeUI/SShared.h"
#include "DeclarativeUI/UIBuilderUtils.h"
#include "basictools/XmlTools.h"
#include "basictools/math/mapping/ArithmeticExpression.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace Vorlake::WrapperLib
{

class BaseController;

// Numeric loop values become number constants; "array", "replace" and "group" are refused.
inline constexpr std::uint32_t kActionExpansionFlags =
    JuceVorlakeLib::DeclarativeUI::ExpansionFlags::DefineNumericConstants |
    JuceVorlakeLib::DeclarativeUI::ExpansionFlags::ForbidArrayAndReplace;

struct ActionBuildContext
{
    ActionBuildContext() = default;
    ActionBuildContext(const ActionBuildContext&) = delete;
    ActionBuildContext& operator=(const ActionBuildContext&) = delete;

    // The UI core's build context of the file: its constants are the file's,
    // so that template expansion ("for", "if", "with") of action nodes sees
    // them, and its parameter controller generator is bound to the controller.
    JuceVorlakeLib::DeclarativeUI::SShared mShared;
    BaseController* mController = nullptr;
    std::uint32_t mSlot = 0;
    std::uint32_t mInstrumentId = 0;
    std::string mResourceFolder;
    // Prefixes error messages when not empty (the file being read).
    std::string mDescription;
    int mSyntaxVersion = 1;
    bool mSyntaxAboveOne = false;
    // Text constants (ordered, for the in-place replacement of syntax 1) and
    // number constants of the file and everything it includes.
    std::map<std::string, std::string>& mConstants = mShared.mStringConstants;
    ConstantTable& mNumberConstants = mShared.mDoubleConstants;
    // The files being read, outermost first: an include that is already in
    // the chain would never end.
    std::vector<std::string> mFileChain;
    // A parameter name of the slot's instrument to its id; -1 when unknown.
    std::function<std::int64_t(const std::string&)> mResolveParamId;

    // A text attribute with the text constants substituted ("${name}" under
    // syntax 2, bare names under syntax 1).
    std::string ExpandText(const std::string& inText) const;
    // A number attribute: an arithmetic expression over the number constants.
    double EvaluateNumber(const std::string& inText) const;
    // The id of a parameter name after substitution; -1 when unknown.
    std::int64_t ResolveParam(const std::string& inName) const;
    // As ResolveParam, but an unknown name fails with the attribute and the name.
    std::uint32_t ResolveRequiredParam(const std::string& inOwner, const std::string& inAttribute,
                                       const std::string& inName) const;
    // As ResolveRequiredParam for a name taken as written (no constant is
    // replaced in it).
    std::uint32_t ResolveRequiredParamAsWritten(const std::string& inOwner, const std::string& inAttribute,
                                                const std::string& inName) const;

    void SetSyntaxVersion(int inVersion);
    // The child elements of a node after template expansion, in document
    // order; only those named inName unless it is empty.
    void ForEachExpandedChild(const XmlNode* inNode, std::string_view inName,
                              const std::function<void(const XmlNode&)>& inVisitor,
                              std::uint32_t inFlags = kActionExpansionFlags);

    void AddDoubleConstant(const std::string& inName, double inValue, bool inIgnoreIfExists);
    void AddStringConstant(const std::string& inName, const std::string& inValue, bool inIgnoreIfExists);
};

} // namespace Vorlake::WrapperLib
