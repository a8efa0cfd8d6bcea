/*
 * Reads a parsed document through pugixml nodes without changing it. FindChild moves a child
 * position forward with NextElement, and ChildData joins that child's texts with TextOf.
 * XmlDocument's cursor uses these same statics.
 */
#include "XmlElement.h"

#include <cstring>

std::string_view XmlElement::Attrib(const char* name) const {
    return m_element.attribute(name).value();
}

bool XmlElement::FindChild(const char* name) {
    const pugi::xml_node found =
        NextElement(m_child ? m_child.next_sibling() : m_element.first_child(), name);
    if (!found) return false;
    m_child = found;
    return true;
}

std::string_view XmlElement::ChildData(std::string& joined) const {
    return TextOf(m_child, joined);
}

bool XmlElement::ChildDataIsWhole() const {
    // m_wholeTexts comes from XmlDocument::ChildElements and is true when the document kept its
    // white space.
    if (m_wholeTexts) return true;
    // White space is dropped only where it has a sibling, and a sibling is never dropped
    // with it: a lone text, or nothing, is the whole text.
    const pugi::xml_node only = m_child.first_child();
    return !only || (only.type() == pugi::node_pcdata && !only.next_sibling());
}

// Example: text "a", element b, CDATA "c" give first = "a", then joined = "ac", and a view of
// joined is returned. A lone text is viewed in the document and joined is left untouched.
std::string_view XmlElement::TextOf(pugi::xml_node element, std::string& joined) {
    pugi::xml_node first;
    bool several = false;
    for (pugi::xml_node node = element.first_child(); node; node = node.next_sibling()) {
        if (node.type() != pugi::node_pcdata && node.type() != pugi::node_cdata) continue;
        if (!first) {
            first = node;
            continue;
        }
        if (!several) joined = first.value();
        several = true;
        joined += node.value();
    }
    if (several) return joined;
    return first ? first.value() : "";
}

pugi::xml_node XmlElement::NextElement(pugi::xml_node from, const char* name) {
    for (pugi::xml_node node = from; node; node = node.next_sibling()) {
        // An empty name matches the first element, skipping text, comments and other node kinds.
        if (node.type() == pugi::node_element && (*name == 0 || std::strcmp(name, node.name()) == 0))
            return node;
    }
    return pugi::xml_node();
}
