/*
 * Turns a declared item into a template for rows and gives the cloned rows their text, images and
 * icons. The declared item reads its attributes, then, once its children are loaded, finds its
 * icon children and reads the conversion file into two name maps. Clone hands those maps and child
 * pointers on, so it has to run after that loading step. On a clone, SetItemText and SetReadOnly
 * have to come before CreateIcons, which derives file names from the entry text and the read-only
 * flag. From then on ApplyState recolours the entry icon, SetSelected swaps it for the selected
 * icon and the mouse handlers force its hover look.
 */
#include "MultiColumnBrowser/MCBBrowserItem.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/SShared.h"
#include "widgets/sliders/SliderReading.h"

#include "basictools/Log.h"
#include "basictools/RegularFile.h"
#include "basictools/Resources.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

MCBBrowserItem::MCBBrowserItem(const std::string& inName, SShared* inShared, const std::string& inEntryText)
    : IMCBBrowserItem(inName, inShared), mEntryText(inEntryText)
{
}

MCBBrowserItem::~MCBBrowserItem() = default;

// The new item carries kDeclaredText as its entry text; a clone inherits that text until
// SetItemText replaces it.
std::unique_ptr<SmartComponent> MCBBrowserItem::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                       const std::string& inName)
{
    auto item = std::make_unique<MCBBrowserItem>(inName, &ioBuilder.GetShared(), kDeclaredText);
    item->ReadItemAttributes(inNode);
    return item;
}

void MCBBrowserItem::ReadItemAttributes(const XmlNode& inNode)
{
    // Without shared data the reader can't be built, so the item keeps the defaults of the header,
    // which equal the fallbacks below. A new attribute needs its line here, in Clone and in
    // GetAttributes, with the same default.
    IMCBBrowserItem::ReadItemAttributes(inNode);
    if (mShared == nullptr)
        return;
    const SliderReading::Reader r(inNode, *mShared);
    mImageFolder = r.Text("image-folder", {});
    mImageExtension = r.Text("image-extension", {});
    mImageIsBackground = r.Bool("image-is-background", false);
    mIconFolder = r.Text("icon-folder", {});
    mConversionFile = r.Text("item-conversion-file", {});
    mUseDefaultFactoryIcon = r.Bool("use-default-factory-icon", true);
}

// The entry icon lives inside the row: it follows the row's hover, so that
// its hover colour shows wherever on the row the pointer is.
void MCBBrowserItem::mouseEnter(const juce::MouseEvent& inEvent)
{
    IMCBBrowserItem::mouseEnter(inEvent);
    if (mItemIcon != nullptr)
    {
        mItemIcon->SetForcedHover(true);
        mItemIcon->repaint();
        // The event is converted to the icon's own coordinates, since it arrives relative to the
        // row.
        mItemIcon->mouseEnter(inEvent.getEventRelativeTo(mItemIcon));
    }
}

void MCBBrowserItem::mouseExit(const juce::MouseEvent& inEvent)
{
    IMCBBrowserItem::mouseExit(inEvent);
    if (mItemIcon != nullptr)
    {
        // Undoes what mouseEnter forced; without it the icon would keep its hover look after the
        // pointer has left.
        mItemIcon->SetForcedHover(false);
        mItemIcon->repaint();
        mItemIcon->mouseExit(inEvent.getEventRelativeTo(mItemIcon));
    }
}

namespace
{
// The fields of a conversion line: an empty field between two separators
// counts, a trailing separator adds nothing.
std::vector<std::string> ConversionFields(const std::string& inLine)
{
    std::vector<std::string> fields;
    std::size_t start = 0;
    while (start <= inLine.size())
    {
        const std::size_t end = std::min(inLine.find(';', start), inLine.size());
        // Stops at the end of the text once a field exists: "a;b;" gives two fields, "a;b;;" gives
        // three with an empty last one. An empty line still gives one empty field.
        if (end == inLine.size() && start == inLine.size() && !fields.empty())
            break;
        fields.push_back(inLine.substr(start, end - start));
        start = end + 1;
    }
    return fields;
}

std::string LowerCase(std::string inText)
{
    // The bytes go through unsigned char because std::tolower is undefined for negative values,
    // which UTF-8 bytes become where char is signed.
    std::transform(inText.begin(), inText.end(), inText.begin(),
                   [](unsigned char inChar) { return static_cast<char>(std::tolower(inChar)); });
    return inText;
}

// Every folder and name of the item's files is joined here with this
// system's own separator. A backslash between them is, on this system, a
// character of the file's name: every background image, icon and shared
// conversion file would name a file that exists nowhere, and the rows would
// show none of them. An empty folder leaves the name as it is: a leading
// separator would name a file at the root of the file system, outside every
// resource folder, so an item declared without an icon folder would never
// find its icon either. An empty name leaves the folder with a trailing
// separator.
std::string Joined(const std::string& inFolder, const std::string& inName)
{
    // An absolute inName replaces inFolder altogether, as operator/ of std::filesystem::path does.
    return (std::filesystem::path(inFolder) / inName).string();
}
} // namespace

// Leaves both maps empty when no file is named or the file doesn't exist; neither case is logged.
// A file that exists but can't be opened or read is.
void MCBBrowserItem::ReadConversionFile()
{
    if (mConversionFile.empty())
        return;
    std::string path = mConversionFile;
    // The shared data folder's aliases (a missing shared folder leaves them as written).
    try
    {
        const auto replace = [&path](const std::string& inAlias, const std::string& inValue) {
            // The search resumes behind the inserted value, so a value that itself contains the
            // alias can't make the loop run forever.
            for (std::size_t at = path.find(inAlias); at != std::string::npos;
                 at = path.find(inAlias, at + inValue.size()))
                path.replace(at, inAlias.size(), inValue);
        };
        if (path.find("__SHARED__") != std::string::npos || path.find("IMG_SHARED_PATH_BROVIA8") != std::string::npos)
        {
            const std::string shared = Vorlake::GetSharedFolder();
            // Joining with an empty name ends this value in a separator, so the file name may
            // follow the alias directly. The value for the other alias gets no separator added.
            replace("IMG_SHARED_PATH_BROVIA8", Joined(Joined(shared, "brovia8_images"), {}));
            replace("__SHARED__", shared);
        }
    }
    catch (const std::exception&)
    {
    }
    std::string folder;
    // The resource folders are searched only when no alias was replaced. The found folder is put
    // in front as it is, so it has to end in a separator.
    if (path == mConversionFile && Vorlake::Resources::GetInstance()->FindFile(path, folder, false))
        path = folder + path;
    std::error_code error;
    if (!std::filesystem::exists(path, error))
        return;
    DataFileStream file(path, "gui");
    if (!file.is_open())
    {
        CLog::Write("gui", kLogError, "The item conversion file is not valid ", path);
        return;
    }
    std::string line;
    while (std::getline(file, line))
    {
        // A file with Windows line ends would otherwise leave a carriage return in the last field,
        // and so in the icon's file name.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::vector<std::string> fields = ConversionFields(line);
        // A line needs a key, an image name and an icon name, so "kick;drum" is skipped; further
        // fields are ignored.
        if (fields.size() < 3 || fields[0].empty())
            continue;
        // The first line for a key wins, as emplace keeps an existing entry. Keys are stored as
        // written but looked up in lower case, so the file has to spell them in lower case.
        mImageNames.emplace(fields[0], fields[1]);
        mIconNames.emplace(fields[0], fields[2]);
    }
    if (file.bad())
        CLog::Write("gui", kLogError, "The item conversion file is not valid ", path);
}

void MCBBrowserItem::UpdateAfterChildrenLoading()
{
    // The icon children are found by the declared item's name plus a fixed suffix, so renaming the
    // item in the GUI file means renaming them too.
    const std::string name = getName().toStdString();
    if (mItemIconTemplate == nullptr)
        mItemIconTemplate = FindChild(name + "_ItemIcon", true);
    if (mSelectedIconTemplate == nullptr)
        mSelectedIconTemplate = FindChild(name + "_SelectedIcon", true);
    if (mImageNames.empty() && mIconNames.empty())
        ReadConversionFile();
    IMCBBrowserItem::UpdateAfterChildrenLoading();
}

juce::Image MCBBrowserItem::GetStateImage(bool inOn) const
{
    // A pre-selected row shows its own image only (none when it has none).
    if (inOn && !mSelected)
        return FindNamedImage("img-pre-selected");
    return IMCBBrowserItem::GetStateImage(inOn);
}

// The entry icon gives way only when a selected icon exists to take its place; otherwise it stays
// visible in both states.
void MCBBrowserItem::SetSelected(bool inSelected, bool inNotify)
{
    IMCBBrowserItem::SetSelected(inSelected, inNotify);
    if (mSelectedIcon != nullptr)
        mSelectedIcon->setVisible(inSelected);
    if (mSelectedIcon != nullptr && mItemIcon != nullptr)
        mItemIcon->setVisible(!inSelected);
}

// The icon templates are copied as plain pointers to children of the declared item, which
// therefore has to outlive its clones. The clone's own icons stay null until CreateIcons makes
// them.
std::unique_ptr<IMCBBrowserItem> MCBBrowserItem::Clone(const std::string& inName)
{
    auto copy = std::make_unique<MCBBrowserItem>(inName, mShared, mEntryText);
    copy->setBounds(0, 0, getWidth(), getHeight());
    copy->mXmlBounds = mXmlBounds;
    copy->SetRenderContext(GetRenderContext());
    copy->CopyAttributesFrom(*this);
    copy->mImageFolder = mImageFolder;
    copy->mImageExtension = mImageExtension;
    copy->mImageIsBackground = mImageIsBackground;
    copy->mIconFolder = mIconFolder;
    copy->mConversionFile = mConversionFile;
    copy->mUseDefaultFactoryIcon = mUseDefaultFactoryIcon;
    copy->mSelectedIconTemplate = mSelectedIconTemplate;
    copy->mItemIconTemplate = mItemIconTemplate;
    copy->mPreSelectedTextColour = mPreSelectedTextColour;
    copy->mPreSelectedBackgroundColour = mPreSelectedBackgroundColour;
    copy->mPreSelectedBorderColour = mPreSelectedBorderColour;
    // Has to follow the three colour copies above, since the flag is derived from them.
    copy->UpdatePreSelectedFlag();
    copy->mImageNames = mImageNames;
    copy->mIconNames = mIconNames;
    return copy;
}

void MCBBrowserItem::ApplyState(const IMCBBrowserItem* inTemplate, int inState)
{
    const auto* source = dynamic_cast<const MCBBrowserItem*>(inTemplate);
    // Falls back to the row's own template pointer when inTemplate is null or of another class.
    const SmartComponent* iconTemplate = source != nullptr ? source->mItemIconTemplate : mItemIconTemplate;
    if (mItemIcon != nullptr && iconTemplate != nullptr)
    {
        // Pre-selected rows dim their icon, selected rows light it, plain rows
        // light it on hover only.
        const auto colour = [iconTemplate](LookState inLook) {
            return iconTemplate->GetLookColour(kTextColour, inLook);
        };
        // These two values are the plain case: disabled colour at rest, hover colour under the
        // pointer. Pre-selected uses the disabled colour for both, selected the normal colour for
        // both, so hovering changes nothing in those states.
        juce::Colour normal = colour(kDisabledLook);
        juce::Colour hover = colour(kHoverLook);
        if (inState == kPreSelected)
            hover = normal;
        else if (inState == kSelected || inState == kSelectedAndPreSelected)
            normal = hover = colour(kNormalLook);
        mItemIcon->SetLookColour(kTextColour, kNormalLook, normal);
        mItemIcon->SetLookColour(kTextColour, kHoverLook, hover);
        mItemIcon->repaint();
    }
    IMCBBrowserItem::ApplyState(inTemplate, inState);
}

// The full text is kept for the file lookups while only its last part is shown: "Drums/Kick" shows
// "Kick" but is looked up as "drums/kick". Icons already made are not reloaded here.
void MCBBrowserItem::SetItemText(const std::string& inText)
{
    mEntryText = inText;
    const std::size_t slash = inText.find_last_of("/\\");
    const std::string shown = slash == std::string::npos ? inText : inText.substr(slash + 1);
    SetInactiveText(shown);
    SetActiveText(shown);
    SetText(shown);
    UpdateIcon();
}

// A second call makes no second entry or selected icon, because both are created only while their
// pointers are null, but it does load the background images again.
void MCBBrowserItem::CreateIcons(const IMCBBrowserItem* inTemplate, bool inIsLeaf, bool inDeletable)
{
    IMCBBrowserItem::CreateIcons(inTemplate, inIsLeaf, inDeletable);
    const auto* source = dynamic_cast<const MCBBrowserItem*>(inTemplate);
    if (source == nullptr)
        return;
    const std::string lookup = LowerCase(mEntryText);
    if (!mImageFolder.empty() && mImageIsBackground)
    {
        const auto mapped = mImageNames.find(lookup);
        // With folder "rows", entry "Bass" and extension ".png", the off image is
        // "rows/bass_off.png". The extension has to bring its own dot. If
        // "rows/bass_hover_off.png" can't be loaded, the off image is used for hovering as well.
        const std::string prefix = Joined(mImageFolder, (mapped != mImageNames.end() ? mapped->second : lookup) + "_");
        const auto load = [&](const char* inKey, const char* inState, const char* inFallback) {
            if (!LoadNamedImage(inKey, prefix + inState + mImageExtension) && inFallback != nullptr)
                LoadNamedImage(inKey, prefix + inFallback + mImageExtension);
        };
        load("img-off", "off", nullptr);
        load("img-hover-off", "hover_off", "off");
        load("img-on", "on", nullptr);
        load("img-hover-on", "hover_on", "on");
        load("img-pre-selected", "pre_selected", "on");
        repaint();
    }
    if (source->mSelectedIconTemplate != nullptr && mSelectedIcon == nullptr)
        mSelectedIcon = MakeIcon(*source->mSelectedIconTemplate, "_SelectedIcon");
    if (source->mItemIconTemplate != nullptr && mItemIcon == nullptr)
    {
        mItemIcon = MakeIcon(*source->mItemIconTemplate, "_ItemIcon");
        // MakeIcon returns a hidden component, so the entry icon has to be shown here; the
        // selected icon stays hidden until SetSelected.
        mItemIcon->setVisible(true);
        const auto mapped = mIconNames.find(lookup);
        // A name from the conversion file comes first, then the fixed default for read-only rows,
        // then the entry text. A writable, unmapped "Pads" with folder "icons" gives
        // "icons/pads.svg". Mapped names must leave out ".svg", as it is appended to them too.
        const std::string icon = mapped != mIconNames.end()            ? mapped->second
                                 : mUseDefaultFactoryIcon && mReadOnly ? std::string("vorlake")
                                                                       : lookup;
        mItemIconPath = Joined(mIconFolder, icon + ".svg");
        mItemIcon->LoadNamedImage("bg-image", mItemIconPath);
        // A row starts plain: its icon in the dimmed colour.
        mItemIcon->SetLookColour(kTextColour, kNormalLook,
                                 source->mItemIconTemplate->GetLookColour(kTextColour, kDisabledLook));
    }
}

const AttributesTable& MCBBrowserItem::GetAttributes() const
{
    // Built once, on the first call, and shared by all items of the class, so the rows must not
    // depend on the state of the instance that happens to build it.
    static const AttributesTable table = [this] {
        // The qualified call reaches the base table; a virtual call would re-enter this function
        // while its static is still being initialised.
        AttributesTable t = SliderReading::CopyTable(IMCBBrowserItem::GetAttributes(), "MCBBrowsertextitem");
        KYV_SLIDER_ROW(MCBBrowserItem, t, "image-folder", AttributeKind::String, std::string, std::string(),
                       mImageFolder);
        KYV_SLIDER_ROW(MCBBrowserItem, t, "image-extension", AttributeKind::String, std::string, std::string(),
                       mImageExtension);
        KYV_SLIDER_ROW(MCBBrowserItem, t, "image-is-background", AttributeKind::Bool, bool, false, mImageIsBackground);
        KYV_SLIDER_ROW(MCBBrowserItem, t, "icon-folder", AttributeKind::String, std::string, std::string(),
                       mIconFolder);
        KYV_SLIDER_ROW(MCBBrowserItem, t, "item-conversion-file", AttributeKind::String, std::string, std::string(),
                       mConversionFile);
        KYV_SLIDER_ROW(MCBBrowserItem, t, "use-default-factory-icon", AttributeKind::Bool, bool, true,
                       mUseDefaultFactoryIcon);
        return t;
    }();
    return table;
}

} // namespace Vorlake::JuceVorlakeLib
