// An older velocity curve editor with a list button and a small library of
// ".vel" curve files: factory curves beside the resources, the user's curves
// in the per-user data folder. The button's menu loads a curve, deletes a
// user curve or saves the editor's points under a new name.
#pragma once

#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/SmartComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
namespace DeclarativeUI
{
class UIBuilder;
}
class Button;
class DeprecatedVelocityCurveEditor;
class VorlakeDialog;
class VelocityCurvePopupMenu;

class BrowsableVelocityEditor : public DeclarativeUI::SmartComponent, public DeclarativeUI::ISmartComponentListener
{
public:
    static constexpr const char* kExtension = "vel";

    explicit BrowsableVelocityEditor(const std::string& inName);
    ~BrowsableVelocityEditor() override;
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);

    // The folders of the curves: "Factory" beside the resources, "User" in the
    // per-user data folder (empty when the system has none), where saves go,
    // and the installed "User" beside "Factory", read as well.
    static std::filesystem::path FactoryFolder();
    static std::filesystem::path UserFolder();
    static std::filesystem::path InstalledUserFolder();
    // The user's curve files of both user folders, one per name.
    static std::vector<std::filesystem::path> UserCurveFiles();
    // A name that stays a plain file name inside the user folder.
    static bool IsSafeCurveName(const std::string& inName);

    void UpdateAfterChildrenLoading() override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;

    void RefreshCurveList();
    void AddCurveEntry(const std::string& inName, bool inUser);
    // False (logged, the editor unchanged) when the curve cannot be loaded.
    bool LoadProfile(const std::string& inName, bool inUser, int inIndex);
    // The Ok action of the Save As dialog: true when the file was written.
    bool SaveVelocityCurveFile(VorlakeDialog& ioDialog);
    // Writes the editor's points to the user folder under that name.
    bool SaveCurve(const std::string& inName, std::string& outError);
    // Removes a user curve file; false when the name is unsafe or missing.
    bool DeleteUserCurve(const std::string& inName);
    void ShowSaveAsDialog();

    DeprecatedVelocityCurveEditor* GetEditor() const { return mEditor; }
    Button* GetListButton() const { return mListButton; }
    const std::vector<std::string>& GetCurveNames() const { return mCurveNames; }
    const std::vector<bool>& GetUserFlags() const { return mUserFlags; }
    const std::string& GetCurrentCurveName() const { return mCurrentCurveName; }
    int GetCurrentCurveIndex() const { return mCurrentCurveIndex; }

    juce::Colour mTextColour{0x00000000u};
    juce::Colour mHighlightColour{0x00000000u};

private:
    void ShowMenu();
    void BuildMenu(VelocityCurvePopupMenu& ioMenu, bool inFromItems);

    DeprecatedVelocityCurveEditor* mEditor = nullptr;
    Button* mListButton = nullptr;
    std::vector<std::string> mCurveNames;
    std::vector<bool> mUserFlags;
    std::string mCurrentCurveName;
    int mCurrentCurveIndex = -1;
    float mItemHeightFactor = 1.0f;
};

} // namespace Vorlake::JuceVorlakeLib
