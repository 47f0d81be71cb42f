/*
 * Turns tutorial XML files into step records that a tutorial player can show, rejecting a broken
 * file without stopping the rest. GetTutosAndParams reads the files in the order given and hands
 * each text to ReadTutorialText, which parses it and lets a FileReader walk the root's children.
 * The reader fills one Tutorial and adds parameter ids straight to the shared TutorialSet, so the
 * ids are cut back when an exception ends the walk. File order matters: a file without a category
 * takes over the one left by the file before it. Problems in the content are logged and flagged so
 * that one pass can report several, while exceptions end that file at once.
 */
#include "Tutorials/TutorialFile.h"

#include "DeclarativeUI/Builder/ViewControlled.h"
#include "DeclarativeUI/SShared.h"
#include "DeclarativeUI/UIBuilderUtils.h"
#include "DeclarativeUI/XMLUtils.h"

#include "basictools/Log.h"
#include "basictools/RegularFile.h"
#include "basictools/StringUtils.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iterator>
#include <limits>
#include <set>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace Vorlake::JuceVorlakeLib::Tutorials
{
using DeclarativeUI::SShared;
namespace XMLUtils = DeclarativeUI::XMLUtils;
namespace fs = std::filesystem;

namespace
{
// The position of a name is its style number, so the order is fixed: "image" must stay at place 8
// to match kStyleImage, and ReadScreen writes 0 for "title" and 2 for "body" as plain numbers.
constexpr std::array<const char*, kStyleCount> kStyleNames = {
    "title", "header", "body", "header2", "body2", "header3", "body3", "tips", "image", "maintitle", "above-header"};

// The length comes from the node, so nothing depends on a terminating zero. The view points into
// the parsed document and is valid only as long as that document.
std::string_view Name(const XmlNode& inNode)
{
    return {inNode.name(), inNode.name_size()};
}

// Null when the node itself does not carry the attribute; callers use that to tell an absent
// attribute from an empty one.
const XmlAttribute* Own(const XmlNode& inNode, const char* inName)
{
    return inNode.first_attribute(inName);
}

std::string Raw(const XmlAttribute* inAttribute)
{
    // The text is copied as written. Constants are not expanded here, so callers that want them
    // pass the result through ExpandConstants.
    return std::string(XmlValue(inAttribute));
}

int HiddenCount(const XmlNode& inNode, const char* inName, const SShared& inShared)
{
    // The count may be written as a named constant, which is why the shared constants go in. An
    // element that does not carry the attribute is looked up with a default of 0.
    return XMLUtils::GetAttributeWithMax<int>(inName, &inNode, nullptr, 0, inShared.mDoubleConstants);
}

// Builds the exception without throwing it, so that Coordinate and ParseOffset both report a bad
// number in the same words and the throw stays visible where it happens.
std::out_of_range CoordinateOutOfRange(std::string_view inName, const std::string& inText)
{
    return std::out_of_range("attribute " + std::string(inName) + " is out of range (-" +
                             std::to_string(kMaxTutoCoordinate) + " to " + std::to_string(kMaxTutoCoordinate) +
                             "): " + inText);
}

// A zone or tooltip coordinate read as atoi does (leading digits, 0 when there
// are none), within what a screen can hold: a larger one rejects the file.
int Coordinate(const XmlAttribute* inAttribute)
{
    const std::string text = Raw(inAttribute);
    // strtol reports overflow only through errno and does not reset it on success, so a value left
    // by an earlier call would reject a good number.
    errno = 0;
    const long value = std::strtol(text.c_str(), nullptr, 10);
    // The limit is 1 << 20, or 1048576, on both sides and inclusive. "12px" reads as 12 and an
    // empty text as 0, while "1048577" throws. After this check the narrowing to int cannot lose
    // anything.
    if (errno == ERANGE || value > kMaxTutoCoordinate || value < -kMaxTutoCoordinate)
        throw CoordinateOutOfRange({inAttribute->name(), inAttribute->name_size()}, text);
    return static_cast<int>(value);
}

// One file's reading: the tutorial being built, its error flag and the node
// whose reading is under way (named when an attribute error stops the file).
class FileReader
{
public:
    // Nothing is copied: the reader keeps references to all five arguments, so they must outlive
    // it. One reader serves one file.
    FileReader(Tutorial& ioTutorial, SShared& ioShared, const std::string& inPresetsRoot, TutorialSet& ioSet,
               std::string& ioNewsName)
        : mTutorial(ioTutorial), mShared(ioShared), mPresetsRoot(inPresetsRoot), mSet(ioSet), mNewsName(ioNewsName)
    {
    }

    // A step is built from an optional set and the screen after it. Both write to the step at
    // stepIndex, and only a screen moves the index on: set, screen, screen gives two steps, the
    // first holding the set's values together with the first screen.
    void ReadRoot(const XmlNode& inRoot)
    {
        std::size_t stepIndex = 0;
        const XmlNode* previous = nullptr;
        for (const XmlNode* child = inRoot.first_node(); child != nullptr; child = child->next_sibling())
        {
            if (child->type() != rapidxml::node_element)
                continue;
            mCurrent = child;
            // Skipped elements leave previous untouched, so a skipped node between a set and its
            // screen does not count as breaking the pair.
            if (HiddenCount(*child, "skip", mShared) >= 1)
                continue;
            const std::string_view name = Name(*child);
            // previous stays on the set after this failure, so every further element is refused as
            // well until a screen comes. Two sets in a row therefore fail too.
            if (previous != nullptr && Name(*previous) == "set" && name != "screen")
            {
                Fail("Tutorials - The node 'Set' isn't followed by a node 'Screen'", mTutorial.mName);
                continue;
            }
            // Grows the list only when a new step begins; for the screen that follows a set it
            // changes nothing and the set's data is kept. The reference below is taken again on
            // each pass because growing may move the steps.
            mTutorial.mSteps.resize(stepIndex + 1);
            TutoStep& step = mTutorial.mSteps[stepIndex];
            if (name == "set")
                ReadSet(*child, step);
            else if (name == "category")
            {
                // A category without a title is taken as absent; an empty
                // title is a category as written.
                if (const XmlAttribute* title = Own(*child, "title"); title != nullptr)
                {
                    mCategory = Raw(title);
                    mHasCategory = true;
                    mSet.mCategoriesPresent = true;
                }
            }
            else if (name == "screen")
            {
                ReadScreen(*child, step);
                ++stepIndex;
            }
            previous = child;
        }
        // A trailing set or category leaves a step that shows nothing and can
        // never be left with Next: it is dropped.
        if (mTutorial.mSteps.size() > stepIndex)
            mTutorial.mSteps.resize(stepIndex);
    }

    bool HasCategory() const { return mHasCategory; }
    const std::string& GetCategory() const { return mCategory; }
    bool Failed() const { return mFailed; }
    const XmlNode* GetCurrentNode() const { return mCurrent; }
    void SetFailed() { mFailed = true; }

private:
    // Logs the reason and marks the file as rejected, but does not leave the caller. Reading goes
    // on unless the caller returns, so later mistakes in the same file are logged too.
    template <typename... Pieces>
    void Fail(const Pieces&... inPieces)
    {
        CLog::Write("gui", kLogError, inPieces...);
        mFailed = true;
    }

    std::string Required(const XmlNode& inNode, std::string_view inName, std::string_view inContext = {})
    {
        return XMLUtils::GetRequiredAttribute(mShared, inName, &inNode, nullptr, inContext);
    }

    TutoSignal ReadSignal(const XmlNode& inNode, std::string_view inContext)
    {
        // dest and slot go through Required, while value is optional: it stays empty when absent
        // and has its constants expanded when present.
        TutoSignal signal;
        signal.mDest = Required(inNode, "dest", inContext);
        signal.mSlot = Required(inNode, "slot", inContext);
        if (const XmlAttribute* value = Own(inNode, "value"))
            signal.mValue = mShared.ExpandConstants(Raw(value));
        return signal;
    }

    // Works in two passes: the child walk collects resolved parameters with their titles, then the
    // titles are cut into kind and value. Signals are looked up afterwards among the direct
    // children.
    void ReadSet(const XmlNode& inNode, TutoStep& ioStep)
    {
        struct Entry
        {
            int mId;
            std::string mTitle;
        };
        std::vector<Entry> entries;
        DeclarativeUI::UIBuilderUtils::ForEachChildNode(
            &inNode, mShared,
            [&](const XmlNode& inChild) {
                if (Name(inChild) != "multiple_params")
                    return;
                mCurrent = &inChild;
                const DeclarativeUI::ParamAttribute param =
                    DeclarativeUI::ReadParamAttribute(&inChild, "multiple_params", Own(inChild, "param"), mShared);
                std::string title = Required(inChild, "title", "title");
                // An id of -1 marks a parameter that did not resolve; it is left out of both
                // lists. Its title has been read by then, so the title is required even for such a
                // parameter.
                if (param.mParamId != -1)
                    entries.push_back({param.mParamId, std::move(title)});
            },
            0);
        for (const Entry& entry : entries)
        {
            // The id is recorded before the title is examined, so a title without a colon still
            // lists its parameter but sets no value.
            mSet.mParamIds.push_back(static_cast<std::uint32_t>(entry.mId));
            const std::size_t colon = entry.mTitle.find(':');
            if (colon == std::string::npos)
                continue;
            const std::string kind = entry.mTitle.substr(0, colon);
            // "SetToMapped:0.5" gives the value 0.5 with the mapped flag on; another word before
            // the first colon gives the same value with the flag off. A colon at the very end is
            // harmless to the pointer, which then stands on the string's terminator.
            const float value = static_cast<float>(ParseDoubleLikeStrtod(entry.mTitle.c_str() + colon + 1));
            ioStep.mParamSets.push_back({static_cast<std::uint32_t>(entry.mId), value, kind == "SetToMapped"});
        }
        for (const XmlNode* signal = inNode.first_node("signal"); signal != nullptr;
             signal = signal->next_sibling("signal"))
        {
            mCurrent = signal;
            ioStep.mSignals.push_back(ReadSignal(*signal, "set"));
        }
    }

    // The screen is built in a local and moved into the step at the end, so an early return leaves
    // the step with a default screen in a file already marked as failed.
    void ReadScreen(const XmlNode& inNode, TutoStep& ioStep)
    {
        TutoScreen screen;
        if (const XmlAttribute* cond = Own(inNode, "cond"))
        {
            const std::string value = Raw(cond);
            // "next" is the one value that gets through the whole method. An empty value, like a
            // missing attribute, leaves kConditionNone and is reported by the check near the end;
            // other text is refused here.
            if (value == "next")
                screen.mCondition = kConditionNext;
            else if (value.empty())
                screen.mCondition = kConditionNone;
            else
            {
                Fail("Tutorials - The specified condition is unknown", value, " ", mTutorial.mName);
                return;
            }
        }
        // The label names the screen in later messages. The tutorial's name stands in until a
        // title replaces it, and only a real title is also added as a shown text.
        screen.mLabel = mTutorial.mName;
        if (const XmlAttribute* title = Own(inNode, "title"))
        {
            screen.mLabel = mShared.ExpandConstants(Raw(title));
            screen.mTexts.push_back({0, screen.mLabel});
        }
        if (XMLUtils::GetBoolAttributeOrConstant("is-news-tuto", &inNode, nullptr, false, mShared.mDoubleConstants))
            mNewsName = mTutorial.mName;
        if (const XmlAttribute* preset = Own(inNode, "preset"))
        {
            const std::string value = mShared.ExpandConstants(Raw(preset));
            // The check uses the value after constants are expanded, and that same value is
            // stored, without the presets root in front.
            if (!TutorialPresetExists(mPresetsRoot, value))
            {
                Fail("Tutorials - Preset not found  : ", value, " ", mTutorial.mName);
                return;
            }
            ioStep.mPreset = value;
        }
        if (const XmlAttribute* text = Own(inNode, "text"))
            screen.mTexts.push_back({2, Raw(text)});
        if (const XmlAttribute* components = Own(inNode, "components"))
            screen.mComponents = Raw(components);
        ReadScreenChildren(inNode, screen, ioStep);
        ReadZones(inNode, screen);
        ReadTooltips(inNode, screen);
        // The readers above leave mCurrent on the last child they visited; it is set back to the
        // screen, the node now being judged.
        mCurrent = &inNode;
        if (screen.mCondition != kConditionNext)
            Fail("Tutorials - No condition has been specified to go to the next step : ", screen.mLabel, " ",
                 mTutorial.mName);
        ioStep.mScreen = std::move(screen);
    }

    // Handles body and signal elements only. Zones and tooltips have their own passes, and other
    // names are ignored without a message. Signals are appended, so those of a preceding set come
    // first in the step.
    void ReadScreenChildren(const XmlNode& inNode, TutoScreen& ioScreen, TutoStep& ioStep)
    {
        for (const XmlNode* child = inNode.first_node(); child != nullptr; child = child->next_sibling())
        {
            if (child->type() != rapidxml::node_element)
                continue;
            mCurrent = child;
            if (HiddenCount(*child, "hide", mShared) >= 1)
                continue;
            const std::string_view name = Name(*child);
            if (name == "body")
            {
                const XmlAttribute* styleAttribute = Own(*child, "style");
                const std::string style = styleAttribute != nullptr ? Raw(styleAttribute) : std::string();
                // A body without a style is looked up as empty text, which is not in the table, so
                // it fails like a misspelt style. The reading then goes on with the next child.
                const int index = GetStyleIndex(style);
                if (index < 0)
                {
                    Fail("Tutorials - Style doesn't exists  : ", style, " ", mTutorial.mName);
                    continue;
                }
                // An image takes its "path" where the other styles take "text"; both end up in
                // mText, and the style number tells later readers which it is.
                if (index == kStyleImage)
                    ioScreen.mTexts.push_back({index, Required(*child, "path")});
                else
                    ioScreen.mTexts.push_back({index, Required(*child, "text")});
            }
            else if (name == "signal")
                ioStep.mSignals.push_back(ReadSignal(*child, "set"));
        }
    }

    void ReadZones(const XmlNode& inNode, TutoScreen& ioScreen)
    {
        for (const XmlNode* zone = inNode.first_node("zone"); zone != nullptr; zone = zone->next_sibling("zone"))
        {
            mCurrent = zone;
            const XmlAttribute* x = Own(*zone, "x");
            const XmlAttribute* y = Own(*zone, "y");
            const XmlAttribute* w = Own(*zone, "w");
            const XmlAttribute* h = Own(*zone, "h");
            // All four coordinates are demanded before "hide" is looked at, so even a hidden zone
            // must have them. Their values are parsed only for a shown zone, so an oversized
            // number in a hidden one does not reject the file.
            if (x == nullptr || y == nullptr || w == nullptr || h == nullptr)
            {
                Fail("Tutorials - A zone is missing a mandatory argument for step ", ioScreen.mLabel, " ",
                     mTutorial.mName);
                return;
            }
            if (HiddenCount(*zone, "hide", mShared) != 0)
                continue;
            TutoZone record;
            record.mArea = {Coordinate(x), Coordinate(y), Coordinate(w), Coordinate(h)};
            if (const XmlAttribute* id = Own(*zone, "id"))
                record.mId = Raw(id);
            // offset-y has a meaning only relative to a parent: without one it is not even parsed,
            // and the offset stays 0.
            if (const XmlAttribute* parent = Own(*zone, "parent"))
            {
                record.mParentName = Raw(parent);
                if (const XmlAttribute* offset = Own(*zone, "offset-y"))
                    record.mOffsetY = ParseOffset(Raw(offset));
            }
            ioScreen.mZones.push_back(std::move(record));
        }
    }

    // A base-10 integer; text without one is an error of this attribute.
    static int ParseOffset(const std::string& inText)
    {
        int value = 0;
        try
        {
            // Stricter than Coordinate about text without digits: "abc" throws here, where
            // Coordinate would give 0. Trailing text is still ignored, so "12px" gives 12.
            value = std::stoi(inText, nullptr, 10);
        }
        catch (const std::out_of_range&)
        {
            throw CoordinateOutOfRange("offset-y", inText);
        }
        catch (const std::exception&)
        {
            throw std::invalid_argument("attribute offset-y is not a base-10 integer: " + inText);
        }
        if (value > kMaxTutoCoordinate || value < -kMaxTutoCoordinate)
            throw CoordinateOutOfRange("offset-y", inText);
        return value;
    }

    void ReadTooltips(const XmlNode& inNode, TutoScreen& ioScreen)
    {
        for (const XmlNode* node = inNode.first_node("tooltip"); node != nullptr; node = node->next_sibling("tooltip"))
        {
            mCurrent = node;
            const XmlAttribute* id = Own(*node, "id");
            const XmlAttribute* text = Own(*node, "text");
            if (id == nullptr || text == nullptr)
            {
                Fail("Tutorials - A tooltip is missing a mandatory argument for step ", ioScreen.mLabel, " ",
                     mTutorial.mName);
                return;
            }
            TutoTooltip tooltip;
            tooltip.mZoneId = Raw(id);
            tooltip.mText = Raw(text);
            // The file writes a line break as a backslash followed by the letter n. Each such pair
            // becomes one newline character, and the search resumes just after it, so the loop
            // always moves forward.
            for (std::size_t at = tooltip.mText.find("\\n"); at != std::string::npos;
                 at = tooltip.mText.find("\\n", at + 1))
                tooltip.mText.replace(at, 2, "\n");
            const XmlAttribute* x = Own(*node, "x");
            const XmlAttribute* y = Own(*node, "y");
            const XmlAttribute* w = Own(*node, "w");
            // Tooltips are grouped by the zone id they name, and asking for a new id creates its
            // empty list. The reference points into the map, so nothing may be inserted in the map
            // before the push_back below.
            std::vector<TutoTooltip>& list = ioScreen.mTooltips[tooltip.mZoneId];
            // A fixed place needs x, y and w together; the height is not read and is set to 1. If
            // one of the three is missing, the others are ignored and the tooltip stays
            // auto-placed, which one tooltip per zone id may be.
            if (x != nullptr && y != nullptr && w != nullptr)
            {
                tooltip.mArea = {Coordinate(x), Coordinate(y), Coordinate(w), 1};
                tooltip.mAutoPlace = false;
            }
            else if (std::any_of(list.begin(), list.end(),
                                 [](const TutoTooltip& inOther) { return inOther.mAutoPlace; }))
                Fail("Tutorials - This tooltip already has empty coords ", ioScreen.mLabel, " ", mTutorial.mName);
            list.push_back(std::move(tooltip));
        }
    }

    Tutorial& mTutorial;
    SShared& mShared;
    const std::string& mPresetsRoot;
    TutorialSet& mSet;
    std::string& mNewsName;
    // Null until the first element is reached; ReadTutorialText then names "rootnode" in its
    // message. It points into the document, which must still exist when it is read.
    const XmlNode* mCurrent = nullptr;
    std::string mCategory;
    bool mHasCategory = false;
    bool mFailed = false;
};

} // namespace

// The match is exact, including case, and the first match gives the number: "image" gives 8.
int GetStyleIndex(std::string_view inStyle)
{
    for (std::size_t i = 0; i < kStyleNames.size(); ++i)
        if (inStyle == kStyleNames[i])
            return static_cast<int>(i);
    return -1;
}

const char* GetStyleName(int inIndex)
{
    // The reverse of GetStyleIndex. A number outside the table gives an empty text, so the -1 of
    // an unknown style can be passed in without reading beyond the array.
    return inIndex >= 0 && inIndex < kStyleCount ? kStyleNames[static_cast<std::size_t>(inIndex)] : "";
}

std::vector<TutorialFileEntry> ListTutorialFiles(const std::string& inFolder)
{
    std::vector<TutorialFileEntry> entries;
    std::error_code error;
    if (inFolder.empty() || !fs::is_directory(inFolder, error))
        return entries;
    std::set<std::string> seen;
    // The error_code forms keep file system errors from throwing. An error ends the walk, and the
    // files found up to then are still returned.
    fs::recursive_directory_iterator it(inFolder, fs::directory_options::skip_permission_denied, error);
    for (const fs::recursive_directory_iterator end; !error && it != end; it.increment(error))
    {
        const std::string path = it->path().string();
        // The length is tested first because the subtraction would wrap around on a shorter path.
        // The comparison is case-sensitive, so ".XML" is not taken.
        if (path.size() < 4 || path.compare(path.size() - 4, 4, ".xml") != 0)
            continue;
        if (!seen.insert(path).second)
            continue;
        std::string name = it->path().filename().string();
        // The path ends in ".xml", so the file name does too and has at least four characters to
        // drop: "01_Intro.xml" becomes "01_Intro".
        name.resize(name.size() - 4);
        entries.push_back({std::move(name), path});
    }
    // Directory order is unspecified, while the category is carried from file to file; sorting
    // makes that outcome the same on every run.
    std::sort(entries.begin(), entries.end(), [](const TutorialFileEntry& inA, const TutorialFileEntry& inB) {
        return inA.mName != inB.mName ? inA.mName < inB.mName : inA.mPath < inB.mPath;
    });
    return entries;
}

bool TutorialPresetExists(const std::string& inPresetsRoot, const std::string& inValue)
{
    // Joined as the preset loader joins a path that names nothing by itself,
    // so a value that passes here is one the loader finds.
    std::error_code error;
    // The two strings are joined as they stand, with no separator added, so one must come from the
    // root's end or the value's start. A file system error counts as not found.
    if (fs::exists(fs::path(inPresetsRoot + inValue), error))
        return true;
    return fs::exists(fs::path(inValue), error);
}

bool ReadTutorialText(const TutorialFileEntry& inEntry, std::string inText, SShared& ioShared,
                      const std::string& inPresetsRoot, std::string& ioCategory, std::string& ioNewsTutorialName,
                      TutorialSet& ioSet)
{
    Tutorial tutorial;
    tutorial.mName = inEntry.mName;
    tutorial.mPath = inEntry.mPath;
    // Declared outside the try block because root and the reader's current node point into it, and
    // the error handler below still reads that node.
    std::unique_ptr<XmlDocument> document;
    try
    {
        document = ParseXmlString(std::move(inText), false, inEntry.mPath);
    }
    catch (const std::exception& inError)
    {
        CLog::Write("gui", kLogError, "Tutorials - Error parsing the XML document ", tutorial.mName, "\n",
                    inError.what());
        return false;
    }
    const XmlNode* root = nullptr;
    for (const XmlNode* node = document->first_node(); node != nullptr; node = node->next_sibling())
        if (node->type() == rapidxml::node_element && Name(*node) == "rootnode")
        {
            root = node;
            break;
        }
    if (root == nullptr)
        return false;
    // Remembers how many ids earlier files contributed, so that the handler can remove exactly
    // those added by this file before it threw.
    const std::size_t paramCount = ioSet.mParamIds.size();
    std::string newsName = ioNewsTutorialName;
    FileReader reader(tutorial, ioShared, inPresetsRoot, ioSet, newsName);
    try
    {
        reader.ReadRoot(*root);
    }
    catch (const std::exception& inError)
    {
        // A broken attribute rejects this tutorial only: the others and the
        // editor build go on.
        const XmlNode* node = reader.GetCurrentNode();
        CLog::Write("gui", kLogError, "Tutorials - ", inEntry.mPath, ": node '",
                    node != nullptr ? std::string(Name(*node)) : std::string("rootnode"), "': ", inError.what());
        reader.SetFailed();
        ioSet.mParamIds.resize(paramCount);
    }
    ioNewsTutorialName = newsName;
    // The file's own category wins, then the carried one, then "Main Panel". With files giving
    // none, "Effects" and none, the results are "Main Panel", "Effects" and "Effects". The result
    // is carried on before the failure test, so a rejected file can still pass its category to the
    // next.
    tutorial.mCategory = reader.HasCategory() ? reader.GetCategory() : (ioCategory.empty() ? "Main Panel" : ioCategory);
    ioCategory = tutorial.mCategory;
    if (reader.Failed())
        return false;
    ioSet.mTutorials.push_back(std::move(tutorial));
    return true;
}

TutorialSet GetTutosAndParams(const std::vector<TutorialFileEntry>& inFiles, SShared& ioShared,
                              const std::string& inPresetsRoot, std::string& ioNewsTutorialName)
{
    CLog::Write("gui", kLogNotice, "Parsing tutorials");
    TutorialSet set;
    // Starts empty for each run, which is what gives "Main Panel" to leading files without a
    // category. An unreadable file is passed over and leaves it unchanged.
    std::string category;
    for (const TutorialFileEntry& entry : inFiles)
    {
        const std::optional<std::string> text = ReadDataFile(entry.mPath, kMaxDataFileBytes, "gui");
        if (!text)
        {
            CLog::Write("gui", kLogError, "Tutorials - Error parsing the XML document ", entry.mName, "\n",
                        "the file cannot be read");
            continue;
        }
        // The result is not needed here: a rejected file has logged its own messages or simply
        // added no tutorial to the set.
        ReadTutorialText(entry, *text, ioShared, inPresetsRoot, category, ioNewsTutorialName, set);
    }
    return set;
}

std::vector<std::string> SplitDroppingEmpty(const std::string& inText, char inSeparator)
{
    std::vector<std::string> pieces;
    std::string piece;
    for (const char c : inText)
    {
        if (c != inSeparator)
        {
            piece += c;
            continue;
        }
        if (!piece.empty())
            pieces.push_back(std::move(piece));
        // A moved-from string has an unspecified content, so it must be cleared before the next
        // piece is gathered. "a__b" cut at "_" gives "a" and "b".
        piece.clear();
    }
    if (!piece.empty())
        pieces.push_back(std::move(piece));
    return pieces;
}

std::string GetDisplayTitle(const std::string& inName)
{
    const std::vector<std::string> pieces = SplitDroppingEmpty(inName, '_');
    // An empty name, or one made only of underscores, has no piece to show.
    if (pieces.empty())
        return {};
    bool numeric = false;
    try
    {
        (void)std::stoi(pieces[0]);
        // stoi needs only leading digits, so "3Band_Mix" counts as numbered and gives "Mix". A
        // number too large for an int throws and is treated as plain text.
        numeric = true;
    }
    catch (const std::exception&)
    {
        numeric = false;
    }
    // A lone number has no second piece, so "01" is its own title.
    return numeric && pieces.size() > 1 ? pieces[1] : pieces[0];
}

} // namespace Vorlake::JuceVorlakeLib::Tutorials
