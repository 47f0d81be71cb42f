// The text work of the widget editor, kept apart from its windows: the
// preview document assembled from a component definition and its predefined
// styles, the splitting of template files, and the rewriting of one titled
// element of a GUI file in place.
#pragma once

#include "DeclarativeUI/BasicShared.h"

#include "basictools/XmlTools.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib::Debug
{

namespace WidgetEditorText
{
// The title of a predefined-style text cut at its first ':' (the style's own
// name); empty when the text has no title attribute.
std::string StyleNameOf(const std::string& inStyleText);
// The full title value of an element text ("a:b" for a style inheriting b).
std::string TitleOf(const std::string& inElementText);
// The style's attributes as text: the element opening, the title and the
// closing "/>" removed.
std::string StyleToAttributes(const std::string& inStyleText);
// The attributes of every style named inName, each followed by those of its
// parent chain (own attributes first).
std::string CollectStyleAttributes(const std::string& inName, const std::vector<std::string>& inStyles);

// Constants the builder gives a meaning of its own: never replaced.
bool IsReservedConstant(const std::string& inName);
// The preview document: the widget (its bounds check off, its predefined
// styles inlined, the constants and variables replaced) inside a page that
// fills the preview. Throws CException for a definition without any '>' or a
// reference to a constant that does not exist.
std::string BuildPreviewXml(const std::string& inComponentText, const std::vector<std::string>& inStyles,
                            const std::map<std::string, std::string>& inConstants,
                            const std::map<std::string, std::string>& inVariables);
// Puts the first element inside the root at the centre of the page: its
// first "x" becomes center-x="PW/2", its first "y" center-y="PH/2".
void CenterPreviewedWidget(XmlRapidDocument& ioDocument, XmlNode* ioRoot);
// Drops each "tooltip-container" that names no element of the preview: the
// hover panel of a widget is an element elsewhere in its GUI file, and a
// build that cannot find it would refuse the whole preview.
void DropOutsideTooltipContainers(XmlNode* ioRoot);
// The GUI file's shared part is built with the preview, and its message
// manager may name components of the whole layout (its tooltip root, its
// parent) that a name not found would refuse the preview for: a hidden
// stand-in at the end of the page takes the place of each one the preview
// does not hold, as the description bar's does.
void AddSharedPartStandIns(XmlRapidDocument& ioDocument, XmlNode* ioRoot, const XmlNode* inSharedComponents);

// A template file's pieces: the widget definition first, then its styles,
// separated by ">,". Empty definition: no template.
struct TemplatePieces
{
    std::string mDefinition;
    std::vector<std::string> mStyles;
};
TemplatePieces SplitTemplateText(const std::string& inText);

// The outcome of writing an element back into its GUI file; the message is
// what the file label shows.
struct SaveResult
{
    bool mSaved = false;
    std::string mMessage;
};
// Replaces, in the file inFileName of inFolder, the element whose title is the
// title of the edited text's first element by that element, printed; the rest
// of the file (comments, layout) stays as it is. The file is written to a
// temporary file beside it and renamed over it, and only when the edited text
// parses, carries a title, exactly one element of the file has that title,
// the result parses and the path stays inside the folder: otherwise the file is
// left byte-identical.
SaveResult ReplaceElementByTitle(const std::filesystem::path& inFolder, const std::string& inFileName,
                                 const std::string& inElementText);
} // namespace WidgetEditorText

} // namespace Vorlake::JuceVorlakeLib::Debug
