// The "mini_preset_manager" action: saves and loads a declared subset of
// parameters, each under a key and optionally guarded by conditions on
// stepped parameters, as a small XML file.
#pragma once

#include "DeclarativeUI/Builder/ViewControlled.h"
#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/Slots.h"

#include "basictools/XmlTools.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{

class IUndoSystemGetter;

namespace DeclarativeUI
{
class MessagePopup;
class SmartComponent;
class UIBuilder;
} // namespace DeclarativeUI

// Offered by a parameter binding that knows its parameter's description flags.
class IParameterDescriptionFlags
{
public:
    virtual ~IParameterDescriptionFlags() = default;
    // The data block holds a file path (text).
    virtual bool IsPathData() const = 0;
    // The parameter goes back to its default before a mini preset is loaded.
    virtual bool IsResetBeforeLoad() const = 0;
    // The parameter's value may be written into presets.
    virtual bool IsStorable() const { return true; }
    // The value a reset gives the parameter when it differs from its default.
    virtual std::optional<float> GetResetValue() const { return std::nullopt; }
};

// The value a reset gives a parameter: its reset value when its description
// gives one, else its default.
inline float ResetNormalizedValue(const DeclarativeUI::IBoundParameterController& inController)
{
    const auto* flags = dynamic_cast<const IParameterDescriptionFlags*>(&inController);
    const std::optional<float> reset = flags != nullptr ? flags->GetResetValue() : std::nullopt;
    return reset.value_or(inController.GetDefaultNormalizedValue());
}

class MiniPresetManager : public DeclarativeUI::IViewControlled,
                          public DeclarativeUI::ISmartComponentListener,
                          public DeclarativeUI::Slots
{
public:
    struct SaveCondition
    {
        std::int32_t mParamId = -1;
        std::vector<std::string> mValues;
    };
    struct MiniPresetParam
    {
        std::string mKey;
        std::int32_t mParamId = -1;
        std::vector<SaveCondition> mConditions;
    };
    enum Folder
    {
        AsGiven,
        SampleFolder,
        ResourcesFolder
    };

    static std::unique_ptr<MiniPresetManager> Create(DeclarativeUI::UIBuilder& ioBuilder, const XmlNode& inNode,
                                                     const std::string& inTitle);
    MiniPresetManager(const std::string& inTitle, DeclarativeUI::IViewControllerGenerator* inGenerator,
                      const std::vector<int>& inBoundIds, std::vector<MiniPresetParam> inParams, int inLoadId,
                      int inLoadingId, IUndoSystemGetter* inUndo, DeclarativeUI::SmartComponent* inRoot = nullptr);

    void UpdateViewFromModel(int inParamId) override;

    void Load(const std::string& inText, Folder inFolder);
    // 0 on success, else the code of the first failure.
    int LoadFile(const std::string& inPath);
    int ReadAndNotifyValue(const std::string& inKey, const std::string& inValue);
    int SaveInternal(const std::string& inPath);
    void ShowError(int inCode, const std::string& inPath);

    std::string mSampleFolder;
    std::string mResourcesFolder;
    bool mDontReload = false;
    bool mUndoRedoTransaction = false;
    bool mReversedUndo = true;
    // The message of the last error shown (also logged).
    const std::string& GetLastErrorMessage() const { return mLastErrorMessage; }
    // The binding's per-parameter text stays reachable beside the preset's own.
    using DeclarativeUI::IViewControlled::GetValueText;

private:
    bool ConditionsHold(const MiniPresetParam& inParam);
    std::string GetValueText(const MiniPresetParam& inParam);
    void SetLoading(float inValue);
    bool IsPathData(int inParamId);

    std::int32_t mLoadId;
    std::int32_t mLoadingId;
    std::vector<MiniPresetParam> mParams;
    std::string mLastLoadedPath;
    IUndoSystemGetter* mUndoGetter;
    std::string mLastErrorMessage;
    // Errors are shown in the "MessagePopup" found under the root (not owned).
    DeclarativeUI::SmartComponent* mRoot;
    DeclarativeUI::MessagePopup* mMessagePopup = nullptr;
    // Undo entries outlive the editor: they check this token first.
    std::shared_ptr<int> mAlive = std::make_shared<int>(0);
};

} // namespace Vorlake::JuceVorlakeLib
