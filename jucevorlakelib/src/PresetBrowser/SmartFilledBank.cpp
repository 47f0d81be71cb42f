/*
 * Fills and refreshes the bank filter lists, and gives user banks a right-click menu to delete,
 * rename, export or change the picture. A SmartFilledController holds the entries and pushes them
 * to its registered views. The menu code lives in the ISmartFilledBank template, which sits on top
 * of either the plain or the image list and reaches the banks through the controller's browser
 * pointer. Pictures are PNG files named after the bank, so a change goes to disk first, then
 * clears the caches, then refreshes the views. Delete and rename run later, from the popups'
 * callbacks.
 */
#include "PresetBrowser/SmartFilledBank.h"

#include "ALookAndFeel.h"
#include "DeclarativeUI/Builder/BuilderBases.h"
#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/SShared.h"
#include "DeclarativeUI/XMLUtils.h"
#include "NameValidator.h"
#include "PresetBrowser/IPresetBrowserBanks.h"
#include "VorlakeImageManager.h"
#include "dialogs/XmlPopups.h"
#include "graphics/AFont.h"
#include "widgets/PopupMenuProvider.h"
#include "widgets/TextBox.h"

#include "basictools/Log.h"
#include "basictools/Resources.h"
#include "basictools/XmlTools.h"

#include <algorithm>
#include <system_error>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

// -- SmartFilledController ------------------------------------------------------------------------

SmartFilledController::~SmartFilledController()
{
    // Lists can outlive their controller, so each one still present is told to let go. The loop
    // uses a copy, so a list that unregisters itself during the call cannot invalidate the
    // iteration.
    for (const auto& view : std::vector(mViews))
        if (auto* list = dynamic_cast<SmartFilledComponent*>(view.getComponent()))
            list->SetController(nullptr);
}

void SmartFilledController::AddView(SimpleFilledComponent* inView)
{
    // A view linked again (a new page binding the same list) stays one view:
    // each refresh fills it once.
    if (std::any_of(mViews.begin(), mViews.end(),
                    [inView](const auto& inEntry) { return inEntry.getComponent() == inView; }))
        return;
    mViews.emplace_back(inView);
}

void SmartFilledController::RemoveView(SimpleFilledComponent* inView)
{
    // Compares by component, so removing a view that was never added does nothing.
    std::erase_if(mViews, [inView](const auto& inEntry) { return inEntry.getComponent() == inView; });
}

void SmartFilledController::RefreshViews()
{
    // Entries whose component has been destroyed are dropped first. The copy below then keeps the
    // loop valid if filling a view adds or removes views.
    std::erase_if(mViews, [](const auto& inEntry) { return inEntry.getComponent() == nullptr; });
    for (const auto& view : std::vector(mViews))
        if (auto* list = dynamic_cast<SimpleFilledComponent*>(view.getComponent()))
            list->Fill(mEntries);
}

// -- Bank images -------------------------------------------------------------------------------

std::string BankImageFileStem(const std::string& inBankName)
{
    // Turns a bank name into one usable file name: path separators and control characters become
    // '_', so "Pads/Keys" gives "Pads_Keys" and cannot point into a subfolder.
    std::string stem = inBankName;
    for (char& c : stem)
    {
        // The conversion matters where char is signed: bytes of UTF-8 letters would be negative,
        // pass the test below 0x20 and be replaced. As unsigned values they are kept.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || byte < 0x20 || byte == 0x7F)
            c = '_';
    }
    // "", "." and ".." name the folder itself or its parent.
    if (stem.find_first_not_of('.') == std::string::npos)
        stem = "_" + stem;
    // A name made of dots alone, or an empty one, arrives here with a leading '_': ".." becomes
    // "_..".
    return stem;
}

// Gives the place where the picture belongs, whether or not it exists. It can throw when the
// images folder is unavailable, so callers wrap it in a try block.
std::filesystem::path BankImagePath(const std::string& inBankName)
{
    return std::filesystem::path(GetPackImagesFolder()) / (BankImageFileStem(inBankName) + ".png");
}

std::string ExistingBankImagePath(const std::string& inBankName)
{
    try
    {
        // Only a regular file counts. The overload with an error code makes a file system failure
        // read as "no picture" instead of throwing.
        const std::filesystem::path packed = BankImagePath(inBankName);
        std::error_code error;
        if (std::filesystem::is_regular_file(packed, error))
            return packed.string();
    }
    catch (const std::exception& error)
    {
        // No shared folder: no bank picture, and the log says why.
        CLog::Write("preset", kLogError, "could not find bank image for : ", inBankName, ". error : ", error.what());
    }
    return {};
}

std::string PacksController::GetEntryImagePath(const std::string& inName)
{
    // A path known to the base controller wins; the file named after the bank is only the
    // fallback, and the result is empty if neither exists.
    if (std::string path = SmartFilledController::GetEntryImagePath(inName); !path.empty())
        return path;
    return ExistingBankImagePath(inName);
}

bool IsFactoryBankName(const std::string& inBankName)
{
    // The match is exact, including case and spaces. The right-click menu uses it to leave these
    // banks out before it asks the browser.
    return inBankName == "Factory" || inBankName == "Vintage Factory" ||
           inBankName == std::string("Meridox") + " Factory";
}

// -- The bank menu -----------------------------------------------------------------------------

namespace
{
constexpr juce::juce_wchar kDeleteGlyph = 0xEA0A;
constexpr juce::juce_wchar kRenameGlyph = 0xE9FE;
constexpr juce::juce_wchar kExportGlyph = 0xEA1A;
constexpr juce::juce_wchar kImportGlyph = 0xEA1B;

// Holds one chooser for each list type T, as a function-local static. Setting it for one
// instantiation leaves the other unchanged, and while it is empty ImportImage opens the normal
// file dialog.
template <class T>
typename ISmartFilledBank<T>::ImageFileChooser& ImageChooser()
{
    static typename ISmartFilledBank<T>::ImageFileChooser chooser;
    return chooser;
}

std::string GlyphText(juce::juce_wchar inGlyph)
{
    return juce::String::charToString(inGlyph).toStdString();
}

// The square of side min(width, height) centred in the image.
juce::Image CentredSquare(const juce::Image& inImage)
{
    // An image of 640 by 480 gives side 480 and the area starting at x 80, y 0. The result still
    // refers to the source pixels, which is why it is copied before encoding.
    const int side = std::min(inImage.getWidth(), inImage.getHeight());
    return inImage.getClippedImage({(inImage.getWidth() - side) / 2, (inImage.getHeight() - side) / 2, side, side});
}
} // namespace

template <class T>
void ISmartFilledBank<T>::SetImageFileChooser(ImageFileChooser inChooser)
{
    ImageChooser<T>() = std::move(inChooser);
}

// Null when the list has no controller or the controller has no browser. Callers must check, since
// the popup callbacks can run after that link has changed.
template <class T>
IPresetBrowserBanks* ISmartFilledBank<T>::GetBrowser() const
{
    SmartFilledController* controller = this->GetController();
    return controller != nullptr ? controller->mPresetBrowserController : nullptr;
}

template <class T>
juce::PopupMenu::Item ISmartFilledBank<T>::MenuItem(int inId, const std::string& inText, juce::juce_wchar inGlyph)
{
    juce::PopupMenu::Item item(juce::String::fromUTF8(inText.c_str()));
    item.itemID = inId;
    auto icon = std::make_unique<juce::DrawableText>();
    icon->setText(juce::String::charToString(inGlyph));
    icon->setJustification(juce::Justification::centred);
    // The glyphs are those of the GUI's icon font.
    try
    {
        // The icon font is asked for first. If that throws, the look and feel supplies its own,
        // and if it is of another class the icon keeps the default font.
        icon->setFont(AFont::GetInstance()->GetFont("Vorlake.ttf"), true);
    }
    catch (const std::exception&)
    {
        if (auto* lookAndFeel = dynamic_cast<BaseLookAndFeel*>(&this->getLookAndFeel()))
            icon->setFont(lookAndFeel->GetIconFont(), true);
    }
    icon->setColour(juce::Colours::white);
    item.image = std::move(icon);
    return item;
}

template <class T>
void ISmartFilledBank<T>::onSmartComponentClicked(SmartComponent* inComponent, const juce::MouseEvent& inEvent)
{
    // Everything but a right click is left to the list's normal selection handling.
    if (!inEvent.mods.isRightButtonDown())
    {
        T::onSmartComponentClicked(inComponent, inEvent);
        return;
    }
    // The menu belongs to an entry; a right click that comes from another kind of component is
    // ignored.
    auto* entry = dynamic_cast<EditableButton*>(inComponent);
    if (entry == nullptr)
        return;
    const std::string name = entry->GetText();
    // Only the browser's user banks can be deleted, renamed or exported;
    // factory banks and names the database does not hold get no menu. A
    // "Delete bank" offered for them would ask for a confirmation and then
    // delete nothing without a word (the browser refuses any bank that is not
    // a user bank), reporting a refused deletion as done.
    IPresetBrowserBanks* browser = GetBrowser();
    if (IsFactoryBankName(name) || browser == nullptr)
        return;
    const std::vector<std::string> userBanks = browser->GetBankNames(true);
    if (std::find(userBanks.begin(), userBanks.end(), name) == userBanks.end())
        return;

    // Stays empty if the folder cannot be found. The menu is still shown then, without its two
    // image items.
    std::filesystem::path imagePath;
    try
    {
        imagePath = BankImagePath(name);
    }
    catch (const std::exception& error)
    {
        CLog::Write("gui", kLogError, "[ISmartFilledBank] no bank image folder for ", name, ": ", error.what());
    }
    // Passed so that the existence test below cannot throw; an error there just leaves out "Delete
    // image".
    std::error_code ignored;
    juce::PopupMenu menu;
    menu.addItem(MenuItem(1, "Delete bank " + name, kDeleteGlyph));
    menu.addItem(MenuItem(2, "Rename bank " + name, kRenameGlyph));
    menu.addItem(MenuItem(3, "Export bank " + name, kExportGlyph));
    // Without the packs folder no image can be written: an "Import image"
    // offered there would take the user's choice of file and then save
    // nothing, with no sign but a log line.
    if (!imagePath.empty())
    {
        menu.addItem(MenuItem(4, "Import image", kImportGlyph));
        if (std::filesystem::exists(imagePath, ignored))
            menu.addItem(MenuItem(5, "Delete image", kDeleteGlyph));
    }
    menu.setLookAndFeel(&this->getLookAndFeel());
    // Waits for the choice. The result is the item number given above, and 0 for a dismissed menu
    // ends in the default case.
    const int result =
        ShowPopupMenu(menu, juce::PopupMenu::Options().withTargetComponent(entry).withMinimumWidth(entry->getWidth()));
    const std::string component = entry->getName().toStdString();
    switch (result)
    {
        case 1:
            CLog::Write("gui", kLogInfo, "Right-Click - Delete ", component);
            // The name is kept in a member because DeleteBank takes no argument and runs only when
            // the user confirms. It has to be set before the popup opens.
            mBankToDelete = name;
            if (this->mMessagePopup != nullptr)
            {
                const std::string message = "Are you sure you want to delete bank " + name +
                                            " ? This will delete any presets it contains. This process cannot be "
                                            "undone.";
                this->mMessagePopup->SetType(1);
                this->mMessagePopup->SetMessageText(message);
                this->mMessagePopup->SetButton(
                    0, "Ok", [this] { return DeleteBank(); }, true);
                this->mMessagePopup->SetButton(
                    1, "Cancel", [] { return true; }, true);
                this->mMessagePopup->Open();
            }
            break;
        case 2:
            if (this->mTextInputPopup != nullptr)
            {
                if (SmartComponent* title = this->mTextInputPopup->GetTitlePart())
                {
                    title->SetText("Please choose a new name for this bank :");
                    if (SmartComponent* icon = this->mTextInputPopup->GetTitleIconPart())
                        icon->SetText(GlyphText(kRenameGlyph));
                }
                if (TextBox* box = this->mTextInputPopup->GetTextEntry())
                {
                    // The current name is offered as the starting text, and the filter limits what
                    // can be typed to characters and a length that suit a bank name.
                    box->SetText(name);
                    box->SetInputFilter(kMaxBankNameLength, kFileNameCharacters);
                }
                // The old name is captured by value, since the entry may have been rebuilt by the
                // time the user confirms. The callback returns true even if the rename was
                // refused; RenameBank shows the reason itself.
                this->mTextInputPopup->mOnValidate = [this, name](const std::string& inText) {
                    RenameBank(name, inText);
                    return true;
                };
                // Clears any cancel callback set on this popup earlier, so that cancelling the
                // rename does not run it.
                this->mTextInputPopup->SetCancelCallback({});
                this->mTextInputPopup->OpenComponent();
            }
            break;
        case 3:
            CLog::Write("gui", kLogInfo, "Right-Click - Export ", component);
            browser->ExportBank(name);
            break;
        case 4:
        case 5:
        {
            if (result == 4)
                CLog::Write("gui", kLogInfo, "Right-Click - Import Pack Image ", component);
            // A new image rebuilds the entries, the clicked one included, so
            // the change waits until this click has been handled.
            juce::Component::SafePointer<juce::Component> self(this);
            // The lambda holds a raw this next to the safe pointer, so the null test has to come
            // first: the list may be destroyed before the message is handled.
            juce::MessageManager::callAsync([self, this, result, name, imagePath] {
                if (self == nullptr)
                    return;
                if (result == 4)
                    ImportImage(name, imagePath);
                else
                    SetBankImage(name, imagePath, std::nullopt);
            });
            break;
        }
        default:
            break;
    }
}

// Lets the user pick a picture, crops it to a square and hands it to SetBankImage. Cancelling, or
// choosing a file that cannot be decoded, ends quietly and leaves the present picture in place.
template <class T>
void ISmartFilledBank<T>::ImportImage(const std::string& inBankName, const std::filesystem::path& inPath)
{
    try
    {
        std::string chosen;
        if (const ImageFileChooser& chooser = ImageChooser<T>())
            chosen = chooser("Import png Image", "*.png");
        else
        {
            // Used only when no chooser has been installed. The dialog blocks until it is closed.
            juce::FileChooser dialog("Import png Image", {}, "*.png", true);
            if (dialog.browseForFileToOpen())
                chosen = dialog.getResult().getFullPathName().toStdString();
        }
        if (chosen.empty())
            return;
        const juce::Image image = juce::ImageFileFormat::loadFrom(juce::File(juce::String::fromUTF8(chosen.c_str())));
        if (!image.isValid() || std::min(image.getWidth(), image.getHeight()) <= 0)
            return;
        SetBankImage(inBankName, inPath, CentredSquare(image));
    }
    catch (const std::exception& error)
    {
        CLog::Write("preset", kLogError, "could not find bank image for : ", inPath.string(),
                    ". error : ", error.what());
    }
}

// Writes the given image, or removes the file when there is none. Returns false, with a log line,
// if the disk operation fails; caches and views are then left alone. Deleting a picture that does
// not exist counts as success.
template <class T>
bool ISmartFilledBank<T>::SetBankImage(const std::string& inBankName, const std::filesystem::path& inPath,
                                       const std::optional<juce::Image>& inImage)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const std::string path = inPath.string();
    // The folder is created if needed. Its error is not examined here, because a missing folder
    // makes the write fail and that failure is reported.
    if (inImage)
    {
        // Through the atomic writer: a failed write leaves the old image as it was.
        fs::create_directories(inPath.parent_path(), error);
        std::string failure;
        juce::MemoryOutputStream stream;
        juce::PNGImageFormat png;
        if (!png.writeImageToStream(inImage->createCopy(), stream))
            failure = "cannot encode the image for " + path;
        else if (!WriteFileAtomically(
                     inPath, std::string_view(static_cast<const char*>(stream.getData()), stream.getDataSize())))
            failure = "cannot replace " + path;
        if (!failure.empty())
        {
            // The line an import failure writes, whether the writer threw or refused.
            CLog::Write("preset", kLogError, "could not find bank image for : ", path, ". error : ", failure);
            return false;
        }
    }
    else if (fs::exists(inPath, error) && !fs::remove(inPath, error))
    {
        CLog::Write("gui", kLogError, "[ISmartFilledBank] bank image of ", inBankName, " not deleted, cannot remove ",
                    path, ": ", error.message());
        return false;
    }
    // The file keeps its path when its content changes, so anything cached under that path or for
    // this bank must be dropped before the refresh, or the old picture would be shown again.
    VorlakeImageManager::GetInstance()->ForgetImage(path);
    juce::ImageCache::releaseUnusedImages();
    this->ForgetElementImagePath(inBankName);
    // A new picture is announced with its path so that the list can load it. After a removal there
    // is nothing to load, and refreshing the views is enough.
    if (inImage)
        OnBankImageChanged(path);
    else if (SmartFilledController* controller = this->GetController())
        controller->RefreshViews();
    return true;
}

// Runs from the confirmation popup and deletes the bank noted in mBankToDelete, not the entry
// under the mouse at that moment. Returns false only if the browser is no longer reachable.
template <class T>
bool ISmartFilledBank<T>::DeleteBank()
{
    IPresetBrowserBanks* browser = GetBrowser();
    if (browser == nullptr)
        return false;
    browser->DeleteUserPack(mBankToDelete);
    return true;
}

template <class T>
void ISmartFilledBank<T>::RenameBank(const std::string& inOldName, const std::string& inNewName)
{
    IPresetBrowserBanks* browser = GetBrowser();
    if (browser == nullptr)
        return;
    // Old and new name carry the same instrument key, so the check treats this as a change of name
    // within the current instrument.
    const std::string instrument = std::to_string(browser->GetCurrentInstrumentKey());
    const PresetSaveDescription target{inNewName, instrument};
    const PresetSaveDescription source{inOldName, instrument};
    std::string error;
    // A rename the library refuses is shown as well as a refused name: left
    // silent, the bank would keep its old name with no sign of why.
    if (!browser->ValidateSaveDestination(target, source, error) ||
        !browser->RenameUserPack(inOldName, inNewName, &error))
        ShowBankMessage("Operation canceled", error);
}

template <class T>
void ISmartFilledBank<T>::ShowBankMessage(const std::string& inTitle, const std::string& inText)
{
    // Without a popup the message is dropped, so callers cannot count on the user having seen it.
    if (this->mMessagePopup == nullptr)
        return;
    this->mMessagePopup->SetType(6);
    this->mMessagePopup->SetTitleText(inTitle);
    this->mMessagePopup->SetMessageText(inText);
    this->mMessagePopup->SetButton(
        0, "Ok", [] { return true; }, true);
    this->mMessagePopup->Open();
}

// The template's members are defined in this source file, so the linker finds them only for the
// types listed here. A list built on another base needs its own line.
template class ISmartFilledBank<SmartFilledWithImage>;
template class ISmartFilledBank<SmartFilledComponent>;

// -- The bank filters ------------------------------------------------------------------------------

std::unique_ptr<SmartComponent> SmartFilledBankImage::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                             const std::string& inTitle)
{
    // The picture layout first, then the filter settings, each read on its
    // own line: as arguments of one call their order (and so which bad
    // attribute is reported) would be the compiler's. The bank list's
    // constructor does the rest; the image list's own tag set-up (arrow keys
    // off, the Tab hint, focus after a click) is not this tag's.
    SShared& shared = ioBuilder.GetShared();
    BankImageLayout layout = BankImageLayout::Read(inNode, shared);
    SmartFilledSettings settings = SmartFilledSettings::Read(inNode, shared);
    return std::make_unique<SmartFilledBankImage>(inTitle, std::move(settings), std::move(layout));
}

void SmartFilledBankImage::OnElementUpdated(EditableButton& ioElement, const std::string& inName, bool inSelected,
                                            bool inMatching)
{
    // The base update runs first, so this list's help text replaces any that the base sets.
    SmartFilledWithImage::OnElementUpdated(ioElement, inName, inSelected, inMatching);
    setHelpText(kHelpText);
}

void SmartFilledBankImage::OnBankChanged(const std::string& inImageName)
{
    // The picture has to be reloaded before the views are refreshed, since the refresh rebuilds
    // entries that display it. The repaint also covers a list without a controller.
    VorlakeImageManager::GetInstance()->ReloadImage(inImageName);
    if (SmartFilledController* controller = GetController())
        controller->RefreshViews();
    repaint();
}

std::unique_ptr<juce::AccessibilityHandler> SmartFilledBankImage::createAccessibilityHandler()
{
    return std::make_unique<SmartFilledBankImageAH>(*this);
}

std::unique_ptr<SmartComponent> SmartFilledBankList::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                            const std::string& inTitle)
{
    auto list =
        std::make_unique<SmartFilledBankList>(inTitle, SmartFilledSettings::Read(inNode, ioBuilder.GetShared()));
    // Unlike the image list above, this one does take the plain list's set-up, applied once the
    // object exists.
    SmartFilledComponent::SetUpAsCreated(*list);
    return list;
}

void SmartFilledBankList::OnBankChanged(const std::string& /*inImageName*/)
{
    // There is no picture to reload here, so the name is unused and refreshing the controller's
    // views is enough.
    if (SmartFilledController* controller = GetController())
        controller->RefreshViews();
}

void RegisterSmartFilledBankWidgets()
{
    // The plain and image list widgets are registered along with the two bank tags, so a single
    // call covers the whole family.
    RegisterSmartFilledWidgets();
    RegisterSmartFilledImageWidgets();
    UIBuilder::RegisterWidgetCreator("smartfilledbankimage", [](UIBuilder& ioBuilder, const XmlNode& inNode,
                                                                const std::string& inTitle, bool& /*ioChildren*/) {
        return SmartFilledBankImage::Create(ioBuilder, inNode, inTitle);
    });
    UIBuilder::RegisterWidgetCreator("smartfilledbanklist", [](UIBuilder& ioBuilder, const XmlNode& inNode,
                                                               const std::string& inTitle, bool& /*ioChildren*/) {
        return SmartFilledBankList::Create(ioBuilder, inNode, inTitle);
    });
}

} // namespace Vorlake::JuceVorlakeLib
