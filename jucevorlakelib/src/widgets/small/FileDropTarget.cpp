/*
 * Reads a drop area's attributes into a record with a compiled name filter, then uses that record
 * to judge dragged paths and to change the look while a drag hovers. isInterestedInFileDrag
 * decides whether a drag is taken; enter, exit and drop then switch the look or report the paths.
 * UpdateAfterChildrenLoading has to run before the first drag, because it saves the resting colour
 * and text that fileDragExit puts back and builds the optional overlay.
 */
#include "widgets/small/FileDropTarget.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/XMLUtils.h"
#include "graphics/AColour.h"
#include "widgets/display/OpenGLRenderedSmartComponent.h"

#include "basictools/Exception.h"

#include <filesystem>
#include <sys/stat.h>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

// "*.wav;kick?.aif" becomes ".*\.wav|kick.\.aif". The result is matched against the full path, so
// a pattern without a leading "*" must fit the path from its first character.
std::string WildcardToRegex(const std::string& inWildcard)
{
    std::string out;
    for (const char c : inWildcard)
        switch (c)
        {
            case ';':
                out += '|';
                break;
            case '*':
                out += ".*";
                break;
            case '?':
                out += '.';
                break;
            case '\\':
            case '^':
            case '.':
            case '$':
            case '(':
            case ')':
            case '[':
            case ']':
            case '+':
            case '/':
                // Without the backslash the dot of ".wav" would match any character.
                out += '\\';
                out += c;
                break;
            default:
                out += c;
                break;
        }
    return out;
}

FileDropTargetAttributes ReadFileDropTargetAttributes(const XmlNode& inNode, SShared& ioShared)
{
    FileDropTargetAttributes record;
    const XmlNode* style = ioShared.GetStyleNode(inNode);
    const auto flag = [&](const char* inName, bool inDefault) {
        return XMLUtils::GetBoolAttribute(inName, &inNode, style, inDefault);
    };
    const auto text = [&](const char* inName) {
        return ioShared.ExpandConstants(XMLUtils::GetStringAttribute(inName, &inNode, style, ""));
    };
    record.mAcceptFile = flag("accept-file", true);
    record.mAcceptFolder = flag("accept-folder", false);
    record.mAcceptMultiple = flag("accept-multiple", false);
    record.mUseBgColour = flag("use-bg-color", false);
    record.mUseOverlay = flag("use-opengl-overlay", false);
    record.mWildcard = text("wildcard");
    record.mRegex = text("regex");
    // Kept as a plain ARGB number; the default of 0 is fully transparent black.
    record.mDragColour =
        AColour::GetOptionalColourAttribute("fg-color-drag", &inNode, style, juce::Colour(0u), ioShared).getARGB();
    record.mDragText = text("drag-text");
    // Tested after constants are expanded, so an attribute that expands to nothing counts as
    // absent.
    if (!record.mWildcard.empty() && !record.mRegex.empty())
        KYV_THROW("filedroptarget: pattern and regex are mutually exclusive.");
    // inShown is the text as the user wrote it, so an error quotes the wildcard and not the
    // expression generated from it.
    const auto compile = [&](const std::string& inExpression, const char* inWhat, const std::string& inShown) {
        try
        {
            // Case is ignored: "*.wav" also takes "LOOP.WAV".
            record.mFilter = std::regex(inExpression, std::regex::ECMAScript | std::regex::icase);
            record.mHasFilter = true;
        }
        catch (const std::regex_error& error)
        {
            KYV_THROW("Bad ", inWhat, " in filedroptarget: \"", inShown, "\" : ", error.what());
        }
    };
    // With neither pattern set mHasFilter stays false and names are not checked.
    if (!record.mWildcard.empty())
        compile(WildcardToRegex(record.mWildcard), "wildcard", record.mWildcard);
    else if (!record.mRegex.empty())
        compile(record.mRegex, "regex", record.mRegex);
    return record;
}

// The record is moved into the base of the same type, so the other methods read the attributes as
// their own members.
FileDropTarget::FileDropTarget(const std::string& inName, FileDropTargetAttributes inAttributes)
    : SmartComponentOver(inName), FileDropTargetAttributes(std::move(inAttributes))
{
    RegisterSignal<void(const std::string&)>("FileDropped", &mFileDropped);
    RegisterSignal<void(const std::string&, int, int)>("FileDroppedCoords", &mFileDroppedCoords);
    RegisterSignal<void()>("FileDroppedVoid", &mFileDroppedVoid);
    RegisterSignal<void(const std::string&)>("MultipleFilesDropped", &mMultipleFilesDropped);
}

FileDropTarget::~FileDropTarget() = default;

bool FileDropTarget::AcceptsPath(const std::string& inPath) const
{
    // lstat: a link is judged as itself and refused like any file of another
    // kind; it is this platform's form of a reparse point.
    struct stat info
    {
    };
    // A path that cannot be examined, for example because it no longer exists, is refused.
    if (::lstat(inPath.c_str(), &info) != 0)
        return false;
    const bool isFile = S_ISREG(info.st_mode);
    const bool isFolder = S_ISDIR(info.st_mode);
    // Devices, pipes, sockets and anything unrecognised never pass.
    if (!isFile && !isFolder)
        return false;
    // The two kind checks apply only when exactly one kind is accepted. With both flags off
    // neither fires, which is why isInterestedInFileDrag tests for that case itself.
    if (mAcceptFile && !mAcceptFolder && !isFile)
        return false;
    if (mAcceptFolder && !mAcceptFile && !isFolder)
        return false;
    // The pattern concerns files only; an accepted folder passes whatever its name.
    if (isFile && mHasFilter && !std::regex_match(inPath, mFilter))
        return false;
    return true;
}

// The drag is taken or refused as a whole: one path that fails is enough to refuse it.
bool FileDropTarget::isInterestedInFileDrag(const juce::StringArray& inFiles)
{
    if (isCurrentlyBlockedByAnotherModalComponent())
        return false;
    if (!mAcceptFile && !mAcceptFolder)
        return false;
    // Counted before the loop, so a drag with too many items costs no file system access.
    if (inFiles.size() > 1 && !mAcceptMultiple)
        return false;
    for (const juce::String& file : inFiles)
        if (!AcceptsPath(file.toStdString()))
            return false;
    return true;
}

// Edits the normal look in place. The flag that picks background or foreground here also picks
// which colour UpdateAfterChildrenLoading saves, so restoring writes to the slot the saved colour
// came from.
void FileDropTarget::SetDragFill(juce::Colour inColour)
{
    ADrawable& look = GetLook(kNormalLook);
    if (mUseBgColour)
        look.SetBackgroundColour(inColour);
    else
        look.SetForegroundColour(inColour);
}

void FileDropTarget::UpdateAfterChildrenLoading()
{
    SmartComponentOver::UpdateAfterChildrenLoading();
    const ADrawable& look = GetLook(kNormalLook);
    mSavedColour = mUseBgColour ? look.GetBackground().GetColour() : look.GetForeground().GetColour();
    mSavedText = look.GetText();
    // The second condition keeps a repeated call from adding another overlay; the saved colour and
    // text are still taken anew.
    if (!mUseOverlay || mOverlay != nullptr)
        return;
    auto overlay = std::make_unique<OpenGLRenderedSmartComponent>(getName().toStdString() + "_OpenGLOverlay");
    // An overlay without a size of its own covers the whole target.
    if (overlay->getWidth() == 0 && overlay->getHeight() == 0)
        overlay->setBounds(getLocalBounds());
    ADrawable& overlayLook = overlay->GetLook(kNormalLook);
    if (mUseBgColour)
        overlayLook.SetBackgroundColour(juce::Colour(mDragColour));
    else
        overlayLook.SetForegroundColour(juce::Colour(mDragColour));
    overlay->SetText(mDragText);
    // mOverlay is a plain pointer that does not own the overlay. It is taken before release()
    // empties the unique_ptr.
    mOverlay = overlay.get();
    addChildComponent(overlay.get());
    AddSmartChild(overlay.release());
    // The overlay starts closed and opens only while a drag hovers.
    mOverlay->CloseComponent();
}

void FileDropTarget::fileDragEnter(const juce::StringArray& /*inFiles*/, int /*inX*/, int /*inY*/)
{
    // With an overlay the target's own colour and text stay untouched, so the exit has nothing to
    // restore but the overlay's state.
    if (mOverlay != nullptr)
    {
        mOverlay->OpenComponent();
        return;
    }
    SetDragFill(juce::Colour(mDragColour));
    SetText(mDragText);
    repaint();
}

void FileDropTarget::fileDragExit(const juce::StringArray& /*inFiles*/)
{
    if (mOverlay != nullptr)
    {
        mOverlay->CloseComponent();
        return;
    }
    SetDragFill(mSavedColour);
    SetText(mSavedText);
    repaint();
}

void FileDropTarget::filesDropped(const juce::StringArray& inFiles, int inX, int inY)
{
    // Puts the resting look back before the signals run, so their receivers do not see the hover
    // look.
    fileDragExit(inFiles);
    std::string all;
    for (int i = 0; i < inFiles.size(); ++i)
    {
        const std::string path = inFiles[i].toStdString();
        mFileDropped(path);
        mFileDroppedCoords(path, inX, inY);
        // The separator goes between paths only: "/a/x.wav" and "/a/y.wav" give
        // "/a/x.wav;/a/y.wav", and a single path is passed unchanged.
        if (i > 0)
            all += ';';
        all += path;
    }
    // These two fire once per drop, after the signals for the single paths.
    mFileDroppedVoid();
    mMultipleFilesDropped(all);
}

} // namespace Vorlake::JuceVorlakeLib
