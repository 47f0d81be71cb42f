/*
 * Loads and saves small XML files that hold values for a declared list of parameters, each found
 * by a text key. Create reads that list and its save conditions from a GUI description, then the
 * constructor registers the load and save slots. A load arrives through a slot or through a change
 * of the load parameter, passes through Load, which may add an undo entry, then LoadFile, and ends
 * in ReadAndNotifyValue once per element. Saving goes through SaveInternal, which skips parameters
 * whose conditions do not hold and takes each text from GetValueText. Both directions rely on the
 * same text form per kind of parameter, so the two conversions must change together. Results are
 * int codes, 0 for success, which ShowError turns into messages.
 */
#include "actions/MiniPresetManager.h"

#include "DeclarativeUI/Builder/BuilderBases.h"
#include "DeclarativeUI/Builder/ControllerExtensions.h"
#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/SShared.h"
#include "DeclarativeUI/XMLUtils.h"
#include "IUndoSystem.h"
#include "Samples/ISamplesManager.h"

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Resources.h"
#include "basictools/StringUtils.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;
namespace fs = std::filesystem;

namespace
{
// Written into each saved file as information only: LoadFile looks at "param" elements and does
// not compare it.
constexpr const char* kInstrumentVersion = "1.13.4.6366";
// Upper bound for a restored path, counted after the sample folder has been put in front.
constexpr std::size_t kMaxPathBytes = 256;

// Paths are compared as well as opened in this form, so "kits\a.xml" and "kits/a.xml" count as the
// same file for the reload check.
std::string WithSlashes(std::string inText)
{
    std::replace(inText.begin(), inText.end(), '\\', '/');
    return inText;
}

// Six decimals are kept: 0.5 becomes "0.500000", and 0.0000004 becomes "0.000000".
std::string PrintF(double inValue)
{
    char text[64];
    std::snprintf(text, sizeof text, "%f", inValue);
    return text;
}

// Constants are expanded before the lookup, so a description may build a parameter name from them.
// Callers treat -1 as "no parameter" and must test for it before asking for a controller.
int ResolveName(const std::string& inTitle, SShared& ioShared, const std::string& inName)
{
    bool internal = false;
    return ResolveParamId(inTitle, ioShared, ioShared.ExpandConstants(inName), internal);
}

// A condition's parameter must be stepped, and its values item names of it.
void CheckCondition(const MiniPresetManager::SaveCondition& inCondition, const std::string& inTitle,
                    UIBuilder& ioBuilder)
{
    // The manager does not exist yet, so a temporary controller is made for the check and released
    // on return. The caller has ruled out -1, which the cast would turn into a huge unsigned id.
    const std::unique_ptr<IParameterController> controller =
        ioBuilder.CreateParameterController(static_cast<unsigned>(inCondition.mParamId));
    // The errors name the parameter by its display name (empty when it
    // has none); a controller that knows no display name gives its name.
    std::string display = controller != nullptr ? controller->GetName() : std::string();
    if (const auto* bound = dynamic_cast<const IBoundParameterController*>(controller.get()))
        display = bound->HasDisplayName() ? bound->GetTitle() : std::string();
    // A missing controller and a parameter without steps are refused alike. The exception leaves
    // Create, so no manager is built from such a description.
    if (controller == nullptr || controller->GetDiscreteValueCount() <= 0)
        KYV_THROW("[MiniPresetManager] Condition parameter must be discrete: ", display, " [", inTitle, "]");
    // The match is exact, including case. ConditionsHold compares the same names later, so a
    // misspelt value let through here would silently keep its parameters out of saved files.
    const std::vector<std::string> names = controller->GetDiscreteValueNames();
    for (const std::string& value : inCondition.mValues)
        if (std::find(names.begin(), names.end(), value) == names.end())
            KYV_THROW("[MiniPresetManager] Condition value ", value, " not valid for parameter ", display, " [",
                      inTitle, "]");
}

// Walks the description recursively. inConditions holds the conditions around this node, outermost
// first, while ioParams is one flat list shared by all levels. A "param" inside condition B inside
// condition A is therefore stored with both A and B. Other tags are skipped along with their
// children.
void ReadDescription(const XmlNode& inNode, const std::string& inTitle, UIBuilder& ioBuilder,
                     const std::vector<MiniPresetManager::SaveCondition>& inConditions,
                     std::vector<MiniPresetManager::MiniPresetParam>& ioParams)
{
    SShared& shared = ioBuilder.GetShared();
    for (const XmlNode* child = inNode.first_node(); child != nullptr; child = child->next_sibling())
    {
        const std::string_view tag = XmlName(child);
        if (tag == "param")
        {
            const std::string key = GetRequiredAttribute(child, "key");
            const int id = ResolveName(inTitle, shared, GetRequiredAttribute(child, "name"));
            // The list spans all nesting levels, so a key must be unique even between different
            // conditions. ReadAndNotifyValue stops at the first match, and a second entry with the
            // same key could never be restored.
            for (const auto& param : ioParams)
                if (param.mKey == key)
                    KYV_THROW("[MiniPresetManager] Key: ", key, " already found. [", inTitle, "]");
            ioParams.push_back({key, id, inConditions});
        }
        else if (tag == "condition")
        {
            MiniPresetManager::SaveCondition condition;
            condition.mParamId = ResolveName(inTitle, shared, GetRequiredAttribute(child, "param"));
            // "value" takes precedence: when it is present, "value1" is not looked at, even if
            // "value" is empty, and the check below then throws.
            if (const XmlAttribute* first = child->first_attribute("value"))
                condition.mValues.emplace_back(XmlValue(first));
            else if (const XmlAttribute* firstNumbered = child->first_attribute("value1"))
                condition.mValues.emplace_back(XmlValue(firstNumbered));
            if (condition.mValues.empty() || condition.mValues.front().empty())
                KYV_THROW("[MiniPresetManager] Condition values are undefined. Make sure to define them as "
                          "value=\"MyFirstValue\" (or value1=\"MyFirstValue\") value2=\"MySecondValue\" etc.");
            // Numbering must have no gap. With value, value2 and value4, the loop stops at the
            // absent value3 and the condition keeps two values.
            for (int i = 2;; ++i)
            {
                const XmlAttribute* more = child->first_attribute(("value" + std::to_string(i)).c_str());
                if (more == nullptr || XmlValue(more).empty())
                    break;
                condition.mValues.emplace_back(XmlValue(more));
            }
            // A name the plug-in does not know is not refused, as for a
            // "param": with no parameter its condition never holds, so what
            // it guards is never saved, and it has no item names to check.
            if (condition.mParamId != -1)
                CheckCondition(condition, inTitle, ioBuilder);
            // A copy is extended rather than inConditions itself, so elements that follow this
            // condition at the same level do not inherit it.
            std::vector<MiniPresetManager::SaveCondition> nested = inConditions;
            nested.push_back(condition);
            ReadDescription(*child, inTitle, ioBuilder, nested, ioParams);
        }
    }
}
} // namespace

// The parameter list is read before construction because the base class is given the full set of
// bound ids in its constructor. The sample folder and the flags are filled in afterwards, which
// works because the constructor does not load anything.
std::unique_ptr<MiniPresetManager> MiniPresetManager::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                             const std::string& inTitle)
{
    SShared& shared = ioBuilder.GetShared();
    // An absent attribute, an empty one and an unknown name all end as -1, which switches the
    // matching feature off.
    const auto optionalId = [&](const char* inName) {
        const XmlAttribute* attribute = inNode.first_attribute(inName);
        return attribute != nullptr && !XmlValue(attribute).empty()
                   ? ResolveName(inTitle, shared, std::string(XmlValue(attribute)))
                   : -1;
    };
    const int load = optionalId("load");
    const int loading = optionalId("preset-loading");
    std::vector<MiniPresetParam> params;
    ReadDescription(inNode, inTitle, ioBuilder, {}, params);
    // A set, because one parameter may serve in several roles: an id that is both a "param" and
    // the subject of two conditions is bound once.
    std::set<int> bound;
    for (const int id : {load, loading})
        bound.insert(id);
    for (const MiniPresetParam& param : params)
    {
        bound.insert(param.mParamId);
        for (const SaveCondition& condition : param.mConditions)
            bound.insert(condition.mParamId);
    }
    // -1 only marks an absent or unknown parameter and must not be passed on as an id to bind.
    bound.erase(-1);
    auto manager = std::make_unique<MiniPresetManager>(
        inTitle, &ioBuilder, std::vector<int>(bound.begin(), bound.end()), std::move(params), load, loading,
        dynamic_cast<IUndoSystemGetter*>(&ioBuilder), ioBuilder.GetRootComponent());
    if (shared.mSamplesManager != nullptr)
        manager->mSampleFolder = shared.mSamplesManager->GetSamplesFolder();
    // Without the attribute the member keeps the default it was constructed with.
    const auto flag = [&](const char* inName, bool& ioValue) {
        if (const XmlAttribute* attribute = inNode.first_attribute(inName))
            ioValue = XMLUtils::ParseBoolAttributeWithConstants(attribute, inTitle, shared.mDoubleConstants,
                                                                shared.mStringConstants, false);
    };
    flag("dont-reload", manager->mDontReload);
    flag("undo-redo-transaction", manager->mUndoRedoTransaction);
    flag("reversed-undo", manager->mReversedUndo);
    return manager;
}

// inBoundIds must contain the load and loading ids and those of inParams and their conditions,
// since the methods below fetch controllers by these ids.
MiniPresetManager::MiniPresetManager(const std::string& inTitle, IViewControllerGenerator* inGenerator,
                                     const std::vector<int>& inBoundIds, std::vector<MiniPresetParam> inParams,
                                     int inLoadId, int inLoadingId, IUndoSystemGetter* inUndo, SmartComponent* inRoot)
    : IViewControlled(inGenerator, inBoundIds, nullptr), ISmartComponentListener(inTitle),
      mResourcesFolder(Resources::GetInstance()->GetResourcesFolder()), mLoadId(inLoadId), mLoadingId(inLoadingId),
      mParams(std::move(inParams)), mUndoGetter(inUndo), mRoot(inRoot)
{
    // UpdateViewFromModel reads the file path out of this parameter's bytes, so a parameter
    // without a data block is refused at construction.
    if (mLoadId != -1)
    {
        auto* data = dynamic_cast<IDataParameterController*>(&GetParameterController(mLoadId));
        if (data == nullptr || data->GetDataSize() == 0)
            KYV_THROW("[MiniPresetManager] Load param should be a data representing a file path. [", inTitle, "]");
    }
    // The three load slots differ only in the folder that Load puts in front of the text.
    // SavePreset adds no folder: its path is used as given.
    RegisterSlot<void(const std::string&)>("LoadPreset", [this](const std::string& inPath) { Load(inPath, AsGiven); });
    RegisterSlot<void(const std::string&)>("LoadPresetFromSampleFolder",
                                           [this](const std::string& inPath) { Load(inPath, SampleFolder); });
    RegisterSlot<void(const std::string&)>("LoadPresetFromResourcesFolder",
                                           [this](const std::string& inPath) { Load(inPath, ResourcesFolder); });
    RegisterSlot<void(const std::string&)>(
        "SavePreset", [this](const std::string& inPath) { ShowError(SaveInternal(inPath), inPath); });
}

// Only the load parameter triggers work here. The other bound parameters need no reaction, as
// their values are read from their controllers when a save or an undo capture asks for them.
void MiniPresetManager::UpdateViewFromModel(int inParamId)
{
    if (inParamId != mLoadId || mLoadId == -1)
        return;
    IBoundParameterController& controller = GetParameterController(mLoadId);
    auto* data = dynamic_cast<IDataParameterController*>(&controller);
    if (data == nullptr)
        return;
    // The block has a fixed size and the path ends at its first zero byte: the bytes 'a', 'b', 0,
    // 0 give "ab". A block without a zero is taken whole.
    const std::vector<std::uint8_t> block = data->GetData();
    const std::string path(block.begin(), std::find(block.begin(), block.end(), std::uint8_t{0}));
    // A preset or state being applied brings the mini preset's values itself:
    // reading the file again would overwrite them. Only its path is kept.
    if (controller.IsBusy())
    {
        mLastLoadedPath = WithSlashes(path);
        return;
    }
    Load(path, AsGiven);
}

// Carries 1 during a load or an undo of one and 0 afterwards, so whatever watches the parameter
// can tell these writes from edits by hand.
void MiniPresetManager::SetLoading(float inValue)
{
    if (mLoadingId != -1)
        SetParamNormalizedValue(mLoadingId, inValue, false);
}

// Common entry of the slots and the load parameter. Empty text is ignored without an error, so
// clearing the load parameter changes nothing.
void MiniPresetManager::Load(const std::string& inText, Folder inFolder)
{
    if (inText.empty())
        return;
    // LoadFile turns the backslash into a slash, so the joined path opens on
    // every system.
    const std::string path = inFolder == SampleFolder      ? mSampleFolder + inText
                             : inFolder == ResourcesFolder ? mResourcesFolder + "\\" + inText
                                                           : inText;
    // Used both for the load below and for the redo entry. The path is captured by value because
    // the history keeps the action after this call has returned.
    const auto loadAction = [this, path] {
        SetLoading(1.0f);
        ShowError(LoadFile(path), path);
        SetLoading(0.0f);
    };
    IUndoSystem* undo = mUndoGetter != nullptr ? mUndoGetter->GetUndoSystem() : nullptr;
    bool recordingSwitchedOff = false;
    // A load that an undo or redo walk sets off (its load parameter written
    // back) records nothing: a change added in the middle of the walk would
    // cut the history the walk is going through.
    if (mUndoRedoTransaction && undo != nullptr && !undo->IsBusy())
    {
        // The old values must be captured before loadAction runs. They use the same text form as a
        // saved file, so undo can feed them back through ReadAndNotifyValue.
        std::vector<std::pair<std::string, std::string>> captured;
        for (const MiniPresetParam& param : mParams)
            // An unknown name has no parameter: its id would stand for the
            // first bound one and capture that parameter's value instead.
            if (param.mParamId != -1 && ConditionsHold(param))
                captured.emplace_back(param.mKey, GetValueText(param));
        // The order matters where writing one parameter affects another. Keys a, b, c are normally
        // written back in that order, and with the flag set as c, b, a.
        if (mReversedUndo)
            std::reverse(captured.begin(), captured.end());
        // The history may outlive the editor; entries then do nothing.
        const std::weak_ptr<int> alive = mAlive;
        // The first function is the redo side, the second the undo side. The entry's title uses
        // the file name without folder or extension: "kits\Warm.xml" gives "Load Warm".
        undo->AddLambdaChange(
            [alive, loadAction] {
                if (!alive.expired())
                    loadAction();
                return true;
            },
            [this, alive, captured] {
                if (alive.expired())
                    return true;
                // Undo writes the captured texts and does not open a file, so it still works after
                // the file has been moved or deleted.
                SetLoading(1.0f);
                for (const auto& [key, value] : captured)
                    if (const int code = ReadAndNotifyValue(key, value); code != 0)
                    {
                        // The value came from memory, so there is no path to put in the message.
                        ShowError(code, {});
                        break;
                    }
                SetLoading(0.0f);
                return true;
            },
            "Load " + WithSlashes(fs::path(WithSlashes(path)).stem().string()));
        // Recording is off while the load writes its parameters, so that these writes do not add
        // entries of their own beside the one just made. The entry has to be added first, while
        // recording is still on.
        if (undo->IsEnabled())
        {
            undo->SetEnabled(false);
            recordingSwitchedOff = true;
        }
    }
    loadAction();
    // Restored only if it was switched off above; a history that was already disabled stays
    // disabled.
    if (recordingSwitchedOff)
        undo->SetEnabled(true);
}

// Returns 0, 2 when the file cannot be read or parsed, or 3 when an element is bad. The resets
// must come after the parse and before the elements: a file that fails to open then leaves the
// parameters untouched, and the values it holds are not wiped by a reset.
int MiniPresetManager::LoadFile(const std::string& inPath)
{
    const std::string path = WithSlashes(inPath);
    // Both sides are in slash form, and a skipped reload counts as success.
    if (mDontReload && path == mLastLoadedPath)
        return 0;
    mLastLoadedPath = path;
    XmlRapidDocument document;
    std::string text;
    const XmlNode* root = nullptr;
    try
    {
        root = LoadXmlRootNode(fs::path(path), document, text);
    }
    catch (const std::exception& inError)
    {
        CLog::Write("MiniPresetManager", kLogError, " cannot parse ", path, ": ", inError.what());
        root = nullptr;
    }
    // A parse error caught above ends here too, so a missing file and malformed XML give the same
    // code.
    if (root == nullptr)
        return 2;
    for (const MiniPresetParam& param : mParams)
    {
        // The id of an unknown name would reach the first bound parameter,
        // which may be the load parameter itself: its path would be wiped.
        if (param.mParamId == -1)
            continue;
        // Saving leaves out parameters whose conditions do not hold, so a file may lack some keys.
        // Without this reset, such a parameter would keep the value from before the load.
        auto* flags = dynamic_cast<IParameterDescriptionFlags*>(&GetParameterController(param.mParamId));
        if (flags == nullptr || !flags->IsResetBeforeLoad())
            continue;
        IBoundParameterController& controller = GetParameterController(param.mParamId);
        // An empty block: the binding keeps the block's size and clears it.
        if (auto* data = dynamic_cast<IDataParameterController*>(&controller);
            data != nullptr && data->GetDataSize() > 0)
            data->SetData(nullptr, 0, false);
        else
            controller.SetNormalizedValue(controller.GetDefaultNormalizedValue(), false);
    }
    // Every element is applied; the first failure is the one reported, so
    // a later element that decodes cannot hide it. Only the direct "param"
    // children count: a mini preset is data, and GUI directives in it (loops,
    // templates) are not run, so a file from elsewhere cannot stall the
    // editor with a loop of its own.
    int firstFailure = 0;
    // Values are applied in the order of the file, not in that of mParams.
    for (const XmlNode* element = root->first_node("param"); element != nullptr;
         element = element->next_sibling("param"))
    {
        int code = 0;
        try
        {
            // A missing attribute throws. Catching it per element turns it into code 3 and lets
            // the remaining elements still be applied.
            code = ReadAndNotifyValue(GetRequiredAttribute(element, "key"), GetRequiredAttribute(element, "value"));
        }
        catch (const std::exception& inError)
        {
            CLog::Write("MiniPresetManager", kLogError, " bad param element in ", path, ": ", inError.what());
            code = 3;
        }
        if (firstFailure == 0)
            firstFailure = code;
    }
    return firstFailure;
}

// Tells whether a data block is stored as a readable path or as Base64. A controller that offers
// no description flags counts as plain data.
bool MiniPresetManager::IsPathData(int inParamId)
{
    auto* flags = dynamic_cast<IParameterDescriptionFlags*>(&GetParameterController(inParamId));
    return flags != nullptr && flags->IsPathData();
}

// Turns one stored text into a parameter value, choosing by kind: data block, stepped, then
// continuous. An unknown key returns 0, so a file with keys this description lacks still loads
// without an error. Save conditions are not consulted: a value present in the file is applied
// whatever they say.
int MiniPresetManager::ReadAndNotifyValue(const std::string& inKey, const std::string& inValue)
{
    const auto found =
        std::find_if(mParams.begin(), mParams.end(), [&](const MiniPresetParam& p) { return p.mKey == inKey; });
    if (found == mParams.end() || found->mParamId == -1)
        return 0;
    IBoundParameterController& controller = GetParameterController(found->mParamId);
    auto* data = dynamic_cast<IDataParameterController*>(&controller);
    if (data != nullptr && data->GetDataSize() > 0)
    {
        if (IsPathData(found->mParamId))
        {
            // Stored paths are relative to the sample folder. An empty text stays empty instead of
            // becoming the bare folder, so that it still means "no file".
            std::string path = WithSlashes(inValue);
            if (!path.empty())
                path = mSampleFolder + path;
            // The minimum lets resize shorten but not pad: 300 bytes become 256, and 40 stay 40.
            path.resize(std::min(path.size(), kMaxPathBytes));
            data->SetData(path.data(), path.size(), false);
            return 0;
        }
        juce::MemoryOutputStream decoded;
        if (!juce::Base64::convertFromBase64(decoded, juce::StringRef(inValue.c_str())))
        {
            CLog::Write("MiniPresetManager", kLogError, " cannot decode data for key ", inKey);
            return 3;
        }
        // The block takes the parameter's size, not that of the stored data. For a size of 8, 5
        // decoded bytes are followed by 3 zeros, and of 12 only the first 8 are used.
        std::vector<std::uint8_t> block(data->GetDataSize(), 0);
        std::memcpy(block.data(), decoded.getData(), std::min(block.size(), decoded.getDataSize()));
        data->SetData(block.data(), block.size(), false);
        return 0;
    }
    // Steps are stored by name, so they survive a change in item order. With the items Off, Low,
    // High, "High" gives index 2, while an unknown "Mid" falls back to 0 and is not reported as an
    // error.
    if (controller.IsDiscrete())
    {
        const std::vector<std::string> names = controller.GetDiscreteValueNames();
        const auto item = std::find(names.begin(), names.end(), inValue);
        const int index = item != names.end() ? static_cast<int>(item - names.begin()) : 0;
        SetParamDiscreteIndex(found->mParamId, index, false);
        return 0;
    }
    // The whole text must be a number. "0.5" consumes 3 characters and reaches the terminator,
    // whereas "0.5dB" stops at 'd' and gives code 3. Reading the character at the string's own
    // length is allowed and yields the terminator.
    std::size_t consumed = 0;
    const double number = ParseDoubleLikeStrtod(inValue, &consumed);
    if (inValue.empty() || consumed == 0 || inValue[consumed] != '\0')
    {
        CLog::Write("MiniPresetManager", kLogError, " cannot decode float value for key ", inKey);
        return 3;
    }
    // The text holds the mapped value, not the normalized one. Without a mapping it is taken as
    // normalized and clamped, so "1.7" sets 1.0.
    const MappingTools::ParamMapping* mapping = controller.GetMapping();
    const float normalized = mapping != nullptr ? mapping->ToNormalized(static_cast<float>(number))
                                                : std::clamp(static_cast<float>(number), 0.0f, 1.0f);
    controller.SetNormalizedValue(normalized, false);
    return 0;
}

// All conditions must hold, but one matching value is enough for each: mode in {A, B} together
// with type in {C} needs type C and either mode. A parameter without conditions always passes.
bool MiniPresetManager::ConditionsHold(const MiniPresetParam& inParam)
{
    for (const SaveCondition& condition : inParam.mConditions)
    {
        if (condition.mParamId == -1)
            return false;
        IBoundParameterController& controller = GetParameterController(condition.mParamId);
        const std::vector<std::string> names = controller.GetDiscreteValueNames();
        // An index outside the name list makes the condition fail. The negative test comes first
        // because the cast would turn -1 into a very large number.
        const int index = controller.GetDiscreteIndex();
        if (index < 0 || static_cast<std::size_t>(index) >= names.size() ||
            std::find(condition.mValues.begin(), condition.mValues.end(), names[static_cast<std::size_t>(index)]) ==
                condition.mValues.end())
            return false;
    }
    return true;
}

// Counterpart of ReadAndNotifyValue, used for files and for undo captures. The parameter id must
// not be -1; both callers check this first.
std::string MiniPresetManager::GetValueText(const MiniPresetParam& inParam)
{
    IBoundParameterController& controller = GetParameterController(inParam.mParamId);
    auto* data = dynamic_cast<IDataParameterController*>(&controller);
    if (data != nullptr && data->GetDataSize() > 0)
    {
        const std::vector<std::uint8_t> block = data->GetData();
        if (IsPathData(inParam.mParamId))
        {
            // Cut at the first zero byte, so the unused rest of the block does not reach the file.
            // The rfind call at position 0 is a "starts with" test: with the folder "D:/Sounds/",
            // "D:/Sounds/kick.wav" is stored as "kick.wav".
            std::string path(block.begin(), std::find(block.begin(), block.end(), std::uint8_t{0}));
            if (!mSampleFolder.empty() && path.rfind(mSampleFolder, 0) == 0)
                path.erase(0, mSampleFolder.size());
            return path;
        }
        // Other data is encoded in full, zeros included, as a zero byte may be part of the
        // content.
        return juce::Base64::toBase64(block.data(), block.size()).toStdString();
    }
    if (controller.IsDiscrete())
    {
        const std::vector<std::string> names = controller.GetDiscreteValueNames();
        const int index = controller.GetDiscreteIndex();
        // An index without a name gives an empty text rather than reading past the list.
        return index >= 0 && static_cast<std::size_t>(index) < names.size() ? names[static_cast<std::size_t>(index)]
                                                                            : std::string();
    }
    const MappingTools::ParamMapping* mapping = controller.GetMapping();
    const float normalized = controller.GetNormalizedValue();
    // The mapped value is written where a mapping exists, which is what the loading side converts
    // back. Without one, 0.25 is written as "0.250000".
    return PrintF(mapping != nullptr ? mapping->ToValue(normalized) : normalized);
}

// Builds the whole document in memory before touching the disk. Returns 0, 4 when no document
// could be created, or 5 when writing failed.
int MiniPresetManager::SaveInternal(const std::string& inPath)
{
    XmlRapidDocument document;
    XmlNode* root = NewXmlDocument(&document);
    if (root == nullptr)
    {
        CLog::Write("MiniPresetManager", kLogError, " Error on creating XML document.");
        return 4;
    }
    AddXmlAttribute(document, AddXmlChildNode(document, "instrument_version", root), "value", kInstrumentVersion);
    for (const MiniPresetParam& param : mParams)
    {
        // The id test has to come first, since ConditionsHold looks only at the conditions and
        // would accept an unknown parameter that has none.
        if (param.mParamId == -1 || !ConditionsHold(param))
            continue;
        XmlNode* element = AddXmlChildNode(document, "param", root);
        AddXmlAttribute(document, element, "key", param.mKey);
        AddXmlAttribute(document, element, "value", GetValueText(param));
        // Parameters without a data block also get their normalized value. Loading reads "value"
        // alone, so this attribute does not affect the result.
        IBoundParameterController& controller = GetParameterController(param.mParamId);
        auto* data = dynamic_cast<IDataParameterController*>(&controller);
        if (data == nullptr || data->GetDataSize() == 0)
            AddXmlAttribute(document, element, "normalized", PrintF(controller.GetNormalizedValue()));
    }
    // The folder is the part before the last separator of either kind. Cut
    // at backslashes only, a path in this system's own form (slashes only)
    // would never get its missing folders: every save into a new folder
    // would fail and the user's mini preset would not be written.
    const std::size_t separator = inPath.find_last_of("/\\");
    if (separator != std::string::npos)
    {
        // For "/kit.xml" the separator is at 0 and the root "/" is kept, as cutting there would
        // leave an empty folder name. "a/b/kit.xml" gives "a/b", and a bare file name skips this
        // step.
        const std::string folder = separator == 0 ? inPath.substr(0, 1) : inPath.substr(0, separator);
        // The error_code forms do not throw on a file system error. A folder that could not be
        // created shows up as a failed write below, with code 5.
        std::error_code error;
        if (!fs::exists(WithSlashes(folder), error))
            fs::create_directories(WithSlashes(folder), error);
    }
    if (!SaveXmlDocument(fs::path(WithSlashes(inPath)), &document))
    {
        CLog::Write("MiniPresetManager", kLogError, " Failed to save preset ", inPath);
        return 5;
    }
    return 0;
}

// Code 0 and unlisted codes return at once, so callers pass their result on without testing it. A
// later success does not clear the last error message.
void MiniPresetManager::ShowError(int inCode, const std::string& inPath)
{
    std::string message;
    switch (inCode)
    {
        case 2:
            message = "An error occured when loading file " + inPath + ". File could not be opened.";
            break;
        case 3:
            message = "An error occured when loading file " + inPath + ". File content is corrupted.";
            break;
        case 4:
            message = "An error occured when saving file " + inPath + ". File content could not be created.";
            break;
        case 5:
            message = "An error occured when saving file " + inPath + ". File could not be written on disk.";
            break;
        default:
            return;
    }
    mLastErrorMessage = message;
    CLog::Write("gui", kLogError, "[MiniPresetManager] ", message);
    // The popup is looked up at the first error and then remembered. While none is found, the
    // search is repeated on each error; a child of that name but of another type counts as not
    // found.
    if (mMessagePopup == nullptr && mRoot != nullptr)
        mMessagePopup = dynamic_cast<MessagePopup*>(mRoot->FindChild("MessagePopup", true));
    // Without a popup the error is still in the log and in mLastErrorMessage.
    if (mMessagePopup == nullptr)
        return;
    mMessagePopup->SetType(MessagePopup::kErrorType);
    mMessagePopup->SetMessageText(message);
    mMessagePopup->Open();
}

} // namespace Vorlake::JuceVorlakeLib
