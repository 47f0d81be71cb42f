/*
 * Shows a piano keyboard whose keys are pictures, where the picture of a key depends on whether it
 * and its left neighbours are pressed. The constructor scans the image folder into mKeys,
 * InitAfterAllGUILoaded builds the key components from that map, and LayoutKeys scales their
 * container to the widget. A mouse press becomes a velocity that is written to the key's
 * parameter; toggle changes then come back through OnToggleStateChanged, which updates the
 * pictures of the key and its neighbours. mGestures links each mouse gesture, named by the note it
 * began on, to the note it sounds at present.
 */
#include "widgets/keyboards/EightPositionsKeyboard.h"
#include "widgets/keyboards/Keyboard.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/XMLUtils.h"
#include "VorlakeImageManager.h"

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Resources.h"
#include "basictools/StringUtils.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <stdexcept>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;
namespace fs = std::filesystem;

namespace
{
// Empty parts are kept and there is always at least one token, so callers may read the first
// unchecked. "key_60" gives "key" and "60", and "key_" gives "key" and an empty string.
std::vector<std::string> SplitAt(const std::string& inText, char inSeparator)
{
    std::vector<std::string> tokens;
    std::string::size_type start = 0;
    while (true)
    {
        const std::string::size_type end = inText.find(inSeparator, start);
        tokens.push_back(inText.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            return tokens;
        start = end + 1;
    }
}

std::string SizeFolderName()
{
    return VorlakeImageManager::GetInstance()->ReplaceTokens("__SIZE__");
}

// Undoes the replacement made in FillMapKeysInfos: stored paths carry the token, and the folder of
// the current size is put in when an image is needed.
std::string WithSizeFolder(const std::string& inPath)
{
    return ReplaceAll(inPath, "__SIZE__", SizeFolderName());
}

// A number read as std::stoi reads it (a number prefix is enough), or nothing
// when the text holds none or one that does not fit: the callers name the file
// or attribute that is wrong, where a bare conversion error ("stoi") would
// leave the author no sign of which key folder or attribute to mend.
std::optional<int> ReadNumber(const std::string& inText)
{
    // std::logic_error is the base of both std::invalid_argument and std::out_of_range, so text
    // without a number and a number too large end up here alike.
    try
    {
        return ParseIntLikeStoi(inText);
    }
    catch (const std::logic_error&)
    {
        return std::nullopt;
    }
}
} // namespace

// -- Key ------------------------------------------------------------------------------------------

EightPositionsKeyboardKey::EightPositionsKeyboardKey(const std::string& inName, int inNote,
                                                     IViewControllerGenerator* inGenerator, int inParamId)
    : ButtonControlled(inName, false, inGenerator, inParamId), mNote(inNote)
{
    // A key without its parameter would write through nothing when pressed.
    if (!HasController())
        KYV_THROW("EightPositionsKeyboard key ", inName, ": parameter ", inParamId, " does not exist");
    if (GetParameterController(-1).IsDiscrete())
        KYV_THROW("Do not use a discrete parameter for EightPositionsKeyboard keys - it makes the top part of the keys "
                  "inactive due to a velocity < 0.5");
    mAlphaHitTestOff = false;
    // The note has to start when the mouse goes down, not when it is released.
    SetClickOnMouseDown(true);
}

// Each flag is one bit of the picture index: 1 for the key itself, 2 for a pressed black key on
// its left, 4 for a pressed white one. A pressed key beside a pressed white key has 1 + 4 = 5, the
// picture that the file name calls position 6.
int EightPositionsKeyboardKey::ComputePosition() const
{
    return (GetToggleState() ? 1 : 0) + (mLeftBlackPressed ? 2 : 0) + (mLeftWhitePressed ? 4 : 0);
}

// Only updates the index and tells whether it changed; the caller has to load the picture.
bool EightPositionsKeyboardKey::UpdatePosition()
{
    const int position = ComputePosition();
    if (position == mPosition)
        return false;
    mPosition = position;
    return true;
}

// Velocity 127 becomes 1.0 and 0, the release, becomes 0.0. The gesture object brackets the write,
// so each press and each release is an edit of its own.
void EightPositionsKeyboardKey::SendVelocity(int inVelocity)
{
    const float value = static_cast<float>(inVelocity) * (1.0f / 127.0f);
    CLog::Write("gui_event", kLogNotice,
                "EightPositionsKeyboard key clicked, param:", GetParameterController(-1).GetName(),
                " velocity:", value);
    DeclarativeUI::ScopedEditGesture gesture(*this);
    SetActiveParamsValue(value, true);
}

std::string EightPositionsKeyboardKey::GetKeyPositionImagePath(int inPosition) const
{
    // CreateKeys stops at the first missing picture, so a key can have fewer than eight paths. The
    // empty result makes LoadPositionImage show no picture.
    if (inPosition < 0 || inPosition >= static_cast<int>(mPositionPaths.size()))
    {
        CLog::Write("internal", kLogError,
                    "[EightPositionsKeyboard] Trying to access an element at an invalid position, mPositionPaths size "
                    ": ",
                    mPositionPaths.size(), " , position : ", inPosition);
        return {};
    }
    const std::string& path = mPositionPaths[static_cast<std::size_t>(inPosition)];
    if (path.empty())
        CLog::Write("internal", kLogError, "[EightPositionsKeyboard] Position path is an empty string");
    return WithSizeFolder(path);
}

void EightPositionsKeyboardKey::LoadPositionImage()
{
    const std::string path = GetKeyPositionImagePath(mPosition);
    // A path that can't be resolved leaves an invalid image, which UpdateKeyBounds takes as a
    // reason to try again.
    mCurrentImage = path.empty() ? juce::Image() : VorlakeImageManager::GetInstance()->LoadImageFromFile(path);
    repaint();
}

bool EightPositionsKeyboardKey::hitTest(int inX, int inY)
{
    CLog::Write("gui_event", kLogNotice, "Down  on component ", getName().toStdString());
    // Without a picture the whole rectangle reacts, provided the background colour isn't fully
    // transparent.
    if (!mCurrentImage.isValid())
        return GetLook(kNormalLook).GetBackground().GetColour().getAlpha() != 0;
    // Both are divisors below.
    if (getWidth() <= 0 || getHeight() <= 0)
        return false;
    // The picture is stretched to the component, so the point is converted to picture pixels: x =
    // 10 on a key 50 wide is column 20 of a picture 100 wide.
    const int x = inX * mCurrentImage.getWidth() / getWidth();
    const int y = inY * mCurrentImage.getHeight() / getHeight();
    if (x < 0 || y < 0 || x >= mCurrentImage.getWidth() || y >= mCurrentImage.getHeight())
        return false;
    // Key rectangles overlap, so pixels below about a quarter of full opacity let the mouse
    // through to the key behind.
    return mCurrentImage.getPixelAt(x, y).getAlpha() >= 64;
}

void EightPositionsKeyboardKey::mouseUp(const juce::MouseEvent& inEvent)
{
    // The button reports only releases over itself.
    const bool over = getLocalBounds().contains(inEvent.getPosition()) || IsHovered() || inEvent.source.isTouch();
    // Whether the release was over the key is worked out before this call, as the base may change
    // the hover state.
    ButtonControlled::mouseUp(inEvent);
    // The keyboard ends the note in OnMouseUp. A drag often ends outside the key it began on, and
    // without this call its note would go on sounding.
    if (!over && IsEnabledForMouse())
        NotifyListeners([&](ISmartComponentListener& ioListener) { ioListener.OnMouseUp(this, inEvent); });
}

void EightPositionsKeyboardKey::PaintContent(juce::Graphics& ioGraphics)
{
    if (mCurrentImage.isValid())
        ioGraphics.drawImage(mCurrentImage, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
}

// -- Keyboard -------------------------------------------------------------------------------------

EightPositionsKeyboard::EightPositionsKeyboard(const std::string& inName, const std::string& inImageFolder,
                                               int inFirstParamIndex, int inFirstMidiNote, int inNumberOfKeys,
                                               IViewControllerGenerator* inGenerator, float inPositionScale,
                                               bool inTransparency)
    : SmartComponent(inName), ISmartComponentListener(inName + "_Listener"), mGenerator(inGenerator),
      mFirstParamIndex(inFirstParamIndex), mFirstMidiNote(inFirstMidiNote), mTransparency(inTransparency),
      mPositionScale(inPositionScale), mContainer(std::make_unique<SmartComponent>(inName + "_Transformed"))
{
    // No switch to a render-scaled child layout while the keys are built:
    // they sit in the transformed container, whose own transform scales them
    // (LayoutKeys), so a scaled placement would scale them twice.
    const std::string folder = WithSizeFolder(inImageFolder);
    // The key folder is the one that holds info.txt. If that isn't found, keyFolder stays empty,
    // no keys are read, and the count check below throws unless no keys were asked for.
    std::string found;
    std::string keyFolder;
    if (Resources::GetInstance()->FindFile(folder + "/info.txt", found, false))
        keyFolder = fs::path(found.empty() ? folder + "/info.txt" : (fs::path(found) / folder / "info.txt").string())
                        .parent_path()
                        .string();
    FillMapKeysInfos(keyFolder, inNumberOfKeys, inFirstMidiNote);
    // The scan accepts only notes inside the requested range, so a matching count also proves that
    // there are no gaps. CreateKeys depends on this when it numbers the parameters by position.
    if (static_cast<int>(mKeys.size()) != inNumberOfKeys)
        KYV_THROW("Nb keys in xml (", inNumberOfKeys, ") is different of nb resources files (", mKeys.size(), ")");
    if (!mKeys.empty() && mKeys.begin()->first != inFirstMidiNote)
        KYV_THROW("Midi Note found in xml (", inFirstMidiNote, ") is not in the file (", mKeys.begin()->first, ")");
}

// The listener is removed through the raw key pointers in mKeys, so this has to come before the
// map and the container go.
EightPositionsKeyboard::~EightPositionsKeyboard()
{
    for (auto& [note, info] : mKeys)
        for (EightPositionsKeyboardKey* key : {info.mUpperKey, info.mLowerKey})
            if (key != nullptr)
                key->RemoveListener(this);
    mKeys.clear();
    mContainer.reset();
}

std::unique_ptr<SmartComponent> EightPositionsKeyboard::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                               const std::string& inName)
{
    SShared& shared = ioBuilder.GetShared();
    // Reads an attribute of the node itself. A missing one throws if it is required and otherwise
    // gives an empty string, which the code below treats as not given.
    const auto own = [&](const char* inAttribute, bool inRequired) -> std::string {
        const XmlAttribute* attribute = XMLUtils::GetAttribute(inAttribute, &inNode, nullptr);
        if (attribute == nullptr)
        {
            if (inRequired)
                XMLUtils::ThrowRequiredAttribute(inAttribute, {});
            return {};
        }
        return std::string(XmlValue(attribute));
    };
    // A value that is no number names its attribute rather than failing with
    // a bare conversion error.
    const auto number = [&](const char* inAttribute, const std::string& inText) {
        const std::optional<int> value = ReadNumber(inText);
        if (!value)
            KYV_THROW("EightPositionsKeyboard ", inName, ": attribute (", inAttribute, ") is not a number: \"", inText,
                      "\"");
        return *value;
    };
    // The result isn't needed; the call makes a missing "param" fail with a message naming the
    // attribute.
    own("param", true);
    const ParametersAttributes record = ReadParametersAttributes(&inNode, inName, shared);
    const std::string folder = shared.ExpandBase(own("img-path", true));
    const int first = number("midi-first", own("midi-first", true));
    const int keys = number("nb-keys", own("nb-keys", true));
    const std::string scale = own("scale-keys-pos-x", false);
    float positionScale = 1.0f;
    if (!scale.empty())
    {
        try
        {
            positionScale = ParseFloatLikeStof(scale);
        }
        catch (const std::logic_error&)
        {
            KYV_THROW("EightPositionsKeyboard ", inName, ": attribute (scale-keys-pos-x) is not a number: \"", scale,
                      "\"");
        }
    }
    // An absent attribute means no transparency. The emptiness test comes first below, since
    // number would throw for an empty string.
    const std::string transparency = own("transparency", false);
    auto keyboard = std::make_unique<EightPositionsKeyboard>(
        inName, folder, record.mParamId, first, keys, &ioBuilder, positionScale,
        !transparency.empty() && number("transparency", transparency) > 0);
    const std::string blackHeight = own("black-key-height", false);
    if (!blackHeight.empty())
        keyboard->mBlackKeyHeight = number("black-key-height", blackHeight);
    return keyboard;
}

// Expects one folder per key, such as "key_60", holding files such as "lower_pos_3_x_120.png",
// "upper_pos_3_x_120.png" or plain "pos_3_x_120.png". Sub-folders of a key folder are skipped. The
// map is filled only from files, so a key folder without any adds no key and shows up in the
// constructor's count check.
void EightPositionsKeyboard::FillMapKeysInfos(const std::string& inFolder, int inNumberOfKeys, int inFirstMidiNote)
{
    mKeys.clear();
    std::error_code error;
    if (inFolder.empty() || !fs::is_directory(inFolder, error))
        return;
    const std::string size = SizeFolderName();
    for (const fs::directory_entry& entry : fs::directory_iterator(inFolder, error))
    {
        if (!entry.is_directory())
            continue;
        const std::string name = entry.path().filename().string();
        const std::vector<std::string> folderTokens = SplitAt(name, '_');
        if (folderTokens[0] != "key")
        {
            // A foreign folder ends the whole scan without an exception. The keys read so far
            // remain, and the constructor's count check rejects the set if it is incomplete.
            CLog::Write("gui", kLogError, KYV_LOG_HERE,
                        "Folder found in EightPositionsKeyboard path is not a key : ", name);
            return;
        }
        // A key folder without a note ("key", "key_x") is not well formed: the
        // scan stops with an error naming it instead of a bare conversion error.
        const std::optional<int> folderNote =
            folderTokens.size() >= 2 ? ReadNumber(folderTokens[1]) : std::optional<int>();
        if (!folderNote)
        {
            mKeys.clear();
            KYV_THROW("EightPositionsKeyboard key folder name not well formed : key_MIDI ", entry.path().string());
        }
        const int note = *folderNote;
        // The folder may hold more keys than the widget shows; the others are passed over before
        // their files are looked at.
        if (note < inFirstMidiNote || note >= inFirstMidiNote + inNumberOfKeys)
            continue;
        for (const fs::directory_entry& file : fs::directory_iterator(entry.path(), error))
        {
            if (file.is_directory())
                continue;
            const std::string path = file.path().string();
            // The stem leaves out the extension, which would otherwise cling to the last number.
            const std::vector<std::string> t = SplitAt(file.path().stem().string(), '_');
            bool lower = false;
            std::optional<int> position;
            std::optional<int> x;
            if (t.size() >= 5 && t[1] == "pos" && t[3] == "x")
            {
                // Any first word other than "lower" counts as the upper part, as does a name that
                // starts with "pos".
                lower = t[0] == "lower";
                position = ReadNumber(t[2]);
                x = ReadNumber(t[4]);
            }
            else if (t.size() >= 4 && t[0] == "pos" && t[2] == "x")
            {
                position = ReadNumber(t[1]);
                x = ReadNumber(t[3]);
            }
            // A position or x that is no number makes the name as ill formed
            // as a missing "pos" or "x".
            if (!position || !x)
            {
                mKeys.clear();
                KYV_THROW("EightPositionsKeyboard bitmap name not well formed : "
                          "key_up_MIDI_bounds_POSXSTART_POSXEND ",
                          path);
            }
            // A key has eight positions; any other number would land outside them.
            if (*position < 1 || *position > 8)
            {
                mKeys.clear();
                KYV_THROW("EightPositionsKeyboard position ", *position, " outside 1..8 in ", path);
            }
            KeysInfos& info = mKeys[note];
            // File names count positions from 1 and the arrays from 0: "lower_pos_3_x_120" fills
            // slot 2 of the lower paths and sets its x to 120. The name of the size folder is
            // replaced by the token, so a path isn't tied to the size in use during the scan.
            // Upper and lower part share one x per position.
            const auto p = static_cast<std::size_t>(*position - 1);
            (lower ? info.mLowerPaths : info.mUpperPaths)[p] = size.empty() ? path : ReplaceAll(path, size, "__SIZE__");
            info.mX[p] = *x;
        }
    }
}

void EightPositionsKeyboard::UpdateAfterChildrenLoading()
{
    SmartComponent::UpdateAfterChildrenLoading();
    // A height of 0 (given or not) would make every black-key velocity a
    // division by zero: the ratio is then measured on the key image instead.
    if (mBlackKeyHeight > 0 && getHeight() > 0)
    {
        // A height of 80 on a keyboard 200 high gives 0.4. Marking the ratio as known keeps
        // MeasureBlackKeyRatio from replacing it.
        mBlackKeyRatio = static_cast<float>(mBlackKeyHeight) / static_cast<float>(getHeight());
        mBlackKeyRatioKnown = true;
    }
}

// Builds the components for the notes in mKeys and reads the picture sizes that UpdateKeyBounds
// needs. It doesn't place the keys or add them to the container.
void EightPositionsKeyboard::CreateKeys()
{
    const std::string name = getName().toStdString();
    VorlakeImageManager& images = *VorlakeImageManager::GetInstance();
    int k = 0;
    for (auto& [note, info] : mKeys)
    {
        // The map is sorted by note, so the lowest key gets the first parameter and each next key
        // the one after it. Both parts of a key share a parameter.
        const int paramId = mFirstParamIndex + k;
        // Only a white note with a lower picture for the first position gets a lower part; for
        // other keys the pointer has to be checked for null.
        if (!IsBlackNote(note) && !info.mLowerPaths[0].empty())
            info.mLowerKey =
                new EightPositionsKeyboardKey(name + "_" + std::to_string(note) + "_Lower", note, mGenerator, paramId);
        info.mUpperKey =
            new EightPositionsKeyboardKey(name + "_" + std::to_string(note) + "_Upper", note, mGenerator, paramId);
        // Stops at the first gap, so that an index into mPositionPaths is always the position
        // itself.
        for (std::size_t j = 0; j < 8 && !info.mUpperPaths[j].empty(); ++j)
        {
            info.mUpperKey->mPositionPaths.push_back(info.mUpperPaths[j]);
            std::int32_t w = 0;
            std::int32_t h = 0;
            // If the size can't be read, the width of the position before is taken over; the
            // height keeps its value.
            if (images.GetImageSize(WithSizeFolder(info.mUpperPaths[j]), w, h, true))
            {
                info.mWidth[j] = w;
                info.mUpperHeights[j] = h;
            }
            else if (j > 0)
                info.mWidth[j] = info.mWidth[j - 1];
            // The widest reach of any picture, in unscaled picture pixels. LayoutKeys divides by
            // it to fit the keyboard to the widget.
            mTotalImageWidth = std::max(mTotalImageWidth, info.mX[j] + info.mWidth[j]);
            if (!info.mLowerPaths[j].empty() && info.mLowerKey != nullptr)
            {
                info.mLowerKey->mPositionPaths.push_back(info.mLowerPaths[j]);
                if (images.GetImageSize(WithSizeFolder(info.mLowerPaths[j]), w, h, true))
                {
                    // Width is shared by both parts, so the lower picture's width, read last, is
                    // the one used for both.
                    info.mWidth[j] = w;
                    info.mLowerHeights[j] = h;
                }
            }
        }
        ++k;
    }
}

// The order matters: the keys are created, given their listener and bounds, and only then take
// their state from the parameters. After that the container is sized and scaled, and the stacking
// order is set last.
void EightPositionsKeyboard::InitAfterAllGUILoaded(SShared& ioShared)
{
    SmartComponent::InitAfterAllGUILoaded(ioShared);
    DeleteAllSmartChildren();
    CreateKeys();
    addAndMakeVisible(mContainer.get());
    const int half = static_cast<int>(mKeys.size()) / 2;
    int k = 0;
    for (auto& [note, info] : mKeys)
    {
        for (EightPositionsKeyboardKey* key : {info.mUpperKey, info.mLowerKey})
        {
            if (key == nullptr)
                continue;
            key->AddListener(this);
            // In JUCE -1 adds a child in front of the others and 0 behind them. With transparency,
            // keys of the left half therefore each cover the one before, while those of the right
            // half each go behind, so in both halves the keys nearer the middle lie in front.
            mContainer->addAndMakeVisible(key, mTransparency && k < half ? -1 : 0);
        }
        UpdateKeyBounds(note);
        for (EightPositionsKeyboardKey* key : {info.mUpperKey, info.mLowerKey})
            if (key != nullptr)
                mContainer->AddSmartChild(key);
        ++k;
    }
    // The keys show their parameters once every neighbour listens.
    for (auto& [note, info] : mKeys)
        for (EightPositionsKeyboardKey* key : {info.mUpperKey, info.mLowerKey})
            if (key != nullptr)
                key->UpdateViewFromModel(-1);
    // The container is measured in picture pixels and its transform does the scaling, so the width
    // is the unscaled total.
    mContainer->setBounds(0, 0, std::max(0, mTotalImageWidth),
                          static_cast<int>(static_cast<float>(getHeight()) / GetRenderScale()));
    LayoutKeys();
    // Notes off the keyboard and parts that don't exist are ignored, so the loop below needs no
    // checks at the ends. Passing false keeps the keyboard focus where it is.
    const auto front = [&](int inNote, bool inUpper) {
        const auto it = mKeys.find(inNote);
        if (it == mKeys.end())
            return;
        if (EightPositionsKeyboardKey* key = inUpper ? it->second.mUpperKey : it->second.mLowerKey)
            key->toFront(false);
    };
    const int f = mFirstMidiNote;
    const int n = static_cast<int>(mKeys.size());
    // Works from both ends towards the middle, raising the inner neighbour's upper part and then
    // the outer key's lower part. As later calls land on top, keys near the middle end up in
    // front.
    for (int i = 0; i < n / 2; ++i)
    {
        front(f + i + 1, true);
        front(f + n - i - 2, true);
        front(f + i, false);
        front(f + n - i - 1, false);
        // Two white keys side by side, such as 52 and 53, have no black key between them. The
        // inner one's upper part is raised again, since the outer one's lower part has just
        // covered it.
        if (!IsBlackNote(f + i) && !IsBlackNote(f + i + 1))
            front(f + i + 1, true);
        if (!IsBlackNote(f + n - i - 1) && !IsBlackNote(f + n - i - 2))
            front(f + n - i - 2, true);
    }
    // With an odd number of keys the loop never raises the lower part of the middle one: for 25
    // keys it reaches offsets 11 and 13, but not 12.
    if (!IsBlackNote(f + n / 2))
        front(f + n / 2, false);
}

void EightPositionsKeyboard::LayoutKeys()
{
    // The width is a divisor below, and it is zero until CreateKeys has read a picture.
    if (mTotalImageWidth <= 0)
        return;
    for (auto& [note, info] : mKeys)
    {
        UpdateKeyBounds(note);
        // Loads the picture even if the position is unchanged, because the size folder in its path
        // may be a different one by now.
        for (EightPositionsKeyboardKey* key : {info.mUpperKey, info.mLowerKey})
            if (key != nullptr)
                key->LoadPositionImage();
    }
    // A widget 800 wide with pictures spanning 1600 gives 0.5.
    mFitScale = static_cast<float>(getWidth()) / static_cast<float>(mTotalImageWidth);
    const float s = ContainerScale();
    mContainer->setTransform(juce::AffineTransform::scale(s, s));
    mContainer->repaint();
    repaint();
}

void EightPositionsKeyboard::UpdateKeyBounds(int inNote)
{
    const auto it = mKeys.find(inNote);
    if (it == mKeys.end())
        return;
    KeysInfos& info = it->second;
    // The picture is loaded when the position has changed or when there is none yet; the test of
    // the position comes first and updates it in passing.
    for (EightPositionsKeyboardKey* key : {info.mUpperKey, info.mLowerKey})
        if (key != nullptr && (key->UpdatePosition() || !key->GetCurrentImage().isValid()))
            key->LoadPositionImage();
    if (info.mUpperKey == nullptr)
        return;
    // The upper part's position places both parts, so the two must carry the same flags;
    // OnToggleStateChanged sets them on both.
    const auto p = static_cast<std::size_t>(info.mUpperKey->GetPosition());
    info.mUpperKey->setBounds(info.mX[p], 0, info.mWidth[p], info.mUpperHeights[p]);
    if (info.mLowerKey != nullptr)
        info.mLowerKey->setBounds(info.mX[p], 0, info.mWidth[p], info.mLowerHeights[p]);
}

// Refreshes the key that changed and then tells the key on its right, whose picture depends on
// this one. Only pictures and bounds change here; no parameter is written.
void EightPositionsKeyboard::OnToggleStateChanged(SmartComponent* inComponent)
{
    auto* key = dynamic_cast<EightPositionsKeyboardKey*>(inComponent);
    if (key == nullptr || mKeys.count(key->GetNote()) == 0)
        return;
    const int n = key->GetNote();
    const bool on = key->GetToggleState();
    if (key->UpdatePosition())
        key->LoadPositionImage();
    UpdateKeyBounds(n);
    // Sets the flag on both parts of a neighbour to the new toggle state, so a release clears what
    // the press had set. A note outside the keyboard is ignored.
    const auto setFlag = [&](int inNote, bool EightPositionsKeyboardKey::*inFlag) {
        const auto it = mKeys.find(inNote);
        if (it == mKeys.end())
            return;
        for (EightPositionsKeyboardKey* neighbour : {it->second.mUpperKey, it->second.mLowerKey})
            if (neighbour != nullptr)
            {
                neighbour->*inFlag = on;
                if (neighbour->UpdatePosition())
                    neighbour->LoadPositionImage();
            }
        UpdateKeyBounds(inNote);
    };
    // The note right of a black key is always white, so 49 affects only 50.
    if (IsBlackNote(n))
    {
        setFlag(n + 1, &EightPositionsKeyboardKey::mLeftBlackPressed);
        return;
    }
    if (mKeys.count(n + 1) == 0)
        return;
    // The next white key is one note up where no black key lies between, as from 52 to 53, and
    // otherwise two up, as from 48 to 50. The black key itself isn't told.
    if (!IsBlackNote(n + 1))
        setFlag(n + 1, &EightPositionsKeyboardKey::mLeftWhitePressed);
    else if (mKeys.count(n + 2) != 0)
        setFlag(n + 2, &EightPositionsKeyboardKey::mLeftWhitePressed);
}

int EightPositionsKeyboard::GetVelocity(bool inIsBlackKey, bool inLowerPart, float inPosition, float inHeight)
{
    // A black key is drawn only in the top part of its picture, so the press is stretched to the
    // full height: with a ratio of 0.6 and a height of 200, y = 120 counts as 200. A ratio of 0 is
    // passed over to avoid dividing by it.
    float position = inPosition;
    if (inIsBlackKey && !inLowerPart && mBlackKeyRatio > 0.0f)
        position /= mBlackKeyRatio;
    return static_cast<int>(PressFraction(position, inHeight) * 127.0f);
}

void EightPositionsKeyboard::MeasureBlackKeyRatio(const EightPositionsKeyboardKey& inKey)
{
    // Set before anything can fail, so the measurement runs once; without a usable picture the
    // ratio stays 1 and positions aren't stretched. The result serves all black keys, though it
    // comes from one picture.
    mBlackKeyRatioKnown = true;
    mBlackKeyRatio = 1.0f;
    const juce::Image& image = inKey.GetCurrentImage();
    if (!image.isValid())
        return;
    // Looks for the first see-through row below an opaque one, which is where the drawn key ends.
    // If that is row 120 of 200, the ratio is 0.6. The first ten rows are left out.
    bool seenOpaque = false;
    for (int row = 10; row < image.getHeight(); ++row)
    {
        bool opaque = false;
        for (int x = 0; x < image.getWidth() && !opaque; ++x)
            opaque = image.getPixelAt(x, row).getFloatAlpha() > 0.2f;
        if (opaque)
            seenOpaque = true;
        else if (seenOpaque)
        {
            mBlackKeyRatio = static_cast<float>(row) / static_cast<float>(image.getHeight());
            return;
        }
    }
}

// Turns a press into a note and opens the gesture that later drags and the release refer to. The
// velocity depends on how far down the key was hit.
void EightPositionsKeyboard::onSmartComponentClicked(SmartComponent* inComponent, const juce::MouseEvent& inEvent)
{
    auto* key = dynamic_cast<EightPositionsKeyboardKey*>(inComponent);
    if (key == nullptr)
        return;
    const int n = key->GetNote();
    const bool black = IsBlackNote(n);
    if (black && !mBlackKeyRatioKnown)
        MeasureBlackKeyRatio(*key);
    const bool lower = mKeys.count(n) != 0 && mKeys.at(n).mLowerKey == key;
    const int velocity =
        GetVelocity(black, lower, static_cast<float>(inEvent.getPosition().y), static_cast<float>(key->getHeight()));
    // A new gesture is named after the pressed note, so note and gesture are the same here. The
    // call also creates the entry in mGestures that is completed below.
    NoteOnMouse(n, velocity, n);
    Gesture& gesture = mGestures[n];
    // Kept in the container's coordinates, since positions relative to a key couldn't be compared
    // once the drag reaches another.
    gesture.mLastX = key->getX() + inEvent.getPosition().x;
    gesture.mLastY = key->getY() + inEvent.getPosition().y;
}

void EightPositionsKeyboard::OnMouseUp(SmartComponent* inComponent, const juce::MouseEvent& /*inEvent*/)
{
    auto* key = dynamic_cast<EightPositionsKeyboardKey*>(inComponent);
    if (key == nullptr)
        return;
    // NoteOffMouse reads the sounding note from the gesture, so the entry may be erased only
    // afterwards.
    NoteOffMouse(key->GetNote());
    mGestures.erase(key->GetNote());
}

// JUCE keeps sending drag events to the component that was pressed, so the key in the event names
// the gesture, while the key under the mouse has to be looked up by position.
void EightPositionsKeyboard::OnMouseDrag(SmartComponent* inComponent, const juce::MouseEvent& inEvent)
{
    auto* key = dynamic_cast<EightPositionsKeyboardKey*>(inComponent);
    if (key == nullptr)
        return;
    const int x = key->getX() + inEvent.getPosition().x;
    const int y = key->getY() + inEvent.getPosition().y;
    // getComponentAt expects coordinates of this widget, so the container's coordinates are scaled
    // first.
    const float s = ContainerScale();
    EightPositionsKeyboardKey* target = nullptr;
    // The hit may be a child of a key, so the search climbs through the parents until it finds a
    // key or arrives back at the keyboard.
    for (juce::Component* c =
             getComponentAt(juce::roundToInt(static_cast<float>(x) * s), juce::roundToInt(static_cast<float>(y) * s));
         c != nullptr && c != this && target == nullptr; c = c->getParentComponent())
        target = dynamic_cast<EightPositionsKeyboardKey*>(c);
    const int g = key->GetNote();
    const auto it = mGestures.find(g);
    // Off the keys the last note keeps sounding until the drag reaches another key or ends.
    if (target == nullptr || it == mGestures.end())
        return;
    Gesture& gesture = it->second;
    const int h = target->GetNote();
    const int l = gesture.mSoundingNote;
    const int localY = y - target->getY();
    // A new note is taken only if the mouse moved the way the note lies: right for a higher one,
    // left for a lower one, down from black to white, up from white to black. Going from 60 to 62
    // with the last x at 100 works at x = 103 but not at 98. The same note never qualifies. Keys
    // sit at y = 0 in the container, so localY and mLastY can be compared.
    const bool moves = (h > l && x > gesture.mLastX) || (h < l && x < gesture.mLastX) ||
                       (!IsBlackNote(h) && IsBlackNote(l) && localY > gesture.mLastY) ||
                       (IsBlackNote(h) && !IsBlackNote(l) && localY < gesture.mLastY);
    if (!moves)
        return;
    // Updated only when the note changes, so the direction is measured from the last change and
    // not from the last mouse event.
    gesture.mLastX = x;
    gesture.mLastY = y;
    Keyboard::LogDragRelease("gui_event", l);
    // The old note must end before NoteOnMouse stores the new one in the same gesture, or its
    // number would be lost and it couldn't be released.
    NoteOffMouse(g);
    // The velocity is found as for a press: a black key first measured gets
    // its ratio from its image here too.
    if (IsBlackNote(h) && !mBlackKeyRatioKnown)
        MeasureBlackKeyRatio(*target);
    const bool lower = mKeys.count(h) != 0 && mKeys.at(h).mLowerKey == target;
    const int velocity =
        GetVelocity(IsBlackNote(h), lower, static_cast<float>(localY), static_cast<float>(target->getHeight()));
    Keyboard::LogDragEvent("gui_event", g, h, velocity);
    NoteOnMouse(h, velocity, g);
}

// inGestureNote is the note the gesture began on, which differs from inNote once a drag has moved
// on. For a note without a key an error is logged and the gesture is left as it was.
void EightPositionsKeyboard::NoteOnMouse(int inNote, int inVelocity, int inGestureNote)
{
    const auto it = mKeys.find(inNote);
    if (it == mKeys.end() || it->second.mUpperKey == nullptr)
    {
        CLog::Write("midi", kLogError, "Midi Note sent not enabled on EightPositionsKeyboard", "\n", "[LOG] ## ",
                    "inKeyNum", " = ", inNote, "\n", "[LOG] ## ", "inParentKey", " = ", inGestureNote);
        return;
    }
    mGestures[inGestureNote].mSoundingNote = inNote;
    // The upper part sends the value even if the lower one was pressed: both share the parameter,
    // and a black key has no lower part.
    it->second.mUpperKey->SendVelocity(inVelocity);
}

// Releases whatever the gesture sounds now, not the note it is named after. The gesture itself
// stays, so a drag can go straight on to its next note.
void EightPositionsKeyboard::NoteOffMouse(int inGestureNote)
{
    const auto gesture = mGestures.find(inGestureNote);
    // Without a gesture the note is -1, which isn't found in the map, so the call ends with a
    // logged error.
    const int b = gesture == mGestures.end() ? -1 : gesture->second.mSoundingNote;
    const auto it = mKeys.find(b);
    if (it == mKeys.end() || it->second.mUpperKey == nullptr)
    {
        CLog::Write("midi", kLogError, "Midi Note sent not enabled on EightPositionsKeyboard", "\n", "[LOG] ## ", "key",
                    " = ", b);
        return;
    }
    it->second.mUpperKey->SendVelocity(0);
}

} // namespace Vorlake::JuceVorlakeLib
