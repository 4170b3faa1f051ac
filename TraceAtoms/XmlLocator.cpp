// XmlLocator.cpp: CXmlLocator (see XmlLocator.h).
#include "TraceAtoms/XmlLocator.h"

#include <cstring>
#include <new>

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool IsNameEnd(char c) { return IsSpace(c) || c == '/' || c == '>' || c == '=' || c == '<'; }

bool StartsAt(const std::string& text, size_t at, const char* what) {
    const size_t count = strlen(what);
    return at + count <= text.size() && text.compare(at, count, what) == 0;
}

void SkipSpace(const std::string& text, size_t* at) {
    while (*at < text.size() && IsSpace(text[*at])) ++*at;
}

}  // namespace

bool CXmlLocator::SkipPast(size_t* at, const char* end) const {
    const size_t found = m_pText->find(end, *at);
    if (found == std::string::npos) return false;
    *at = found + strlen(end);
    return true;
}

// "<!DOCTYPE ...>" with an internal subset in brackets, whose declarations may hold quoted
// texts, comments and processing instructions that hold ">" or "]".
bool CXmlLocator::SkipDoctype(size_t* at) const {
    const std::string& text = *m_pText;
    int depth = 0;
    for (size_t i = *at + 2; i < text.size();) {
        const char c = text[i];
        if (c == '"' || c == '\'') {
            const size_t close = text.find(c, i + 1);
            if (close == std::string::npos) return false;
            i = close + 1;
        } else if (StartsAt(text, i, "<!--")) {
            i += 4;
            if (!SkipPast(&i, "-->")) return false;
        } else if (StartsAt(text, i, "<?")) {
            i += 2;
            if (!SkipPast(&i, "?>")) return false;
        } else if (c == '[') {
            ++depth;
            ++i;
        } else if (c == ']') {
            if (--depth < 0) return false;
            ++i;
        } else if (c == '<' && depth > 0) {
            ++i;  // a declaration of the subset: its quotes are taken as they come
        } else if (c == '>' && depth == 0) {
            *at = i + 1;
            return true;
        } else {
            ++i;
        }
    }
    return false;
}

bool CXmlLocator::ReadName(size_t* at, std::string* name) const {
    const std::string& text = *m_pText;
    const size_t start = *at;
    while (*at < text.size() && !IsNameEnd(text[*at]) && text[*at] != '"' && text[*at] != '\'')
        ++*at;
    if (*at == start) return false;
    name->assign(text, start, *at - start);
    return true;
}

bool CXmlLocator::ReadStartTag(size_t* at, std::vector<size_t>* open) {
    const std::string& text = *m_pText;
    XmlElementSpan element;
    element.begin = *at;
    ++*at;
    if (!ReadName(at, &element.name)) return false;
    for (;;) {
        const size_t before = *at;
        SkipSpace(text, at);
        if (*at >= text.size()) return false;
        if (text[*at] == '>' || StartsAt(text, *at, "/>")) break;
        if (*at == before) return false;  // attributes are set apart by white space
        XmlAttributeSpan attribute;
        if (!ReadName(at, &attribute.name)) return false;
        SkipSpace(text, at);
        if (*at >= text.size() || text[*at] != '=') return false;
        ++*at;
        SkipSpace(text, at);
        if (*at >= text.size() || (text[*at] != '"' && text[*at] != '\'')) return false;
        const char quote = text[*at];
        const size_t close = text.find(quote, *at + 1);
        if (close == std::string::npos) return false;
        attribute.valueBegin = *at + 1;
        attribute.valueEnd = close;
        if (text.find('<', attribute.valueBegin) < close) return false;  // not allowed in a value
        for (const XmlAttributeSpan& other : element.attributes)
            if (other.name == attribute.name) return false;
        element.attributes.push_back(std::move(attribute));
        *at = close + 1;
    }
    const bool empty = text[*at] == '/';
    *at += empty ? 2 : 1;
    element.parent = open->empty() ? XmlElementSpan::kNone : open->back();
    const size_t index = m_vecElement.size();
    if (element.parent == XmlElementSpan::kNone) {
        m_vecTop.push_back(index);
    } else {
        m_vecElement[element.parent].children.push_back(index);
    }
    if (empty) element.end = *at;
    m_vecElement.push_back(std::move(element));
    if (!empty) open->push_back(index);
    return true;
}

bool CXmlLocator::ReadEndTag(size_t* at, std::vector<size_t>* open) {
    const std::string& text = *m_pText;
    *at += 2;
    std::string name;
    if (!ReadName(at, &name)) return false;
    SkipSpace(text, at);
    if (*at >= text.size() || text[*at] != '>') return false;
    ++*at;
    if (open->empty() || m_vecElement[open->back()].name != name) return false;
    m_vecElement[open->back()].end = *at;
    open->pop_back();
    return true;
}

bool CXmlLocator::Parse(const std::string& text) {
    m_pText = &text;
    m_vecElement.clear();
    m_vecTop.clear();
    try {
        std::vector<size_t> open;
        size_t at = StartsAt(text, 0, "\xEF\xBB\xBF") ? 3 : 0;
        while (at < text.size()) {
            const size_t tag = text.find('<', at);
            if (tag == std::string::npos) break;
            // Text outside the root element is white space only.
            if (open.empty()) {
                for (size_t i = at; i < tag; ++i)
                    if (!IsSpace(text[i])) return false;
            }
            at = tag;
            bool read = true;
            if (StartsAt(text, at, "<?")) {
                at += 2;
                read = SkipPast(&at, "?>");
            } else if (StartsAt(text, at, "<!--")) {
                at += 4;
                read = SkipPast(&at, "-->");
            } else if (StartsAt(text, at, "<![CDATA[")) {
                at += 9;
                read = !open.empty() && SkipPast(&at, "]]>");
            } else if (StartsAt(text, at, "<!")) {
                read = open.empty() && m_vecTop.empty() && SkipDoctype(&at);
            } else if (StartsAt(text, at, "</")) {
                read = ReadEndTag(&at, &open);
            } else {
                read = ReadStartTag(&at, &open);
            }
            if (!read) return false;
        }
        if (open.empty()) {
            for (size_t i = at; i < text.size(); ++i)
                if (!IsSpace(text[i])) return false;
        }
        return open.empty() && !m_vecTop.empty();
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool CXmlLocator::AttributeValue(size_t element, const std::string& name, std::string* value,
                                 const XmlAttributeSpan** span) const {
    for (const XmlAttributeSpan& attribute : m_vecElement[element].attributes) {
        if (attribute.name != name) continue;
        value->clear();
        const std::string& text = *m_pText;
        for (size_t i = attribute.valueBegin; i < attribute.valueEnd; ++i) {
            if (text[i] != '\r') {
                value->push_back(text[i]);
            } else {
                value->push_back('\n');
                if (i + 1 < attribute.valueEnd && text[i + 1] == '\n') ++i;
            }
        }
        if (span) *span = &attribute;
        return true;
    }
    return false;
}

ByteRange CXmlLocator::ElementRange(size_t element) const {
    const std::string& text = *m_pText;
    const XmlElementSpan& span = m_vecElement[element];
    size_t begin = span.begin;
    bool lineBreak = false;
    while (begin > 0 && IsSpace(text[begin - 1])) {
        lineBreak = lineBreak || text[begin - 1] == '\n' || text[begin - 1] == '\r';
        --begin;
    }
    // Only a run of its own: a line break and indent after a tag; inline spacing in mixed
    // content is text and stays.
    if (!lineBreak || begin == 0 || text[begin - 1] != '>') begin = span.begin;
    return ByteRange{begin, span.end};
}
