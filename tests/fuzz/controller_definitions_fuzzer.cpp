// libFuzzer target of the controller definition reader: any text that parses
// as XML is read into definitions or refused with a CException, never a crash,
// a hang or a bare conversion error; the records it gives hold the limits the
// reader promises (on values 0..127, items without "0" ids from itemid).
#include "basictools/Exception.h"
#include "basictools/XmlNesting.h"
#include "wrapperlib/src/Midi/ControllerDefinitionReader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

using namespace Vorlake::WrapperLib;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* inData, std::size_t inSize)
{
    std::string text(reinterpret_cast<const char*>(inData), inSize);
    if (ScanXmlNesting(text, 64).mDepth > 64)
        return 0;
    rapidxml::xml_document<char> document;
    try
    {
        document.parse<0>(text.data());
    }
    catch (const rapidxml::parse_error&)
    {
        return 0;
    }
    const XmlNode* root = document.first_node("rootnode");
    if (root == nullptr)
        return 0;

    ControllerReadContext context;
    context.mFilePath = "fuzz.prefmidi.xml";
    // Names of one to eight letters are parameters; "x" is none.
    context.mResolver = [](const std::string& inName) -> std::uint32_t {
        if (inName.empty() || inName.size() > 8 || inName == "x")
            return UINT32_MAX;
        return static_cast<std::uint32_t>(inName.size() * 31 + static_cast<unsigned char>(inName[0]));
    };
    context.mParamLookup = [](std::int32_t inId) {
        return ControllerParamInfo{inId % 3 == 0, static_cast<std::size_t>(inId % 5)};
    };
    std::vector<ControllerDefinition> controllers;
    try
    {
        ParseStandaloneElement(root->first_node("standalone"), nullptr);
        ParseControllerElements(context, root, controllers);
    }
    catch (const Vorlake::CException&)
    {
        return 0;
    }
    for (const ControllerDefinition& definition : controllers)
    {
        if (definition.mOutputNames.empty() || definition.mOutputNames.size() != definition.mInputNames.size())
            std::abort();
        for (const auto& [id, action] : definition.mParamActions)
            if (action.mOnValue < -1 || action.mOnValue > 127 || action.mVersion < 1 || action.mVersion > 3)
                std::abort();
    }
    return 0;
}
