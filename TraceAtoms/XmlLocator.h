// XmlLocator.h: CXmlLocator, where the elements and attributes of an XML text stand, byte by
// byte, so that a clean takes out exactly one element (with the line break and indent that led
// to it) or one attribute's value, and leaves every other byte as it was. It reads what a
// well-formed document holds (declaration, processing instructions, comments, CDATA, a document
// type with its internal subset, elements, attributes in either quote, text) and refuses
// anything else: an edit is never made on a text it did not follow to the end.
#pragma once

#include <string>
#include <vector>

#include "TraceAtoms/DocumentText.h"

struct XmlAttributeSpan {
    std::string name;
    size_t valueBegin = 0;  // inside the quotes
    size_t valueEnd = 0;
};

struct XmlElementSpan {
    std::string name;
    size_t begin = 0;       // its "<"
    size_t end = 0;         // after the ">" of its end tag, or of "/>"
    size_t parent = kNone;  // index of the parent element; kNone at the top
    std::vector<XmlAttributeSpan> attributes;
    std::vector<size_t> children;  // element children, in order

    static const size_t kNone = static_cast<size_t>(-1);
};

class CXmlLocator {
public:
    // FALSE when the text is not a well-formed document as far as this reader follows it.
    bool Parse(const std::string& text);

    // Every element, in document order (parents before their children).
    const std::vector<XmlElementSpan>& Elements() const { return m_vecElement; }
    const std::vector<size_t>& TopElements() const { return m_vecTop; }

    // The attribute's value as a parser hands it over: line breaks made single line feeds,
    // entities left as written. FALSE when the element has no such attribute.
    bool AttributeValue(size_t element, const std::string& name, std::string* value,
                        const XmlAttributeSpan** span = nullptr) const;

    // The bytes a removal of the element takes out: the element, and before it the run of
    // white space that holds a line break and follows a tag (its line break and indent).
    ByteRange ElementRange(size_t element) const;

private:
    bool SkipPast(size_t* at, const char* end) const;
    bool SkipDoctype(size_t* at) const;
    bool ReadName(size_t* at, std::string* name) const;
    bool ReadStartTag(size_t* at, std::vector<size_t>* open);
    bool ReadEndTag(size_t* at, std::vector<size_t>* open);

    const std::string* m_pText = nullptr;
    std::vector<XmlElementSpan> m_vecElement;
    std::vector<size_t> m_vecTop;
};
