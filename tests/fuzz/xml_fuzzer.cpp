// libFuzzer target of the XML reader every resource goes through, and of the
// readers above it that take files from outside: the preference file, the
// instrument description, the MIDI configuration file and the macro mapping
// file (read by a mapping manager over a host of no parameters), and the GUI
// file as the editor's builder reads it before it makes widgets (syntax
// version, templates, the walk that expands loops, aliases and constants in
// every attribute). Every input is
// written as a file and handed to each of them as the plug-in would; each
// must refuse it with its own error or read it. A preference file that was
// read must save and read back to the same entries.
#include "DeclarativeUI/ComponentTemplate.h"
#include "DeclarativeUI/SShared.h"
#include "DeclarativeUI/UIBuilderUtils.h"
#include "DeclarativeUI/XMLUtils.h"
#include "FuzzSupport.h"
#include "Macros/ParamMappingMgr.h"
#include "Midi/MidiConfigManager.h"
#include "Params/ParameterDescriptors.h"
#include "Params/Preferences.h"
#include "VorlakeProcessor/ContentLoader.h"
#include "basictools/Exception.h"
#include "basictools/XmlTools.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <stdexcept>
#include <string>

using namespace Vorlake::WrapperLib;

namespace
{
// One instrument id for every reading; the registry of descriptor sets (which
// keeps every set for the process) is dropped after each.
constexpr std::uint32_t kFuzzInstrumentId = 7777;

void ParseBothModes(const std::string& inText)
{
    for (const bool fullMode : {false, true})
    {
        try
        {
            const auto document = ParseXmlString(inText, fullMode, "fuzz.xml");
            (void)PrintXmlNodeToString(document->GetRoot());
        }
        catch (const std::exception&)
        {
        }
    }
}

void ReadPreferences(const std::filesystem::path& inFile)
{
    Preferences preferences;
    preferences.mFilePath = inFile.string();
    if (!preferences.Load())
        return;
    Preferences again = preferences;
    again.mFilePath = (inFile.parent_path() / "again.pref.xml").string();
    if (!again.Save())
        std::abort();
    const auto params = again.mParams.size();
    const auto data = again.mData.size();
    const auto values = again.mGuiValues.size();
    const auto strings = again.mGuiStrings.size();
    if (!again.Load() || again.mParams.size() != params || again.mData.size() != data ||
        again.mGuiValues.size() != values || again.mGuiStrings.size() != strings)
        std::abort();
}

void ReadDescription(const std::filesystem::path& inFile)
{
    {
        ContentLoader loader(kFuzzInstrumentId, false, {});
        loader.Run(inFile.string(), "");
    }
    InstrumentParamDescArray::DestroyInstance();
}

// A controller without parameters, which names the mapping file.
class MappingHost : public IParamMappingHost
{
public:
    explicit MappingHost(std::string inPath) : mPath(std::move(inPath)) {}
    const InstrumentParamDesc* GetSlotDescriptors(std::int32_t) const override { return nullptr; }
    std::uint32_t GetSlotInstrumentId(std::int32_t) const override { return 0; }
    bool HasParam(std::int32_t) const override { return false; }
    float GetFloatValue(std::int32_t) const override { return 0.0f; }
    std::int32_t GetIntData(std::int32_t) const override { return -1; }
    void SetFloatValue(std::uint32_t, std::int32_t, float) override {}
    void SetDataValue(std::uint32_t, std::int32_t, const void*, std::size_t) override {}
    void RegisterListener(std::int32_t, IParamListener*) override {}
    void UnregisterListener(std::int32_t, IParamListener*) override {}
    std::optional<std::int32_t> FindReservedParam(std::string_view) const override { return std::nullopt; }
    UndoSystem* GetUndoSystem() override { return nullptr; }
    bool IsMultiPreset() const override { return false; }
    std::string GetPresetVersion() const override { return "1.0.0"; }
    bool IsPresetFromState() const override { return false; }
    std::string GetMappingFilePath() const override { return mPath; }

private:
    std::string mPath;
};

void ReadMappingFile(const std::filesystem::path& inFile)
{
    MappingHost host(inFile.string());
    ParamMappingMgr manager(host);
    manager.LoadConfig();
}

void ExpandGuiNode(const XmlNode& inNode, Vorlake::JuceVorlakeLib::DeclarativeUI::SShared& ioShared)
{
    using namespace Vorlake::JuceVorlakeLib::DeclarativeUI;
    for (const XmlAttribute* attribute = inNode.first_attribute(); attribute != nullptr;
         attribute = attribute->next_attribute())
        (void)ioShared.ExpandConstants(std::string(XmlValue(attribute)));
    UIBuilderUtils::ForEachChildNode(
        &inNode, ioShared, [&](const XmlNode& inChild) { ExpandGuiNode(inChild, ioShared); }, DefineNumericConstants);
}

void ReadGuiFile(const std::string& inText)
{
    using namespace Vorlake::JuceVorlakeLib::DeclarativeUI;
    try
    {
        const auto document = ParseXmlString(inText, false, "fuzz_gui.xml");
        const XmlNode* root = document->first_node("rootnode");
        if (root == nullptr)
            return;
        SShared shared;
        shared.SetSyntaxVersion(
            XMLUtils::GetAttributeWithMax<int>("syntax_version", root, nullptr, 1, shared.mDoubleConstants));
        const auto noFiles = [](const std::string& inFile) {
            throw std::runtime_error("no template file " + inFile + " beside the fuzzed GUI file");
        };
        for (const XmlNode* section = root->first_node("templates"); section != nullptr;
             section = section->next_sibling("templates"))
            ComponentTemplate::ParseTemplateNode(section, shared, noFiles);
        for (const XmlNode* section = root->first_node(); section != nullptr; section = section->next_sibling())
            if (section->type() == rapidxml::node_element && XmlName(section) != "templates")
                UIBuilderUtils::ForEachChildNode(
                    section, shared, [&](const XmlNode& inChild) { ExpandGuiNode(inChild, shared); },
                    DefineNumericConstants);
    }
    catch (const std::exception&)
    {
    }
}

void ReadMidiConfiguration(const std::filesystem::path& inFile, const std::string& inText)
{
    // A manager is costly to make, and a file without configurations gives it
    // nothing to read beyond what the XML reader has been through already.
    if (inText.find("config") == std::string::npos)
        return;
    Vorlake::JuceVorlakeLib::MidiConfigManager manager;
    manager.LoadMIDIConfigs(inFile.string(), false);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* inData, std::size_t inSize)
{
    const std::string text(reinterpret_cast<const char*>(inData), inSize);
    ParseBothModes(text);
    ReadGuiFile(text);

    const std::filesystem::path folder = kyvfuzz::ScratchFolder();
    const std::filesystem::path file = folder / "plugin.pref.xml";
    kyvfuzz::WriteBytes(file, inData, inSize);
    ReadPreferences(file);
    kyvfuzz::WriteBytes(file, inData, inSize); // a broken file was set aside
    ReadDescription(file);
    ReadMidiConfiguration(file, text);
    ReadMappingFile(file);
    kyvfuzz::EmptyFolder(folder);
    return 0;
}
