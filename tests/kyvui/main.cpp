// kyvui: the UI probe. Runs the UI library's readers on given texts and files
// and prints what they produce; a failure prints the exception's text and
// exits with 1.
//
//   kyvui expand GUI.xml [--dump-constants] [--flags N] [constants...]
//   kyvui eval [--syntax N] [constants...] TEXT
//   kyvui eval [--syntax N] [constants...] --int-attr|--unsigned-attr|--uint64-attr|
//              --byte-attr|--bool-attr|--float-attr|--double-attr TEXT [--max M] [--required [--context C]]
//   kyvui eval --value KIND=V --as TARGET
//   kyvui colour TEXT [--const NAME=ARGB]...
//   kyvui build GUI.xml [--desc DESC.xml] [--call 'C.Slot(a)']... [--dump-tree J] [--png P] [--resize WxH]
//               [--flags F] [--slot N] [--resources DIR] [--search-resources DIR] [--resolution R]
//               [--display-scale S] [--stored-skin NAME]
//               [--trace-signals] [--set-data PARAM=HEX]... [--samples-root DIR] [--browser-db DB]
//               (--browser-db: the filter lists named like the preset browser's link to the
//               filter controllers of a browser over that preset database, and the toolbar
//               browser's preset manager holding that browser controller)
//               (--desc: by default the instrument description NAME.xml beside a GUI file
//               NAME_gui.xml, when there is one, so that the product's editor builds as it is)
//               (--resources: searched first and written under; --search-resources: searched
//               last, never written; without --resources a scratch folder of the run is written)
//   kyvui hash TAG... | kyvui tags
//   kyvui attrs CLASS [--only NAME...]   (CLASS: smartcomponent, drawable)
// constants: --string N=V, --double N=V, --colour N=V (any number, in order).
#include "BuildCommand.h"
#include "DeclarativeUI/AttributeValue.h"
#include "DeclarativeUI/ComponentTemplate.h"
#include "DeclarativeUI/SShared.h"
#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeUI/UIBuilderUtils.h"
#include "DeclarativeUI/XMLUtils.h"
#include "IgnoreXErrors.h"
#include "graphics/AColour.h"

#include "basictools/StringUtils.h"
#include "basictools/XmlTools.h"

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace Vorlake::JuceVorlakeLib;
using namespace Vorlake::JuceVorlakeLib::DeclarativeUI;

namespace
{
// Eval, Expand and Colour each make one of these as a local, so the constants and the syntax
// version that options set last for that one command.
class ProbeShared : public SShared
{
};

// A cursor over the command line: main takes the command word off it and the command's own loop
// reads on from there. Expand builds a second one over the constants it has put aside.
struct Arguments
{
    std::vector<std::string> mList;
    // Index of the next argument to hand out, from 0 up to the list's size, where More turns
    // false.
    std::size_t mAt = 0;

    bool More() const { return mAt < mList.size(); }
    // Hands out the argument at mAt and moves past it. The reference points into mList, so it
    // holds across later calls as long as the list is not changed. An option that needs a value
    // calls this again: for "eval --max" that second call finds mAt at the end and throws "missing
    // argument after --max".
    const std::string& Next()
    {
        if (!More())
            throw std::runtime_error("kyvui: missing argument after " + (mAt ? mList[mAt - 1] : std::string()));
        return mList[mAt++];
    }
};

// Cuts at the first equals sign, so the value may hold more of them: "A=B=C" gives "A" and "B=C".
// An empty name or value passes; a text with no equals sign throws.
std::pair<std::string, std::string> SplitAssignment(const std::string& inText)
{
    const std::size_t equal = inText.find('=');
    if (equal == std::string::npos)
        throw std::runtime_error("kyvui: expected NAME=VALUE, got " + inText);
    return {inText.substr(0, equal), inText.substr(equal + 1)};
}

// Reads the root attribute syntax_version the way GUI files give it.
void SetSyntaxFrom(std::string_view inText, SShared& ioShared)
{
    // The text is pasted between the quotes unescaped, so it must be written as it would stand in
    // an XML file.
    const auto document = ParseXmlString("<rootnode syntax_version=\"" + std::string(inText) + "\"/>", false);
    // The double constants known at this moment are passed along, so what the version may refer to
    // depends on where the option stands among the others.
    ioShared.SetSyntaxVersion(XMLUtils::GetAttributeWithMax<int>("syntax_version", document->GetRoot(), nullptr, 1,
                                                                 ioShared.mDoubleConstants));
}

// Handles one constant option; false when the option is not one.
bool ReadConstantOption(const std::string& inOption, Arguments& ioArguments, SShared& ioShared)
{
    // Options take effect at once, in the order given. A value that is missing or has no equals
    // sign throws instead of returning false.
    if (inOption == "--string")
    {
        const auto [name, value] = SplitAssignment(ioArguments.Next());
        ioShared.AddStringConstant(name, value, false);
    }
    else if (inOption == "--double")
    {
        const auto [name, value] = SplitAssignment(ioArguments.Next());
        // The expression is evaluated against the constants stored so far and just the resulting
        // number is kept, so a constant has to come before those that use it.
        ioShared.AddDoubleConstant(name, ArithmeticExpression::Evaluate(value, ioShared.mDoubleConstants), false);
    }
    else if (inOption == "--colour")
    {
        const auto [name, value] = SplitAssignment(ioArguments.Next());
        ioShared.AddColourConstant(name, AColour::ParseColourExpression(ioShared, value).getARGB(), false);
    }
    else if (inOption == "--syntax")
        SetSyntaxFrom(ioArguments.Next(), ioShared);
    else
        return false;
    // True means that the option and its value have both been taken; on false nothing past the
    // option was read, so the caller can go on to try its own options.
    return true;
}

// Runs one typed attribute reader on a text by wrapping it in a one-node document. A null inMax
// means no limit was asked for; a non-null inContext picks the reader for required attributes,
// which also gets that context text.
template <typename T>
std::string ReadAttribute(const std::string& inText, const std::string* inMax, const std::string* inContext,
                          SShared& ioShared)
{
    const auto document = ParseXmlString("<node w=\"" + inText + "\"/>", false);
    const XmlNode* node = document->GetRoot();
    // Without a given maximum the limit is the largest value of the type, 255 for unsigned char
    // for instance, so it cuts off nothing the type can hold.
    T maximum = std::numeric_limits<T>::max();
    if (inMax != nullptr)
    {
        const auto maxDocument = ParseXmlString("<node m=\"" + *inMax + "\"/>", false);
        // The maximum is read by the same typed reader as the value, so it follows the same number
        // syntax and may use the double constants.
        maximum =
            XMLUtils::GetAttributeWithMax<T>("m", maxDocument->GetRoot(), nullptr, T(), ioShared.mDoubleConstants);
    }
    const T value = inContext
                        ? XMLUtils::GetRequiredAttributeWithMax<T>("w", node, nullptr, ioShared.mDoubleConstants,
                                                                   *inContext, maximum)
                        : XMLUtils::GetAttributeWithMax<T>("w", node, nullptr, T(), ioShared.mDoubleConstants, maximum);
    return AttributeNumber<T>::Format(value);
}

// Builds the value from its kind and text. The numeric kinds throw on text with no number in it,
// which main turns into exit code 1.
AttributeValue MakeValue(const std::string& inKind, const std::string& inText, SShared& ioShared)
{
    // Just "1" and "true" count as true; other texts, "TRUE" and "yes" among them, give false
    // without an error.
    if (inKind == "bool")
        return AttributeValue(inText == "1" || inText == "true");
    // std::stoll stops at the first character that does not fit, so "12abc" gives 12.
    if (inKind == "int")
        return AttributeValue(static_cast<std::int64_t>(std::stoll(inText)));
    // std::stoull accepts a minus sign and wraps round: "-1" gives 18446744073709551615.
    if (inKind == "uint")
        return AttributeValue(static_cast<std::uint64_t>(std::stoull(inText)));
    if (inKind == "double")
        return AttributeValue(ParseDoubleLikeStod(inText));
    if (inKind == "string")
        return AttributeValue(inText);
    if (inKind == "colour")
        return AttributeValue(AColour::ParseColourExpression(ioShared, inText));
    throw std::runtime_error("kyvui: unknown value kind " + inKind);
}

// Each target picks one conversion operator of AttributeValue by its cast, so the printed text
// shows what that operator makes of a value of another kind. A missing target arrives here as an
// empty string and ends in the throw.
std::string Convert(const AttributeValue& inValue, const std::string& inTarget)
{
    if (inTarget == "bool")
        return static_cast<bool>(inValue) ? "1" : "0";
    if (inTarget == "int64")
        return std::to_string(static_cast<std::int64_t>(inValue));
    if (inTarget == "uint64")
        return std::to_string(static_cast<std::uint64_t>(inValue));
    if (inTarget == "int")
        return std::to_string(static_cast<int>(inValue));
    if (inTarget == "unsigned")
        return std::to_string(static_cast<unsigned>(inValue));
    if (inTarget == "double")
        return FormatFixed(static_cast<double>(inValue));
    if (inTarget == "float")
        return FormatFixed(static_cast<float>(inValue));
    if (inTarget == "string")
        return static_cast<const std::string&>(inValue);
    if (inTarget == "colour")
    {
        // Eight digits and the terminator fit well within 16 bytes. The zero padding keeps a
        // transparent colour at full width: 0x00FF0000 prints as 00FF0000.
        char buffer[16];
        std::snprintf(buffer, sizeof(buffer), "%08X",
                      static_cast<unsigned>(static_cast<juce::Colour>(inValue).getARGB()));
        return buffer;
    }
    throw std::runtime_error("kyvui: unknown target " + inTarget);
}

// Collects the options first and then runs exactly one conversion. A value kind comes before a
// typed reader, and with neither the text just has its constants expanded. The result is printed
// at the end, so a throw on the way prints no result.
int Eval(Arguments& ioArguments)
{
    ProbeShared shared;
    std::string reader;
    std::string text;
    std::string max;
    std::string context;
    bool hasMax = false;
    bool required = false;
    std::string valueKind;
    std::string target;
    // Constants are stored as they are met, but the text is used after the loop, so a constant may
    // also follow it. An argument that matches no option becomes the text, and the last one given
    // wins.
    while (ioArguments.More())
    {
        const std::string option = ioArguments.Next();
        if (ReadConstantOption(option, ioArguments, shared))
            continue;
        if (option.starts_with("--") && option.ends_with("-attr"))
        {
            // The 7 characters taken off are the two leading dashes and the five of "-attr":
            // "--int-attr" has 10, which leaves 3 from position 2, "int".
            reader = option.substr(2, option.size() - 7);
            text = ioArguments.Next();
        }
        else if (option == "--max")
        {
            max = ioArguments.Next();
            hasMax = true;
        }
        else if (option == "--required")
            required = true;
        else if (option == "--context")
            context = ioArguments.Next();
        else if (option == "--value")
        {
            const auto [kind, value] = SplitAssignment(ioArguments.Next());
            valueKind = kind;
            text = value;
        }
        else if (option == "--as")
            target = ioArguments.Next();
        else
            text = option;
    }
    // A null pointer tells ReadAttribute that the option was not given, which an empty string
    // could not. A context has no effect without --required, and --required alone passes an empty
    // context.
    const std::string* maxPtr = hasMax ? &max : nullptr;
    const std::string* contextPtr = required ? &context : nullptr;
    std::string result;
    if (!valueKind.empty())
        result = Convert(MakeValue(valueKind, text, shared), target);
    else if (reader.empty())
        result = shared.ExpandConstants(text);
    else if (reader == "int")
        result = ReadAttribute<int>(text, maxPtr, contextPtr, shared);
    else if (reader == "unsigned")
        result = ReadAttribute<unsigned>(text, maxPtr, contextPtr, shared);
    else if (reader == "uint64")
        result = ReadAttribute<std::uint64_t>(text, maxPtr, contextPtr, shared);
    else if (reader == "byte")
        result = ReadAttribute<unsigned char>(text, maxPtr, contextPtr, shared);
    else if (reader == "bool")
        result = ReadAttribute<bool>(text, maxPtr, contextPtr, shared);
    else if (reader == "float")
        result = ReadAttribute<float>(text, maxPtr, contextPtr, shared);
    else if (reader == "double")
        result = ReadAttribute<double>(text, maxPtr, contextPtr, shared);
    else
        throw std::runtime_error("kyvui: unknown reader --" + reader + "-attr");
    std::cout << result << "\n";
    return 0;
}

// The whole line is composed first: a failing expansion prints nothing of it.
void PrintNode(const XmlNode& inNode, const SShared& inShared, int inDepth)
{
    // Two spaces for each level, so a child of a section, at depth 1, starts in the third column.
    std::string line(static_cast<std::size_t>(inDepth) * 2, ' ');
    line += XmlName(&inNode);
    // Attributes come in document order. The name is built from pointer and length because
    // rapidxml need not end names with a zero. Values have their constants expanded; names are
    // printed as written.
    for (const XmlAttribute* a = inNode.first_attribute(); a != nullptr; a = a->next_attribute())
        line += " " + std::string(a->name(), a->name_size()) + "=\"" +
                inShared.ExpandConstants(std::string(XmlValue(a))) + "\"";
    std::cout << line << "\n";
}

// The builder's readers print each node they are handed and then walk its
// children the same way.
void Visit(const XmlNode& inNode, SShared& ioShared, std::uint32_t inFlags, int inDepth)
{
    // The node is printed before its children are walked, so its attributes are expanded with the
    // constants known at that point and not with any that the walk below it adds.
    PrintNode(inNode, ioShared, inDepth);
    UIBuilderUtils::ForEachChildNode(
        &inNode, ioShared, [&](const XmlNode& inChild) { Visit(inChild, ioShared, inFlags, inDepth + 1); }, inFlags);
}

void DumpConstants(const SShared& inShared)
{
    std::cout << "-- string constants\n";
    for (const auto& [name, value] : inShared.mStringConstants)
        std::cout << name << "=" << value << "\n";
    std::cout << "-- double constants\n";
    // Copied into an ordered map so that the lines come out sorted by name, however the original
    // container orders them.
    std::map<std::string, double> doubles(inShared.mDoubleConstants.begin(), inShared.mDoubleConstants.end());
    for (const auto& [name, value] : doubles)
        std::cout << name << "=" << FormatFixed(value) << "\n";
    std::cout << "-- colour constants\n";
    for (const auto& [name, value] : inShared.mColourConstants)
    {
        char buffer[16];
        std::snprintf(buffer, sizeof(buffer), "%08X", static_cast<unsigned>(value));
        std::cout << name << "=" << buffer << "\n";
    }
}

// The order matters here: the file gives the syntax version, then the constants from the command
// line are defined, then the templates are read, and the sections are expanded last with all of
// that in place.
int Expand(Arguments& ioArguments)
{
    ProbeShared shared;
    std::string path;
    bool dumpConstants = false;
    // A --flags value replaces this default instead of adding to it. std::stoul reads it as
    // decimal, so "0x2" would give 0.
    std::uint32_t flags = DefineNumericConstants;
    std::vector<std::string> constantOptions;
    while (ioArguments.More())
    {
        const std::string option = ioArguments.Next();
        if (option == "--dump-constants")
            dumpConstants = true;
        else if (option == "--flags")
            flags = static_cast<std::uint32_t>(std::stoul(ioArguments.Next()));
        else if (option == "--string" || option == "--double" || option == "--colour")
        {
            // Option and value are stored one after the other, the same shape as a command line,
            // so that ReadConstantOption can read them back later.
            constantOptions.push_back(option);
            constantOptions.push_back(ioArguments.Next());
        }
        else
            path = option;
    }
    std::unique_ptr<XmlDocument> document;
    if (!CreateXmlDocumentFromFile(path, document))
        throw std::runtime_error("kyvui: cannot read " + path);
    XmlNode* root = document->first_node("rootnode");
    if (root == nullptr)
        throw std::runtime_error("kyvui: no rootnode in " + path);
    // A root without the attribute counts as syntax version 1.
    shared.SetSyntaxVersion(
        XMLUtils::GetAttributeWithMax<int>("syntax_version", root, nullptr, 1, shared.mDoubleConstants));
    // Constants come after the syntax, which decides how they are checked.
    Arguments constants{constantOptions, 0};
    // Each round takes two entries, the option here and its value inside ReadConstantOption. The
    // result can be ignored because the loop above stored no other options.
    while (constants.More())
        ReadConstantOption(constants.Next(), constants, shared);

    // For a bare file name this is an empty path, and joining to it leaves template files relative
    // to the working directory.
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    // rapidxml nodes belong to their document, so the documents are kept to the end of the command
    // for whatever still points into them.
    std::vector<std::unique_ptr<XmlDocument>> templateFiles;
    // A std::function, because it hands itself to ParseTemplateNode and a template file can so
    // load further ones. Names are resolved against the folder of the main file, also when another
    // template file asks for them.
    std::function<void(const std::string&)> loadTemplates = [&](const std::string& inFile) {
        std::unique_ptr<XmlDocument> file;
        if (!CreateXmlDocumentFromFile(folder / inFile, file))
            throw std::runtime_error("kyvui: cannot read " + inFile);
        XmlNode* fileRoot = file->first_node("rootnode");
        // Moving the pointer does not move the document, so fileRoot, taken just before, still
        // points to a live node. A template file without a rootnode adds nothing, whereas the main
        // file throws in that case.
        templateFiles.push_back(std::move(file));
        if (fileRoot != nullptr)
            for (XmlNode* section = fileRoot->first_node("templates"); section;
                 section = section->next_sibling("templates"))
                ComponentTemplate::ParseTemplateNode(section, shared, loadTemplates);
    };
    // All template sections are read before any other section, so a section may use a template
    // that stands later in the file.
    for (XmlNode* section = root->first_node("templates"); section; section = section->next_sibling("templates"))
        ComponentTemplate::ParseTemplateNode(section, shared, loadTemplates);
    for (XmlNode* section = root->first_node(); section != nullptr; section = section->next_sibling())
    {
        // Comments and text nodes are passed over, and the templates have been dealt with above.
        if (section->type() != rapidxml::node_element || XmlName(section) == "templates")
            continue;
        std::cout << XmlName(section) << "\n";
        // The section itself shows as a bare name without attributes; its children start at depth
        // 1.
        UIBuilderUtils::ForEachChildNode(
            section, shared, [&](const XmlNode& inChild) { Visit(inChild, shared, flags, 1); }, flags);
    }
    // Dumped after the walk, so constants that the sections defined on the way are listed too.
    if (dumpConstants)
        DumpConstants(shared);
    return 0;
}
// Prints the ARGB of a colour text as eight upper-case hexadecimal digits.
int Colour(Arguments& ioArguments)
{
    ProbeShared shared;
    std::string text;
    bool haveText = false;
    while (ioArguments.More())
    {
        // The reference stays good while the branches below call Next again, since that moves the
        // index and leaves the list alone.
        const std::string& argument = ioArguments.Next();
        if (argument == "--const")
        {
            const auto [name, value] = SplitAssignment(ioArguments.Next());
            // Takes a plain colour text and throws when it is not one; --colour, handled by
            // ReadConstantOption, takes a colour expression instead.
            const auto colour = AColour::ParseColourText(value);
            if (!colour)
                throw std::runtime_error("kyvui: --const needs an ARGB value, got " + value);
            shared.AddColourConstant(name, colour->getARGB(), false);
        }
        else if (ReadConstantOption(argument, ioArguments, shared))
            continue;
        else
        {
            text = argument;
            haveText = true;
        }
    }
    // A flag of its own, so that an empty TEXT argument still counts as given.
    if (!haveText)
        throw std::runtime_error("kyvui: colour needs a TEXT");
    std::cout << AColour::ParseColourExpression(shared, text).toDisplayString(true).toStdString() << "\n";
    return 0;
}
// One line per attribute of a class's table, sorted by name:
// name, declared type, default, then "read-only" and "not-copied" when set.
int Attrs(Arguments& ioArguments)
{
    // Without a class the name stays empty and ends in the throw below, which lists the known
    // classes.
    const std::string className = ioArguments.More() ? ioArguments.Next() : std::string();
    std::vector<std::string> only;
    while (ioArguments.More())
    {
        // The word --only is just skipped, so names work with or without it. With no names the
        // whole table is printed, and a name the table lacks prints nothing.
        const std::string& argument = ioArguments.Next();
        if (argument != "--only")
            only.push_back(argument);
    }
    // An object is built just to reach its class's attribute table. It has to live to the end of
    // the function, because the sorted map points into that table.
    std::unique_ptr<AttributesHolder> holder;
    if (className == "smartcomponent")
        holder = std::make_unique<SmartComponent>("probe");
    else if (className == "drawable")
        holder = std::make_unique<ADrawable>("probe");
    else
        throw std::runtime_error("kyvui: attrs knows smartcomponent and drawable, not " + className);
    const AttributesTable& table = holder->GetAttributes();
    std::map<std::string, const AttributeAccessor*> sorted;
    // Bound by reference so that the stored address is that of the table's entry; the address of a
    // loop copy would dangle.
    for (const auto& [name, accessor] : table.GetMap())
        sorted.emplace(name, &accessor);
    // Indexed by the number of the AttributeKind, so a new or moved enumerator needs the same
    // change here. The Double kind is listed as "float".
    static const char* const kKinds[] = {"bool", "int", "unsigned", "float", "string", "colour"};
    for (const auto& [name, accessor] : sorted)
    {
        if (!only.empty() && std::find(only.begin(), only.end(), name) == only.end())
            continue;
        const AttributeValue& value = accessor->mDefault;
        std::string text;
        switch (accessor->mKind)
        {
            case AttributeKind::Bool:
                text = static_cast<bool>(value) ? "true" : "false";
                break;
            // A 64-bit signed integer holds the whole range of both kinds, so a large unsigned
            // default such as 4294967295 does not turn negative.
            case AttributeKind::Int:
            case AttributeKind::Unsigned:
                text = std::to_string(static_cast<std::int64_t>(value));
                break;
            case AttributeKind::Double:
            {
                // Seven significant digits hide the noise of a float widened to double: 0.1f
                // prints as 0.1.
                char buffer[32];
                std::snprintf(buffer, sizeof(buffer), "%.7g", static_cast<double>(value));
                text = buffer;
                // snprintf follows the locale that main set from the environment, so 0.5 may come
                // out as "0,5"; the point is put back to keep the output the same everywhere.
                for (char& c : text)
                    if (c == ',')
                        c = '.';
                break;
            }
            case AttributeKind::String:
                // The quotes make an empty default visible.
                text = "\"" + static_cast<const std::string&>(value) + "\"";
                break;
            case AttributeKind::Colour:
                text = static_cast<juce::Colour>(value).toDisplayString(true).toStdString();
                break;
        }
        std::cout << name << " " << kKinds[static_cast<int>(accessor->mKind)] << " " << text;
        if ((accessor->mFlags & AttributeAccessor::kWritable) == 0)
            std::cout << " read-only";
        if ((accessor->mFlags & AttributeAccessor::kNotCopied) != 0)
            std::cout << " not-copied";
        std::cout << "\n";
    }
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    kyvtest::IgnoreXErrors();
    // Whatever the environment's locale: the readers must not depend on it.
    std::setlocale(LC_ALL, "");
    Arguments arguments{{argv + 1, argv + argc}, 0};
    try
    {
        // With no argument the command is empty, matches nothing below and ends in the usage text.
        const std::string command = arguments.More() ? arguments.Next() : std::string();
        if (command == "eval")
            return Eval(arguments);
        if (command == "expand")
            return Expand(arguments);
        if (command == "colour")
            return Colour(arguments);
        // Starts at the current position, past the command word, for the handlers that take their
        // arguments in this type.
        KyvuiArguments rest{arguments.mList, arguments.mAt};
        if (command == "build")
            return KyvuiBuild(rest);
        if (command == "hash")
            return KyvuiHash(rest);
        if (command == "tags")
            return KyvuiTags(rest);
        if (command == "attrs")
            return Attrs(arguments);
        std::cerr << "usage: kyvui COMMAND ...\n"
                     "  expand GUI.xml [--dump-constants] [--flags N] [constants...]\n"
                     "  eval [--syntax N] [constants...] TEXT\n"
                     "  colour TEXT [--const NAME=ARGB]...\n"
                     "  build GUI.xml [--desc DESC.xml] [--resources DIR] [--png P] [--dump-tree J] [options...]\n"
                     "        (--desc: by default NAME.xml beside NAME_gui.xml, when there is one)\n"
                     "  hash TAG... | tags\n"
                     "  attrs CLASS [--only NAME...]\n"
                     "the head of tests/kyvui/main.cpp lists every option\n";
        // Exit code 2 tells a wrong call apart from a command that failed, which returns 1.
        return 2;
    }
    catch (const std::exception& error)
    {
        std::cout.flush();
        std::cout << error.what() << "\n";
        return 1;
    }
}
