// Writes rapidxml node trees as indented, pure-ASCII XML text.
//
// It prints like rapidxml's own printer except for character data: line feeds in
// text and attribute values become "&#10;" and every non-ASCII character is
// written as a hexadecimal character reference ("&#xe9;"), so attribute values
// keep their line breaks through a save and a reload.
#pragma once

#include <rapidxml/rapidxml.hpp>

#include <iosfwd>
#include <iterator>
#include <string>

// Prints the node and everything below it, starting at the given indentation
// level (one tab per level), followed by a line feed. Returns the output
// iterator after the last character written. Invalid UTF-8 in a value throws
// utfcpp's exception (utf8::not_enough_room, utf8::invalid_utf8 or
// utf8::invalid_code_point), and so does a NUL byte in a value
// (utf8::invalid_code_point of 0: XML cannot carry it); what was written so far
// stays in the sink.
// Instantiated for std::string (back_insert_iterator) and std::ostream
// (ostreambuf_iterator) sinks.
template <std::output_iterator<char> OutIt>
OutIt PrintXmlNode(OutIt inOut, const rapidxml::xml_node<char>* inNode, int inIndent = 0);

extern template std::back_insert_iterator<std::string> PrintXmlNode(std::back_insert_iterator<std::string>,
                                                                    const rapidxml::xml_node<char>*, int);
extern template std::ostreambuf_iterator<char> PrintXmlNode(std::ostreambuf_iterator<char>,
                                                            const rapidxml::xml_node<char>*, int);

// Convenience sinks: appends to a string, or writes to a stream.
void PrintXmlNode(std::string& ioText, const rapidxml::xml_node<char>* inNode, int inIndent = 0);
void PrintXmlNode(std::ostream& ioStream, const rapidxml::xml_node<char>* inNode, int inIndent = 0);
