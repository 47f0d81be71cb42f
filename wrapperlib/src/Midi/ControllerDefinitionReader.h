// Reads the elements of a controller definition file (one parsed "rootnode")
// into ControllerDefinition records. Every refusal throws CException with a
// message naming the file or the controller and what is wrong; the file
// handling (includes, product file, names list) is OutputMidiManager's.
#pragma once

#include "ControllerDefinition.h"
#include "basictools/XmlTools.h"

#include <exception>
#include <string>
#include <vector>

namespace Vorlake::WrapperLib
{

struct ControllerReadContext
{
    // The main file: named in the messages, also while included files are read.
    std::string mFilePath;
    ParamNameResolver mResolver;
    ControllerParamLookup mParamLookup;
};

// Appends one definition per "controller" child of the root, in document
// order, with its actions and flags. A definition is appended before its
// actions are read, so a refusal there leaves it partly filled at the end.
void ParseControllerElements(const ControllerReadContext& inContext, const XmlNode* inRoot,
                             std::vector<ControllerDefinition>& ioControllers);

// The stand-alone host's port settings from the "standalone" element and the
// "standaloneopenallinputs" attribute of "defaultcontroller" (either may be null).
StandaloneSettings ParseStandaloneElement(const XmlNode* inStandalone, const XmlAttribute* inOpenAllInputs);

// A comma-separated list of names; empty names are dropped, blanks kept.
std::vector<std::string> SplitControllerNameList(std::string_view inText);

// The text of a refusal without the source location CException appends.
std::string RefusalText(const std::exception& inError);

} // namespace Vorlake::WrapperLib
