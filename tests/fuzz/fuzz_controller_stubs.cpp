// The few foundation functions the controller readers call, for fuzz builds
// that compile those readers alone (the foundation library needs the logger
// and the toolkit): same contracts, no logging.
#include "basictools/Exception.h"
#include "basictools/XmlTools.h"

namespace Vorlake
{
CException::CException(std::string_view inMessage, const char*, int) : mMessage(inMessage) {}
const char* CException::what() const noexcept
{
    return mMessage.c_str();
}
} // namespace Vorlake

XmlAttribute* FindXmlAttribute(const XmlNode* inNode, std::string_view inName)
{
    return inNode == nullptr ? nullptr : inNode->first_attribute(inName.data(), inName.size());
}

bool ParseBoolAttribute(std::string_view inValue, std::string_view, std::string_view inAttributeName)
{
    if (inValue == "0" || inValue == "false")
        return false;
    if (inValue == "1" || inValue == "true")
        return true;
    KYV_THROW("Invalid argument for attribute ", inAttributeName);
}
