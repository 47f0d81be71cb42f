#include "widgets/velmora1/BrowsableVelocityEditor.h"

#include "widgets/velmora1/DeprecatedVelocityCurveEditor.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "actions/Dialogs.h"
#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Resources.h"
#include "basictools/StringUtils.h"
#include "basictools/XmlTools.h"
#include "graphics/AColour.h"
#include "graphics/AFont.h"
#include "widgets/Button.h"
#include "widgets/PopupMenuProvider.h"

#include <algorithm>
#include <system_error>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;
namespace fs = std::filesystem;

namespace
{
constexpr const char* kPointTag = "velocity-curve-point";

// The files of a folder with the curve extension, in listing order.
std::vector<fs::path> CurveFiles(const fs::path& inFolder)
{
    std::vector<fs::path> files;
    std::error_code error;
    if (inFolder.empty() || !fs::is_directory(inFolder, error))
        return files;
    for (const fs::directory_entry& entry : fs::directory_iterator(inFolder, error))
        if (entry.is_regular_file(error) &&
            entry.path().extension() == std::string(".") + BrowsableVelocityEditor::kExtension)
            files.push_back(entry.path());
    return files;
}

juce::Colour TowardWhite(juce::Colour inColour)
{
    const auto lift = [](juce::uint8 c) {
        return static_cast<juce::uint8>(static_cast<int>(255.0 - (255.0 - c) * 0.8333333));
    };
    return juce::Colour(lift(inColour.getRed()), lift(inColour.getGreen()), lift(inColour.getBlue()),
                        inColour.getAlpha());
}
} // namespace

// The menu while it is open: its rows and whether a row's delete mark was hit.
class VelocityCurvePopupMenu
{
public:
    class Item : public SmartComponent
    {
    public:
        Item(const std::string& inName, bool inUser, bool inCurrent, VelocityCurvePopupMenu& inOwner)
            : SmartComponent(inName), mUser(inUser), mCurrent(inCurrent), mOwner(inOwner)
        {
            SetTextDisplay(false);
            // The delete mark is a glyph of the maker's font; without it the
            // menu font stands in: the font's exception would otherwise leave
            // the list button's click handler that opens this menu and end
            // the host.
            try
            {
                mGlyphFont = AFont::GetInstance()->GetFont("Vorlake.ttf");
            }
            catch (const std::exception& inError)
            {
                mGlyphFont = inOwner.mFont;
                CLog::Write("gui", kLogWarning, " Velocity curve menu without its glyph font: ", inError.what());
            }
        }
        void mouseDown(const juce::MouseEvent& inEvent) override
        {
            if (mUser &&
                static_cast<float>(juce::roundToInt(inEvent.position.x)) > 0.93f * static_cast<float>(getWidth()))
                mOwner.mDeleteRequested = true;
            SmartComponent::mouseDown(inEvent);
        }
        void PaintContent(juce::Graphics& g) override
        {
            SmartComponent::PaintContent(g);
            const float h = static_cast<float>(getHeight());
            const int w = getWidth();
            g.setColour(IsHighlighted() || mCurrent ? mHighlightText : mText);
            g.setFont(mOwner.mFont.withHeight(0.55f * h));
            g.drawText(getName(), static_cast<int>(0.09 * w), 0, static_cast<int>(0.9 * w), getHeight(),
                       juce::Justification::centredLeft, true);
            if (mUser)
            {
                g.setFont(mGlyphFont.withHeight(0.7f * h));
                g.drawText(juce::String::charToString(static_cast<juce::juce_wchar>(0xE905)), static_cast<int>(0.9 * w),
                           0, static_cast<int>(0.1 * w), getHeight(), juce::Justification::centred, false);
            }
        }
        // The menu highlights the row's wrapper, by the mouse or by the arrow
        // keys; a row shown outside a menu follows the mouse.
        bool IsHighlighted() const
        {
            if (const auto* wrapper = dynamic_cast<const juce::PopupMenu::CustomComponent*>(getParentComponent()))
                return wrapper->isItemHighlighted();
            return isMouseOver(true);
        }
        juce::Font mGlyphFont;
        bool mUser;
        bool mCurrent;
        juce::Colour mText;
        juce::Colour mHighlightText;
        VelocityCurvePopupMenu& mOwner;
    };

    void AddCurveItem(int inId, const std::string& inName, bool inUser, bool inCurrent)
    {
        auto item = std::make_unique<Item>(inName, inUser, inCurrent, *this);
        item->mText = mButtonTextColour;
        item->mHighlightText = mTextColour;
        // As the "hover-color" setting does: the hover background, and a
        // repaint when the pointer enters or leaves the row so that it shows.
        if (mHighlightColour != juce::Colour(SmartComponent::kUnsetColour))
        {
            item->SetLookColour(SmartComponent::kBackgroundColour, SmartComponent::kHoverLook, mHighlightColour);
            item->SetRepaintOnMouseActivity(true);
        }
        if (inCurrent)
            item->SetLookColour(SmartComponent::kBackgroundColour, SmartComponent::kNormalLook,
                                TowardWhite(mHighlightColour));
        item->setSize(std::max(mWidth, 1), std::max(mRowHeight, 1));
        mMenu.addCustomItem(inId, *item, item->getWidth(), mRowHeight, true);
        mItems.push_back(std::move(item));
    }

    juce::PopupMenu mMenu;
    std::vector<std::unique_ptr<Item>> mItems;
    bool mDeleteRequested = false;
    juce::Font mFont;
    juce::Colour mHighlightColour;
    juce::Colour mButtonTextColour;
    juce::Colour mTextColour;
    int mRowHeight = 52;
    int mWidth = 200;
};

BrowsableVelocityEditor::BrowsableVelocityEditor(const std::string& inName) : SmartComponent(inName) {}

BrowsableVelocityEditor::~BrowsableVelocityEditor()
{
    if (mListButton != nullptr)
        mListButton->RemoveListener(this);
}

std::unique_ptr<SmartComponent> BrowsableVelocityEditor::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                                const std::string& inName)
{
    const SShared& shared = ioBuilder.GetShared();
    const XmlNode* style = shared.GetStyleNode(inNode);
    auto widget = std::make_unique<BrowsableVelocityEditor>(inName);
    const auto colour = [&](std::string_view inAttribute) {
        return AColour::GetOptionalColourAttribute(inAttribute, &inNode, style, juce::Colour(0x00000000u), shared);
    };
    widget->mTextColour = colour("browser-text-color");
    widget->mHighlightColour = colour("browser-hover-color");
    return widget;
}

fs::path BrowsableVelocityEditor::FactoryFolder()
{
    const std::string resources = Resources::GetInstance()->GetResourcesFolder();
    if (resources.empty())
        return {};
    return fs::path(GetParentDirectory(resources)) / "resources" / "vel_profiles" / "Factory";
}

fs::path BrowsableVelocityEditor::UserFolder()
{
    // Installed resources are read-only: the user's curves are saved in the
    // user's data folder, where a save cannot fail for want of rights.
    const std::string data = GetKnownFolderPath(FOLDERID_LocalAppData);
    if (data.empty())
        return {};
    return fs::path(data) / kMakerFolderName / "vel_profiles" / "User";
}

fs::path BrowsableVelocityEditor::InstalledUserFolder()
{
    const fs::path factory = FactoryFolder();
    return factory.empty() ? fs::path() : factory.parent_path() / "User";
}

std::vector<fs::path> BrowsableVelocityEditor::UserCurveFiles()
{
    // Curves put in the "User" folder beside the factory ones are the user's
    // too: listed, loaded and deleted like saved ones, or they would be out of
    // reach. A saved curve of the same name comes first.
    std::vector<fs::path> files = CurveFiles(UserFolder());
    for (const fs::path& file : CurveFiles(InstalledUserFolder()))
        if (std::none_of(files.begin(), files.end(),
                         [&](const fs::path& inSaved) { return inSaved.stem() == file.stem(); }))
            files.push_back(file);
    return files;
}

bool BrowsableVelocityEditor::IsSafeCurveName(const std::string& inName)
{
    // Without a separator the name stays one file name in the folder: only
    // "." and ".." name a folder. "soft..2" is a curve like any other, and a
    // user who saved it must be able to delete it.
    return !inName.empty() && inName != "." && inName != ".." && inName.find_first_of("/\\") == std::string::npos &&
           inName.find('\0') == std::string::npos;
}

void BrowsableVelocityEditor::UpdateAfterChildrenLoading()
{
    const std::string name = getName().toStdString();
    mEditor = dynamic_cast<DeprecatedVelocityCurveEditor*>(FindChild(name + " Editor", false));
    mListButton = dynamic_cast<Button*>(FindChild(name + " List Button", false));
    if (mListButton != nullptr)
        mListButton->AddListener(this);
    RefreshCurveList();
    // Until a curve is loaded the Save As field starts empty rather than with
    // an unprintable placeholder byte.
    mCurrentCurveName.clear();
    // A widget laid out with no height yet would divide by zero: an infinite
    // factor turned into the rows' pixel sizes is undefined behaviour.
    mItemHeightFactor = getHeight() > 0 ? 52.0f / static_cast<float>(getHeight()) : 1.0f;
}

void BrowsableVelocityEditor::AddCurveEntry(const std::string& inName, bool inUser)
{
    mCurveNames.push_back(inName);
    mUserFlags.push_back(inUser);
}

void BrowsableVelocityEditor::RefreshCurveList()
{
    mCurveNames.clear();
    mUserFlags.clear();
    for (const bool user : {false, true})
    {
        std::vector<fs::path> files = user ? UserCurveFiles() : CurveFiles(FactoryFolder());
        // A stable order whatever the file system lists first.
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files)
            AddCurveEntry(file.stem().string(), user);
    }
}

void BrowsableVelocityEditor::onSmartComponentClicked(SmartComponent* inComponent, const juce::MouseEvent&)
{
    if (inComponent == mListButton && mListButton != nullptr)
        ShowMenu();
}

void BrowsableVelocityEditor::BuildMenu(VelocityCurvePopupMenu& ioMenu, bool inFromItems)
{
    ioMenu.mMenu.clear();
    ioMenu.mMenu.addSectionHeader("Velocity Curve Presets");
    if (inFromItems)
    {
        std::vector<std::unique_ptr<VelocityCurvePopupMenu::Item>> items;
        items.swap(ioMenu.mItems);
        for (auto& item : items)
            ioMenu.AddCurveItem(static_cast<int>(ioMenu.mItems.size()) + 1, item->getName().toStdString(), item->mUser,
                                item->mCurrent);
    }
    else
        for (std::size_t i = 0; i < mCurveNames.size(); ++i)
        {
            const bool current =
                mEditor != nullptr && !mEditor->IsModified() && static_cast<int>(i) == mCurrentCurveIndex;
            ioMenu.AddCurveItem(static_cast<int>(i) + 1, mCurveNames[i], mUserFlags[i], current);
        }
    ioMenu.mMenu.addSeparator();
    ioMenu.mMenu.addItem(static_cast<int>(ioMenu.mItems.size()) + 1, "Save As", true, false);
}

void BrowsableVelocityEditor::ShowMenu()
{
    RefreshCurveList();
    VelocityCurvePopupMenu menu;
    menu.mFont = mListButton->GetTextFont();
    menu.mHighlightColour = mHighlightColour;
    menu.mButtonTextColour = mListButton->GetLookColour(kTextColour, kNormalLook);
    menu.mTextColour = mTextColour;
    menu.mRowHeight = static_cast<int>(static_cast<float>(getHeight()) * mItemHeightFactor);
    menu.mWidth = mListButton->getWidth();
    BuildMenu(menu, false);
    const auto options = juce::PopupMenu::Options().withTargetComponent(mListButton);
    int chosen = ShowPopupMenu(menu.mMenu, options);
    while (menu.mDeleteRequested)
    {
        if (chosen >= 1 && chosen <= static_cast<int>(menu.mItems.size()))
        {
            const auto& item = menu.mItems[static_cast<std::size_t>(chosen - 1)];
            // The row goes only with its file: a row removed while its file
            // stayed would report a deletion that did not happen, and the
            // curve would be back at the next open of the menu.
            if (item->mUser && DeleteUserCurve(item->getName().toStdString()))
                menu.mItems.erase(menu.mItems.begin() + (chosen - 1));
        }
        BuildMenu(menu, true);
        menu.mDeleteRequested = false;
        chosen = ShowPopupMenu(menu.mMenu, options);
    }
    const int saveAsId = static_cast<int>(menu.mItems.size()) + 1;
    RefreshCurveList();
    if (chosen >= 1 && chosen <= static_cast<int>(mCurveNames.size()) && chosen < saveAsId)
        LoadProfile(mCurveNames[static_cast<std::size_t>(chosen - 1)], mUserFlags[static_cast<std::size_t>(chosen - 1)],
                    chosen - 1);
    else if (chosen == saveAsId)
        ShowSaveAsDialog();
}

bool BrowsableVelocityEditor::DeleteUserCurve(const std::string& inName)
{
    if (!IsSafeCurveName(inName))
        return false;
    for (const fs::path& file : UserCurveFiles())
        if (file.filename() == inName + "." + kExtension)
        {
            std::error_code error;
            return fs::remove(file, error);
        }
    return false;
}

void BrowsableVelocityEditor::ShowSaveAsDialog()
{
    OkCancelDialog dialog(
        "Save current velocity curve", "Please choose a new name \nfor this velocity curve",
        [this](VorlakeDialog& ioDialog) { return SaveVelocityCurveFile(ioDialog); }, "Ok", "Cancel", {},
        "Don't show this again", getTopLevelComponent());
    dialog.SetWindowTitle("Save current velocity curve");
    dialog.SetDescription("Please choose a new name \nfor this velocity curve", 50);
    dialog.SetSideMargin(20);
    juce::TextEditor& field = dialog.AddTextField("velcurve", "", mCurrentCurveName, 25, 32, {});
    // Any character may be typed; the name is checked when it is saved.
    dialog.ExcludeFromValidation(field);
    dialog.ShowTemporaryDialog();
}

bool BrowsableVelocityEditor::SaveVelocityCurveFile(VorlakeDialog& ioDialog)
{
    std::string error;
    if (SaveCurve(ioDialog.GetAttributeValue("velcurve"), error))
        return true;
    ioDialog.ShowError(error);
    return false;
}

bool BrowsableVelocityEditor::SaveCurve(const std::string& inName, std::string& outError)
{
    // Without its editor child the widget has no curve to save: the dialog
    // says so rather than staying open over an empty message.
    if (mEditor == nullptr)
    {
        outError = "There is no velocity curve editor to save from";
        CLog::Write("gui", kLogError, " Velocity curve not saved: ", getName(), " has no curve editor");
        return false;
    }
    if (!IsSafeCurveName(inName))
    {
        outError = "Please choose a name without '/' or '\\', other than '..'";
        CLog::Write("gui", kLogError, " Velocity curve name refused: ", inName);
        return false;
    }
    const fs::path folder = UserFolder();
    std::error_code ignored;
    if (folder.empty() || (fs::create_directories(folder, ignored), !fs::is_directory(folder, ignored)))
    {
        outError = "No folder for the user's velocity curves";
        CLog::Write("gui", kLogError, " No folder for the user's velocity curves: ", folder.string());
        return false;
    }
    const fs::path path = folder / (inName + "." + kExtension);
    XmlRapidDocument document;
    XmlNode* root = NewXmlDocument(&document);
    if (root == nullptr)
    {
        outError = "The velocity curve could not be saved";
        CLog::Write("midi", kLogError, " Error on opening XML document.");
        return false;
    }
    for (const juce::Point<float>& point : mEditor->GetPoints())
    {
        XmlNode* node = AddXmlChildNode(document, kPointTag, root);
        AddXmlAttribute(document, node, "x", FormatFixed(static_cast<double>(point.x)));
        AddXmlAttribute(document, node, "y", FormatFixed(static_cast<double>(point.y)));
    }
    // The document replaces an older file of that name through a temporary file.
    if (!SaveXmlDocument(path, &document))
    {
        outError = "The velocity curve could not be saved";
        CLog::Write("midi", kLogError, " Failed to save midi config pref on file ", path.string());
        return false;
    }
    return true;
}

bool BrowsableVelocityEditor::LoadProfile(const std::string& inName, bool inUser, int inIndex)
{
    if (mEditor == nullptr)
        return false;
    // Only files with the curve extension are candidates: another file of the
    // same name (a "soft.bak" beside "soft.vel") is not read as the curve.
    fs::path file;
    for (const fs::path& candidate : inUser ? UserCurveFiles() : CurveFiles(FactoryFolder()))
        if (candidate.stem().string() == inName)
            file = candidate;
    if (file.empty())
        return false;
    std::vector<juce::Point<float>> points;
    try
    {
        XmlRapidDocument document;
        std::string text;
        const XmlNode* root = LoadXmlRootNode(file, document, text);
        if (root == nullptr)
        {
            CLog::Write("midi", kLogError, " Error on opening XML file : filename_plug_prefmidi = ", file.string());
            return false;
        }
        for (const XmlNode* node = root->first_node(kPointTag); node != nullptr; node = node->next_sibling(kPointTag))
        {
            const XmlAttribute* x = FindXmlAttribute(node, "x");
            const XmlAttribute* y = FindXmlAttribute(node, "y");
            // A point without both coordinates abandons the whole load.
            if (x == nullptr || y == nullptr)
                return false;
            points.emplace_back(ParseFloatLikeStof(XmlValue(x)), ParseFloatLikeStof(XmlValue(y)));
        }
        if (static_cast<int>(points.size()) > mEditor->GetMaxPoints())
            KYV_THROW("Velocity curve editor - Trying to load too many points");
    }
    catch (const std::exception& inError)
    {
        CLog::Write("description", kLogError, "[XML] Error on parse midi config file ", file.string(), " : ",
                    inError.what());
        return false;
    }
    catch (...)
    {
        CLog::Write("description", kLogError, "[XML] Error on parse midi config file ", file.string());
        return false;
    }
    mEditor->RemoveAllPoints();
    for (const juce::Point<float>& point : points)
        mEditor->AddPoint(std::clamp(point.x, 0.0f, 1.0f), 1.0f - std::clamp(point.y, 0.0f, 1.0f));
    mEditor->PlaceAllPoints();
    mEditor->SetModified(false);
    mCurrentCurveName = inName;
    mCurrentCurveIndex = inIndex;
    return true;
}

} // namespace Vorlake::JuceVorlakeLib
