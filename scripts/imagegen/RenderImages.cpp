// Renders the editor's bitmaps from their SVG sources, and checks rendered trees.
//
//   kyv_render_images render SOURCES OUT_ROOT
//       every SOURCES/NAME.svg becomes OUT_ROOT/100%/NAME.png at its own size
//       and OUT_ROOT/200%/NAME.png at twice that size; PNGs there without a
//       source are removed.
//   kyv_render_images compare EXPECTED_ROOT ACTUAL_ROOT [TOLERANCE]
//       both trees hold the same PNG names in each size folder, of the same
//       size, whose decoded pixels differ by at most TOLERANCE (default 2) per
//       channel.
//
// Text is drawn with the fonts installed on the machine (DejaVu, Debian's
// fonts-dejavu-core): a text element must name a family that resolves to
// itself, so that a missing font fails here instead of drawing a look-alike.
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace
{
struct ImageSize
{
    const char* folder;
    int scale;
};
constexpr ImageSize kSizes[] = {{"100%", 1}, {"200%", 2}};

struct Failure
{
    std::string message;
};

[[noreturn]] void Fail(const juce::File& inFile, const juce::String& inWhat)
{
    throw Failure{(inFile.getFullPathName() + ": " + inWhat).toStdString()};
}

std::vector<juce::File> FilesWithExtension(const juce::File& inFolder, const juce::String& inPattern)
{
    juce::Array<juce::File> found = inFolder.findChildFiles(juce::File::findFiles, false, inPattern);
    std::vector<juce::File> files(found.begin(), found.end());
    std::sort(files.begin(), files.end(), [](const juce::File& inA, const juce::File& inB) {
        return inA.getFileName().compare(inB.getFileName()) < 0;
    });
    return files;
}

// Whole pixels: the SVG's "width" and "height" in px (or without unit).
int ReadDimension(const juce::File& inFile, const juce::XmlElement& inSvg, const char* inName)
{
    const juce::String text = inSvg.getStringAttribute(inName).trim();
    const juce::String number = text.endsWith("px") ? text.dropLastCharacters(2) : text;
    if (number.isEmpty() || !number.containsOnly("0123456789") || number.getIntValue() <= 0)
        Fail(inFile,
             juce::String("the svg element needs a whole positive \"") + inName + "\" in pixels, got \"" + text + "\"");
    return number.getIntValue();
}

void CheckFonts(const juce::File& inFile, juce::Component& inComponent)
{
    if (auto* text = dynamic_cast<juce::DrawableText*>(&inComponent))
    {
        const juce::Font font = text->getFont();
        const juce::String wanted = font.getTypefaceName();
        if (wanted == juce::Font::getDefaultSansSerifFontName() || wanted == juce::Font::getDefaultSerifFontName() ||
            wanted == juce::Font::getDefaultMonospacedFontName())
            Fail(inFile, "the text \"" + text->getText() + "\" names no font family");
        const juce::Typeface::Ptr typeface = font.getTypefacePtr();
        if (typeface == nullptr || typeface->getName() != wanted)
            Fail(inFile, "font family \"" + wanted + "\" of the text \"" + text->getText() + "\" is not installed");
    }
    for (juce::Component* child : inComponent.getChildren())
        CheckFonts(inFile, *child);
}

void WritePng(const juce::Image& inImage, const juce::File& inFile)
{
    if (!inFile.getParentDirectory().createDirectory())
        Fail(inFile.getParentDirectory(), "cannot create the folder");
    inFile.deleteFile();
    juce::FileOutputStream out(inFile);
    if (!out.openedOk() || !juce::PNGImageFormat().writeImageToStream(inImage, out))
        Fail(inFile, "cannot write the PNG");
}

int Render(const juce::File& inSources, const juce::File& inOutRoot)
{
    const std::vector<juce::File> sources = FilesWithExtension(inSources, "*.svg");
    if (sources.empty())
        Fail(inSources, "holds no .svg file");
    for (const juce::File& source : sources)
    {
        std::unique_ptr<juce::XmlElement> svg = juce::parseXML(source);
        if (svg == nullptr || !svg->hasTagName("svg"))
            Fail(source, "is not an SVG document");
        const int width = ReadDimension(source, *svg, "width");
        const int height = ReadDimension(source, *svg, "height");
        std::unique_ptr<juce::Drawable> drawable = juce::Drawable::createFromSVG(*svg);
        if (drawable == nullptr)
            Fail(source, "cannot be drawn");
        CheckFonts(source, *drawable);
        for (const ImageSize& size : kSizes)
        {
            juce::Image image(juce::Image::ARGB, width * size.scale, height * size.scale, true,
                              juce::SoftwareImageType());
            {
                juce::Graphics g(image);
                drawable->draw(g, 1.0f, juce::AffineTransform::scale(static_cast<float>(size.scale)));
            }
            const juce::File target =
                inOutRoot.getChildFile(size.folder).getChildFile(source.getFileNameWithoutExtension() + ".png");
            WritePng(image, target);
            std::cout << "wrote " << target.getFullPathName() << " " << image.getWidth() << "x" << image.getHeight()
                      << "\n";
        }
    }
    // A source that was removed or renamed leaves no picture behind.
    for (const ImageSize& size : kSizes)
        for (const juce::File& png : FilesWithExtension(inOutRoot.getChildFile(size.folder), "*.png"))
            if (!inSources.getChildFile(png.getFileNameWithoutExtension() + ".svg").existsAsFile())
            {
                png.deleteFile();
                std::cout << "removed " << png.getFullPathName() << "\n";
            }
    return 0;
}

juce::Image Decode(const juce::File& inFile)
{
    juce::Image image = juce::ImageFileFormat::loadFrom(inFile);
    if (!image.isValid())
        Fail(inFile, "cannot be decoded");
    return image.convertedToFormat(juce::Image::ARGB);
}

// Differences between two pictures of one name, as lines of text.
std::vector<std::string> ComparePictures(const juce::File& inExpected, const juce::File& inActual, int inTolerance)
{
    const juce::Image expected = Decode(inExpected);
    const juce::Image actual = Decode(inActual);
    if (expected.getBounds() != actual.getBounds())
        return {(inActual.getFullPathName() + ": " + juce::String(actual.getWidth()) + "x" +
                 juce::String(actual.getHeight()) + ", expected " + juce::String(expected.getWidth()) + "x" +
                 juce::String(expected.getHeight()) + " as " + inExpected.getFullPathName())
                    .toStdString()};
    int differing = 0;
    int worst = 0;
    std::optional<juce::Point<int>> first;
    const juce::Image::BitmapData a(expected, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData b(actual, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
        {
            const juce::PixelARGB p = *reinterpret_cast<const juce::PixelARGB*>(a.getPixelPointer(x, y));
            const juce::PixelARGB q = *reinterpret_cast<const juce::PixelARGB*>(b.getPixelPointer(x, y));
            const int delta = std::max(
                {std::abs(int(p.getAlpha()) - int(q.getAlpha())), std::abs(int(p.getRed()) - int(q.getRed())),
                 std::abs(int(p.getGreen()) - int(q.getGreen())), std::abs(int(p.getBlue()) - int(q.getBlue()))});
            if (delta > inTolerance)
            {
                ++differing;
                if (!first)
                    first = juce::Point<int>(x, y);
            }
            worst = std::max(worst, delta);
        }
    if (differing == 0)
        return {};
    return {(inActual.getFullPathName() + ": " + juce::String(differing) + " pixels differ by more than " +
             juce::String(inTolerance) + " (at most " + juce::String(worst) + ", first at " + juce::String(first->x) +
             "," + juce::String(first->y) + ") from " + inExpected.getFullPathName())
                .toStdString()};
}

int Compare(const juce::File& inExpectedRoot, const juce::File& inActualRoot, int inTolerance)
{
    std::vector<std::string> problems;
    int compared = 0;
    for (const ImageSize& size : kSizes)
    {
        const juce::File expectedFolder = inExpectedRoot.getChildFile(size.folder);
        const juce::File actualFolder = inActualRoot.getChildFile(size.folder);
        std::map<juce::String, int> names; // 1: expected only, 2: actual only, 3: both
        for (const juce::File& png : FilesWithExtension(expectedFolder, "*.png"))
            names[png.getFileName()] |= 1;
        for (const juce::File& png : FilesWithExtension(actualFolder, "*.png"))
            names[png.getFileName()] |= 2;
        if (names.empty())
            problems.push_back((expectedFolder.getFullPathName() + ": no PNG in either tree").toStdString());
        for (const auto& [name, where] : names)
        {
            if (where == 1)
                problems.push_back(
                    (actualFolder.getChildFile(name).getFullPathName() + ": missing (no source renders it any more?)")
                        .toStdString());
            else if (where == 2)
                problems.push_back(
                    (expectedFolder.getChildFile(name).getFullPathName() + ": missing (render and commit it)")
                        .toStdString());
            else
            {
                ++compared;
                for (std::string& line :
                     ComparePictures(expectedFolder.getChildFile(name), actualFolder.getChildFile(name), inTolerance))
                    problems.push_back(std::move(line));
            }
        }
    }
    for (const std::string& problem : problems)
        std::cout << problem << "\n";
    if (!problems.empty())
    {
        std::cout << "The committed images are not what the sources render: run scripts/render_images.sh\n";
        return 1;
    }
    std::cout << compared << " images match\n";
    return 0;
}

int Usage()
{
    std::cerr << "usage: kyv_render_images render SOURCES OUT_ROOT\n"
                 "       kyv_render_images compare EXPECTED_ROOT ACTUAL_ROOT [TOLERANCE]\n";
    return 2;
}
} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    const auto file = [](const std::string& inPath) {
        return juce::File::getCurrentWorkingDirectory().getChildFile(juce::String(inPath));
    };
    try
    {
        if (args.size() == 3 && args[0] == "render")
            return Render(file(args[1]), file(args[2]));
        if ((args.size() == 3 || args.size() == 4) && args[0] == "compare")
        {
            const int tolerance = args.size() == 4 ? std::atoi(args[3].c_str()) : 2;
            return Compare(file(args[1]), file(args[2]), tolerance);
        }
    }
    catch (const Failure& failure)
    {
        std::cerr << "kyv_render_images: " << failure.message << "\n";
        return 1;
    }
    return Usage();
}
