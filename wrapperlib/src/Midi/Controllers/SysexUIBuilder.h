// Builds a controller's hardware UI tree from its generated description
// file: the file's constants, the components under the root, the actions
// and the signal connections. Messages start with "[SYXML]".
#pragma once

#include "Midi/Controllers/SysexComponent.h"
#include "basictools/XmlTools.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace Vorlake::WrapperLib
{

class SysexShared;

namespace SysexUIBuilder
{

using ComponentCreator =
    std::function<std::unique_ptr<SysexComponent>(const XmlNode& inNode, SysexShared& ioShared, const std::string&)>;

// Adds (or replaces) a component tag of the builder's table.
void RegisterComponentTag(std::string_view inTag, ComponentCreator inCreator);
// Removes a tag added with RegisterComponentTag.
void UnregisterComponentTag(std::string_view inTag);

// Reads the file and builds it; every error is logged (category
// "controllers") with the file and the answer is false.
bool BuildSysexBrowserFromFile(SysexShared& ioShared, const std::filesystem::path& inPath);
// Builds from the text; the file name serves messages only. Errors of the
// description throw; a text without "rootnode" is logged and answers false.
bool BuildSysexBrowserFromXML(SysexShared& ioShared, std::string inText, const std::string& inFileName);

void BuildConstantsNode(SysexShared& ioShared, const XmlNode* inNode);
void BuildSysexComponentNode(SysexShared& ioShared, const XmlNode& inNode, SysexComponent& ioParent, int inLevel);
void BuildActionsNode(SysexShared& ioShared, const XmlNode& inNode);
std::unique_ptr<SysexComponent> CreateSysexComponent(SysexShared& ioShared, const XmlNode& inNode,
                                                     std::string_view inTag, const std::string& inTitle);
// "text", "color" and "hide" of a component node (also of "syxcomponents" for the root).
void ApplyComponentAttributes(SysexShared& ioShared, const XmlNode& inNode, SysexComponent& ioComponent);

} // namespace SysexUIBuilder
} // namespace Vorlake::WrapperLib
