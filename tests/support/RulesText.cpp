// RulesText.cpp: rules documents built as text (see RulesText.h).
#include "support/RulesText.h"

#include "support/TestSupport.h"

namespace WyTest {

std::string Rules(const std::string& nodes) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<trace><filters>"
           "<filter name=\"rt_nodesktopini\" column=\"filename\" relation=\"is\" "
           "value=\"desktop.ini\" action=\"exclude\"/></filters><tree>" +
           nodes + "</tree></trace>";
}

std::string Item(const std::string& name, const std::string& atoms, bool recommend,
                 const std::string& title, const std::string& extra) {
    return "<node name=\"" + name + "\" type=\"item\" recommend=\"" +
           (recommend ? "true" : "false") + "\"><title>" + (title.empty() ? name : title) +
           "</title>" + extra + "<iconurl>icon.png</iconurl>" + atoms + "</node>";
}

std::string Group(const std::string& name, const std::string& children,
                  const std::string& title) {
    return "<node name=\"" + name + "\" type=\"group\"><title>" +
           (title.empty() ? name : title) + "</title><iconurl>group.png</iconurl>" + children +
           "</node>";
}

std::string FileAtom(const std::wstring& folder) {
    return "<atom type=\"file\" path=\"" + ToUtf8(folder) + "\" level=\"-1\"/>";
}

std::string Attr(const char* name, const std::wstring& value) {
    return std::string(name) + "=\"" + ToUtf8(value) + "\" ";
}

}  // namespace WyTest
