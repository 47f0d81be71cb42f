// libFuzzer target of the widget editor's readers of outside bytes: a widget
// template file (split into its definition and styles, each previewed as the
// catalogue does), and an edited element written back into a GUI file. The
// input's first byte picks the split point between a GUI file and the
// edited text; the save must either refuse and leave the file byte-identical
// or write a file that parses.
#include "FuzzSupport.h"
#include "debug/WidgetEditorText.h"

#include "basictools/XmlTools.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <fstream>
#include <iterator>
#include <string>

namespace
{
namespace text = Vorlake::JuceVorlakeLib::Debug::WidgetEditorText;

std::string ReadAll(const std::filesystem::path& inPath)
{
    std::ifstream in(inPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* inData, std::size_t inSize)
{
    const std::string input(reinterpret_cast<const char*>(inData), inSize);

    // A template file.
    const text::TemplatePieces pieces = text::SplitTemplateText(input);
    if (!pieces.mDefinition.empty())
    {
        try
        {
            const std::string document = text::BuildPreviewXml(pieces.mDefinition, pieces.mStyles, {}, {});
            (void)ParseXmlString(document, false, "fuzz preview");
        }
        catch (const std::exception&)
        {
            // Refused with its own message: the preview shows it.
        }
    }

    // A GUI file and an edited element.
    if (inSize < 2)
        return 0;
    const std::size_t split = 1 + (static_cast<std::size_t>(inData[0]) * (inSize - 1)) / 256;
    const std::string guiText = input.substr(1, split - 1);
    const std::string edited = input.substr(split);
    const std::filesystem::path folder = kyvfuzz::ScratchFolder();
    kyvfuzz::WriteBytes(folder / "gui.xml", reinterpret_cast<const std::uint8_t*>(guiText.data()), guiText.size());
    const text::SaveResult result = text::ReplaceElementByTitle(folder, "gui.xml", edited);
    const std::string after = ReadAll(folder / "gui.xml");
    if (!result.mSaved && after != guiText)
        __builtin_trap();
    if (result.mSaved)
        (void)ParseXmlString(after, false, "fuzz saved");
    return 0;
}
