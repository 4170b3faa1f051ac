// RulesDocumentWriter.cpp: CRulesDocumentWriter.
#include "RulesDocumentWriter.h"

#include <tinyxml2.h>

#include <map>

#include "Utf8Text.h"

namespace {

const wchar_t kIcon[] = L"icons/imported.png";

// UTF-8 for XML: control characters other than tab, line feed and carriage return, which XML 1.0
// cannot carry, are left out.
std::string XmlText(const std::wstring& text) {
    std::wstring clean;
    clean.reserve(text.size());
    for (wchar_t c : text)
        if (c >= 0x20 || c == L'\t' || c == L'\n' || c == L'\r') clean += c;
    return ToUtf8(clean);
}

void Element(tinyxml2::XMLPrinter& printer, const char* name, const std::wstring& text) {
    printer.OpenElement(name);
    printer.PushText(XmlText(text).c_str());
    printer.CloseElement();
}

void Elements(tinyxml2::XMLPrinter& printer, const std::vector<ImportedElement>& elements) {
    for (const ImportedElement& element : elements) {
        printer.OpenElement(element.tag.c_str());
        for (const auto& attribute : element.attributes)
            printer.PushAttribute(attribute.first.c_str(), XmlText(attribute.second).c_str());
        printer.CloseElement();
    }
}

void Item(tinyxml2::XMLPrinter& printer, const ImportedItem& item) {
    printer.OpenElement("node");
    printer.PushAttribute("name", XmlText(item.name).c_str());
    printer.PushAttribute("type", "item");
    printer.PushAttribute("recommend", item.recommend ? "true" : "false");
    if (!item.process.empty()) printer.PushAttribute("process", XmlText(item.process).c_str());
    Element(printer, "title", item.title.empty() ? item.name : item.title);
    if (!item.tips.empty()) Element(printer, "tips", item.tips);
    Element(printer, "iconurl", kIcon);
    Elements(printer, item.detects);
    Elements(printer, item.excludes);
    Elements(printer, item.atoms);
    printer.CloseElement();
}

}  // namespace

std::string CRulesDocumentWriter::Write(const std::vector<ImportedItem>& items,
                                        const std::wstring& note) {
    // Groups in the order they first appear, each with its items in theirs.
    std::vector<std::wstring> order;
    std::map<std::wstring, std::vector<const ImportedItem*>> groups;
    for (const ImportedItem& item : items) {
        auto& members = groups[item.group];
        if (members.empty()) order.push_back(item.group);
        members.push_back(&item);
    }

    tinyxml2::XMLPrinter printer;
    printer.PushDeclaration("xml version=\"1.0\" encoding=\"utf-8\"");
    std::string comment = XmlText(note);
    for (size_t at = comment.find("--"); at != std::string::npos; at = comment.find("--"))
        comment.replace(at, 2, "- -");  // a comment cannot hold "--"
    printer.PushComment((" " + comment + " ").c_str());
    printer.OpenElement("trace");
    printer.OpenElement("filters");
    // A document declares one filter at least; the engine already never offers desktop.ini.
    printer.OpenElement("filter");
    printer.PushAttribute("name", "imported_nodesktopini");
    printer.PushAttribute("column", "filename");
    printer.PushAttribute("relation", "is");
    printer.PushAttribute("value", "desktop.ini");
    printer.PushAttribute("action", "exclude");
    printer.CloseElement();
    printer.CloseElement();
    printer.OpenElement("tree");
    for (const std::wstring& name : order) {
        const std::vector<const ImportedItem*>& members = groups[name];
        printer.OpenElement("node");
        printer.PushAttribute("name", XmlText(name).c_str());
        printer.PushAttribute("type", "group");
        Element(printer, "title",
                members.front()->groupTitle.empty() ? name : members.front()->groupTitle);
        Element(printer, "iconurl", kIcon);
        for (const ImportedItem* item : members) Item(printer, *item);
        printer.CloseElement();
    }
    printer.CloseElement();
    printer.CloseElement();
    return printer.CStr();
}
