/*
 * Create collects the float parameters, works out the path of the local preset file and registers
 * the object with the preset manager, if there is one. When the manager announces a new current
 * preset, OnCurrentPresetChanged decides whether a reset is due and LoadLocalPreset reads the file
 * and writes its values. Parameters and values are matched by position alone, so the order of the
 * param nodes must follow that of the file. The file is read again at each reset, so its current
 * content counts.
 */
#include "actions/LocalPresetReseter.h"

#include "Params/ParameterDescriptors.h"
#include "Preset/InstrumentCatalog.h"
#include "PresetManager/PresetManager.h"
#include "VST3/BaseController.h"
#include "actions/ActionBuildContext.h"
#include "actions/LocalPresetManager.h"
#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Resources.h"
#include "basictools/XmlReader.h"

#include <algorithm>

namespace Vorlake::WrapperLib
{
namespace
{

constexpr const char* kCategory = "LocalPresetReseter";

// Unlike GetRequiredAttribute, used for the param nodes, this one puts the element's tag into the
// message.
std::string RequiredAttribute(const XmlNode* inNode, const std::string& inTag, const char* inName)
{
    const XmlAttribute* attribute = FindXmlAttribute(inNode, inName);
    if (attribute == nullptr)
        KYV_THROW(inTag, ": ", "Attribute (", inName, ") required not defined");
    return std::string(XmlValue(attribute));
}

} // namespace

std::unique_ptr<LocalPresetReseter> LocalPresetReseter::Create(const XmlNode* inElement, const std::string& inTag,
                                                               ActionBuildContext& ioContext)
{
    BaseController& controller = *ioContext.mController;
    std::vector<std::uint32_t> ids;
    // A list a template, a <for>, an <array> or a <replace> generates counts
    // as a written one.
    ioContext.ForEachExpandedChild(
        inElement, "param",
        [&](const XmlNode& inParam) {
            const std::string name = GetRequiredAttribute(&inParam, "name");
            const std::int64_t id = ioContext.ResolveParam(name);
            if (id < 0)
                KYV_THROW("[LocalPresetReseter] preset parameter not found: ", name);
            // The file supplies plain floats, which LoadLocalPreset writes without looking at the
            // parameter's type, so other types are refused here.
            if (!controller.GetDescriptorOfId(static_cast<std::uint32_t>(id)).mDefaultValue.IsFloat())
                KYV_THROW("[LocalPresetReseter] preset parameters must be floats: ", name);
            ids.push_back(static_cast<std::uint32_t>(id));
        },
        JuceVorlakeLib::DeclarativeUI::ExpansionFlags::DefineNumericConstants);
    // Without the attribute the path counts as not shared.
    bool shared = false;
    if (const XmlAttribute* attribute = FindXmlAttribute(inElement, "path-shared"))
        shared = GetBoolAttributeWithConstants(attribute, XmlName(inElement), ioContext.mNumberConstants);
    const std::string relative = ioContext.ExpandText(RequiredAttribute(inElement, inTag, "path"));
    // The same location rule and the same shared folder name (the full catalogue name of the
    // slot's instrument) as the local preset browsers, so both name one file.
    std::string folderName;
    if (PresetManager* manager = controller.GetPresetManager())
        manager->GetInstrumentName(folderName, ioContext.mSlot);
    else
        folderName =
            JuceVorlakeLib::InstrumentCatalog::GetFullName(controller.GetSlotInstrumentId(ioContext.mSlot), true);
    std::string path = JuceVorlakeLib::LocalPresetManager::LocatePresetsFolder(
                           GetParentDirectory(ioContext.mResourceFolder), relative, shared, folderName)
                           .string();
    // One separator style for the stored path: "presets\bass.xml" becomes "presets/bass.xml".
    std::replace(path.begin(), path.end(), '\\', '/');
    // The attribute must be present, but its name need not resolve: an id of -1 is kept and means
    // that resets are permanently enabled.
    const std::int64_t enable = ioContext.ResolveParam(RequiredAttribute(inElement, inTag, "reset-enable-param"));
    std::unique_ptr<LocalPresetReseter> reseter(
        new LocalPresetReseter(controller, std::move(ids), std::move(path), static_cast<std::int32_t>(enable)));
    // The manager is given a plain pointer, which the destructor withdraws. Both ends allow for a
    // controller without a preset manager; the object then gets no announcements from one.
    if (PresetManager* manager = controller.GetPresetManager())
        manager->AddListener(reseter.get());
    return reseter;
}

LocalPresetReseter::LocalPresetReseter(BaseController& inController, std::vector<std::uint32_t> inIds,
                                       std::string inPath, std::int32_t inEnableId)
    : mController(inController), mIds(std::move(inIds)), mPath(std::move(inPath)), mEnableId(inEnableId)
{
}

LocalPresetReseter::~LocalPresetReseter()
{
    if (PresetManager* manager = mController.GetPresetManager())
        manager->RemoveListener(this);
}

const std::string& LocalPresetReseter::GetKind() const
{
    static const std::string kKind = "local_preset_reseter";
    return kKind;
}

// While a state is being applied, only a controller that is not yet initialised triggers a reset,
// and the enable parameter has no say. Once initialised, a restored state keeps its own values.
// Outside a restore the enable parameter alone decides, on from 0.5 upwards.
void LocalPresetReseter::OnCurrentPresetChanged()
{
    const bool restoring = mController.IsApplyingState();
    const bool enabled =
        mEnableId == -1 || mController.GetParamValueById(static_cast<std::uint32_t>(mEnableId)) >= 0.5f;
    if ((restoring && !mController.IsInitialised()) || (!restoring && enabled))
        LoadLocalPreset();
}

// The file is read and checked completely before the first parameter is written, so each early
// return leaves the parameters untouched.
void LocalPresetReseter::LoadLocalPreset()
{
    if (mPath.empty())
    {
        CLog::Write(kCategory, kLogError, KYV_LOG_HERE, " specified path is empty.");
        return;
    }
    std::vector<float> values;
    JuceVorlakeLib::LocalPresetManager::ValuesRead read = JuceVorlakeLib::LocalPresetManager::ValuesRead::kMissingValue;
    try
    {
        read = JuceVorlakeLib::LocalPresetManager::ReadParamValues(mPath, values);
    }
    catch (const std::exception& error)
    {
        // The preset manager announces the new preset from the middle of a
        // load: an exception out of here would leave that load half done (the
        // host never told of the new values, the loading flag left raised).
        // A broken file is reported with the parser's message, which names
        // the file, and nothing of it is applied.
        CLog::Write(kCategory, kLogError, KYV_LOG_HERE, " Error on reading XML file (", mPath, "): ", error.what());
        return;
    }
    switch (read)
    {
        case JuceVorlakeLib::LocalPresetManager::ValuesRead::kCouldNotOpen:
            CLog::Write(kCategory, kLogError, " Error on opening XML file (", mPath, ")");
            return;
        // A missing value ends the reset without a log line from here, unlike the other failures.
        case JuceVorlakeLib::LocalPresetManager::ValuesRead::kMissingValue:
            return;
        case JuceVorlakeLib::LocalPresetManager::ValuesRead::kRead:
            break;
    }
    // Positions would no longer correspond: with 3 parameters and 4 values nothing is written,
    // rather than the first 3.
    if (values.size() != mIds.size())
    {
        CLog::Write(kCategory, kLogError,
                    "Error, the number of params declared does not correspond to the number of parameters in the "
                    "preset file");
        return;
    }
    // Value i belongs to the i-th param node. The writes are marked as internal, not as coming
    // from a preset.
    for (std::size_t i = 0; i < mIds.size(); ++i)
        mController.SetParamValue(kSourceInternal, mIds[i], ParamValue(values[i]));
}

} // namespace Vorlake::WrapperLib
