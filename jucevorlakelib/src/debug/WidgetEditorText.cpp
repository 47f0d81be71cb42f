#include "debug/WidgetEditorText.h"

#include "basictools/Exception.h"
#include "basictools/RegularFile.h"
#include "basictools/StringUtils.h"
#include "basictools/XmlTools.h"

#include <functional>
#include <set>
#include <string>
#include <system_error>

namespace Vorlake::JuceVorlakeLib::Debug::WidgetEditorText
{

namespace
{
constexpr const char* kPageOpening = R"(<components title="GUI" x="0" y="0" w="PW" h="PH">)";
constexpr const char* kPageClosing =
    R"(<smartcomponent title="Toolbar_bottom_BG" x="0" y="0" w="PW" h="PH" hide="1" /> </components>)";
constexpr const char* kMessageOpening =
    R"(<smartcomponent title="message" center-x="PW/2" center-y="PH/2" w="FILL" h="20" text-color="BABABA" font-size="20" )";
constexpr const char* kMessageText = R"(text="No widget to show")";

// Calls inDo for every element below inNode, each before its children.
void ForEachElementBelow(XmlNode* inNode, const std::function<void(XmlNode*)>& inDo)
{
    for (XmlNode* child = inNode->first_node(); child != nullptr; child = child->next_sibling())
    {
        inDo(child);
        ForEachElementBelow(child, inDo);
    }
}

// The titles of every element below inNode.
std::set<std::string> TitlesBelow(XmlNode* inNode)
{
    std::set<std::string> titles;
    ForEachElementBelow(inNode, [&](XmlNode* inElement) {
        if (const XmlAttribute* title = inElement->first_attribute("title"))
            titles.insert(title->value());
    });
    return titles;
}

// The value of attribute inName inside the first start tag of the text.
std::string AttributeOfFirstTag(const std::string& inText, const std::string& inName)
{
    const std::size_t open = inText.find('<');
    if (open == std::string::npos)
        return {};
    char quote = 0;
    std::size_t i = open + 1;
    for (; i < inText.size(); ++i)
    {
        const char c = inText[i];
        if (quote != 0)
        {
            if (c == quote)
                quote = 0;
            continue;
        }
        if (c == '"' || c == '\'')
        {
            // An attribute value starts: is it the one asked for?
            std::size_t nameEnd = i;
            while (nameEnd > open && (inText[nameEnd - 1] == '=' || inText[nameEnd - 1] == ' '))
                --nameEnd;
            std::size_t nameStart = nameEnd;
            while (nameStart > open && !std::isspace(static_cast<unsigned char>(inText[nameStart - 1])))
                --nameStart;
            const std::size_t valueEnd = inText.find(c, i + 1);
            if (valueEnd == std::string::npos)
                return {};
            if (inText.compare(nameStart, nameEnd - nameStart, inName) == 0)
                return inText.substr(i + 1, valueEnd - i - 1);
            i = valueEnd;
            continue;
        }
        if (c == '>')
            break;
    }
    return {};
}

// A preview larger than this is refused: real widgets are a few kilobytes,
// and names whose values name each other again could otherwise grow the text
// without end.
constexpr std::size_t kMaxPreviewBytes = 4u << 20;

void CheckPreviewSize(const std::string& inText)
{
    if (inText.size() > kMaxPreviewBytes)
        KYV_THROW("The widget definition grows past ", kMaxPreviewBytes >> 20,
                  " MB when its styles and constants are put in: they name each other again and again");
}

// Every inFrom of ioText replaced by inTo, in one pass (the text put in is not
// searched again), the result built beside the text: replacing in place moved
// the rest of the text at every occurrence. inPreview: the result must stay a
// preview's size.
void ReplaceAll(std::string& ioText, const std::string& inFrom, const std::string& inTo, bool inPreview = false)
{
    if (inFrom.empty())
        return;
    std::size_t at = ioText.find(inFrom);
    if (at == std::string::npos)
        return;
    std::string result;
    std::size_t from = 0;
    for (; at != std::string::npos; at = ioText.find(inFrom, from))
    {
        result.append(ioText, from, at - from).append(inTo);
        from = at + inFrom.size();
        if (inPreview)
            CheckPreviewSize(result);
    }
    result.append(ioText, from, std::string::npos);
    ioText = std::move(result);
}

// The end of the tag that starts at inOpen (just past its '>'), quotes
// skipped; npos when it does not end.
std::size_t TagEnd(const std::string& inText, std::size_t inOpen)
{
    char quote = 0;
    for (std::size_t i = inOpen + 1; i < inText.size(); ++i)
    {
        const char c = inText[i];
        if (quote != 0)
        {
            if (c == quote)
                quote = 0;
        }
        else if (c == '"' || c == '\'')
            quote = c;
        else if (c == '>')
            return i + 1;
    }
    return std::string::npos;
}

bool IsNameEnd(char inChar)
{
    return inChar == '>' || inChar == '/' || std::isspace(static_cast<unsigned char>(inChar));
}

// The end of the element whose start tag begins at inOpen; npos when the
// file does not close it.
std::size_t ElementEnd(const std::string& inText, std::size_t inOpen)
{
    const std::size_t startEnd = TagEnd(inText, inOpen);
    if (startEnd == std::string::npos)
        return std::string::npos;
    if (inText[startEnd - 2] == '/')
        return startEnd;
    std::size_t nameEnd = inOpen + 1;
    while (nameEnd < inText.size() && !IsNameEnd(inText[nameEnd]))
        ++nameEnd;
    const std::string name = inText.substr(inOpen + 1, nameEnd - inOpen - 1);
    int depth = 1;
    std::size_t at = startEnd;
    while ((at = inText.find('<', at)) != std::string::npos)
    {
        if (inText.compare(at, 4, "<!--") == 0)
        {
            const std::size_t close = inText.find("-->", at + 4);
            if (close == std::string::npos)
                return std::string::npos;
            at = close + 3;
            continue;
        }
        const std::size_t end = TagEnd(inText, at);
        if (end == std::string::npos)
            return std::string::npos;
        const bool closing = inText[at + 1] == '/';
        const std::size_t nameAt = at + (closing ? 2 : 1);
        if (inText.compare(nameAt, name.size(), name) == 0 && nameAt + name.size() < inText.size() &&
            IsNameEnd(inText[nameAt + name.size()]))
        {
            if (closing && --depth == 0)
                return end;
            if (!closing && inText[end - 2] != '/')
                ++depth;
        }
        at = end;
    }
    return std::string::npos;
}

// The start tags of the text carrying title="inTitle" (outside comments).
std::vector<std::size_t> FindTitledElements(const std::string& inText, const std::string& inTitle)
{
    std::vector<std::size_t> found;
    std::size_t at = 0;
    while ((at = inText.find('<', at)) != std::string::npos)
    {
        if (inText.compare(at, 4, "<!--") == 0)
        {
            const std::size_t close = inText.find("-->", at + 4);
            if (close == std::string::npos)
                break;
            at = close + 3;
            continue;
        }
        const std::size_t end = TagEnd(inText, at);
        if (end == std::string::npos)
            break;
        if (inText[at + 1] != '/' && inText[at + 1] != '?' && inText[at + 1] != '!' &&
            AttributeOfFirstTag(inText.substr(at, end - at), "title") == inTitle)
            found.push_back(at);
        at = end;
    }
    return found;
}

bool IsInside(const std::filesystem::path& inFolder, const std::filesystem::path& inPath)
{
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::weakly_canonical(inFolder, error);
    if (error)
        return false;
    const std::filesystem::path path = std::filesystem::weakly_canonical(inPath, error);
    if (error)
        return false;
    auto f = folder.begin();
    auto p = path.begin();
    for (; f != folder.end() && !f->empty(); ++f, ++p)
        if (p == path.end() || *f != *p)
            return false;
    return p != path.end();
}
} // namespace

std::string TitleOf(const std::string& inElementText)
{
    return AttributeOfFirstTag(inElementText, "title");
}

std::string StyleNameOf(const std::string& inStyleText)
{
    const std::string title = TitleOf(inStyleText);
    return title.substr(0, title.find(':'));
}

std::string StyleToAttributes(const std::string& inStyleText)
{
    // "<predefined-style " is 18 characters.
    std::string text = inStyleText.size() > 18 ? inStyleText.substr(18) : std::string();
    const std::string title = TitleOf(inStyleText);
    for (const char quote : {'"', '\''})
    {
        const std::string attribute = std::string("title=") + quote + title + quote;
        if (const std::size_t at = text.find(attribute); at != std::string::npos)
        {
            text.erase(at, attribute.size());
            break;
        }
    }
    if (const std::size_t close = text.rfind("/>"); close != std::string::npos)
        text.erase(close, 2);
    return text;
}

namespace
{
// Each style name is expanded once per collection: a chain that leads back to
// itself ("a:b" and "b:a") stops at the name already taken, and several
// styles of one name that each name a parent cannot multiply the work (a
// template file of a few hundred bytes otherwise took minutes). No real chain
// visits a name twice.
constexpr int kMaxStyleDepth = 32;

std::string CollectStyleAttributesGuarded(const std::string& inName, const std::vector<std::string>& inStyles,
                                          int inDepth, std::set<std::string>& ioExpanded)
{
    std::string attributes;
    if (inDepth >= kMaxStyleDepth || !ioExpanded.insert(inName).second)
        return attributes;
    for (const std::string& style : inStyles)
    {
        if (StyleNameOf(style) != inName)
            continue;
        attributes += StyleToAttributes(style);
        const std::string title = TitleOf(style);
        if (const std::size_t colon = title.find(':'); colon != std::string::npos && colon + 1 < title.size())
            attributes += CollectStyleAttributesGuarded(title.substr(colon + 1), inStyles, inDepth + 1, ioExpanded);
    }
    return attributes;
}
} // namespace

std::string CollectStyleAttributes(const std::string& inName, const std::vector<std::string>& inStyles)
{
    std::set<std::string> expanded;
    return CollectStyleAttributesGuarded(inName, inStyles, 0, expanded);
}

bool IsReservedConstant(const std::string& inName)
{
    return inName == "PW" || inName == "PH" || inName == "PXE" || inName == "PYE" || inName == "FILL";
}

std::string BuildPreviewXml(const std::string& inComponentText, const std::vector<std::string>& inStyles,
                            const std::map<std::string, std::string>& inConstants,
                            const std::map<std::string, std::string>& inVariables)
{
    std::string text = inComponentText;
    const std::size_t close = text.find('>');
    const std::size_t selfClose = text.find("/>");
    const std::size_t at = std::min(close, selfClose);
    if (at == std::string::npos && !text.empty())
        KYV_THROW("The widget definition has no '>': it is not an XML element");
    if (at != std::string::npos)
        text.insert(at, R"( check-bounds="0")");

    // Each name once, however many styles carry it: a style's attributes may
    // name styles again, and every further pass multiplied those references.
    std::set<std::string> inlined;
    for (const std::string& style : inStyles)
    {
        const std::string name = StyleNameOf(style);
        if (name.empty() || !inlined.insert(name).second)
            continue;
        ReplaceAll(text, "predefined-style=\"" + name + "\"", CollectStyleAttributes(name, inStyles), true);
    }

    for (const auto& constant : inConstants)
        if (!IsReservedConstant(constant.first))
            ReplaceAll(text, constant.first, constant.second, true);

    // As the main builder does: "${name}" references, nested ones first; a
    // name the map lacks fails the preview with its name.
    text = ExpandStringConstants(text, inVariables);

    std::string result = kPageOpening;
    if (!text.empty())
        result += text;
    else
        result += std::string(kMessageOpening) + kMessageText + "/>";
    return result + kPageClosing;
}

void CenterPreviewedWidget(XmlRapidDocument& ioDocument, XmlNode* ioRoot)
{
    XmlNode* widget = ioRoot != nullptr ? ioRoot->first_node() : nullptr;
    if (widget == nullptr)
        return;
    const auto rename = [&](const char* inFrom, const char* inTo, const char* inValue) {
        XmlAttribute* attribute = widget->first_attribute(inFrom);
        if (attribute == nullptr)
            return;
        attribute->name(ioDocument.allocate_string(inTo));
        attribute->value(ioDocument.allocate_string(inValue));
    };
    rename("x", "center-x", "PW/2");
    rename("y", "center-y", "PH/2");
}

void DropOutsideTooltipContainers(XmlNode* ioRoot)
{
    if (ioRoot == nullptr)
        return;
    const std::set<std::string> titles = TitlesBelow(ioRoot);
    ForEachElementBelow(ioRoot, [&](XmlNode* ioNode) {
        for (XmlAttribute* container = ioNode->first_attribute("tooltip-container"); container != nullptr;)
        {
            XmlAttribute* next = container->next_attribute("tooltip-container");
            if (titles.count(container->value()) == 0)
                ioNode->remove_attribute(container);
            container = next;
        }
    });
}

void AddSharedPartStandIns(XmlRapidDocument& ioDocument, XmlNode* ioRoot, const XmlNode* inSharedComponents)
{
    if (ioRoot == nullptr || inSharedComponents == nullptr)
        return;
    std::set<std::string> titles = TitlesBelow(ioRoot);
    for (const XmlNode* manager = inSharedComponents->first_node("messagemanager"); manager != nullptr;
         manager = manager->next_sibling("messagemanager"))
        for (const char* role : {"tooltip-root", "parent"})
        {
            const XmlAttribute* named = manager->first_attribute(role);
            if (named == nullptr || named->value_size() == 0 || !titles.insert(named->value()).second)
                continue;
            XmlNode* standIn =
                AddXmlChildNodeWithAttributes(ioDocument, "smartcomponent", ioRoot, "title", named->value(), "x", "0");
            AddXmlAttributes(ioDocument, standIn, "y", "0", "w", "PW");
            AddXmlAttributes(ioDocument, standIn, "h", "PH", "hide", "1");
        }
}

TemplatePieces SplitTemplateText(const std::string& inText)
{
    TemplatePieces pieces;
    if (inText.empty())
        return pieces;
    std::size_t separator = inText.find(">,");
    if (separator == std::string::npos)
    {
        pieces.mDefinition = inText;
        return pieces;
    }
    pieces.mDefinition = inText.substr(0, separator + 1);
    while (separator != std::string::npos)
    {
        const std::size_t start = inText.find('<', separator + 2);
        if (start == std::string::npos)
            break;
        separator = inText.find(">,", start);
        pieces.mStyles.push_back(separator == std::string::npos ? inText.substr(start)
                                                                : inText.substr(start, separator + 1 - start));
    }
    return pieces;
}

// Each refusal below leaves the file as it was and says why. A target outside
// the resources folder would let a file name write anywhere the user may
// write. Without a title, with no element or several of that title in the
// file, or with the element not closed there, the replacement could not know
// what to replace: it would overwrite another element or cut the rest of the
// file off, and the author's GUI file would be lost.
SaveResult ReplaceElementByTitle(const std::filesystem::path& inFolder, const std::string& inFileName,
                                 const std::string& inElementText)
{
    SaveResult result;
    const std::filesystem::path target = inFolder / inFileName;
    const std::string shownName = inFileName;
    if (inFileName.empty() || !IsInside(inFolder, target))
    {
        result.mMessage = shownName + ": not saved, the file is outside the resources folder";
        return result;
    }
    std::unique_ptr<XmlDocument> edited;
    try
    {
        edited = ParseXmlString(inElementText, false, "widget editor text");
    }
    catch (const std::exception& error)
    {
        result.mMessage = shownName + ": not saved, the text is not valid XML: " + error.what();
        return result;
    }
    const XmlNode* element = edited != nullptr ? edited->GetRoot() : nullptr;
    const XmlAttribute* titleAttribute = element != nullptr ? element->first_attribute("title") : nullptr;
    if (titleAttribute == nullptr || titleAttribute->value_size() == 0)
    {
        result.mMessage = shownName + ": not saved, the element has no title";
        return result;
    }
    const std::string title(titleAttribute->value(), titleAttribute->value_size());

    std::string fileText;
    {
        std::optional<std::string> text = ReadDataFile(target, kMaxDataFileBytes, "gui");
        if (!text)
        {
            result.mMessage = shownName + ": not saved, the file cannot be read";
            return result;
        }
        fileText = std::move(*text);
    }
    const std::vector<std::size_t> found = FindTitledElements(fileText, title);
    if (found.size() != 1)
    {
        result.mMessage = shownName + ": not saved, " +
                          (found.empty() ? "no element is titled \"" + title + "\""
                                         : std::to_string(found.size()) + " elements are titled \"" + title + "\"");
        return result;
    }
    const std::size_t start = found.front();
    const std::size_t end = ElementEnd(fileText, start);
    if (end == std::string::npos)
    {
        result.mMessage = shownName + ": not saved, the element titled \"" + title + "\" is not closed in the file";
        return result;
    }

    // The printed element takes the indentation of the line it replaces.
    const std::size_t lineStart = fileText.rfind('\n', start);
    const std::string indent = fileText.substr(lineStart == std::string::npos ? 0 : lineStart + 1,
                                               start - (lineStart == std::string::npos ? 0 : lineStart + 1));
    const bool blankIndent = indent.find_first_not_of(" \t") == std::string::npos;
    // A text the parser takes may still hold what no XML file can (bytes
    // that are not UTF-8): the printer refuses it, and so does the save.
    std::string printed;
    try
    {
        printed = PrintXmlNodeToString(element);
    }
    catch (const std::exception& error)
    {
        result.mMessage = shownName + ": not saved, the element cannot be written as XML: " + error.what();
        return result;
    }
    while (!printed.empty() && (printed.back() == '\n' || printed.back() == '\r'))
        printed.pop_back();
    if (blankIndent)
        ReplaceAll(printed, "\n", "\n" + indent);
    std::string newText = fileText.substr(0, start) + printed + fileText.substr(end);
    try
    {
        ParseXmlString(newText, false, shownName);
    }
    catch (const std::exception& error)
    {
        result.mMessage = shownName + ": not saved, the file would not parse: " + error.what();
        return result;
    }

    if (!WriteFileAtomically(target, newText))
    {
        result.mMessage = shownName + ": not saved, the file cannot be written";
        return result;
    }
    result.mSaved = true;
    result.mMessage = shownName;
    return result;
}

} // namespace Vorlake::JuceVorlakeLib::Debug::WidgetEditorText
