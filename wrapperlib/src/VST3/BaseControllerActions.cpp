// The instrument's actions file: the behaviours of a slot's parameters, one
// per element, with included files and the file's constants.
#include "VST3/BaseController.h"

#include "GUI/JucedUIBuilder.h"
#include "Samples/SamplesManager.h"
#include "actions/ActionBuildContext.h"
#include "actions/ActionFileParsingHelper.h"
#include "actions/ActionsParameterControllerGenerator.h"
#include "actions/CustomablePresetParam.h"
#include "actions/DiscreteParamSwapper.h"
#include "actions/EngineCacheAction.h"
#include "actions/LocalPresetReseter.h"
#include "actions/ModMatrixManager.h"
#include "actions/ParamForcer.h"
#include "actions/ParamInfoModifier.h"
#include "actions/ParamLinked.h"
#include "actions/ParamReseter.h"
#include "actions/ParamSplitter.h"
#include "actions/PolyLimiter.h"
#include "actions/PresetParametersLock.h"
#include "actions/ProxyParam.h"
#include "actions/XMLDataLoader.h"
#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Resources.h"
#include "dialogs/SampleMissingPopup.h"

#include <algorithm>
#include <filesystem>

namespace Vorlake::WrapperLib
{
namespace
{

// Puts the context's description in front of an error text, so a message reads "description:
// text". With an empty description the text is returned bare, without a leading ": ".
std::string Prefixed(const ActionBuildContext& inContext, const std::string& inMessage)
{
    return inContext.mDescription.empty() ? inMessage : inContext.mDescription + ": " + inMessage;
}

} // namespace

// Finds the actions file of a slot, sets up a fresh context for it and lets ParseActionNodes fill
// the slot's record. Slots 1 and 2 derive the file name from the instrument and start from a
// cleared record; any other slot reads mActionsXML and adds to what its record already holds. A
// failure while parsing is logged and thrown on to the caller.
void BaseController::LoadActionsXml(const SlotData& inSlotData, const std::string& inInstrumentName)
{
    // A slot number out of range is treated as slot 0, so it also takes the mActionsXML branch
    // below.
    const std::uint32_t slot = inSlotData.mSlot < kSlotCount ? inSlotData.mSlot : 0;
    SlotActions& actions = mSlotActions[slot];
    std::string path;
    if (slot == 1 || slot == 2)
    {
        // Every behaviour of the instrument the part held goes, its polyphony
        // limiter too: the limiter's overrides name ids of that instrument,
        // which another one's parameters would take (and a kept limiter would
        // shut out the new file's, the first one winning). The engine cache
        // stays until the new file gives one.
        actions.ClearKeepingEngineCache();
        std::string folder;
        const std::string file = inInstrumentName + "_actions.xml";
        // Folder and file are joined without a separator, so the folder found must end in one. For
        // an instrument "Lead" the file looked up is "Lead_actions.xml".
        if (!inInstrumentName.empty() && Resources::GetInstance()->FindFile(file, folder, false))
            path = folder + file;
    }
    else
        path = mActionsXML;
    // Having no actions file is not an error. For slots 1 and 2 the previous instrument's actions
    // are already gone here, so the slot simply stays without new ones.
    if (path.empty())
        return;
    // Where the backslash is not a path separator, parent_path() below would not split at it, and
    // the folder that included files are resolved against would come out wrong.
    std::replace(path.begin(), path.end(), '\\', '/');

    try
    {
        // The document and the text must outlive the root node: the parsed nodes belong to the
        // document, and their names and values may point into the text. Both therefore stay in
        // scope until the last node is handled.
        XmlRapidDocument document;
        std::string text;
        const XmlNode* root = LoadXmlRootNode(path, document, text);
        if (root == nullptr)
            KYV_THROW("Node (", "rootnode", ") required not defined ");

        // The context and the generator below end with this block. An action that outlives the
        // load may keep values taken from them, but not their addresses.
        ActionBuildContext context;
        ActionFileParsingHelper::FileChainGuard guard(context, path);
        ActionsParameterControllerGenerator generator(*this);
        context.mShared.mUIBuilder = &generator;
        context.mController = this;
        context.mSlot = slot;
        context.mInstrumentId = inSlotData.mRecord != nullptr ? inSlotData.mRecord->mInstrumentId : 0;
        context.mResourceFolder = Resources::GetInstance()->GetResourcesFolder();
        const std::uint32_t instrument = context.mInstrumentId;
        // Instrument and slot are captured by value, so a copy of this resolver stays usable after
        // the load. The 64-bit result keeps "not found" apart from the ids: 4294967295 stays
        // positive here, while in 32 bits it would read as -1.
        context.mResolveParamId = [instrument, slot](const std::string& inName) -> std::int64_t {
            const auto [id, found] = FindSlotParamIdByName(instrument, slot, inName);
            return found ? static_cast<std::int64_t>(id) : -1;
        };
        // "item_list(NAME)" in template expansion names a parameter of the slot.
        context.mShared.mParameterIdResolver = [instrument, slot](std::string_view, std::string_view inName,
                                                                  bool&) -> unsigned {
            // The return type is unsigned and has no room for -1, so an unknown name gives ~0u,
            // which is 4294967295 with a 32-bit unsigned. Code using this resolver has to test for
            // that value, not for a negative one.
            const auto [id, found] = FindSlotParamIdByName(instrument, slot, inName);
            return found ? id : ~0u;
        };
        ActionFileParsingHelper::ReadSyntaxVersion(root, context);

        const std::string folder = std::filesystem::path(path).parent_path().string();
        // Constants are handled before the action nodes, which are parsed with the same context.
        // ParseActionNode skips their element, so it would go unread without this call.
        ActionFileParsingHelper::ParseActionConstants(root, context, folder);
        ParseActionNodes(inSlotData, root, context, folder);
    }
    catch (const std::exception& error)
    {
        // Actions stored before the throw stay in the slot's record; nothing is rolled back here.
        CLog::Write("description", kLogError, "[XML] Error on parse file ", path, " : ", error.what());
        throw;
    }
    catch (...)
    {
        CLog::Write("description", kLogError, "[XML] Error on parse file ", path);
        throw;
    }
}

// Hands the element's children, after template expansion, to ParseActionNode. That method calls
// back here for an included file, so the two recurse with one shared context.
void BaseController::ParseActionNodes(const SlotData& inSlotData, const XmlNode* inElement,
                                      ActionBuildContext& ioContext, const std::string& inBaseFolder)
{
    ioContext.ForEachExpandedChild(
        inElement, {}, [&](const XmlNode& inChild) { ParseActionNode(inSlotData, &inChild, ioContext, inBaseFolder); });
}

// Builds the action an element names and stores it in the slot's record. Linked parameters, locks,
// the samples manager, the limiter and the engine cache get members of their own, because other
// code must reach them by kind; the rest share mActions. A name not listed here is offered to
// CreateProductAction, and if that gives nothing, the throw ends the whole load.
void BaseController::ParseActionNode(const SlotData& inSlotData, const XmlNode* inNode, ActionBuildContext& ioContext,
                                     const std::string& inBaseFolder)
{
    SlotActions& actions = mSlotActions[ioContext.mSlot < kSlotCount ? ioContext.mSlot : 0];
    const XmlNode* child = inNode;
    const std::string name(XmlName(child));
    // LoadActionsXml and the include branch have already handled this element; going on would
    // offer it to CreateProductAction as if it were an action.
    if (name == "constants")
        return;
    if (name == "customablepresetparam")
        actions.mActions.push_back(CustomablePresetParam::Create(child, ioContext));
    else if (name == "discrete_param_swapper")
        actions.mActions.push_back(DiscreteParamSwapper::Create(child, name, ioContext));
    else if (name == "local_preset_reseter")
        actions.mActions.push_back(LocalPresetReseter::Create(child, name, ioContext));
    else if (name == "param_info_modifier")
        actions.mActions.push_back(ParamInfoModifier::Create(child, ioContext));
    else if (name == "modmatrixmanager")
        actions.mActions.push_back(ModMatrixManager::Create(child, ioContext));
    else if (name == "param_reseter")
        actions.mActions.push_back(ParamReseter::Create(child, name, ioContext));
    else if (name == "param_reseter_onload")
        actions.mActions.push_back(ParamReseterOnLoad::Create(child, name, ioContext));
    else if (name == "param_linked")
    {
        // Create may give nothing, and then nothing is stored, which keeps null entries out of
        // mLinkedParams.
        if (std::unique_ptr<ParamLinked> linked = ParamLinked::Create(child, name, ioContext))
            actions.mLinkedParams.push_back(std::move(linked));
    }
    else if (name == "param_forcer")
        actions.mActions.push_back(ParamForcer::Create(child, ioContext));
    else if (name == "proxy_param")
        actions.mActions.push_back(ProxyParam::Create(child, ioContext));
    else if (name == "param_splitter")
        actions.mActions.push_back(ParamSplitter::Create(child, ioContext));
    else if (name == "xml_data_loader")
        actions.mActions.push_back(XMLDataLoader::Create(child, ioContext));
    else if (name == "preset_parameters_lock")
        actions.mParamLocks.push_back(PresetParametersLock::Create(child, ioContext));
    else if (name == "samplesmanager")
    {
        // The last such element wins, unlike the limiter below: the assignment destroys the
        // manager the slot held, so pointers to it must be replaced.
        actions.mSamplesManager = SamplesManager::Create(child, ioContext);
        // The editor of slot 0 builds its sample widgets from the new manager:
        // the one it held is gone. Sample browsers already open follow it.
        auto* manager = dynamic_cast<SamplesManager*>(actions.mSamplesManager.get());
        if (ioContext.mSlot == 0 && mUIBuilder)
        {
            // Written even when the cast gave null, so that the editor does not keep the address
            // of the destroyed manager. The loop below dereferences the manager and therefore
            // tests it first.
            mUIBuilder->GetShared().mSamplesManager = manager;
            if (mPlugView != nullptr && manager != nullptr)
                for (const auto& [title, component] : mUIBuilder->GetShared().mComponents)
                    if (auto* browser = dynamic_cast<JuceVorlakeLib::ISamplesManagerClient*>(component))
                        browser->AttachSamplesManager(*manager);
        }
        // An open editor's popup lists what this manager finds missing from now on.
        if (mPlugView != nullptr && mUIBuilder)
            if (JuceVorlakeLib::SampleMissingPopup* popup = mUIBuilder->GetSampleMissingPopup())
                popup->AddSamplesManager(manager);
    }
    else if (name == "poly_limiter")
    {
        // The limiter lives in the record of the slot it serves; that slot keeps its first one.
        std::unique_ptr<PolyLimiter> limiter = PolyLimiter::Create(child, ioContext);
        // The slot served can differ from the one the file was loaded for: a file of slot 0 may
        // hold a limiter for slot 2. That limiter is stored in record 2 and is dropped when slot 2
        // loads another instrument.
        SlotActions& served = mSlotActions[limiter->GetSlot()];
        if (!served.mPolyLimiter)
            served.mPolyLimiter = std::move(limiter);
    }
    else if (name == "engine_cache")
        actions.mEngineCache = EngineCacheAction::Create(child, ioContext);
    else if (name == "xmlfile_actions")
    {
        const XmlAttribute* attribute = FindXmlAttribute(child, "filename");
        if (attribute == nullptr)
            KYV_THROW(Prefixed(ioContext, "Attribute (filename) required not defined"));
        const std::string name(XmlValue(attribute));
        // The base folder is handed down unchanged, so nested includes resolve against the top
        // file's folder. With the top file in "res", "sub/a.xml" naming "b.xml" leads to
        // "res/b.xml", not "res/sub/b.xml".
        const std::string file = (std::filesystem::path(inBaseFolder) / name).string();
        // A missing included file is logged and skipped, and the elements after it are still
        // parsed. A missing attribute or root node throws instead and ends the load.
        if (!std::filesystem::exists(file))
        {
            CLog::Write("description", kLogError, "[XML] Could not get file: ", name);
            return;
        }
        ActionFileParsingHelper::FileChainGuard guard(ioContext, file);
        XmlRapidDocument document;
        std::string text;
        const XmlNode* root = LoadXmlRootNode(file, document, text);
        if (root == nullptr)
            KYV_THROW(Prefixed(ioContext, "Node (rootnode) required not defined "));
        ActionFileParsingHelper::ParseActionConstants(root, ioContext, inBaseFolder);
        // The included actions go to the same slot at the point where the include stands, so their
        // order follows the files as read.
        ParseActionNodes(inSlotData, root, ioContext, inBaseFolder);
    }
    else if (std::unique_ptr<ISlotAction> action = CreateProductAction(child, ioContext))
        actions.mActions.push_back(std::move(action));
    else
        KYV_THROW("Unknown action: ", name);
}

// Gives null for a slot out of range or one without a limiter. The record keeps ownership, so the
// pointer must not be held across a reload of that slot's actions.
PolyLimiter* BaseController::GetPolyLimiter(std::uint32_t inSlot) const
{
    return inSlot < kSlotCount ? dynamic_cast<PolyLimiter*>(mSlotActions[inSlot].mPolyLimiter.get()) : nullptr;
}

// Tells the limiters which instrument their slot holds now, or 0 when terminating.
void BaseController::BindPolyLimiters(bool inTerminate)
{
    // True when slots 1 and 2 both hold an instrument: ids 5 and 7 give true, 5 and 0 give false.
    const bool multi = GetSlotInstrumentId(1) != 0 && GetSlotInstrumentId(2) != 0;
    for (std::uint32_t slot = 0; slot < kSlotCount; ++slot)
        if (PolyLimiter* limiter = GetPolyLimiter(slot))
        {
            // The try stands inside the loop so that one limiter's failure does not keep the
            // remaining slots from being bound.
            try
            {
                limiter->SetInstrument(inTerminate ? 0 : GetSlotInstrumentId(slot), multi);
            }
            catch (const std::exception& error)
            {
                CLog::Write("parameters", kLogError, error.what());
            }
        }
}

// An empty result means that the slot has no limiter, or that its limiter gives no value for this
// parameter.
std::optional<float> BaseController::GetPolyLimitedValue(std::uint32_t inSlot, std::uint32_t inParamId) const
{
    const PolyLimiter* limiter = GetPolyLimiter(inSlot);
    return limiter != nullptr ? limiter->GetEngineValue(inParamId) : std::nullopt;
}

// Applies the parameter locks after a load and returns whether at least one of them reported a
// write. A load into slot 0 covers all slots; a load into slot 2 runs slot 2's locks alone.
bool BaseController::ApplyParamLocks(std::uint32_t inLoadedSlot)
{
    bool written = false;
    for (std::uint32_t slot = 0; slot < kSlotCount; ++slot)
    {
        if (inLoadedSlot != 0 && slot != inLoadedSlot)
            continue;
        // ApplyLocks stands left of the "or" on purpose: with the operands swapped, the locks
        // after the first one that wrote would be skipped.
        for (const std::unique_ptr<ISlotAction>& action : mSlotActions[slot].mParamLocks)
            if (auto* lock = dynamic_cast<PresetParametersLock*>(action.get()))
                written = lock->ApplyLocks() || written;
    }
    return written;
}

// Replays the current value of each linked member to its link as a change made by preset applying,
// so the link catches up with values it was not notified of.
void BaseController::RefreshLinkedParams(std::uint32_t inSlot)
{
    if (inSlot >= kSlotCount)
        return;
    for (const std::unique_ptr<ISlotAction>& action : mSlotActions[inSlot].mLinkedParams)
    {
        auto* linked = dynamic_cast<ParamLinked*>(action.get());
        if (linked == nullptr)
            continue;
        for (const ParamLinked::Member& member : linked->GetMembers())
        {
            const std::int32_t id = member.mId;
            const BaseParameter* param = FindParamInSlot(static_cast<std::uint32_t>(id));
            const bool isFloat = param != nullptr && param->GetValue()->IsFloat();
            // A member whose parameter is missing or is not a float is still reported, with -1.
            // The value is a local, so its address is good for the duration of the call below and
            // no longer.
            const ParamValue value(isFloat ? param->GetValue()->GetFloat() : -1.0f);
            linked->ParamChangedNotification(static_cast<std::uint32_t>(id), &value, kSourcePresetApplying);
        }
    }
}

// Uses the same slot rule as ApplyParamLocks: 0 reloads all slots, another number just that slot,
// and a number out of range matches none. Slots without a samples manager are passed over.
void BaseController::ReloadSlotSamples(std::uint32_t inLoadedSlot)
{
    // The preset's sample records may equal the old ones (no change is
    // notified): their files are looked up again, so a moved or deleted file
    // is reported and the engine follows what the preset brought.
    for (std::uint32_t slot = 0; slot < kSlotCount; ++slot)
        if (inLoadedSlot == 0 || slot == inLoadedSlot)
            if (auto* manager = dynamic_cast<SamplesManager*>(mSlotActions[slot].mSamplesManager.get()))
                manager->ReloadAllSamples();
}

} // namespace Vorlake::WrapperLib
