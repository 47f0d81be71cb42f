// An area of the editor that takes files or folders dragged from the
// desktop: it filters them (kind, count, a name pattern on the full path),
// changes its look while an acceptable drag hovers and announces each drop
// through signals.
#pragma once

#include "DeclarativeUI/MouseEnterGroup.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <memory>
#include <regex>
#include <string>

namespace Vorlake::JuceVorlakeLib
{
namespace DeclarativeUI
{
class SShared;
}

struct FileDropTargetAttributes
{
    bool mAcceptFile = true;
    bool mAcceptFolder = false;
    bool mAcceptMultiple = false;
    bool mUseBgColour = false;
    bool mUseOverlay = false;
    std::string mWildcard;
    std::string mRegex;
    std::uint32_t mDragColour = 0;
    std::string mDragText;
    // Compiled from the wildcard or the regex; used when mHasFilter.
    std::regex mFilter;
    bool mHasFilter = false;
};

// The wildcard as a regular expression: ";" separates alternatives, "*" and
// "?" match any run and any one character, the other special characters of
// "\^.$()[]/+" are escaped.
std::string WildcardToRegex(const std::string& inWildcard);

// Throws CException for both patterns at once or one that does not compile.
FileDropTargetAttributes ReadFileDropTargetAttributes(const XmlNode& inNode, DeclarativeUI::SShared& ioShared);

class FileDropTarget : public DeclarativeUI::SmartComponentOver,
                       public juce::FileDragAndDropTarget,
                       public FileDropTargetAttributes
{
public:
    FileDropTarget(const std::string& inName, FileDropTargetAttributes inAttributes);
    ~FileDropTarget() override;

    // Whether one path passes the kind and pattern checks.
    bool AcceptsPath(const std::string& inPath) const;
    DeclarativeUI::SmartComponent* GetOverlay() const { return mOverlay; }

    void UpdateAfterChildrenLoading() override;
    bool isInterestedInFileDrag(const juce::StringArray& inFiles) override;
    void fileDragEnter(const juce::StringArray& inFiles, int inX, int inY) override;
    void fileDragMove(const juce::StringArray& /*inFiles*/, int /*inX*/, int /*inY*/) override {}
    void fileDragExit(const juce::StringArray& inFiles) override;
    void filesDropped(const juce::StringArray& inFiles, int inX, int inY) override;

private:
    void SetDragFill(juce::Colour inColour);

    juce::Colour mSavedColour;
    std::string mSavedText;
    DeclarativeUI::SmartComponent* mOverlay = nullptr;
    DeclarativeUI::SignalOf<void(const std::string&)> mFileDropped;
    DeclarativeUI::SignalOf<void(const std::string&, int, int)> mFileDroppedCoords;
    DeclarativeUI::SignalOf<void()> mFileDroppedVoid;
    DeclarativeUI::SignalOf<void(const std::string&)> mMultipleFilesDropped;
};

} // namespace Vorlake::JuceVorlakeLib
