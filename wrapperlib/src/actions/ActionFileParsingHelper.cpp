#include "actions/ActionFileParsingHelper.h"

#include "DeclarativeUI/UIBuilderUtils.h"
#include "actions/ActionBuildContext.h"
#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/StringUtils.h"
#include "basictools/math/mapping/ArithmeticExpression.h"

#include <algorithm>
#include <climits>
#include <filesystem>

namespace Vorlake::WrapperLib
{

std::string ActionBuildContext::ExpandText(const std::string& inText) const
{
    return mSyntaxAboveOne ? ExpandStringConstants(inText, mConstants) : ResolveStringConstant(inText, mConstants);
}

double ActionBuildContext::EvaluateNumber(const std::string& inText) const
{
    return ArithmeticExpression::Evaluate(inText, mNumberConstants);
}

std::int64_t ActionBuildContext::ResolveParam(const std::string& inName) const
{
    return mResolveParamId ? mResolveParamId(ExpandText(inName)) : -1;
}

std::uint32_t ActionBuildContext::ResolveRequiredParam(const std::string& inOwner, const std::string& inAttribute,
                                                       const std::string& inName) const
{
    return ResolveRequiredParamAsWritten(inOwner, inAttribute, ExpandText(inName));
}

std::uint32_t ActionBuildContext::ResolveRequiredParamAsWritten(const std::string& inOwner,
                                                                const std::string& inAttribute,
                                                                const std::string& inName) const
{
    const std::int64_t id = mResolveParamId ? mResolveParamId(inName) : -1;
    if (id < 0)
        KYV_THROW(inOwner, " Attribute ", inAttribute, ": no parameter named ", inName);
    return static_cast<std::uint32_t>(id);
}

void ActionBuildContext::SetSyntaxVersion(int inVersion)
{
    mSyntaxVersion = inVersion;
    mSyntaxAboveOne = inVersion >= 2;
    mShared.SetSyntaxVersion(inVersion);
}

void ActionBuildContext::ForEachExpandedChild(const XmlNode* inNode, std::string_view inName,
                                              const std::function<void(const XmlNode&)>& inVisitor,
                                              std::uint32_t inFlags)
{
    JuceVorlakeLib::DeclarativeUI::UIBuilderUtils::ExpandTemplateNodes(inNode, mShared, inName, inVisitor, inFlags);
}

void ActionBuildContext::AddDoubleConstant(const std::string& inName, double inValue, bool inIgnoreIfExists)
{
    if (mNumberConstants.Contains(inName))
    {
        if (inIgnoreIfExists)
            return;
        KYV_THROW("Double constant ", inName, "already exists !");
    }
    mNumberConstants.Set(inName, inValue);
}

void ActionBuildContext::AddStringConstant(const std::string& inName, const std::string& inValue, bool inIgnoreIfExists)
{
    // Syntax 1 replaces bare names inside values: overlapping names would be ambiguous.
    if (!mSyntaxAboveOne)
        for (const auto& [name, value] : mConstants)
            if (name != inName && (name.find(inName) != std::string::npos || inName.find(name) != std::string::npos))
                KYV_THROW("Conflict in constant names (one is a substring of the other): ", inName, " vs ", name, " ");
    if (mConstants.count(inName) != 0)
    {
        if (inIgnoreIfExists)
            return;
        KYV_THROW("String constant ", inName, " already exists !");
    }
    mConstants.emplace(inName, inValue);
}

namespace ActionFileParsingHelper
{

FileChainGuard::FileChainGuard(ActionBuildContext& ioContext, const std::string& inPath) : mContext(ioContext)
{
    std::error_code error;
    std::string key = std::filesystem::weakly_canonical(inPath, error).generic_string();
    if (error)
        key = std::filesystem::path(inPath).lexically_normal().generic_string();
    if (std::find(mContext.mFileChain.begin(), mContext.mFileChain.end(), key) != mContext.mFileChain.end())
    {
        std::string chain;
        for (const std::string& file : mContext.mFileChain)
            chain += file + " -> ";
        KYV_THROW("[XML] Files include each other without end: ", chain, key);
    }
    mContext.mFileChain.push_back(std::move(key));
}

FileChainGuard::~FileChainGuard()
{
    mContext.mFileChain.pop_back();
}

void ReadSyntaxVersion(const XmlNode* inRoot, ActionBuildContext& ioContext)
{
    double version = 1.;
    if (const XmlAttribute* attribute = FindXmlAttribute(inRoot, "syntax_version"))
    {
        const std::string value(XmlValue(attribute));
        version = ioContext.EvaluateNumber(value);
        if (version > INT_MAX)
            KYV_THROW("attribute ", "syntax_version", " too big: ", value, " (max ", INT_MAX, ")");
    }
    ioContext.SetSyntaxVersion(static_cast<int>(version));
}

bool ParseActionConstants(const XmlNode* inRoot, ActionBuildContext& ioContext, const std::string& inFolder)
{
    const XmlNode* constants = inRoot->first_node("constants");
    if (constants == nullptr)
        return true;
    for (const XmlNode* child = constants->first_node(); child != nullptr; child = child->next_sibling())
    {
        if (child->type() != rapidxml::node_element)
            continue;
        const std::string_view kind = XmlName(child);
        if (kind == "xmlfile")
        {
            const std::string path =
                (std::filesystem::path(inFolder) / GetRequiredAttribute(child, "filename")).string();
            if (!std::filesystem::exists(path))
                KYV_THROW("Could not find file ", path);
            FileChainGuard guard(ioContext, path);
            XmlRapidDocument document;
            std::string text;
            if (!LoadXmlDocument(path, document, text) || text.empty())
                KYV_THROW("Failed to read file ", path);
            const XmlNode* root = document.first_node();
            while (root != nullptr && root->type() != rapidxml::node_element)
                root = root->next_sibling();
            if (root == nullptr)
                KYV_THROW("File ", path, " has no root node.");
            ParseActionConstants(root, ioContext, inFolder);
            continue;
        }
        const std::string name = GetRequiredAttribute(child, "name");
        if (name.empty() || name[0] == '-' || (name[0] >= '0' && name[0] <= '9'))
            KYV_THROW("Constants can't begin with a '-' or a number: ", name);
        const XmlAttribute* value = FindXmlAttribute(child, "value");
        const XmlAttribute* ignore = FindXmlAttribute(child, "ignore-if-exists");
        const bool ignoreIfExists = ignore != nullptr && XmlValue(ignore) == "1";
        if (kind == "double" || kind == "string")
        {
            if (value == nullptr)
                KYV_THROW("Attribute (", "value", ") required not defined");
            if (kind == "double")
                ioContext.AddDoubleConstant(name, ioContext.EvaluateNumber(std::string(XmlValue(value))),
                                            ignoreIfExists);
            else
                ioContext.AddStringConstant(name, std::string(XmlValue(value)), ignoreIfExists);
            continue;
        }
        CLog::Write("gui", kLogError, KYV_LOG_HERE, "[XML] Constants Node not supported in param xml: ", kind,
                    " title = ", name);
        return false;
    }
    return true;
}

} // namespace ActionFileParsingHelper
} // namespace Vorlake::WrapperLib
