// How deep the elements of an XML text nest, found without recursion and
// without parsing, so that a text too deep for a recursive parser can be
// refused before the parser sees it. Depends on nothing else (the fuzz target
// builds it alone).
#pragma once

#include <cstddef>
#include <string_view>

struct XmlNesting
{
    // The deepest level of an element (a top-level element is at level 1),
    // at most inStopAbove + 1.
    std::size_t mDepth = 0;
    // Where the element that went past inStopAbove begins (else the text's size).
    std::size_t mPosition = 0;
};

// Scans as the parser reads: comments, CDATA sections, processing
// instructions, the DOCTYPE (with the brackets of its internal subset), other
// "<!" nodes and quoted attribute values are skipped, empty-element tags do not nest, and the text ends at its
// first zero byte. An XML declaration whose quoted values hold "?>" ends there
// in one parse mode and past them in the other: both readings are scanned and
// the deeper one counts. Stops as soon as the depth passes inStopAbove. Anything
// malformed is left for the parser to report; the depth found is never below
// that of the tree the parser builds.
XmlNesting ScanXmlNesting(std::string_view inText, std::size_t inStopAbove);
