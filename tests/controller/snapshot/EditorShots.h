// What the kyv-host snapshot tests read back: the PNG the host wrote, the
// values it wrote after the script, its edit log, and where the GUI file puts
// the pages, sections and controls the scripts click and the probes look at.
#pragma once

#include "HostTestSupport.h"

#include <gtest/gtest.h>
#include <png.h>
#include <rapidxml/rapidxml.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace editorshots
{

struct Picture
{
    int mWidth = 0;
    int mHeight = 0;
    std::vector<unsigned char> mRgba;
    unsigned Pixel(int inX, int inY) const
    {
        const unsigned char* p = &mRgba[(static_cast<std::size_t>(inY) * mWidth + inX) * 4];
        return (unsigned(p[0]) << 16) | (unsigned(p[1]) << 8) | unsigned(p[2]);
    }
    static bool Near(unsigned inPixel, unsigned inColour, int inTolerance)
    {
        for (int shift : {16, 8, 0})
            if (std::abs(int((inPixel >> shift) & 0xFF) - int((inColour >> shift) & 0xFF)) > inTolerance)
                return false;
        return true;
    }
    bool NearAt(int inX, int inY, unsigned inColour, int inTolerance) const
    {
        return inX >= 0 && inY >= 0 && inX < mWidth && inY < mHeight && Near(Pixel(inX, inY), inColour, inTolerance);
    }
    // Pixels in the rectangle that are close to the colour.
    int Count(int inX, int inY, int inW, int inH, unsigned inColour, int inTolerance = 24) const
    {
        int count = 0;
        for (int y = inY; y < inY + inH; ++y)
            for (int x = inX; x < inX + inW; ++x)
                count += NearAt(x, y, inColour, inTolerance) ? 1 : 0;
        return count;
    }
};

inline Picture ReadPng(const std::string& inPath)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    Picture picture;
    if (!png_image_begin_read_from_file(&image, inPath.c_str()))
    {
        ADD_FAILURE() << "cannot read " << inPath;
        return picture;
    }
    image.format = PNG_FORMAT_RGBA;
    picture.mWidth = int(image.width);
    picture.mHeight = int(image.height);
    picture.mRgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, picture.mRgba.data(), 0, nullptr))
        ADD_FAILURE() << "cannot decode " << inPath;
    return picture;
}

struct ParamValues
{
    unsigned mId = 0;
    double mController = -1;
    double mProcessor = -1;
};

// The --params-after file by parameter title.
inline std::map<std::string, ParamValues> ReadParamsAfter(const std::string& inPath)
{
    const std::vector<char> bytes = hosttest::readBytes(inPath);
    std::istringstream lines(std::string(bytes.begin(), bytes.end()));
    std::map<std::string, ParamValues> values;
    std::string line;
    while (std::getline(lines, line))
    {
        std::istringstream fields(line);
        std::string id, title, controller, processor;
        if (!std::getline(fields, id, '\t') || !std::getline(fields, title, '\t') ||
            !std::getline(fields, controller, '\t') || !std::getline(fields, processor, '\t'))
        {
            ADD_FAILURE() << "malformed line in " << inPath << ": " << line;
            continue;
        }
        values[title] = {unsigned(std::stoul(id)), std::stod(controller), std::stod(processor)};
    }
    return values;
}

inline std::vector<std::string> ReadLines(const std::string& inPath)
{
    const std::vector<char> bytes = hosttest::readBytes(inPath);
    std::istringstream text(std::string(bytes.begin(), bytes.end()));
    std::vector<std::string> lines;
    for (std::string line; std::getline(text, line);)
        lines.push_back(line);
    return lines;
}

struct Rect
{
    int mX = 0;
    int mY = 0;
    int mW = 0;
    int mH = 0;
    int CentreX() const { return mX + mW / 2; }
    int CentreY() const { return mY + mH / 2; }
    int Area() const { return mW * mH; }
    Rect Scaled(double inScale) const
    {
        return {int(mX * inScale), int(mY * inScale), int(mW * inScale), int(mH * inScale)};
    }
};

// The script event that waits until the box of the window shows the colour
// (with inNone: until it shows none of it), e.g. "await 10,20,30,8 #E8EEF4".
inline std::string Await(const Rect& inBox, unsigned inColour, bool inNone = false)
{
    char colour[8];
    std::snprintf(colour, sizeof colour, "%06X", inColour & 0xFFFFFFu);
    return "await " + std::to_string(inBox.mX) + "," + std::to_string(inBox.mY) + "," + std::to_string(inBox.mW) + "," +
           std::to_string(inBox.mH) + (inNone ? " no #" : " #") + colour;
}

// Pixels of the rectangle that differ between two pictures of one size.
inline int Differences(const Picture& inA, const Picture& inB, const Rect& inRect)
{
    int count = 0;
    for (int y = inRect.mY; y < inRect.mY + inRect.mH; ++y)
        for (int x = inRect.mX; x < inRect.mX + inRect.mW; ++x)
            count += inA.Pixel(x, y) != inB.Pixel(x, y) ? 1 : 0;
    return count;
}

// One element of the GUI file placed in window pixels at 100 %.
struct GuiElement
{
    std::string mTag;
    std::string mTitle;
    std::string mParam;
    std::string mStyle;
    // The panel its hover help shows on ("tooltip-container"), if any.
    std::string mTooltipContainer;
    unsigned mBg = 0;
    unsigned mBgActive = 0;
    bool mHasBg = false;
    bool mHasBgActive = false;
    // Written hidden ("hide" 1): a view behind a tab or a group its
    // parameter shows only for some values.
    bool mHidden = false;
    Rect mRect;
    int mParent = -1;
    std::vector<int> mChildren;
};

struct GuiPage
{
    std::string mTabTitle;
    std::string mTabText;
    int mTab = -1;  // element of the tab button
    int mPage = -1; // element of the page it shows
};

struct GuiResolution
{
    std::string mName;
    int mW = 0;
    int mH = 0;
};

// The placed elements, the pages in tab order and the resolutions of a GUI file.
class GuiLayout
{
public:
    explicit GuiLayout(const std::string& inPath) : mPath(inPath)
    {
        const std::vector<char> bytes = hosttest::readBytes(inPath);
        mText.assign(bytes.begin(), bytes.end());
        mText.push_back('\0');
        rapidxml::xml_document<char> document;
        try
        {
            document.parse<0>(mText.data());
        }
        catch (const rapidxml::parse_error& error)
        {
            ADD_FAILURE() << inPath << " does not parse: " << error.what();
            return;
        }
        const rapidxml::xml_node<char>* root = document.first_node("rootnode");
        if (root == nullptr)
        {
            ADD_FAILURE() << inPath << " has no rootnode";
            return;
        }
        if (const auto* resolutions = root->first_node("resolutions"))
            for (const auto* r = resolutions->first_node("resolution"); r != nullptr; r = r->next_sibling("resolution"))
                mResolutions.push_back(
                    {Attribute(r, "name"), std::atoi(Attribute(r, "w").c_str()), std::atoi(Attribute(r, "h").c_str())});
        // The file states its lengths at its last resolution; the window at
        // 100 % has them at 100 / that resolution's number.
        if (!mResolutions.empty() && std::atoi(mResolutions.back().mName.c_str()) > 0)
            mTo100 = 100.0 / std::atoi(mResolutions.back().mName.c_str());
        if (const auto* components = root->first_node("components"))
            for (const auto* node = components->first_node(); node != nullptr; node = node->next_sibling())
                Place(node, -1, 0, 0);
        if (const auto* actions = root->first_node("actions"))
            for (const auto* group = actions->first_node("tabbed_group"); group != nullptr;
                 group = group->next_sibling("tabbed_group"))
            {
                // The editor's pages are the "Pages" group; others switch views inside a page.
                if (Attribute(group, "title") != "Pages")
                    continue;
                for (const auto* c = group->first_node("controller"); c != nullptr; c = c->next_sibling("controller"))
                {
                    GuiPage page;
                    page.mTabTitle = Attribute(c, "control");
                    page.mTab = Find(page.mTabTitle);
                    page.mPage = Find(Attribute(c, "component"));
                    if (page.mTab < 0 || page.mPage < 0)
                    {
                        ADD_FAILURE() << inPath << ": tab " << page.mTabTitle << " or its page is missing";
                        continue;
                    }
                    page.mTabText = mTexts[std::size_t(page.mTab)];
                    mPages.push_back(page);
                }
            }
    }

    const std::vector<GuiElement>& Elements() const { return mElements; }
    // The element's "text" attribute; empty when it has none.
    const std::string& Text(int inIndex) const { return mTexts.at(std::size_t(inIndex)); }
    const GuiElement& At(int inIndex) const { return mElements.at(std::size_t(inIndex)); }
    const std::vector<GuiPage>& Pages() const { return mPages; }
    const std::vector<GuiResolution>& Resolutions() const { return mResolutions; }
    // The size the file states its lengths at, against the window at 100 %
    // (2 for a file laid out at 200 %): what a length of the window at 100 %
    // is multiplied by to be written into a file of the same kind.
    double FileScale() const { return 1.0 / mTo100; }
    const GuiResolution* Resolution(const std::string& inName) const
    {
        for (const GuiResolution& r : mResolutions)
            if (r.mName == inName)
                return &r;
        return nullptr;
    }

    int Find(const std::string& inTitle) const
    {
        for (std::size_t i = 0; i < mElements.size(); ++i)
            if (mElements[i].mTitle == inTitle)
                return int(i);
        return -1;
    }
    // The element titled so; a test failure (and the first element) when the
    // generator no longer writes it.
    const GuiElement& Get(const std::string& inTitle) const
    {
        const int at = Find(inTitle);
        if (at < 0)
        {
            ADD_FAILURE() << mPath << " has no element titled \"" << inTitle << "\"";
            return mElements.at(0);
        }
        return At(at);
    }
    const GuiPage* PageOf(const std::string& inTabTitle) const
    {
        for (const GuiPage& page : mPages)
            if (page.mTabTitle == inTabTitle)
                return &page;
        return nullptr;
    }
    // Every element under inIndex, depth first.
    std::vector<int> Descendants(int inIndex) const
    {
        std::vector<int> found;
        for (int child : At(inIndex).mChildren)
        {
            found.push_back(child);
            const std::vector<int> below = Descendants(child);
            found.insert(found.end(), below.begin(), below.end());
        }
        return found;
    }
    // Hidden inside inAncestor as the file is loaded: it or one of its
    // ancestors below inAncestor is written hidden (the pages themselves are,
    // all but the first).
    bool IsHiddenIn(int inIndex, int inAncestor) const
    {
        for (int p = inIndex; p >= 0 && p != inAncestor; p = At(p).mParent)
            if (At(p).mHidden)
                return true;
        return false;
    }
    bool IsUnder(int inIndex, const std::string& inAncestorTag) const
    {
        for (int p = At(inIndex).mParent; p >= 0; p = At(p).mParent)
            if (At(p).mTag == inAncestorTag)
                return true;
        return false;
    }

private:
    static std::string Attribute(const rapidxml::xml_node<char>* inNode, const char* inName)
    {
        const rapidxml::xml_attribute<char>* attribute = inNode->first_attribute(inName);
        return attribute != nullptr ? std::string(attribute->value(), attribute->value_size()) : std::string();
    }
    static bool Colour(const std::string& inText, unsigned& outColour)
    {
        if (inText.size() != 7 || inText[0] != '#')
            return false;
        outColour = unsigned(std::strtoul(inText.c_str() + 1, nullptr, 16));
        return true;
    }

    // A length of the file in window pixels at 100 %.
    int At100(const std::string& inLength) const { return int(std::lround(std::atof(inLength.c_str()) * mTo100)); }

    void Place(const rapidxml::xml_node<char>* inNode, int inParent, int inX, int inY)
    {
        if (inNode->type() != rapidxml::node_element || Attribute(inNode, "title").empty())
            return;
        GuiElement element;
        element.mTag.assign(inNode->name(), inNode->name_size());
        element.mTitle = Attribute(inNode, "title");
        element.mParam = Attribute(inNode, "param");
        element.mStyle = Attribute(inNode, "style");
        element.mTooltipContainer = Attribute(inNode, "tooltip-container");
        element.mHasBg = Colour(Attribute(inNode, "bg-color"), element.mBg);
        element.mHasBgActive = Colour(Attribute(inNode, "bg-active-color"), element.mBgActive);
        element.mHidden = Attribute(inNode, "hide") == "1";
        element.mRect = {inX + At100(Attribute(inNode, "x")), inY + At100(Attribute(inNode, "y")),
                         At100(Attribute(inNode, "w")), At100(Attribute(inNode, "h"))};
        element.mParent = inParent;
        const int index = int(mElements.size());
        mElements.push_back(element);
        mTexts.push_back(Attribute(inNode, "text"));
        if (inParent >= 0)
            mElements[std::size_t(inParent)].mChildren.push_back(index);
        for (const auto* child = inNode->first_node(); child != nullptr; child = child->next_sibling())
            Place(child, index, element.mRect.mX, element.mRect.mY);
    }

    std::string mPath;
    std::vector<char> mText;
    std::vector<GuiElement> mElements;
    std::vector<std::string> mTexts;
    std::vector<GuiPage> mPages;
    std::vector<GuiResolution> mResolutions;
    double mTo100 = 1.0;
};

#ifdef KYV_XVFB_SCRIPT
// An X server of its own whose screen takes the 1600x1200 editor (the
// server keeps no pixels of a window's parts off the screen).
class LargeScreen
{
public:
    LargeScreen() : mFolder(hosttest::tempDir() + "/large-xvfb")
    {
        const hosttest::RunResult started =
            hosttest::runProgram("/bin/sh", {KYV_XVFB_SCRIPT, "start", mFolder}, {"KYV_XVFB_SCREEN=2048x1600x24"});
        std::ifstream display(mFolder + "/display");
        std::string number;
        if (started.exitCode == 0 && std::getline(display, number) && !number.empty())
            mDisplay = "DISPLAY=:" + number;
        else
            ADD_FAILURE() << "no large X screen: " << started.err;
    }
    ~LargeScreen() { hosttest::runProgram("/bin/sh", {KYV_XVFB_SCRIPT, "stop", mFolder}); }
    const std::string& Display() const { return mDisplay; }

private:
    std::string mFolder;
    std::string mDisplay;
};
#endif

// The smallest rectangle holding every pixel (x, y) at or below row inFromY
// of a picture inWidth x inHeight for which inHolds(x, y) is true. Width and
// height 0 when there is none.
template <typename Holds>
Rect BoxWhere(int inWidth, int inHeight, Holds&& inHolds, int inFromY = 0)
{
    int left = inWidth, top = inHeight, right = -1, bottom = -1;
    for (int y = std::max(inFromY, 0); y < inHeight; ++y)
        for (int x = 0; x < inWidth; ++x)
            if (inHolds(x, y))
            {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    if (right < 0)
        return {};
    return {left, top, right - left + 1, bottom - top + 1};
}

// The box of the pixels near inColour (within inTolerance).
inline Rect ColourBox(const Picture& inPicture, unsigned inColour, int inTolerance)
{
    return BoxWhere(inPicture.mWidth, inPicture.mHeight,
                    [&](int inX, int inY) { return inPicture.NearAt(inX, inY, inColour, inTolerance); });
}

// The smallest rectangle holding every pixel at or below row inFromY that
// differs between two shots of one size (beyond inTolerance): what a menu or
// popup open in one of them covers. Width and height 0 when none differs.
// With inRowSlack, a pixel of inB matching inA's pixel up to that many rows
// above or below counts as the same (a text laid out again a pixel lower).
inline Rect Differences(const Picture& inA, const Picture& inB, int inFromY = 0, int inTolerance = 8,
                        int inRowSlack = 0)
{
    const auto same = [&](int inX, int inY) {
        for (int dy = -inRowSlack; dy <= inRowSlack; ++dy)
            if (inY + dy >= 0 && inY + dy < inA.mHeight &&
                Picture::Near(inA.Pixel(inX, inY + dy), inB.Pixel(inX, inY), inTolerance))
                return true;
        return false;
    };
    return BoxWhere(
        std::min(inA.mWidth, inB.mWidth), std::min(inA.mHeight, inB.mHeight),
        [&](int inX, int inY) { return !same(inX, inY); }, inFromY);
}

// The first and last columns of the rectangle that hold a pixel of the text
// colour: where a text is drawn and how wide it is (-1, -1 when none).
inline std::pair<int, int> TextColumns(const Picture& inPicture, const Rect& inField, unsigned inTextColour = 0xE8EEF4)
{
    int left = -1, right = -1;
    for (int x = inField.mX; x < inField.mX + inField.mW; ++x)
        if (inPicture.Count(x, inField.mY, 1, inField.mH, inTextColour, 60) > 0)
        {
            left = left < 0 ? x : left;
            right = x;
        }
    return {left, right};
}

} // namespace editorshots
