#pragma once

#include <string>
#include <string_view>

#include <pugixml.hpp>

// A read-only place in a parsed XmlDocument: one element, and a child position among its
// children that moves forward only, as XmlDocument's does. Several of them may read one
// document on several threads at once while nothing changes it. Valid while the
// document lives unchanged.
class XmlElement {
  public:
    XmlElement(pugi::xml_node element, bool wholeTexts) : m_element(element), m_wholeTexts(wholeTexts) {}

    std::string_view Attrib(const char* name) const;
    // The next child element of that name after the child found last ("" for any); a
    // search that finds nothing leaves the child position where it was.
    bool FindChild(const char* name);
    // The child's texts in UTF-8, joined in `joined` when it holds several.
    std::string_view ChildData(std::string& joined) const;
    // False when the document dropped white space that may have belonged to this text.
    bool ChildDataIsWhole() const;

    // The texts of an element joined (the one text itself where there is only one).
    static std::string_view TextOf(pugi::xml_node element, std::string& joined);
    // The first element of that name ("" for any) from `from` on among its siblings.
    static pugi::xml_node NextElement(pugi::xml_node from, const char* name);

  private:
    pugi::xml_node m_element;
    pugi::xml_node m_child;
    bool m_wholeTexts;
};
