// The constant tables of a GUI XML build and the text expansion of the file's
// reference syntax. The UI build context derives from it; other XML-described
// parts (hardware controller screens) use it alone.
#pragma once

#include "basictools/StringUtils.h"
#include "basictools/XmlTools.h"
#include "basictools/math/mapping/ArithmeticExpression.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace Vorlake::JuceVorlakeLib::DeclarativeUI
{

class Signals;
class Slots;

// 32-bit ARGB, alpha in the top byte.
using ColourConstantMap = std::map<std::string, std::uint32_t, std::less<>>;

class BasicShared
{
public:
    BasicShared() = default;
    BasicShared(const BasicShared&) = default;
    BasicShared& operator=(const BasicShared&) = default;
    virtual ~BasicShared() = default;

    // The signal (slot) registry of the component or action registered under
    // the name; throws when there is none.
    virtual Signals& GetSignalsByName(std::string_view inName) = 0;
    virtual Slots& GetSlotsByName(std::string_view inName) = 0;
    // The same, answering null when nothing bears the name (an action without
    // the registry still throws), so that a caller can name its own element.
    virtual Signals* FindSignalsByName(std::string_view inName) = 0;
    virtual Slots* FindSlotsByName(std::string_view inName) = 0;

    // The text with its string constants substituted in the file's syntax:
    // "${NAME}" references (strict) when the braced syntax is on, plain name
    // replacement otherwise.
    virtual std::string ExpandConstants(const std::string& inText) const;

    // -- Registration ------------------------------------------------------
    // With inIgnoreIfExists an existing name keeps its value silently. In the
    // first syntax a name that contains, or is contained in, another string
    // constant's name is refused: plain replacement would substitute one inside
    // the other.
    void AddStringConstant(const std::string& inName, const std::string& inValue, bool inIgnoreIfExists);
    void AddColourConstant(const std::string& inName, std::uint32_t inColour, bool inIgnoreIfExists);
    void AddDoubleConstant(const std::string& inName, double inValue, bool inIgnoreIfExists);

    // -- Expansion forms ---------------------------------------------------
    // The base expansion (never the item lists a subclass adds).
    std::string ExpandBase(const std::string& inText) const;
    // As ExpandBase, but in the braced syntax a reference to a name that is not
    // a constant stays as written (for texts that are then evaluated as
    // arithmetic, which resolves the remaining names as double constants).
    std::string ExpandLenient(const std::string& inText) const;

    // Sets the syntax version and the braced flag with it.
    void SetSyntaxVersion(int inVersion);
    int GetSyntaxVersion() const { return mSyntaxVersion; }
    bool UsesBraceSyntax() const { return mUseBraceSyntax; }

    // True unless the double constant IS_USING_PLAYLISTS exists with a value
    // other than exactly 1.
    bool IsUsingPlaylists() const;

    // -- Connection attributes --------------------------------------------
    // The registry named by a connection node's "src" (with its "signal"), or
    // null when the node has neither attribute. A lone half, or a name that
    // resolves to nothing, throws with the node's element name.
    Signals* ReadSignalAttributes(const XmlNode* inNode, std::string& outSignalName, std::string& outSourceTitle);
    Slots* ReadSlotAttributes(const XmlNode* inNode, std::string& outSlotName, std::string& outTargetTitle);

    StringConstantMap mStringConstants;
    ColourConstantMap mColourConstants;
    ConstantTable mDoubleConstants;
    std::int32_t mSyntaxVersion = 1;
    bool mUseBraceSyntax = false;
};

} // namespace Vorlake::JuceVorlakeLib::DeclarativeUI
