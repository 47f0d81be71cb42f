#include "basictools/XmlReader.h"

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/RegularFile.h"
#include "basictools/TextEncoding.h"
#include "basictools/math/mapping/ArithmeticExpression.h"

#include <cmath>

#include <unistd.h>

namespace Vorlake
{

XMLReader::XMLReader(const std::filesystem::path& inPath)
{
    // Opened without blocking and only as a regular file: a FIFO there would
    // hold the thread for ever.
    std::string why;
    const int descriptor = OpenRegularFileForReading(inPath, why);
    if (descriptor < 0)
    {
        CLog::Write("gui", kLogError, KYV_LOG_HERE, " File not found : ", PathToGenericUtf8(inPath));
        // Something is there but was refused (a FIFO, a folder, no access):
        // the user is told what, on a line of its own.
        std::error_code error;
        if (std::filesystem::symlink_status(inPath, error).type() != std::filesystem::file_type::not_found && !error)
            CLog::Write("gui", kLogError, "  ", PathToGenericUtf8(inPath), " (", why, ")");
        return;
    }
    ::close(descriptor);
    mDocument = std::make_unique<XmlRapidDocument>();
    mRootNode = LoadXmlRootNode(inPath, *mDocument, mText);
    if (mRootNode != nullptr)
        mIsValid = true;
    else
        CLog::Write("gui", kLogError, KYV_LOG_HERE, " Error on opening XML file : ", PathToGenericUtf8(inPath));
}

XMLReader::~XMLReader() = default;

} // namespace Vorlake

XmlNamedChildIterator XmlNamedChildIterator::Begin(const XmlNode* inNode, std::string_view inName)
{
    XmlNamedChildIterator iterator(inNode != nullptr ? inNode->first_node() : nullptr, inName);
    if (iterator.mNode != nullptr && !iterator.Matches(iterator.mNode))
        ++iterator;
    return iterator;
}

XmlNamedChildIterator& XmlNamedChildIterator::operator++()
{
    if (mNode == nullptr)
        return *this;
    do
        mNode = mNode->next_sibling();
    while (mNode != nullptr && !Matches(mNode));
    return *this;
}

bool XmlNamedChildIterator::Matches(const XmlNode* inNode) const
{
    return mName.empty() || XmlName(inNode) == mName;
}

bool GetBoolAttributeWithConstants(const XmlAttribute* inAttribute, std::string_view inNodeName,
                                   const ConstantTable& inConstants)
{
    ThrowIfAttributeEmpty(inAttribute, inNodeName);
    return ResolveConstantAttribute(XmlValue(inAttribute), inNodeName,
                                    std::string_view(inAttribute->name(), inAttribute->name_size()), inConstants);
}

bool ResolveConstantAttribute(std::string_view inValue, std::string_view inNodeName, std::string_view inAttributeName,
                              const ConstantTable& inConstants)
{
    std::string_view key = inValue;
    if (inValue.size() >= 3 && inValue.starts_with("${") && inValue.ends_with("}"))
        key = inValue.substr(2, inValue.size() - 3);
    const double* constant = inConstants.Find(key);
    if (constant == nullptr)
        return ParseBoolAttribute(inValue, inNodeName, inAttributeName);
    std::ostringstream number;
    // llround of an infinity, a NaN or a number beyond 64 bits is undefined:
    // those are written as they are, and the word rule refuses them by name.
    if (std::isfinite(*constant) && std::fabs(*constant) < 1e18)
        number << std::llround(*constant);
    else
        number << *constant;
    return ParseBoolAttribute(number.str(), inNodeName, inAttributeName);
}
