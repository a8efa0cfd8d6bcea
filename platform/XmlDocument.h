#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

#include "XmlElement.h"

// An XML document with a cursor, the way every XML file of both programs is read and
// written. The cursor has three places: the parent element, the main position (an element
// among the parent's children) and the child position (an element among the main
// position's children).
//
// Searches go forward only: FindElem looks among the parent's children after the main
// position, FindChildElem among the main position's children after the child position.
// A name of "" matches any element. A search that finds nothing leaves every position as
// it was, so the next search still starts from the same place.
//
// A loaded document keeps everything it held (declaration, comments, white space,
// attribute order), and saving it again changes only what was edited.
class XmlDocument {
  public:
    XmlDocument();
    // The cursor points into the document, so a document is neither copied nor moved.
    XmlDocument(const XmlDocument&) = delete;
    XmlDocument& operator=(const XmlDocument&) = delete;

    // What a load keeps of the white space between elements. Kept: everything, as a
    // document to be saved again must. Dropped: for reading only; the document cannot be
    // saved, and an element's text is whole only where XmlElement::ChildDataIsWhole says so.
    enum class Spacing { Kept, Dropped };

    // Reads and parses a file (UTF-8, UTF-16 or UTF-32 by its byte-order mark, or GBK when
    // its declaration says so). False when it is missing, unreadable or not XML; the
    // document is then empty.
    bool Load(const std::filesystem::path& path, Spacing spacing = Spacing::Kept);
    // Parses text. False when it is not XML; the document is then empty.
    bool SetDoc(std::wstring_view text);
    bool SetDocUtf8(std::string_view bytes);

    // The whole document as UTF-8, and saved whole through a temporary file. A document
    // built from scratch is written without an XML declaration.
    std::string ToUtf8() const;
    bool Save(const std::filesystem::path& path) const;

    // Back to the document level, before its first element.
    void ResetPos();

    bool FindElem(std::wstring_view name = {});
    bool FindChildElem(std::wstring_view name = {});
    // The same with a UTF-8 name, for readers of large files.
    bool FindElem(const char* name);
    bool FindChildElem(const char* name);
    // The child position becomes the main position (none when there is no child position,
    // so a following FindElem starts at the first child).
    bool IntoElem();
    // The parent becomes the main position again; the element left becomes the child position.
    bool OutOfElem();

    std::wstring GetTagName() const;
    std::wstring GetData() const;
    std::wstring GetChildData() const;
    std::wstring GetAttrib(std::wstring_view name) const;
    std::wstring GetChildAttrib(std::wstring_view name) const;
    bool HasChildElem() const;
    // The document's own UTF-8, valid until the document changes; the child's texts are
    // joined in `joined` when it holds several.
    std::string_view GetChildAttribUtf8(const char* name) const;
    std::string_view GetChildDataUtf8(std::string& joined) const;
    // The main position's child elements of that name ("" for any), in document order, each
    // to be read on its own.
    std::vector<XmlElement> ChildElements(const char* name) const;

    // Replaces the text of an element that holds no elements.
    bool SetData(std::wstring_view text);
    bool SetChildData(std::wstring_view text);
    // Changes an attribute in place, or appends it after the existing ones.
    bool SetAttrib(std::wstring_view name, std::wstring_view value);
    bool SetChildAttrib(std::wstring_view name, std::wstring_view value);
    bool SetChildAttribUtf8(const char* name, std::string_view value);

    // Appends an element after the parent's last child and makes it the main position.
    // At the document level only when the document has no element yet.
    bool AddElem(std::wstring_view name, std::wstring_view data = {});
    // Appends an element as the main position's last child and makes it the child position.
    bool AddChildElem(std::wstring_view name, std::wstring_view data = {});
    bool AddChildElemUtf8(const char* name, std::string_view data);
    // Removes the element at the child position; the next FindChildElem continues after it.
    bool RemoveChildElem();

  private:
    // Parses m_text where it lies; the document points into it.
    bool Parse(pugi::xml_encoding encoding);
    void Print(pugi::xml_writer& writer) const;
    static bool SetText(pugi::xml_node element, std::string_view utf8);

    std::string m_text;
    pugi::xml_document m_document;
    pugi::xml_node m_parent;
    pugi::xml_node m_main;
    pugi::xml_node m_child;
    Spacing m_spacing = Spacing::Kept;
    bool m_loaded = false;
    bool m_hadByteOrderMark = false;
    std::string m_lineEnd;
    bool m_endsWithLineEnd = false;
};
