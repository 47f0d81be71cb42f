/*
 * Fills a data parameter with a routing matrix read from the XML file that belongs to the chosen
 * item of a list parameter. Create pairs items and files by position and registers the listener.
 * ParamChangedNotification turns the normalised value into a file, Load parses it, and BuildMatrix
 * converts its elements into bits. Changes that come from a preset or host state update the
 * remembered value but load nothing. A file that cannot be parsed is logged and leaves the
 * destination parameter untouched.
 */
#include "actions/XMLDataLoader.h"

#include "Params/EditSource.h"
#include "VST3/BaseController.h"
#include "actions/ActionBuildContext.h"
#include "basictools/DiscreteValues.h"
#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Resources.h"
#include "basictools/StringUtils.h"
#include "basictools/XmlTools.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace Vorlake::WrapperLib
{
namespace
{

// A base-10 int: leading blanks and a sign accepted, digits up to the first
// other character; no digits or a value outside int throws the standard
// conversion's error ("invalid stoi argument", "stoi argument out of range").
int ReadId(const XmlAttribute* inAttribute)
{
    return ParseIntLikeStoi(XmlValue(inAttribute));
}

} // namespace

bool XMLDataLoader::BuildMatrix(const XmlNode* inRoot, Matrix& outMatrix)
{
    // The bits are collected in a local matrix and copied out at the end, so outMatrix keeps its
    // content when an id is missing (false) or out of range (throws). A root without "dest"
    // elements succeeds with an empty matrix.
    Matrix matrix{};
    for (const XmlNode* dest = inRoot->first_node("dest"); dest != nullptr; dest = dest->next_sibling("dest"))
    {
        const XmlAttribute* destId = FindXmlAttribute(dest, "id");
        if (destId == nullptr)
            return false;
        const int d = ReadId(destId);
        if (d < 0 || d > 7)
            KYV_THROW("dest id ", d, " outside 0..7");
        for (const XmlNode* src = dest->first_node("src"); src != nullptr; src = src->next_sibling("src"))
        {
            const XmlAttribute* srcId = FindXmlAttribute(src, "id");
            if (srcId == nullptr)
                return false;
            const int s = ReadId(srcId);
            if (s < 1 || s > 6)
                KYV_THROW("src id ", s, " outside 1..6");
            // Each destination owns six consecutive bits, one per source, lowest bit first.
            // Destination 2 with source 3 gives 2 * 6 + 3 - 1 = 14, which is bit 6 of byte 1. The
            // highest, destination 7 with source 6, is bit 47, so the matrix needs at least six
            // bytes. A repeated pair sets the same bit again.
            const int bit = d * 6 + s - 1;
            matrix[static_cast<std::size_t>(bit / 8)] |= static_cast<std::uint8_t>(1u << (bit % 8));
        }
    }
    outMatrix = matrix;
    return true;
}

std::unique_ptr<XMLDataLoader> XMLDataLoader::Create(const XmlNode* inElement, ActionBuildContext& ioContext)
{
    BaseController& controller = *ioContext.mController;
    const std::string sourceName = ioContext.ExpandText(GetRequiredAttribute(inElement, "src"));
    const std::string destinationName = ioContext.ExpandText(GetRequiredAttribute(inElement, "dest"));
    const std::int64_t source = ioContext.mResolveParamId ? ioContext.mResolveParamId(sourceName) : -1;
    const std::int64_t destination = ioContext.mResolveParamId ? ioContext.mResolveParamId(destinationName) : -1;
    const BaseParameter* sourceParam =
        source >= 0 ? controller.FindParamInSlot(static_cast<std::uint32_t>(source)) : nullptr;
    // The descriptor's name; the file's name for one that resolves to nothing,
    // whose descriptor would leave the message without a name.
    if (sourceParam == nullptr || !sourceParam->IsList())
        KYV_THROW("[XMLDataLoader] SrcParam must be discrete: ",
                  sourceParam != nullptr ? controller.GetDescriptorOfId(static_cast<std::uint32_t>(source)).mName
                                         : sourceName);

    std::vector<std::string> files;
    // Children a template or a <for> generates count as written ones.
    ioContext.ForEachExpandedChild(inElement, {}, [&](const XmlNode& inChild) {
        // Nodes that are not elements, such as comments, are skipped, while an element with
        // another name is an error.
        if (inChild.type() != rapidxml::node_element)
            return;
        const std::string name(XmlName(&inChild));
        if (name != "child")
            KYV_THROW("[XMLDataLoader] Unknown node ", name);
        const XmlAttribute* pathAttribute = FindXmlAttribute(&inChild, "path");
        if (pathAttribute == nullptr)
            KYV_THROW("Attribute (path) required not defined");
        const std::string path(XmlValue(pathAttribute));
        std::string folder;
        // A file that is not found is left out here, which makes the count check below fail: 8
        // items with one missing file compare as 7 and 8. Without that check the later files would
        // move up and belong to the wrong items.
        if (Resources::GetInstance()->FindFile(path, folder, false))
            files.push_back(folder + path);
    });
    if (files.size() != sourceParam->GetNbItems())
        KYV_THROW("[XMLDataLoader] Number of child:  ", files.size(),
                  " != Numbers of param values: ", sourceParam->GetNbItems());

    std::unique_ptr<XMLDataLoader> loader(new XMLDataLoader(controller, static_cast<std::uint32_t>(source),
                                                            static_cast<std::uint32_t>(destination), std::move(files)));
    controller.RegisterParamListener(loader->mSourceParam, loader.get());
    return loader;
}

XMLDataLoader::XMLDataLoader(BaseController& inController, std::uint32_t inSource, std::uint32_t inDestination,
                             std::vector<std::string> inFiles)
    : mSourceParam(inSource), mDestinationParam(inDestination), mFiles(std::move(inFiles)), mController(inController)
{
}

const std::string& XMLDataLoader::GetKind() const
{
    static const std::string kKind = "xml_data_loader";
    return kKind;
}

void XMLDataLoader::ParamChangedNotification(std::uint32_t inParamId, const ParamValue* inValue, std::uint32_t inSource)
{
    if (inParamId != mSourceParam || inValue == nullptr)
        return;
    // A value that is not a float counts as 0, the first item, and bypasses the comparison with
    // the last value.
    const float value = inValue->GetKind() == ParamValue::kFloat ? inValue->GetFloat() : 0.f;
    if (inValue->GetKind() == ParamValue::kFloat && value == mLastValue)
        return;
    // Stored before the preset check on purpose of order: once a preset has set 0.5, a later
    // notification that repeats 0.5 stops above and the preset's matrix stays.
    mLastValue = value;
    // A preset or a host state brings its own matrix, which may be an edited
    // routing: loading the item's file then would replace it.
    if (mController.IsPresetLoading() || mController.IsApplyingState() || inSource == kSourcePresetApplying ||
        inSource == kSourceStateApplying)
        return;
    // The file list has one entry per item; a source without items has none.
    if (mFiles.empty())
        return;
    Load(mFiles[ItemOfNormalised(mFiles.size(), static_cast<double>(value))]);
}

void XMLDataLoader::Load(const std::string& inPath)
{
    // The overload with an error code does not throw for a failed query; it returns false, so such
    // a path is handled as a missing file.
    std::error_code error;
    if (!std::filesystem::exists(inPath, error))
    {
        CLog::Write("description", kLogError, KYV_LOG_HERE, "[XML] Error on parse algorithm file ", inPath);
        return;
    }
    try
    {
        // The rapidxml nodes live in the document and can point into the text, so both must
        // outlive the BuildMatrix call.
        XmlRapidDocument document;
        std::string text;
        const XmlNode* root = LoadXmlRootNode(inPath, document, text);
        if (root == nullptr)
        {
            CLog::Write("midi", kLogError, KYV_LOG_HERE, " Error on opening XML file : algorithm = ", inPath);
            return;
        }
        Matrix matrix{};
        // A missing id ends the load here, before the destination is written.
        if (!BuildMatrix(root, matrix))
            return;
        ParamValue data;
        data.SetData(matrix.data(), matrix.size());
        mController.SetParamValue(2, mDestinationParam, data);
    }
    catch (const std::exception& failure)
    {
        // The conversion errors of ReadId, for an id such as "abc", arrive here and are logged
        // with their text.
        CLog::Write("description", kLogError, KYV_LOG_HERE, "[XML] Error on parse XML data file ", inPath, " : ",
                    failure.what());
    }
    catch (...)
    {
        // Takes what does not derive from std::exception, so that a failure while parsing does not
        // reach the code that sent the notification.
        CLog::Write("description", kLogError, KYV_LOG_HERE, "[XML] Error on parse XML data file ", inPath);
    }
}

} // namespace Vorlake::WrapperLib
