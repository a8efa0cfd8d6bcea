#include "XmlDocument.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <sstream>

#include "Files.h"
#include "TextCodec.h"

namespace {

// Everything is kept, white space and line ends included, so that a document saved again
// differs from the file only where it was edited.
constexpr unsigned kParseOptions =
    (pugi::parse_full | pugi::parse_ws_pcdata) & ~static_cast<unsigned>(pugi::parse_eol);

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string Utf8(std::wstring_view text) {
    return TextCodec::WideToUtf8(text);
}
std::wstring Wide(const char* text) {
    return TextCodec::Utf8ToWide(text);
}

bool IsText(pugi::xml_node node) {
    return node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata;
}

bool IsWhiteSpaceText(pugi::xml_node node) {
    if (node.type() != pugi::node_pcdata) return false;
    std::string_view value = node.value();
    return std::all_of(value.begin(), value.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}

std::string Lower(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return lower;
}

// The encoding named by the declaration of an 8-bit document, lower-cased; "" when none.
std::string DeclaredEncoding(std::string_view bytes) {
    if (!bytes.starts_with("<?xml")) return {};
    std::string_view declaration = bytes.substr(0, bytes.find("?>"));
    size_t at = declaration.find("encoding");
    if (at == std::string_view::npos) return {};
    size_t open = declaration.find_first_of("\"'", at);
    if (open == std::string_view::npos) return {};
    size_t close = declaration.find(declaration[open], open + 1);
    if (close == std::string_view::npos) return {};
    return Lower(declaration.substr(open + 1, close - open - 1));
}

bool IsChineseEncoding(const std::string& encoding) {
    return encoding == "gbk" || encoding == "gb2312" || encoding == "gb18030" || encoding == "cp936";
}

// Appends an element as the last child. In an indented document the new element gets the
// indentation of its previous sibling and goes before the closing white space.
pugi::xml_node AppendElement(pugi::xml_node parent, const std::string& name) {
    pugi::xml_node last = parent.last_child();
    if (IsWhiteSpaceText(last)) {
        pugi::xml_node previous = last.previous_sibling();
        pugi::xml_node indent = previous ? previous.previous_sibling() : pugi::xml_node();
        if (previous.type() == pugi::node_element && IsWhiteSpaceText(indent)) {
            parent.insert_copy_before(indent, last);
            return parent.insert_child_before(name.c_str(), last);
        }
    }
    return parent.append_child(name.c_str());
}

}  // namespace

XmlDocument::XmlDocument() {
    ResetPos();
}

bool XmlDocument::Load(const std::filesystem::path& path) {
    std::optional<std::string> bytes = Files::ReadWholeFile(path);
    if (!bytes) {
        Parse({}, pugi::encoding_utf8);
        return false;
    }
    if (!bytes->starts_with(kByteOrderMark) && IsChineseEncoding(DeclaredEncoding(*bytes)))
        *bytes = TextCodec::GbkToUtf8(*bytes);
    return Parse(std::move(*bytes), pugi::encoding_auto);
}

bool XmlDocument::SetDoc(std::wstring_view text) {
    return Parse(Utf8(text), pugi::encoding_utf8);
}

bool XmlDocument::SetDocUtf8(std::string_view bytes) {
    return Parse(std::string(bytes), pugi::encoding_utf8);
}

bool XmlDocument::Parse(std::string bytes, pugi::xml_encoding encoding) {
    m_hadByteOrderMark = bytes.starts_with(kByteOrderMark);
    if (m_hadByteOrderMark) bytes.erase(0, kByteOrderMark.size());
    pugi::xml_parse_result result =
        m_document.load_buffer(bytes.data(), bytes.size(), kParseOptions, encoding);
    // A document without any element is not XML, and a failed parse may leave a part behind.
    m_loaded = result && m_document.document_element();
    if (!m_loaded) {
        m_document.reset();
        m_hadByteOrderMark = false;
    }
    m_lineEnd = bytes.find("\r\n") != std::string::npos ? "\r\n"
                : bytes.find('\n') != std::string::npos ? "\n"
                                                        : "";
    m_endsWithLineEnd = !m_lineEnd.empty() && bytes.ends_with(m_lineEnd);
    // The text is Unicode now and is saved as UTF-8, so the declaration must say so.
    pugi::xml_node declaration = m_document.first_child();
    if (declaration.type() == pugi::node_declaration) {
        pugi::xml_attribute declared = declaration.attribute("encoding");
        if (declared && Lower(declared.value()) != "utf-8") declared.set_value("UTF-8");
    }
    ResetPos();
    return m_loaded;
}

std::string XmlDocument::ToUtf8() const {
    std::ostringstream out;
    if (!m_loaded) {
        m_document.save(out, "\t", pugi::format_indent | pugi::format_no_declaration, pugi::encoding_utf8);
        return out.str();
    }
    // The parser keeps no text outside the top-level element, so the line ends between the
    // top-level nodes are put back as the file had them.
    if (m_hadByteOrderMark) out << kByteOrderMark;
    for (pugi::xml_node node = m_document.first_child(); node; node = node.next_sibling()) {
        if (node != m_document.first_child()) out << m_lineEnd;
        node.print(out, "", pugi::format_raw, pugi::encoding_utf8);
    }
    if (m_endsWithLineEnd) out << m_lineEnd;
    return out.str();
}

bool XmlDocument::Save(const std::filesystem::path& path) const {
    return Files::WriteFileAtomically(path, ToUtf8());
}

void XmlDocument::ResetPos() {
    m_parent = m_document;
    m_main = pugi::xml_node();
    m_child = pugi::xml_node();
}

pugi::xml_node XmlDocument::NextElement(pugi::xml_node from, const std::string& name) {
    for (pugi::xml_node node = from; node; node = node.next_sibling()) {
        if (node.type() == pugi::node_element && (name.empty() || name == node.name())) return node;
    }
    return pugi::xml_node();
}

bool XmlDocument::FindElem(std::wstring_view name) {
    pugi::xml_node found = NextElement(m_main ? m_main.next_sibling() : m_parent.first_child(), Utf8(name));
    if (!found) return false;
    m_main = found;
    m_child = pugi::xml_node();
    return true;
}

bool XmlDocument::FindChildElem(std::wstring_view name) {
    if (!m_main) return false;
    pugi::xml_node found = NextElement(m_child ? m_child.next_sibling() : m_main.first_child(), Utf8(name));
    if (!found) return false;
    m_child = found;
    return true;
}

bool XmlDocument::IntoElem() {
    if (!m_main) return false;
    m_parent = m_main;
    m_main = m_child;
    m_child = pugi::xml_node();
    return true;
}

bool XmlDocument::OutOfElem() {
    if (m_parent == m_document) return false;
    m_child = m_main;
    m_main = m_parent;
    m_parent = m_parent.parent();
    return true;
}

namespace {

std::wstring TextOf(pugi::xml_node element) {
    std::string text;
    for (pugi::xml_node node = element.first_child(); node; node = node.next_sibling()) {
        if (IsText(node)) text += node.value();
    }
    return Wide(text.c_str());
}

}  // namespace

std::wstring XmlDocument::GetTagName() const {
    return Wide(m_main.name());
}

std::wstring XmlDocument::GetData() const {
    return TextOf(m_main);
}

std::wstring XmlDocument::GetChildData() const {
    return TextOf(m_child);
}

std::wstring XmlDocument::GetAttrib(std::wstring_view name) const {
    return Wide(m_main.attribute(Utf8(name).c_str()).value());
}

std::wstring XmlDocument::GetChildAttrib(std::wstring_view name) const {
    return Wide(m_child.attribute(Utf8(name).c_str()).value());
}

bool XmlDocument::HasChildElem() const {
    return NextElement(m_main.first_child(), {});
}

bool XmlDocument::SetText(pugi::xml_node element, std::wstring_view text) {
    if (!element || NextElement(element.first_child(), {})) return false;
    for (pugi::xml_node node = element.first_child(); node;) {
        pugi::xml_node next = node.next_sibling();
        if (IsText(node)) element.remove_child(node);
        node = next;
    }
    if (!text.empty()) element.prepend_child(pugi::node_pcdata).set_value(Utf8(text).c_str());
    return true;
}

bool XmlDocument::SetData(std::wstring_view text) {
    return SetText(m_main, text);
}

bool XmlDocument::SetChildData(std::wstring_view text) {
    return SetText(m_child, text);
}

namespace {

bool SetAttribute(pugi::xml_node element, std::wstring_view name, std::wstring_view value) {
    if (!element) return false;
    std::string key = Utf8(name);
    pugi::xml_attribute attribute = element.attribute(key.c_str());
    if (!attribute) attribute = element.append_attribute(key.c_str());
    return attribute.set_value(Utf8(value).c_str());
}

}  // namespace

bool XmlDocument::SetAttrib(std::wstring_view name, std::wstring_view value) {
    return SetAttribute(m_main, name, value);
}

bool XmlDocument::SetChildAttrib(std::wstring_view name, std::wstring_view value) {
    return SetAttribute(m_child, name, value);
}

bool XmlDocument::AddElem(std::wstring_view name, std::wstring_view data) {
    if (name.empty() || (m_parent == m_document && m_document.document_element())) return false;
    pugi::xml_node element = AppendElement(m_parent, Utf8(name));
    if (!element) return false;
    SetText(element, data);
    m_main = element;
    m_child = pugi::xml_node();
    return true;
}

bool XmlDocument::AddChildElem(std::wstring_view name, std::wstring_view data) {
    if (name.empty() || !m_main) return false;
    pugi::xml_node element = AppendElement(m_main, Utf8(name));
    if (!element) return false;
    SetText(element, data);
    m_child = element;
    return true;
}

bool XmlDocument::RemoveChildElem() {
    if (!m_child) return false;
    pugi::xml_node previous = m_child.previous_sibling();
    while (previous && previous.type() != pugi::node_element) previous = previous.previous_sibling();
    // The white space that indented the element goes with it.
    pugi::xml_node indent = m_child.previous_sibling();
    if (IsWhiteSpaceText(indent) && IsWhiteSpaceText(m_child.next_sibling())) m_main.remove_child(indent);
    m_main.remove_child(m_child);
    m_child = previous;
    return true;
}
