/*
 * Builds a piano keyboard from a folder of key images and turns mouse gestures into velocities
 * written to one parameter per note. The constructor reads the image names into a map ordered by
 * note, BuildKeys makes the key components from that map, and LayoutChildren sizes them to the
 * keyboard's height. A press or drag picks a velocity from the mouse height and sends it through
 * the note's top key, and the release sends 0. Held notes are filed under the key where the mouse
 * went down, not under the note now sounding, so a glide can still be ended by that first key.
 * Toggle notifications from the keys come back to swap between the up and down bounds.
 */
#include "widgets/keyboards/Keyboard.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/XMLUtils.h"
#include "VorlakeImageManager.h"

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Resources.h"
#include "basictools/StringUtils.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

namespace
{
constexpr const char* kBadName = "Keyboard bitmap name not well formed : key_up_MIDI_bounds_POSXSTART_POSXEND ";
constexpr const char* kBadPart = "Keyboard bitmap name not well formed : key_up_MIDI_bounds_POSXSTART_POSXEND_top ";

// Distance in semitones from a white note down to the white note below it.
int WhiteStepDown(unsigned inNote)
{
    // Indexed by the note modulo 12, with C at 0: C steps down 1 to B and D steps down 2 to C. The
    // black notes hold 0, which AdjustSpacing reads as "not a white key".
    static constexpr int kSteps[12] = {1, 0, 2, 0, 2, 1, 0, 2, 0, 2, 0, 2};
    return kSteps[inNote % 12];
}

// A decimal field of a key image name; a field without digits makes the
// name ill-formed, reported with the file it came from: the bare conversion
// error ("stoi") names no file, and the GUI file's author, with a folder of
// key images, is left with no sign of which one to rename.
int NameNumber(const std::string& inField, const std::string& inPath)
{
    try
    {
        // std::stoi stops at the first character that is not part of the number, so "60b" still
        // reads as 60. A number too large for an int throws as well and gets the same message.
        return std::stoi(inField);
    }
    catch (const std::exception&)
    {
        KYV_THROW(kBadName, inPath);
    }
}

// The natural size of a named image; 0 x 0 when it is missing.
juce::Point<int> ImageSize(const SmartComponent& inKey, const char* inName)
{
    int w = 0;
    int h = 0;
    if (!inKey.GetNamedImageSize(inName, w, h))
        return {};
    return {w, h};
}
} // namespace

// -- KeyboardKey ---------------------------------------------------------------------------------

KeyboardKey::KeyboardKey(const std::string& inName, int inNote, IViewControllerGenerator* inGenerator, int inParamIndex)
    : ButtonControlled(inName, true, inGenerator, inParamIndex), mNote(inNote)
{
    // The velocity comes from where the mouse goes down, so the click must be reported on the
    // press and not on the release.
    SetClickOnMouseDown(true);
    SetScaleMode(kUsingScale);
    if (HasController() && GetParameterController(-1).IsDiscrete())
        KYV_THROW("Do not use a discrete parameter for Keyboard keys - it makes the top part of the keys inactive "
                  "due to a velocity < 0.5");
}

// The notification sent here covers only an update that leaves the toggle state as it was. It
// makes the keyboard apply the key's bounds again for the current state.
void KeyboardKey::UpdateViewFromModel(int inParamId)
{
    const bool before = GetToggleState();
    ButtonControlled::UpdateViewFromModel(inParamId);
    if (HasController() && GetToggleState() == before)
        NotifyListeners([this](ISmartComponentListener& ioListener) { ioListener.OnToggleStateChanged(this); });
}

// Maps 0..127 onto 0..1, so 127 gives 1 and 64 gives about 0.504, while 63 gives about 0.496. A
// key without a controller sends nothing. The edit gesture object lives until the end of the
// function, so the write falls inside it.
void KeyboardKey::SendVelocity(unsigned inVelocity)
{
    const float value = static_cast<float>(inVelocity) * (1.0f / 127.0f);
    if (!HasController())
        return;
    IBoundParameterController& controller = GetParameterController(-1);
    CLog::Write("gui_event", kLogNotice, "Keyboard key clicked, param:", controller.GetName(), " velocity:", value);
    ScopedEditGesture gesture(*this);
    SetActiveParamsValue(value, true);
}

// -- Keyboard ------------------------------------------------------------------------------------

void Keyboard::LogDragRelease(std::string_view inCategory, int inNote)
{
    CLog::Write(inCategory, kLogNotice, "Drag kbd - release note ", inNote);
}

void Keyboard::LogDragEvent(std::string_view inCategory, int inFromNote, int inToNote, int inVelocity)
{
    CLog::Write(inCategory, kLogNotice, "Drag event from ", inFromNote, " to ", inToNote, "(velo:", inVelocity, ")");
}

// Only the image names are read here; the key components come later, in BuildKeys. The spacing,
// scale and transparency settings are stored first because LoadKeyImages already uses
// mScaleKeysPosX.
Keyboard::Keyboard(const std::string& inName, IViewControllerGenerator* inGenerator, int inFirstParamIndex,
                   const Attributes& inAttributes)
    : SmartComponent(inName), ISmartComponentListener(inName + "_Listener"), mParamControllerGenerator(inGenerator),
      mFirstParamIndex(inFirstParamIndex), mMidiFirst(inAttributes.mMidiFirst),
      mTransparency(inAttributes.mTransparency), mAdjustSpacing(inAttributes.mAdjustSpacing),
      mMinimalSpacing(inAttributes.mMinimalSpacing), mScaleKeysPosX(inAttributes.mScaleKeysPosX),
      mDragMargin(inAttributes.mDragMargin)
{
    const std::string& path = inAttributes.mImagePath;
    const std::string sizeName = VorlakeImageManager::GetInstance()->ReplaceTokens("__SIZE__");
    const std::string resolved = ReplaceAll(path, "__SIZE__", sizeName);
    std::string folder;
    // A folder found nowhere is named in the error: cutting a path out of an
    // empty lookup result would only report a string position out of range,
    // leaving the GUI file's author no sign of which folder is missing.
    if (!Resources::GetInstance()->FindFile(resolved, folder, true))
        KYV_THROW("Keyboard ", inName, ": image folder not found: ", resolved);
    // Files are listed from the resolved folder, but the paths kept for loading start with the
    // unresolved one, so a "__SIZE__" token stays in them. With mOnly200pImages the resolved size
    // is fixed in the stored paths instead.
    const std::string prefix = folder + (inAttributes.mOnly200pImages ? resolved : path);
    LoadKeyImages(folder + resolved, prefix, inAttributes.mNbKeys, inAttributes.mMidiFirst);
    // The count is of notes, not of files: the up, down, top and bottom images of one note share a
    // single entry.
    if (static_cast<int>(mKeys.size()) != inAttributes.mNbKeys)
        KYV_THROW("Nb keys in xml (", inAttributes.mNbKeys, ") is different of nb resources files (", mKeys.size(),
                  ")");
    if (!mKeys.empty() && static_cast<int>(mKeys.begin()->first) != inAttributes.mMidiFirst)
        KYV_THROW("Midi Note found in xml (", inAttributes.mMidiFirst, ") is not in the file (", mKeys.begin()->first,
                  ")");
}

// ForgetKeys walks mKeys to find the listeners to remove, so it must run before the map is
// cleared.
Keyboard::~Keyboard()
{
    ForgetKeys();
    mHeldNotes.clear();
    mKeys.clear();
}

// Only the key pointers are reset. The image paths and positions stay in mKeys, so BuildKeys can
// make the keys again without reading the folder.
void Keyboard::ForgetKeys()
{
    // The pointers go with the listeners: the keys are deleted next, and a
    // rebuild that fails part-way must not leave the entries it did not reach
    // pointing at them for the destructor.
    for (auto& [note, info] : mKeys)
    {
        for (KeyboardKey* key : {info.mTopKey, info.mBottomKey})
            if (key != nullptr)
                key->RemoveListener(this);
        info.mTopKey = nullptr;
        info.mBottomKey = nullptr;
    }
}

// A missing "img-path", "midi-first" or "nb-keys" throws. The style node is passed on only for
// "drag-margin" and "only-200p-images"; the other attributes read here are looked up with no
// style.
std::unique_ptr<SmartComponent> Keyboard::Create(UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inName)
{
    SShared& shared = ioBuilder.GetShared();
    const ParametersAttributes record = ReadParametersAttributes(&inNode, inName, shared);
    const XmlNode* style = shared.GetStyleNode(inNode);
    const auto required = [&](const char* inAttribute) {
        const XmlAttribute* attribute = XMLUtils::GetAttribute(inAttribute, &inNode, nullptr);
        if (attribute == nullptr)
            KYV_THROW("Attribute (", inAttribute, ") required not defined");
        return std::string(attribute->value(), attribute->value_size());
    };
    const auto flag = [&](const char* inAttribute) {
        // std::atoi gives 0 for text without leading digits, so "1" switches the flag on while
        // "true" leaves it off.
        return std::atoi(XMLUtils::GetStringAttribute(inAttribute, &inNode, nullptr, "0").c_str()) > 0;
    };
    Attributes a;
    a.mImagePath = shared.ExpandConstants(required("img-path"));
    a.mMidiFirst = std::atoi(required("midi-first").c_str());
    a.mNbKeys = std::atoi(required("nb-keys").c_str());
    a.mScaleKeysPosX = static_cast<float>(
        ParseDoubleLikeStrtod(XMLUtils::GetStringAttribute("scale-keys-pos-x", &inNode, nullptr, "1")));
    a.mTransparency = flag("transparency");
    a.mAdjustSpacing = flag("adjust-spacing");
    a.mMinimalSpacing =
        XMLUtils::GetAttributeWithMax<int>("minimal-spacing", &inNode, nullptr, 0, shared.mDoubleConstants, 2147483647);
    if (const XmlAttribute* margin = XMLUtils::GetAttribute("drag-margin", &inNode, style))
        a.mDragMargin = TruncateToInt("drag-margin", XMLUtils::Detail::Evaluate(margin, shared.mDoubleConstants));
    if (const XmlAttribute* only = XMLUtils::GetAttribute("only-200p-images", &inNode, style))
        a.mOnly200pImages = XMLUtils::ParseBoolAttributeWithConstants(
            only, inName, shared.mDoubleConstants, shared.mStringConstants, shared.GetSyntaxVersion() >= 2);
    return std::make_unique<Keyboard>(inName, &ioBuilder, record.mParamId, a);
}

// Fills mKeys from names such as key_up_60_bounds_120_160, which gives note 60, the released state
// and x 120; a seventh field, "top" or "bottom", names a part of the key. The sixth field is never
// read, since widths come from the images. Directory order does not matter for the notes because
// the map sorts them.
void Keyboard::LoadKeyImages(const std::string& inFolder, const std::string& inPrefix, int inNbKeys, int inMidiFirst)
{
    namespace fs = std::filesystem;
    mKeys.clear();
    std::error_code error;
    fs::directory_iterator entries(fs::path(inFolder), error);
    if (error)
        KYV_THROW("Keyboard ", getName().toStdString(), ": can't read the image folder ", inFolder, ": ",
                  error.message());
    // Empties the map before throwing, so the entries gathered up to the bad name are not kept.
    const auto fail = [this](const char* inMessage, const std::string& inPath) {
        mKeys.clear();
        KYV_THROW(inMessage, inPath);
    };
    for (const fs::directory_entry& entry : entries)
    {
        if (entry.is_directory(error))
            continue;
        const std::string fileName = entry.path().filename().string();
        const std::string path = entry.path().string();
        std::vector<std::string> fields;
        SplitString(entry.path().stem().string(), fields, "_");
        // A name with fewer than five fields is taken for an unrelated file and skipped, while a
        // longer one that breaks the pattern is an error.
        if (fields.size() < 5)
            continue;
        if (fields[0] != "key" || fields[3] != "bounds")
            fail(kBadName, path);
        // The state field is judged only for notes of this keyboard: a folder
        // shared with a larger keyboard may hold other images out of range.
        const int note = NameNumber(fields[2], path);
        if (note < inMidiFirst || note >= inMidiFirst + inNbKeys)
            continue;
        const bool up = fields[1] == "up";
        if (!up && fields[1] != "down")
            fail(kBadName, path);
        bool bottom = false;
        if (fields.size() == 7)
        {
            if (fields[6] != "top" && fields[6] != "bottom")
                fail(kBadPart, path);
            bottom = fields[6] == "bottom";
            // One released image with a part field is enough to switch the whole keyboard to
            // two-part keys, which also changes how drags are judged and when held notes are
            // forgotten.
            if (up)
                mHasTopBottomKeys = true;
        }
        // The cast drops the fraction: a start of 121 with a scale of 0.5 gives 60.
        const int x = static_cast<int>(static_cast<float>(NameNumber(fields[4], path)) * mScaleKeysPosX);
        KeyInfo& info = mKeys[static_cast<unsigned>(note)];
        const std::string stored = inPrefix + "/" + fileName;
        // The top and bottom images of a note write the same x fields, so both parts share one
        // position, set by whichever file is read last.
        if (up)
        {
            (bottom ? info.mBottomUpImage : info.mUpImage) = stored;
            info.mUpX = x;
        }
        else
        {
            (bottom ? info.mBottomDownImage : info.mDownImage) = stored;
            info.mDownX = x;
        }
    }
}

// Returns a key that has no parent and no listener yet. The first view update therefore happens
// before the keyboard can be notified by it; PlaceKey adds the listener afterwards.
std::unique_ptr<KeyboardKey> Keyboard::MakeKey(const std::string& inName, int inNote, int inParamIndex,
                                               const std::string& inOnImage, const std::string& inOffImage)
{
    auto key = std::make_unique<KeyboardKey>(inName, inNote, mParamControllerGenerator, inParamIndex);
    // The hover look is the plain look; an image that does not load leaves
    // the key 0 x 0 in that state.
    for (const char* name : {"img-on", "img-hover-on"})
        key->LoadNamedImage(name, inOnImage, true);
    for (const char* name : {"img-off", "img-hover-off"})
        key->LoadNamedImage(name, inOffImage, true);
    key->UpdateViewFromModel(-1);
    return key;
}

KeyboardKey* Keyboard::GetTopKey(unsigned inNote) const
{
    const auto it = mKeys.find(inNote);
    return it != mKeys.end() ? it->second.mTopKey : nullptr;
}

// Takes the key out of its unique_ptr and passes it to the smart children, which
// DeleteAllSmartChildren empties on a rebuild. The size set here is the natural size of the
// released image; UpdateKeySizes later scales it but keeps the x.
void Keyboard::PlaceKey(std::unique_ptr<KeyboardKey> inKey, int inZOrder, int inX)
{
    KeyboardKey* ioKey = inKey.release();
    ioKey->AddListener(this);
    ioKey->setVisible(true);
    addChildComponent(ioKey, inZOrder);
    const juce::Point<int> size = ImageSize(*ioKey, "img-off");
    ioKey->setBounds(inX, 0, size.x, size.y);
    AddSmartChild(ioKey);
}

// Accepts null, so the stacking loop in BuildKeys can ask for a part that a note does not have.
// The true argument also asks for keyboard focus.
void Keyboard::BringToFront(KeyboardKey* ioKey)
{
    if (ioKey != nullptr)
        ioKey->toFront(true);
}

// May run more than once: old keys are dropped first, then all new ones are made, and only then
// are pointers stored and keys placed.
void Keyboard::BuildKeys()
{
    ForgetKeys();
    DeleteAllSmartChildren();
    // Every key is owned here until it becomes a child: a key that fails (a
    // discrete parameter) stops the build without leaking the others.
    std::map<unsigned, std::pair<std::unique_ptr<KeyboardKey>, std::unique_ptr<KeyboardKey>>> made;
    int i = 0;
    for (auto& [note, info] : mKeys)
    {
        const std::string name = getName().toStdString() + "_" + std::to_string(note);
        auto& [top, bottom] = made[note];
        // The top and bottom parts get the same parameter index. As the map runs in note order,
        // the lowest note takes mFirstParamIndex and each following one the next index.
        top = MakeKey(name, static_cast<int>(note), mFirstParamIndex + i, info.mDownImage, info.mUpImage);
        if (mHasTopBottomKeys && !info.mBottomDownImage.empty())
            bottom = MakeKey(name + "_Bottom", static_cast<int>(note), mFirstParamIndex + i, info.mBottomDownImage,
                             info.mBottomUpImage);
        ++i;
    }
    for (auto& [note, keys] : made)
    {
        KeyInfo& info = mKeys.at(note);
        info.mTopKey = keys.first.get();
        info.mBottomKey = keys.second.get();
    }
    // An empty keyboard ("nb-keys" 0) has no lowest key: nothing to place.
    const auto lowest = mKeys.find(static_cast<unsigned>(mMidiFirst));
    if (lowest == mKeys.end())
        return;
    // Shifts the keys so that the lowest one starts at 0. With an up x of 40 and a down x of 38
    // the offset is 38, leaving 2 and 0. A second build then finds an offset of 0, so positions do
    // not drift.
    mPositionOffset = std::min(lowest->second.mDownX, lowest->second.mUpX);
    const int count = static_cast<int>(mKeys.size());
    i = 0;
    for (auto& [note, info] : mKeys)
    {
        info.mDownX -= mPositionOffset;
        info.mUpX -= mPositionOffset;
        // In JUCE -1 inserts at the front and 0 at the back. With transparency and four keys, the
        // order from front to back is 1, 0, 2, 3; without it, it is 0, 1, 2, 3, each key lying
        // under the one before it.
        const int z = mTransparency && i < count / 2 ? -1 : 0;
        PlaceKey(std::move(made.at(note).first), z, info.mUpX);
        if (mHasTopBottomKeys && info.mBottomKey != nullptr)
            PlaceKey(std::move(made.at(note).second), z, info.mUpX);
        ++i;
    }
    if (mHasTopBottomKeys)
    {
        const auto top = [this](int inNote) { return GetTopKey(static_cast<unsigned>(inNote)); };
        const auto bottom = [this](int inNote) {
            const auto it = mKeys.find(static_cast<unsigned>(inNote));
            return it != mKeys.end() ? it->second.mBottomKey : nullptr;
        };
        const auto white = [](int inNote) { return !IsBlackNote(inNote); };
        const int n = count;
        const int h = n / 2;
        const int f = mMidiFirst;
        // Walks from both ends towards the middle, and since a later call lands on top, the middle
        // keys finish in front. Each step raises the inner neighbours' top parts, then the bottom
        // parts of the current pair.
        for (int j = 0; j < h; ++j)
        {
            BringToFront(top(f + j + 1));
            BringToFront(top(f + n - 2 - j));
            BringToFront(bottom(f + j));
            BringToFront(bottom(f + n - 1 - j));
            // Two adjacent white notes, such as E and F, have no black key between them, so the
            // inner one's top part is raised again above the bottom part just brought forward.
            if (white(f + j) && white(f + j + 1))
                BringToFront(top(f + j + 1));
            if (white(f + n - 1 - j) && white(f + n - 2 - j))
                BringToFront(top(f + n - 2 - j));
        }
        if (white(f + h))
            BringToFront(bottom(f + h));
    }
    LayoutChildren();
}

// The order matters. UpdateKeySizes reads the current x of the keys, so it follows the base
// layout, and it resets the widths from the images, so AdjustSpacing starts afresh and its
// corrections do not pile up over repeated layouts.
void Keyboard::LayoutChildren()
{
    SmartComponent::LayoutChildren();
    UpdateKeySizes();
    if (mAdjustSpacing)
        AdjustSpacing();
}

void Keyboard::UpdateKeySizes()
{
    const float height = static_cast<float>(getHeight());
    const auto scaled = [height](juce::Point<int> inSize, int& outWidth, int& outHeight) {
        // Fits the image to the keyboard's height and keeps its proportions: a 40 x 200 image in a
        // keyboard 100 high becomes 20 x 100. An image that is missing has height 0 and gets scale
        // 0 instead of a division by zero.
        const float s = inSize.y > 0 ? height / static_cast<float>(inSize.y) : 0.0f;
        outWidth = static_cast<int>(static_cast<float>(inSize.x) * s);
        outHeight = static_cast<int>(static_cast<float>(inSize.y) * s);
    };
    for (auto& [note, info] : mKeys)
    {
        if (info.mTopKey == nullptr || info.mTopKey->getWidth() <= 0)
            continue;
        // Both states share the left edge the key has now; only width and height differ between
        // pressed and released.
        info.mDownLeft = info.mUpLeft = info.mTopKey->getX();
        scaled(ImageSize(*info.mTopKey, "img-on"), info.mDownWidth, info.mDownHeight);
        scaled(ImageSize(*info.mTopKey, "img-off"), info.mUpWidth, info.mUpHeight);
        SetKeyBounds(note, false);
    }
}

// Evens out the gaps between neighbouring white keys by changing the width of the lower key of
// each pair; no key is moved.
void Keyboard::AdjustSpacing()
{
    // (note, its lower white neighbour) of every white key that has one.
    std::vector<std::pair<unsigned, unsigned>> pairs;
    for (const auto& [note, info] : mKeys)
    {
        const int step = WhiteStepDown(note);
        // The last test keeps the unsigned subtraction below from wrapping: note 0 is a C with a
        // step of 1 and has nothing under it.
        if (info.mTopKey == nullptr || info.mTopKey->getWidth() <= 0 || step == 0 || note < unsigned(step))
            continue;
        if (mKeys.count(note - static_cast<unsigned>(step)) != 0)
            pairs.emplace_back(note, note - static_cast<unsigned>(step));
    }
    const auto gap = [this](const std::pair<unsigned, unsigned>& inPair) {
        const KeyInfo& n = mKeys.at(inPair.first);
        const KeyInfo& p = mKeys.at(inPair.second);
        return n.mDownLeft - (p.mDownLeft + p.mDownWidth);
    };
    int smallest = 1000;
    for (const auto& pair : pairs)
        smallest = std::min(smallest, gap(pair));
    // Gaps of 3, 5 and 4 with a minimum of 2 give a target of 3, so the lower keys grow by 0, 2
    // and 1. With a minimum of 4 the target is 4 and the changes are -1, 1 and 0.
    const int target = std::max(smallest, mMinimalSpacing);
    for (const auto& pair : pairs)
    {
        const int g = gap(pair);
        if (g == target)
            continue;
        KeyInfo& p = mKeys.at(pair.second);
        // The gap is measured on the pressed widths, and the released width gets the same
        // correction. A key is the lower one in at most one pair, so this does not disturb the
        // gaps still to be handled.
        p.mDownWidth += g - target;
        p.mUpWidth += g - target;
        SetKeyBounds(pair.second, false);
    }
}

// Both parts of a note get the same rectangle, with its top at 0. A note outside the map is
// ignored.
void Keyboard::SetKeyBounds(unsigned inNote, bool inPressed)
{
    const auto it = mKeys.find(inNote);
    if (it == mKeys.end())
        return;
    const KeyInfo& info = it->second;
    const juce::Rectangle<int> bounds = inPressed
                                            ? juce::Rectangle<int>(info.mDownLeft, 0, info.mDownWidth, info.mDownHeight)
                                            : juce::Rectangle<int>(info.mUpLeft, 0, info.mUpWidth, info.mUpHeight);
    if (info.mTopKey != nullptr)
        info.mTopKey->setBounds(bounds);
    if (mHasTopBottomKeys && info.mBottomKey != nullptr)
        info.mBottomKey->setBounds(bounds);
}

// Lower on the key means louder: y 100 on a white key 200 high gives 63, as 63.5 is cut. On a
// black key the ratio is doubled, so the same point already gives 127. The result stays within
// 1..127, so a press can't be mistaken for the 0 that means release.
int Keyboard::GetVelocity(bool inIsBlackKey, bool inNoBlackScaling, float inPosition, float inHeight)
{
    float ratio = inPosition / inHeight;
    if (inIsBlackKey && !inNoBlackScaling)
        ratio *= 2.0f;
    // NaN (a key of height 0) reads as the top edge.
    ratio = std::isnan(ratio) ? 1.0f / 127.0f : std::clamp(ratio, 1.0f / 127.0f, 1.0f);
    return static_cast<int>(ratio * 127.0f);
}

void Keyboard::onSmartComponentClicked(SmartComponent* inComponent, const juce::MouseEvent& inEvent)
{
    auto* key = dynamic_cast<KeyboardKey*>(inComponent);
    if (key == nullptr)
        return;
    const unsigned note = static_cast<unsigned>(key->GetNote());
    const int velocity = GetVelocity(IsBlackNote(key->GetNote()), false, static_cast<float>(inEvent.getPosition().y),
                                     static_cast<float>(key->getHeight()));
    NoteOnMouse(note, velocity, note);
    if (mHasTopBottomKeys)
        if (const auto held = mHeldNotes.find(note); held != mHeldNotes.end())
        {
            // The event position is relative to the key, so the key's origin is added to get
            // keyboard coordinates. OnMouseDrag measures its margin from this point.
            held->second.mX = key->getX() + inEvent.getPosition().x;
            held->second.mY = key->getY() + inEvent.getPosition().y;
        }
}

// inPressedKeyNote is the key that received the mouse press and inNote the one to sound; they
// differ during a glide. An unknown note is logged and leaves the held entry untouched.
void Keyboard::NoteOnMouse(unsigned inNote, int inVelocity, unsigned inPressedKeyNote)
{
    const auto it = mKeys.find(inNote);
    if (it == mKeys.end())
    {
        CLog::Write("midi", kLogError, KYV_LOG_HERE, "Midi Note sent not enabled on Keyboard", "\n", "[LOG] ## ",
                    "inKeyNum", " = ", inNote, "\n", "[LOG] ## ", "inParentKey", " = ", inPressedKeyNote);
        return;
    }
    mHeldNotes[inPressedKeyNote].mSoundingNote = static_cast<int>(inNote);
    // The sound goes through the top key even when the bottom part was clicked, as both are bound
    // to the same parameter.
    if (it->second.mTopKey != nullptr)
        it->second.mTopKey->SendVelocity(static_cast<unsigned>(std::clamp(inVelocity, 0, 127)));
}

// Releases the note now sounding for this gesture, not necessarily the pressed one: after a glide
// from 60 to 62, releasing key 60 sends 0 to 62.
void Keyboard::NoteOffMouse(unsigned inPressedKeyNote)
{
    const auto held = mHeldNotes.find(inPressedKeyNote);
    const int sounding = held != mHeldNotes.end() ? held->second.mSoundingNote : -1;
    const auto it = sounding >= 0 ? mKeys.find(static_cast<unsigned>(sounding)) : mKeys.end();
    if (it == mKeys.end())
    {
        CLog::Write("midi", kLogError, KYV_LOG_HERE, "Midi Note sent not enabled on Keyboard", "\n", "[LOG] ## ",
                    "inParentKey", " = ", inPressedKeyNote);
        return;
    }
    if (it->second.mTopKey != nullptr)
        it->second.mTopKey->SendVelocity(0);
    // With two-part keys the entry must survive a glide, because OnMouseDrag still holds a
    // reference to it and its position; OnMouseUp erases it there.
    if (!mHasTopBottomKeys)
        mHeldNotes.erase(inPressedKeyNote);
}

void Keyboard::OnMouseUp(SmartComponent* inComponent, const juce::MouseEvent& /*inEvent*/)
{
    auto* key = dynamic_cast<KeyboardKey*>(inComponent);
    if (key == nullptr)
        return;
    const unsigned note = static_cast<unsigned>(key->GetNote());
    NoteOffMouse(note);
    if (mHasTopBottomKeys)
        mHeldNotes.erase(note);
}

// JUCE keeps sending drag events to the key first pressed, so the key under the mouse has to be
// searched for. Outside the keys, or with no held note, nothing changes and the current note goes
// on sounding.
void Keyboard::OnMouseDrag(SmartComponent* inComponent, const juce::MouseEvent& inEvent)
{
    auto* pressed = dynamic_cast<KeyboardKey*>(inComponent);
    if (pressed == nullptr)
        return;
    const juce::Point<int> m = pressed->getPosition() + inEvent.getPosition();
    auto* target = dynamic_cast<KeyboardKey*>(getComponentAt(m));
    const auto held = mHeldNotes.find(static_cast<unsigned>(pressed->GetNote()));
    if (target == nullptr || held == mHeldNotes.end())
        return;
    HeldNote& entry = held->second;
    const int c = entry.mSoundingNote;
    const int t = target->GetNote();
    // One-part keys switch as soon as the mouse is over another note. The switch erases and
    // recreates the held entry, so the reference must not be used after it.
    if (!mHasTopBottomKeys)
    {
        if (t != c)
            SwitchDraggedNote(*pressed, *target, c, inEvent);
        return;
    }
    // Rounded up: a margin of 3 at scale 1.5 gives 5. From an anchor x of 100 the mouse must then
    // reach 106 to go to a higher note or 94 to a lower one, which stops small movements at an
    // edge from flipping between notes.
    const int margin = static_cast<int>(std::ceil(static_cast<float>(mDragMargin) * GetRenderScale()));
    bool switchNote = false;
    if ((t > c && m.x > entry.mX + margin) || (t < c && m.x < entry.mX - margin))
        switchNote = true;
    else
    {
        // Between a black and a white key a vertical move also counts: down past the margin to
        // leave the black key, up past it to enter one.
        const int v = m.y - target->getY();
        if (IsBlackNote(c) && !IsBlackNote(t))
            switchNote = v > entry.mY + margin;
        else if (!IsBlackNote(c) && IsBlackNote(t))
            switchNote = v < entry.mY - margin;
    }
    if (!switchNote)
        return;
    // The anchor moves to the switching point, so the next switch needs a full margin again from
    // here.
    entry.mX = m.x;
    entry.mY = m.y;
    SwitchDraggedNote(*pressed, *target, c, inEvent);
}

// The release must come first: NoteOffMouse finds the sounding note in the held entry, which
// NoteOnMouse then overwrites with the target. The new press stays filed under the key where the
// gesture began.
void Keyboard::SwitchDraggedNote(KeyboardKey& ioPressed, KeyboardKey& ioTarget, int inSoundingNote,
                                 const juce::MouseEvent& inEvent)
{
    LogDragRelease("gui_event", inSoundingNote);
    const unsigned pressedNote = static_cast<unsigned>(ioPressed.GetNote());
    NoteOffMouse(pressedNote);
    // Black key scaling is off here, so a drag uses the plain height ratio on both colours. The y
    // is relative to the pressed key but serves for the target too, as SetKeyBounds puts the tops
    // of both at 0.
    const int velocity =
        GetVelocity(false, true, static_cast<float>(inEvent.getPosition().y), static_cast<float>(ioTarget.getHeight()));
    LogDragEvent("gui_event", ioPressed.GetNote(), ioTarget.GetNote(), velocity);
    NoteOnMouse(static_cast<unsigned>(ioTarget.GetNote()), velocity, pressedNote);
}

// The pressed and released images may differ in size, so the bounds follow the state. The lookup
// is by note, so a change on one part resizes both.
void Keyboard::OnToggleStateChanged(SmartComponent* inComponent)
{
    if (auto* key = dynamic_cast<KeyboardKey*>(inComponent))
        SetKeyBounds(static_cast<unsigned>(key->GetNote()), key->GetToggleState());
}

} // namespace Vorlake::JuceVorlakeLib
