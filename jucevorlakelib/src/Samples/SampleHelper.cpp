#include "Samples/SampleHelper.h"

#include "Preset/InstrumentCatalog.h"
#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Resources.h"
#include "basictools/XmlTools.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <system_error>

namespace Vorlake::JuceVorlakeLib
{

namespace
{
constexpr const char* kCategory = "sample";
constexpr const char* kFileName = "SamplesParameters.xml";

// The instruments that ship samples: each must have its element in the description.
constexpr std::array<std::uint32_t, 23> kInstrumentsWithSamples = {15, 22, 26, 34, 35, 52, 53, 60, 66, 67,  69, 71,
                                                                   75, 77, 78, 82, 84, 86, 87, 89, 96, 101, 102};

// The C library's reading of an integer attribute: blanks, a sign, digits; else 0.
int ReadInteger(const XmlAttribute* inAttribute)
{
    return inAttribute != nullptr ? std::atoi(std::string(XmlValue(inAttribute)).c_str()) : 0;
}

// The reader's lines name it as its callers know it.
#define KYV_SAMPLE_HELPER_HERE (::CLogLocation{__FILE__, __LINE__, "GetSampleHelper"})

// The builder's own text alone does not say which description is empty or
// lacks its root: the task that reads it ends with this text as its status,
// and the user could not tell which file to mend. The file's name goes first.
[[noreturn]] void ThrowNoRootNode(std::string_view inSourceName)
{
    KYV_THROW(inSourceName, ": Node (rootnode) required not defined ");
}

XmlNode* FindTopLevelRootNode(const XmlRapidDocument& inDocument)
{
    for (XmlNode* node = inDocument.first_node(); node != nullptr; node = node->next_sibling())
        if (node->type() == rapidxml::node_element && XmlName(node) == "rootnode")
            return node;
    return nullptr;
}
} // namespace

std::string GetDevelopmentRoot()
{
    std::string root = GetCurrentModulePath();
    for (int i = 0; i < 4; ++i)
        root = GetParentDirectory(root);
    return root;
}

std::string GetSamplesParametersPath(const std::string& inDevelopmentRoot)
{
    return inDevelopmentRoot + "/jucevorlakelib/data/resources/samples/SamplesParameters.xml";
}

bool GetSampleHelper(const std::uint32_t& inInstrumentId, SampleHelper& outHelper)
{
    const std::string path = GetSamplesParametersPath(GetDevelopmentRoot());
    return GetSampleHelper(std::filesystem::path(std::u8string(path.begin(), path.end())), inInstrumentId, outHelper);
}

bool GetSampleHelper(const std::filesystem::path& inFile, const std::uint32_t& inInstrumentId, SampleHelper& outHelper)
{
    outHelper = SampleHelper();
    std::error_code error;
    if (!std::filesystem::is_regular_file(inFile, error))
    {
        CLog::Write(kCategory, kLogError, KYV_SAMPLE_HELPER_HERE, kFileName, " file not existing.");
        return false;
    }
    const std::string name = inFile.string();
    // Read whole into memory: a damaged or foreign file of gigabytes in the
    // description's place would exhaust the memory and end the host.
    const std::string limit = CheckFileSizeLimit(inFile, kMaxPreferenceFileBytes);
    if (!limit.empty())
        KYV_THROW(name, ": ", limit);
    return ReadSampleHelperText(ReadFileToStringW(inFile), name, inInstrumentId, outHelper);
}

bool ReadSampleHelperText(std::string inText, std::string_view inSourceName, const std::uint32_t& inInstrumentId,
                          SampleHelper& outHelper)
{
    outHelper = SampleHelper();
    if (inText.empty())
        ThrowNoRootNode(inSourceName);
    // A document that does not parse throws the parser's own error, which
    // names the file and the fault, rather than the missing-root text: that
    // one would send the user looking for an element that may well be there.
    const std::unique_ptr<XmlDocument> document = ParseXmlString(std::move(inText), false, inSourceName);
    const XmlNode* root = FindTopLevelRootNode(*document);
    if (root == nullptr)
        ThrowNoRootNode(inSourceName);

    const std::string instrument = InstrumentCatalog::GetName(inInstrumentId);
    bool matched = false;
    for (const XmlNode* manager = root->first_node(); manager != nullptr; manager = manager->next_sibling())
    {
        if (manager->type() != rapidxml::node_element || XmlName(manager) != "samplesmanager")
            continue;
        const XmlAttribute* value = FindXmlAttribute(manager, "value");
        if (value == nullptr)
        {
            // Malformed: it can describe no instrument.
            CLog::Write(kCategory, kLogError, KYV_SAMPLE_HELPER_HERE, inSourceName,
                        ": Attribute (value) required not defined on node samplesmanager; skipped");
            continue;
        }
        if (XmlValue(value) != instrument)
            continue;
        matched = true;
        outHelper.mSlug = std::string(InstrumentCatalog::GetEntry(inInstrumentId).slug);
        if (const XmlAttribute* exportAll = FindXmlAttribute(manager, "export-all"))
            outHelper.mExportAll = ReadInteger(exportAll) > 0;
        for (const XmlNode* sample = manager->first_node(); sample != nullptr; sample = sample->next_sibling())
        {
            if (sample->type() != rapidxml::node_element || XmlName(sample) != "sample")
                continue;
            const XmlAttribute* param = FindXmlAttribute(sample, "param");
            if (param == nullptr)
            {
                CLog::Write(kCategory, kLogError, KYV_SAMPLE_HELPER_HERE, inSourceName,
                            ": Attribute (param) required not defined on node sample of samplesmanager ", instrument,
                            "; skipped");
                continue;
            }
            outHelper.mSamples.push_back(
                {std::string(XmlValue(param)), ReadInteger(FindXmlAttribute(sample, "preview"))});
            const XmlAttribute* subfolder = FindXmlAttribute(sample, "export-subfolder");
            outHelper.mExportSubfolders.emplace_back(subfolder != nullptr ? std::string(XmlValue(subfolder))
                                                                          : std::string());
        }
        if (!outHelper.mSamples.empty())
            return true;
    }
    if (!matched && std::find(kInstrumentsWithSamples.begin(), kInstrumentsWithSamples.end(), inInstrumentId) !=
                        kInstrumentsWithSamples.end())
        // The import goes on without sample checks for this instrument.
        CLog::Write(kCategory, kLogError, KYV_SAMPLE_HELPER_HERE, "The instrument ", instrument,
                    " has samples but no samplesmanager node defined in ", kFileName);
    return false;
}

} // namespace Vorlake::JuceVorlakeLib
