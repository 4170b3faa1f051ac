// ItemDetection.h: CItemDetection, the <detect> elements of an item: the files, folders or
// registry keys that show its program is on this machine. One of them is enough; an item
// without any is always there. Judged when asked (at each scan), never when the rules load, so
// a document made on one machine is judged on the one that scans with it:
//   <detect type="file" path="PATH"/>  a file or folder; wildcards in any segment
//   <detect type="reg" path="KEY"/>    a key, in either registry view
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace tinyxml2 {
class XMLElement;
}

class CItemDetection {
public:
    // Adds one <detect>; FALSE (nothing added) for one without a path or of an unknown type.
    BOOL Add(const tinyxml2::XMLElement* element);
    bool IsEmpty() const { return m_vecPlace.empty(); }
    // TRUE when the item has no detection or one of its places is there now. A place whose
    // path cannot be expanded is not there.
    bool IsPresent() const;

private:
    struct Place {
        bool registry;
        std::wstring path;  // as written
    };
    static bool FileIsThere(const std::wstring& path);
    static bool KeyIsThere(const std::wstring& path);

    std::vector<Place> m_vecPlace;
};
