/*
 * Counts the requests to hide tooltips and refresh messages, and reads MIDI controller names from
 * an XML file and the files it includes. The two counters are shared by the whole process and only
 * ever grow. The name reader calls itself for included files and reports failure through the log
 * and an empty list, not through an exception.
 */
#include "VST3/ControllerStandIns.h"

#include "basictools/Log.h"
#include "basictools/XmlTools.h"
#include "platform/nks/nks.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace Vorlake::WrapperLib
{

// -- Editor view services -----------------------------------------------------------------------

namespace
{
// Atomic, so requests from several threads are all counted without a lock.
std::atomic<int> sTooltipHides{0};
std::atomic<int> sMessageUpdates{0};
} // namespace

void TooltipManager::HideTooltip(bool)
{
    ++sTooltipHides;
}

int TooltipManager::GetHideCount()
{
    return sTooltipHides.load();
}

void MessageManagerControlled::UpdateFromParam(const void*)
{
    ++sMessageUpdates;
}

int MessageManagerControlled::GetUpdateCount()
{
    return sMessageUpdates.load();
}

std::vector<std::string> OutputMidiManager::ParseControllerNames(const std::string& inPath, bool inWithDefault)
{
    // Only the names of the controller models: the default one first (when
    // asked for), then each "controller" element, then those of included files.
    std::vector<std::string> names;
    try
    {
        // The parsed nodes can point into the text buffer, so both objects have to live until the
        // last name is copied out.
        XmlRapidDocument document;
        std::string text;
        const XmlNode* root = LoadXmlRootNode(inPath, document, text);
        if (root == nullptr)
        {
            CLog::Write("midi", kLogError, " Error on opening XML file : ", inPath);
            return {};
        }
        // This test comes before the includes are read, so a file with include elements but no
        // controller of its own gives an empty list.
        if (root->first_node("controller") == nullptr)
        {
            CLog::Write("midi", kLogInfo, inPath, ": no MIDI controller.");
            return {};
        }
        // Copies by pointer and length, since an attribute value need not end in a zero byte. A
        // missing name throws and so discards the whole file's list.
        const auto nameOf = [&inPath](const XmlNode* inNode) {
            const XmlAttribute* name = FindXmlAttribute(inNode, "name");
            if (name == nullptr)
                throw std::runtime_error(inPath + ": Attribute (name) required not defined");
            return std::string(name->value(), name->value_size());
        };
        // A default controller that is present is listed even when inWithDefault is false; the
        // flag only makes its absence an error.
        if (const XmlNode* fallback = root->first_node("defaultcontroller"); inWithDefault || fallback != nullptr)
        {
            if (fallback == nullptr)
                throw std::runtime_error(inPath + ": Node (defaultcontroller) required not defined ");
            names.push_back(nameOf(fallback));
        }
        for (const XmlNode* node = root->first_node("controller"); node != nullptr;
             node = node->next_sibling("controller"))
            names.push_back(nameOf(node));
        const std::string folder = std::filesystem::path(inPath).parent_path().string();
        // Included paths are relative to this file's folder. Only included names are checked for
        // duplicates: with A and B here and B and C included, the result is A, B, C. An included
        // file that fails logs its own error and adds nothing, while this list goes on.
        for (const XmlNode* node = root->first_node("include"); node != nullptr; node = node->next_sibling("include"))
            if (const XmlAttribute* file = FindXmlAttribute(node, "controllers"))
                for (std::string& name :
                     ParseControllerNames(folder + "/" + std::string(file->value(), file->value_size()), false))
                    if (std::find(names.begin(), names.end(), name) == names.end())
                        names.push_back(std::move(name));
    }
    catch (const std::exception& error)
    {
        // Names gathered before the error are dropped, so a caller gets a complete list or none.
        CLog::Write("midi", kLogError, "[OutputMidiManager] ", error.what());
        return {};
    }
    return names;
}

} // namespace Vorlake::WrapperLib
