/*
 * Keeps tables of named strings, colours and doubles, substitutes the strings into text, and turns
 * the two ends of a connection node into signal and slot registries. The syntax version selects
 * the substitution routine and also whether new string names are checked for overlap, so it has to
 * be set before strings are added. Connection attributes are expanded first and then looked up
 * through the subclass's virtual finders.
 */
#include "DeclarativeUI/BasicShared.h"

#include "basictools/Exception.h"

namespace Vorlake::JuceVorlakeLib::DeclarativeUI
{

std::string BasicShared::ExpandConstants(const std::string& inText) const
{
    return ExpandBase(inText);
}

std::string BasicShared::ExpandBase(const std::string& inText) const
{
    if (mUseBraceSyntax)
        return ExpandStringConstants(inText, mStringConstants);
    return ResolveStringConstant(inText, mStringConstants);
}

std::string BasicShared::ExpandLenient(const std::string& inText) const
{
    if (mUseBraceSyntax)
        return ExpandStringConstantsLenient(inText, mStringConstants);
    // Plain replacement has no lenient variant, so here the result equals that of ExpandBase.
    return ResolveStringConstant(inText, mStringConstants);
}

void BasicShared::SetSyntaxVersion(int inVersion)
{
    mSyntaxVersion = inVersion;
    // Version 1 or lower means plain replacement, 2 or higher braces. Names already in the table
    // are not checked again on a switch.
    mUseBraceSyntax = inVersion > 1;
}

void BasicShared::AddStringConstant(const std::string& inName, const std::string& inValue, bool inIgnoreIfExists)
{
    if (!mUseBraceSyntax)
    {
        for (const auto& [name, value] : mStringConstants)
        {
            // Tests containment both ways: with MAX_WIDTH stored, adding WIDTH throws, and so does
            // the reverse order. An equal name also passes this test and is let through below.
            if (name.find(inName) == std::string::npos && inName.find(name) == std::string::npos)
                continue;
            if (name != inName)
                KYV_THROW("Conflict in constant names (one is a substring of the other): ", inName, " vs ", name, " ");
            break;
        }
    }
    // An existing entry keeps its old value, even when the duplicate is tolerated.
    const auto [it, inserted] = mStringConstants.try_emplace(inName, inValue);
    if (!inserted && !inIgnoreIfExists)
        KYV_THROW("String constant ", inName, " already exists !");
}

void BasicShared::AddColourConstant(const std::string& inName, std::uint32_t inColour, bool inIgnoreIfExists)
{
    // Colour names may overlap in either syntax; only an exact duplicate is refused.
    const auto [it, inserted] = mColourConstants.try_emplace(inName, inColour);
    if (!inserted && !inIgnoreIfExists)
        KYV_THROW("Color constant ", inName, " already exists !");
}

void BasicShared::AddDoubleConstant(const std::string& inName, double inValue, bool inIgnoreIfExists)
{
    if (!mDoubleConstants.Set(inName, inValue) && !inIgnoreIfExists)
        KYV_THROW("Double constant ", inName, "already exists !");
}

bool BasicShared::IsUsingPlaylists() const
{
    const double* value = mDoubleConstants.Find("IS_USING_PLAYLISTS");
    return value == nullptr || *value == 1.0;
}

namespace
{
// The two halves of a connection end, expanded; both empty means "none".
void ReadConnectionPair(const BasicShared& inContext, const XmlNode* inNode, std::string_view inNameAttribute,
                        std::string_view inObjectAttribute, std::string& outName, std::string& outObject)
{
    const XmlAttribute* name = FindXmlAttribute(inNode, inNameAttribute);
    const XmlAttribute* object = FindXmlAttribute(inNode, inObjectAttribute);
    // A missing attribute and one that expands to nothing both give an empty string, so the
    // pairing checks below treat them alike.
    outName = name ? inContext.ExpandBase(std::string(XmlValue(name))) : std::string();
    outObject = object ? inContext.ExpandBase(std::string(XmlValue(object))) : std::string();
    if (!outName.empty() && outObject.empty())
        KYV_THROW(XmlName(inNode), ": can't have attribute ", inNameAttribute, " without attribute ", inObjectAttribute,
                  ".");
    if (outName.empty() && !outObject.empty())
        KYV_THROW(XmlName(inNode), ": can't have attribute ", inObjectAttribute, " without attribute ", inNameAttribute,
                  ".");
}
} // namespace

Signals* BasicShared::ReadSignalAttributes(const XmlNode* inNode, std::string& outSignalName,
                                           std::string& outSourceTitle)
{
    ReadConnectionPair(*this, inNode, "signal", "src", outSignalName, outSourceTitle);
    // The pair check has already thrown for a lone half, so an empty name means the source is
    // empty too.
    if (outSignalName.empty())
        return nullptr;
    Signals* signals = FindSignalsByName(outSourceTitle);
    if (signals == nullptr)
        KYV_THROW(XmlName(inNode), ": Connector src (", outSourceTitle, ") not found on component or listener");
    return signals;
}

Slots* BasicShared::ReadSlotAttributes(const XmlNode* inNode, std::string& outSlotName, std::string& outTargetTitle)
{
    ReadConnectionPair(*this, inNode, "slot", "dest", outSlotName, outTargetTitle);
    // Null is returned only here, for a node without a slot end; a failed lookup throws instead.
    if (outSlotName.empty())
        return nullptr;
    Slots* slots = FindSlotsByName(outTargetTitle);
    if (slots == nullptr)
        KYV_THROW(XmlName(inNode), ": Connector dest (", outTargetTitle, ") not found on component or listener");
    return slots;
}

} // namespace Vorlake::JuceVorlakeLib::DeclarativeUI
