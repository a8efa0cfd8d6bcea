/*
 * Wraps a pugixml document parsed in place from an owned byte buffer, and moves a three-level
 * cursor of nodes (parent, main, child) over it. Loading makes the text UTF-8, converting files
 * that declare a GBK-family encoding and have no UTF-8 byte-order mark. It also notes the
 * byte-order mark and the line-end style before parsing. Saving prints the top-level nodes back
 * with those line ends through a buffered atomic file. Edits reuse the indentation of neighbouring
 * white-space text nodes, so a document loaded with Spacing::Kept keeps its layout.
 */
#include "XmlDocument.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <optional>

#include "AtomicFile.h"
#include "Files.h"
#include "TextCodec.h"
#include "XmlElement.h"

namespace {

// Everything is kept, white space and line ends included, so that a document saved again
// differs from the file only where it was edited.
constexpr unsigned kParseOptions =
    (pugi::parse_full | pugi::parse_ws_pcdata) & ~static_cast<unsigned>(pugi::parse_eol);
// For reading only: white space between elements is left out, which makes the document
// quicker to read and smaller; a text that stands alone in its element keeps its spaces.
constexpr unsigned kReadingParseOptions =
    (pugi::parse_full | pugi::parse_ws_pcdata_single) & ~static_cast<unsigned>(pugi::parse_eol);

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string Utf8(std::wstring_view text) {
    return TextCodec::WideToUtf8(text);
}
std::wstring Wide(const char* text) {
    return TextCodec::Utf8ToWide(text);
}

// Texts end at a zero character, as they always did as C strings.
std::string_view UpToZero(std::string_view text) {
    return text.substr(0, text.find('\0'));
}

bool IsText(pugi::xml_node node) {
    return node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata;
}

// An empty text node also counts, because all_of over no characters is true; CDATA never counts.
bool IsWhiteSpaceText(pugi::xml_node node) {
    if (node.type() != pugi::node_pcdata) return false;
    std::string_view value = node.value();
    return std::all_of(value.begin(), value.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}

// Each character passes through unsigned char because tolower on a negative char value is
// undefined.
std::string Lower(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return lower;
}

// The encoding named by the declaration of an 8-bit document, lower-cased; "" when none.
std::string DeclaredEncoding(std::string_view bytes) {
    // Example: from <?xml version="1.0" encoding='GB2312'?> the declaration is cut at ?>, the
    // first quote after encoding is ', the next ' closes it, and the result is gb2312. Without ?>
    // the search runs over the whole text.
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
pugi::xml_node AppendElement(pugi::xml_node parent, const char* name) {
    pugi::xml_node last = parent.last_child();
    // Example: the children are white space "\n\t", <a>, "\n". The last node is white space after
    // an element that has white space before it, so a copy of "\n\t" and then the new element go
    // before the final "\n".
    if (IsWhiteSpaceText(last)) {
        pugi::xml_node previous = last.previous_sibling();
        pugi::xml_node indent = previous ? previous.previous_sibling() : pugi::xml_node();
        if (previous.type() == pugi::node_element && IsWhiteSpaceText(indent)) {
            parent.insert_copy_before(indent, last);
            return parent.insert_child_before(name, last);
        }
    }
    // With no trailing white space, or no indented element before it (as in an empty or newly
    // built parent), the element is simply appended.
    return parent.append_child(name);
}

}  // namespace

XmlDocument::XmlDocument() {
    ResetPos();
}

bool XmlDocument::Load(const std::filesystem::path& path, Spacing spacing) {
    // The old nodes point into m_text, so they are dropped before m_text is replaced.
    m_document.reset();
    m_spacing = spacing;
    std::optional<std::string> bytes = Files::ReadWholeFile(path);
    // A missing or unreadable file still goes through Parse on empty text, which fails and leaves
    // the document empty with the cursor reset.
    if (!bytes) {
        m_text.clear();
        return Parse(pugi::encoding_utf8);
    }
    m_text = std::move(*bytes);
    // After conversion the declaration still names GBK until Parse rewrites it.
    if (!m_text.starts_with(kByteOrderMark) && IsChineseEncoding(DeclaredEncoding(m_text)))
        m_text = TextCodec::GbkToUtf8(m_text);
    // encoding_auto lets pugixml pick UTF-16 or UTF-32 from a byte-order mark.
    return Parse(pugi::encoding_auto);
}

bool XmlDocument::SetDoc(std::wstring_view text) {
    m_document.reset();
    m_spacing = Spacing::Kept;
    m_text = Utf8(text);
    return Parse(pugi::encoding_utf8);
}

bool XmlDocument::SetDocUtf8(std::string_view bytes) {
    m_document.reset();
    m_spacing = Spacing::Kept;
    m_text = bytes;
    return Parse(pugi::encoding_utf8);
}

bool XmlDocument::Parse(pugi::xml_encoding encoding) {
    m_hadByteOrderMark = m_text.starts_with(kByteOrderMark);
    // A UTF-8 byte-order mark is kept out of the parser's view; Print writes it back from
    // m_hadByteOrderMark.
    const size_t start = m_hadByteOrderMark ? kByteOrderMark.size() : 0;
    const std::string_view bytes = std::string_view(m_text).substr(start);
    // Looked at before the parser writes into the text.
    m_lineEnd = bytes.find("\r\n") != std::string_view::npos ? "\r\n"
                : bytes.find('\n') != std::string_view::npos ? "\n"
                                                             : "";
    // Any CRLF in the text chooses "\r\n", even if bare "\n" also occurs. A text without any
    // newline gets an empty line end, so Print joins the top-level nodes with nothing and adds no
    // final line end.
    m_endsWithLineEnd = !m_lineEnd.empty() && bytes.ends_with(m_lineEnd);
    // The document is parsed where the text lies: no copy of a large file is made.
    pugi::xml_parse_result result = m_document.load_buffer_inplace(
        m_text.data() + start, bytes.size(),
        m_spacing == Spacing::Kept ? kParseOptions : kReadingParseOptions, encoding);
    // A document without any element is not XML, and a failed parse may leave a part behind.
    m_loaded = result && m_document.document_element();
    // On failure the text is released as well, since nothing points into it any more; Print then
    // takes the unloaded path.
    if (!m_loaded) {
        m_document.reset();
        m_text = std::string();
        m_hadByteOrderMark = false;
    }
    // The text is Unicode now and is saved as UTF-8, so the declaration must say so.
    pugi::xml_node declaration = m_document.first_child();
    // After a failed parse the document is empty and first_child is null, so this step is skipped.
    if (declaration.type() == pugi::node_declaration) {
        pugi::xml_attribute declared = declaration.attribute("encoding");
        if (declared && Lower(declared.value()) != "utf-8") declared.set_value("UTF-8");
    }
    // The old nodes are gone after every parse, so the parent must be pointed at the document
    // again.
    ResetPos();
    return m_loaded;
}

namespace {

// Appends every piece to the caller's string, which must outlive the writer.
class StringWriter : public pugi::xml_writer {
  public:
    explicit StringWriter(std::string& out) : m_out(out) {}
    void write(const void* data, size_t size) override { m_out.append(static_cast<const char*>(data), size); }

  private:
    std::string& m_out;
};

// Straight into the file, in large pieces: a large document is never held twice.
class FileWriter : public pugi::xml_writer {
  public:
    explicit FileWriter(AtomicFile& file) : m_file(file) { m_buffer.reserve(kPiece); }
    void write(const void* data, size_t size) override {
        m_buffer.append(static_cast<const char*>(data), size);
        // Pieces collect until there are at least kPiece bytes, so every write to the file except
        // the last is 256 KiB or more.
        if (m_buffer.size() >= kPiece) Flush();
    }
    // Writes whatever is buffered, which may be nothing, and reports only that write.
    bool Flush() {
        const bool ok = m_file.Write(m_buffer);
        m_buffer.clear();
        return ok;
    }

  private:
    static constexpr size_t kPiece = 256 * 1024;
    AtomicFile& m_file;
    std::string m_buffer;
};

}  // namespace

void XmlDocument::Print(pugi::xml_writer& writer) const {
    // A document never loaded successfully, for example one built with AddElem, is printed
    // indented with tabs and without a declaration.
    if (!m_loaded) {
        m_document.save(writer, "\t", pugi::format_indent | pugi::format_no_declaration, pugi::encoding_utf8);
        return;
    }
    // The parser keeps no text outside the top-level element, so the line ends between the
    // top-level nodes are put back as the file had them.
    if (m_hadByteOrderMark) writer.write(kByteOrderMark.data(), kByteOrderMark.size());
    // Example: a declaration, a comment and a root read from a CRLF file that ends in CRLF print
    // as declaration, CRLF, comment, CRLF, root, CRLF. Inside the root, white space is printed
    // raw, as it was parsed.
    for (pugi::xml_node node = m_document.first_child(); node; node = node.next_sibling()) {
        if (node != m_document.first_child()) writer.write(m_lineEnd.data(), m_lineEnd.size());
        node.print(writer, "", pugi::format_raw, pugi::encoding_utf8);
    }
    if (m_endsWithLineEnd) writer.write(m_lineEnd.data(), m_lineEnd.size());
}

std::string XmlDocument::ToUtf8() const {
    std::string out;
    // Sized from the parsed text plus an eighth, so 8000 bytes reserve 9000; a built document has
    // no text and reserves nothing.
    out.reserve(m_text.size() + m_text.size() / 8);
    StringWriter writer(out);
    Print(writer);
    return out;
}

bool XmlDocument::Save(const std::filesystem::path& path) const {
    // A document without its white space would not be the file it was read from.
    if (m_spacing == Spacing::Dropped) return false;
    AtomicFile file(path);
    FileWriter writer(file);
    Print(writer);
    // The buffered tail is written before Commit, and Commit is reached only when that write
    // succeeded.
    return writer.Flush() && file.Commit();
}

void XmlDocument::ResetPos() {
    // The parent is the document node itself, so FindElem searches the top level and OutOfElem
    // refuses to go higher.
    m_parent = m_document;
    m_main = pugi::xml_node();
    m_child = pugi::xml_node();
}

bool XmlDocument::FindElem(std::wstring_view name) {
    return FindElem(Utf8(name).c_str());
}

bool XmlDocument::FindElem(const char* name) {
    // The search resumes after the main position, or starts at the parent's first child when there
    // is no main position.
    pugi::xml_node found =
        XmlElement::NextElement(m_main ? m_main.next_sibling() : m_parent.first_child(), name);
    if (!found) return false;
    m_main = found;
    // A new main position makes the old child position meaningless, so child searches start over.
    m_child = pugi::xml_node();
    return true;
}

bool XmlDocument::FindChildElem(std::wstring_view name) {
    return FindChildElem(Utf8(name).c_str());
}

bool XmlDocument::FindChildElem(const char* name) {
    // Without a main position there are no children to search.
    if (!m_main) return false;
    pugi::xml_node found =
        XmlElement::NextElement(m_child ? m_child.next_sibling() : m_main.first_child(), name);
    if (!found) return false;
    m_child = found;
    return true;
}

bool XmlDocument::IntoElem() {
    if (!m_main) return false;
    m_parent = m_main;
    // Example: with main <list> and child <item>, IntoElem makes <list> the parent and <item> the
    // main position, so FindChildElem then looks inside <item>.
    m_main = m_child;
    m_child = pugi::xml_node();
    return true;
}

bool XmlDocument::OutOfElem() {
    // m_parent equals the document only at the top level. After IntoElem on the root, OutOfElem
    // makes the root the main position again.
    if (m_parent == m_document) return false;
    m_child = m_main;
    m_main = m_parent;
    m_parent = m_parent.parent();
    return true;
}

namespace {

std::wstring TextOf(pugi::xml_node element) {
    std::string joined;
    // The view may lie in the document or in joined; copying it into a std::string gives Wide a
    // zero-terminated text.
    return Wide(std::string(XmlElement::TextOf(element, joined)).c_str());
}

}  // namespace

std::wstring XmlDocument::GetTagName() const {
    // With no main position, pugixml's empty node yields "", so the result is empty; the attribute
    // and data getters behave the same way.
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

std::string_view XmlDocument::GetChildAttribUtf8(const char* name) const {
    return m_child.attribute(name).value();
}

std::string_view XmlDocument::GetChildDataUtf8(std::string& joined) const {
    return XmlElement::TextOf(m_child, joined);
}

std::vector<XmlElement> XmlDocument::ChildElements(const char* name) const {
    std::vector<XmlElement> elements;
    if (!m_main) return elements;
    for (pugi::xml_node node = XmlElement::NextElement(m_main.first_child(), name); node;
         node = XmlElement::NextElement(node.next_sibling(), name))
        elements.emplace_back(node, m_spacing == Spacing::Kept);
    return elements;
}

bool XmlDocument::HasChildElem() const {
    // With no main position, first_child is null and the answer is false.
    return XmlElement::NextElement(m_main.first_child(), "");
}

bool XmlDocument::SetText(pugi::xml_node element, std::string_view utf8) {
    // Refuses a missing element or one that holds an element, so mixed content is never flattened.
    if (!element || XmlElement::NextElement(element.first_child(), "")) return false;
    // Only text and CDATA nodes are removed; comments and processing instructions stay, and the
    // new text goes before them.
    for (pugi::xml_node node = element.first_child(); node;) {
        pugi::xml_node next = node.next_sibling();
        if (IsText(node)) element.remove_child(node);
        node = next;
    }
    // Empty text leaves the element with no text node at all.
    if (!utf8.empty()) {
        const std::string_view text = UpToZero(utf8);
        element.prepend_child(pugi::node_pcdata).set_value(text.data(), text.size());
    }
    return true;
}

bool XmlDocument::SetData(std::wstring_view text) {
    return SetText(m_main, Utf8(text));
}

bool XmlDocument::SetChildData(std::wstring_view text) {
    return SetText(m_child, Utf8(text));
}

namespace {

bool SetAttribute(pugi::xml_node element, const char* name, std::string_view value) {
    if (!element) return false;
    pugi::xml_attribute attribute = element.attribute(name);
    // An existing attribute keeps its place; a new one goes last.
    if (!attribute) attribute = element.append_attribute(name);
    value = UpToZero(value);
    return attribute.set_value(value.data(), value.size());
}

}  // namespace

bool XmlDocument::SetAttrib(std::wstring_view name, std::wstring_view value) {
    return SetAttribute(m_main, Utf8(name).c_str(), Utf8(value));
}

bool XmlDocument::SetChildAttrib(std::wstring_view name, std::wstring_view value) {
    return SetAttribute(m_child, Utf8(name).c_str(), Utf8(value));
}

bool XmlDocument::SetChildAttribUtf8(const char* name, std::string_view value) {
    return SetAttribute(m_child, name, value);
}

bool XmlDocument::AddElem(std::wstring_view name, std::wstring_view data) {
    // An empty name is refused, as is a second top-level element; below the top level the new
    // element goes under m_parent.
    if (name.empty() || (m_parent == m_document && m_document.document_element())) return false;
    pugi::xml_node element = AppendElement(m_parent, Utf8(name).c_str());
    if (!element) return false;
    // The new element has no children yet, so SetText cannot refuse it here.
    SetText(element, Utf8(data));
    m_main = element;
    m_child = pugi::xml_node();
    return true;
}

bool XmlDocument::AddChildElem(std::wstring_view name, std::wstring_view data) {
    return AddChildElemUtf8(Utf8(name).c_str(), Utf8(data));
}

bool XmlDocument::AddChildElemUtf8(const char* name, std::string_view data) {
    // name must not be null; an empty name, or no main position, is refused.
    if (*name == 0 || !m_main) return false;
    pugi::xml_node element = AppendElement(m_main, name);
    if (!element) return false;
    SetText(element, data);
    m_child = element;
    return true;
}

bool XmlDocument::RemoveChildElem() {
    if (!m_child) return false;
    // The previous element sibling is found before the removal, so the child position can step
    // back to it. With none, it becomes null and the next search starts at the first child.
    pugi::xml_node previous = m_child.previous_sibling();
    while (previous && previous.type() != pugi::node_element) previous = previous.previous_sibling();
    // The white space that indented the element goes with it.
    pugi::xml_node indent = m_child.previous_sibling();
    // The indent goes only when white space also follows. For example, "\n\t", <b>, "\n" loses
    // "\n\t" and <b> but keeps "\n" before the closing tag.
    if (IsWhiteSpaceText(indent) && IsWhiteSpaceText(m_child.next_sibling())) m_main.remove_child(indent);
    m_main.remove_child(m_child);
    m_child = previous;
    return true;
}
