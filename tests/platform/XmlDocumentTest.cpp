/*
 * Drives XmlDocument through its cursor and its edits with in-memory documents and temporary
 * files. Navigation follows a main position and a child position: FindElem and FindChildElem only
 * search forward, IntoElem and OutOfElem move between levels, and a failed search leaves both
 * positions alone. Loaded documents keep their bytes, so saving changes only what was edited. Bad
 * input leaves an empty document. XmlElement copies read children on their own cursors, and a
 * document read with Spacing::Dropped tells which texts are whole and refuses to save.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "TempFolder.h"
#include "platform/XmlDocument.h"

namespace {

// Two games around a note element, so a search by name has to skip another element, and the first
// game's children come in a known order.
const wchar_t kGame[] =
    L"<gamelist><game id=\"7\" name=\"a\" srcname=\"b\">"
    L"<cominfo>x##</cominfo><intro>i</intro><playskill>p</playskill><laststate>3</laststate>"
    L"</game><note/><game id=\"8\"/></gamelist>";

// One step of the cursor and what it must answer; data is the main or child element's
// text or attribute after the step, as named by `read`.
struct Step {
    const char* what;
    std::function<bool(XmlDocument&)> action;
    bool result;
    std::function<std::wstring(const XmlDocument&)> read;
    std::wstring expected;
};

// Readers for Step::read that look at the cursor's state after each action.
std::wstring ChildData(const XmlDocument& doc) {
    return doc.GetChildData();
}
std::wstring Tag(const XmlDocument& doc) {
    return doc.GetTagName();
}
std::wstring ChildId(const XmlDocument& doc) {
    return doc.GetChildAttrib(L"id");
}

TEST(XmlDocument, CursorSearchesForwardAndAFailedSearchLeavesThePosition) {
    XmlDocument doc;
    ASSERT_TRUE(doc.SetDoc(kGame));
    // The steps share one document in order, so each expectation depends on every step before it.
    const Step steps[] = {
        {"child search before any main position", [](auto& d) { return d.FindChildElem(L"game"); }, false,
         Tag, L""},
        {"top-level element", [](auto& d) { return d.FindElem(L"gamelist"); }, true, Tag, L"gamelist"},
        {"no second top-level element", [](auto& d) { return d.FindElem(); }, false, Tag, L"gamelist"},
        {"first game", [](auto& d) { return d.FindChildElem(L"game"); }, true, ChildId, L"7"},
        {"into the game", [](auto& d) { return d.IntoElem(); }, true, Tag, L"game"},
        {"cominfo", [](auto& d) { return d.FindChildElem(L"cominfo"); }, true, ChildData, L"x##"},
        {"missing child fails", [](auto& d) { return d.FindChildElem(L"detailintro"); }, false, ChildData,
         L"x##"},
        {"next child still found", [](auto& d) { return d.FindChildElem(L"playskill"); }, true, ChildData,
         L"p"},
        {"a child before the last found is not seen", [](auto& d) { return d.FindChildElem(L"intro"); },
         false, ChildData, L"p"},
        {"any element after it", [](auto& d) { return d.FindChildElem(); }, true, ChildData, L"3"},
        {"out of the game", [](auto& d) { return d.OutOfElem(); }, true, ChildId, L"7"},
        {"next game skips other elements", [](auto& d) { return d.FindChildElem(L"game"); }, true, ChildId,
         L"8"},
        {"no third game", [](auto& d) { return d.FindChildElem(L"game"); }, false, ChildId, L"8"},
        {"not out of the top level", [](auto& d) { return d.OutOfElem(); }, false, Tag, L"gamelist"},
    };
    for (const Step& step : steps) {
        // Names the failing step, since the whole table runs as one test.
        SCOPED_TRACE(step.what);
        EXPECT_EQ(step.action(doc), step.result);
        EXPECT_EQ(step.read(doc), step.expected);
    }
}

TEST(XmlDocument, IntoWithoutChildStartsAtFirstElementAndDataIsReadWhole) {
    XmlDocument doc;
    // A comment before the first child, and text split by CDATA and an entity, show that comments
    // are skipped and text is joined and unescaped.
    ASSERT_TRUE(doc.SetDoc(L"<set><!-- c --><a value=\"1\">x<![CDATA[<y>]]>&amp;z</a><b/></set>"));
    ASSERT_TRUE(doc.FindElem());
    EXPECT_TRUE(doc.HasChildElem());
    ASSERT_TRUE(doc.IntoElem());
    ASSERT_TRUE(doc.FindElem(L"a"));
    EXPECT_EQ(doc.GetAttrib(L"value"), L"1");
    EXPECT_EQ(doc.GetAttrib(L"missing"), L"");
    EXPECT_EQ(doc.GetData(), L"x<y>&z");
    EXPECT_FALSE(doc.HasChildElem());
    ASSERT_TRUE(doc.FindElem(L"b"));
    EXPECT_EQ(doc.GetData(), L"");
}

TEST(XmlDocument, BuiltDocumentHasNoDeclarationAndKeepsAttributeOrder) {
    XmlDocument doc;
    ASSERT_TRUE(doc.AddElem(L"downlog"));
    // The second top-level AddElem fails, so the main position stays on the first.
    EXPECT_FALSE(doc.AddElem(L"second")) << "a document has one top-level element";
    ASSERT_TRUE(doc.AddChildElem(L"log"));
    ASSERT_TRUE(doc.SetChildAttrib(L"id", L"100"));
    ASSERT_TRUE(doc.SetChildAttrib(L"dawndate", L"2024-1-2 3:04:05"));
    ASSERT_TRUE(doc.AddChildElem(L"log"));
    ASSERT_TRUE(doc.SetChildAttrib(L"id", L"99"));
    // IntoElem after AddChildElem makes the last added log the main position, so the next children
    // go under it.
    ASSERT_TRUE(doc.IntoElem());
    ASSERT_TRUE(doc.AddChildElem(L"note", L"中文 & <b>"));
    ASSERT_TRUE(doc.AddChildElem(L"empty"));
    // Built output indents with tabs, ends each line with a newline, writes empty elements as
    // "<name />" and escapes '&', '<' and '>' in text.
    EXPECT_EQ(doc.ToUtf8(),
              "<downlog>\n"
              "\t<log id=\"100\" dawndate=\"2024-1-2 3:04:05\" />\n"
              "\t<log id=\"99\">\n"
              "\t\t<note>\xE4\xB8\xAD\xE6\x96\x87 &amp; &lt;b&gt;</note>\n"
              "\t\t<empty />\n"
              "\t</log>\n"
              "</downlog>\n");
}

TEST(XmlDocument, LoadedDocumentSavedAgainChangesOnlyWhatWasEdited) {
    const std::string original =
        "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
        "<!-- catalogue -->\r\n"
        "<gamelist>\r\n"
        "  <game z=\"1\" a=\"2\">\r\n"
        "    <laststate>1</laststate>\r\n"
        "  </game>\r\n"
        "  <game z=\"2\">\r\n"
        "    <icopic>ico\\2.jpg</icopic>\r\n"
        "  </game>\r\n"
        "</gamelist>\r\n";
    TempFolder temp;
    XmlDocument doc;
    ASSERT_TRUE(doc.Load(temp.Write("gamelist.xml", original)));
    // An unedited load saves byte for byte, keeping the byte-order mark, declaration, comment,
    // CRLF line ends and attribute order.
    EXPECT_EQ(doc.ToUtf8(), original);

    ASSERT_TRUE(doc.FindElem(L"gamelist"));
    ASSERT_TRUE(doc.FindChildElem(L"game"));
    ASSERT_TRUE(doc.IntoElem());
    ASSERT_TRUE(doc.FindChildElem(L"laststate"));
    ASSERT_TRUE(doc.SetChildData(L"3"));
    ASSERT_TRUE(doc.OutOfElem());
    ASSERT_TRUE(doc.FindChildElem(L"game"));
    ASSERT_TRUE(doc.IntoElem());
    // The added child gets the indentation and CRLF of its siblings, as the expected text below
    // shows.
    ASSERT_TRUE(doc.AddChildElem(L"laststate", L"0"));
    ASSERT_TRUE(doc.Save(temp.Path() / "gamelist.xml"));

    // The edited file is the original with just these two changes.
    std::string edited = original;
    edited.replace(edited.find("1</laststate>"), 1, "3");
    edited.insert(edited.find("  </game>\r\n</gamelist>"), "    <laststate>0</laststate>\r\n");
    EXPECT_EQ(temp.Read("gamelist.xml"), edited);
}

TEST(XmlDocument, SetDataRefusesAnElementWithElements) {
    XmlDocument doc;
    ASSERT_TRUE(doc.SetDoc(L"<a><b>old</b></a>"));
    ASSERT_TRUE(doc.FindElem());
    // Text cannot be set on an element that holds elements, so this leaves the document unchanged.
    EXPECT_FALSE(doc.SetData(L"x"));
    ASSERT_TRUE(doc.FindChildElem(L"b"));
    // Emptying a child's text collapses it to "<b/>" with no space, unlike a newly built empty
    // element.
    EXPECT_TRUE(doc.SetChildData(L""));
    EXPECT_EQ(doc.ToUtf8(), "<a><b/></a>");
}

TEST(XmlDocument, RemovedChildLetsTheSearchContinueAfterIt) {
    XmlDocument doc;
    ASSERT_TRUE(doc.SetDoc(L"<root>\n\t<File n=\"1\"/>\n\t<File n=\"2\"/>\n\t<File n=\"3\"/>\n</root>"));
    ASSERT_TRUE(doc.FindElem(L"root"));
    std::wstring seen;
    // After RemoveChildElem the next search continues from where the removed child was, so every
    // File is still visited once.
    while (doc.FindChildElem(L"File")) {
        seen += doc.GetChildAttrib(L"n");
        if (doc.GetChildAttrib(L"n") != L"3") {
            ASSERT_TRUE(doc.RemoveChildElem());
        }
    }
    EXPECT_EQ(seen, L"123");
    // Removing a child also removes the whitespace before it, so the remaining lines stay as they
    // were.
    EXPECT_EQ(doc.ToUtf8(), "<root>\n\t<File n=\"3\"/>\n</root>");
}

TEST(XmlDocument, OtherEncodingsAreReadAndSavedAsUtf8) {
    TempFolder temp;
    XmlDocument doc;
    // A UTF-16 file with its byte-order mark is read, and saving writes UTF-8 with no mark.
    ASSERT_TRUE(doc.Load(temp.Write("utf16.xml", std::string("\xFF\xFE<\0a\0/\0>\0", 10))));
    ASSERT_TRUE(doc.FindElem(L"a"));
    EXPECT_EQ(doc.ToUtf8(), "<a/>");
    ASSERT_TRUE(
        doc.Load(temp.Write("list.xml", "<?xml version=\"1.0\" encoding=\"GB2312\"?><a n=\"\xD6\xD0\"/>")));
    ASSERT_TRUE(doc.FindElem(L"a"));
    EXPECT_EQ(doc.GetAttrib(L"n"), L"中");
    // The declaration's encoding is rewritten to UTF-8 to match the bytes that are written.
    EXPECT_EQ(doc.ToUtf8(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a n=\"\xE4\xB8\xAD\"/>");
}

TEST(XmlDocument, BadInputIsRefusedAndLeavesAnEmptyDocument) {
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"only a byte-order mark", "\xEF\xBB\xBF"},
        {"only a declaration", "<?xml version=\"1.0\"?>"},
        {"plain text", "not xml at all"},
        {"truncated", "<gamelist><game id=\"1\"><intro>abc"},
        {"mismatched tags", "<a><b></a></b>"},
        {"binary", std::string("\0\x01\x02<\xFF", 5)},
    };
    TempFolder temp;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        XmlDocument doc;
        // Each case starts from a loaded document, to show that a failed load clears it rather
        // than keeping the old one.
        ASSERT_TRUE(doc.SetDoc(L"<old/>"));
        EXPECT_FALSE(doc.Load(temp.Write("bad.xml", c.bytes)));
        EXPECT_FALSE(doc.FindElem());
        EXPECT_EQ(doc.ToUtf8(), "");
        // Parsing the same bytes from memory fails the same way.
        EXPECT_FALSE(doc.SetDocUtf8(c.bytes));
        EXPECT_FALSE(doc.FindElem());
    }
    XmlDocument doc;
    EXPECT_FALSE(doc.Load(temp.Path() / "missing.xml"));
}

TEST(XmlDocument, ByteOrderMarkIsSkippedAndKept) {
    XmlDocument doc;
    ASSERT_TRUE(doc.SetDocUtf8("\xEF\xBB\xBF<gamecls/>"));
    ASSERT_TRUE(doc.FindElem(L"gamecls"));
    EXPECT_EQ(doc.ToUtf8(), "\xEF\xBB\xBF<gamecls/>");
}

// Each XmlElement from ChildElements keeps its own child position, separate from the document's
// cursor and from the others.
TEST(XmlDocument, ElementsAreReadOnTheirOwnEachWithItsChildPosition) {
    XmlDocument doc;
    ASSERT_TRUE(doc.SetDoc(kGame));
    ASSERT_TRUE(doc.FindElem("gamelist"));
    std::vector<XmlElement> games = doc.ChildElements("game");
    ASSERT_EQ(games.size(), 2u);
    // An empty name matches every element: two games and the note.
    EXPECT_EQ(doc.ChildElements("").size(), 3u) << "any element";
    EXPECT_EQ(games[1].Attrib("id"), "8");
    EXPECT_EQ(games[0].Attrib("missing"), "");
    // One string is passed to every ChildData call in this test.
    std::string joined;
    EXPECT_TRUE(games[0].FindChild("intro"));
    EXPECT_EQ(games[0].ChildData(joined), "i");
    EXPECT_FALSE(games[0].FindChild("cominfo")) << "it lies before the child found last";
    EXPECT_EQ(games[0].ChildData(joined), "i") << "the failed search left the position";
    EXPECT_TRUE(games[0].FindChild("laststate"));
    EXPECT_EQ(games[0].ChildData(joined), "3");
    EXPECT_TRUE(games[0].ChildDataIsWhole());
    // The second game has no children, so even a search for any name fails.
    EXPECT_FALSE(games[1].FindChild(""));
    EXPECT_TRUE(doc.FindChildElem("game")) << "the document's own cursor did not move";
    EXPECT_EQ(doc.GetChildAttribUtf8("name"), "a");
}

// Each case is read with spacing kept and with spacing dropped. When spacing is dropped, a text
// split by a comment or read from CDATA is no longer whole, while whitespace-only, plain and empty
// texts still are.
TEST(XmlDocument, ADocumentReadWithoutItsSpacesSaysWhichTextsAreWholeAndIsNotSaved) {
    TempFolder temp;
    const std::string file =
        "<list>\n  <e><t>  </t><u> a <!-- c --> </u><v>x</v><w><![CDATA[c]]></w><x/></e>\n</list>\n";
    temp.Write("list.xml", file);
    for (const XmlDocument::Spacing spacing : {XmlDocument::Spacing::Kept, XmlDocument::Spacing::Dropped}) {
        const bool kept = spacing == XmlDocument::Spacing::Kept;
        SCOPED_TRACE(kept ? "kept" : "dropped");
        XmlDocument doc;
        ASSERT_TRUE(doc.Load(temp.Path() / "list.xml", spacing));
        ASSERT_TRUE(doc.FindElem("list"));
        std::vector<XmlElement> elements = doc.ChildElements("e");
        ASSERT_EQ(elements.size(), 1u);
        XmlElement& e = elements[0];
        std::string joined;
        const struct {
            const char* child;
            std::string_view whole;  // what the text is, read whole
            bool wholeWhenDropped;
        } cases[] = {
            {"t", "  ", true}, {"u", " a  ", false}, {"v", "x", true}, {"w", "c", false}, {"x", "", true}};
        for (const auto& c : cases) {
            ASSERT_TRUE(e.FindChild(c.child)) << c.child;
            EXPECT_EQ(e.ChildDataIsWhole(), kept || c.wholeWhenDropped) << c.child;
            if (e.ChildDataIsWhole()) {
                EXPECT_EQ(e.ChildData(joined), c.whole) << c.child;
            }
        }
        // A document read with spacing dropped cannot be saved, and Save says so. A kept one saves
        // unchanged.
        EXPECT_EQ(doc.Save(temp.Path() / "again.xml"), kept);
        if (kept) {
            EXPECT_EQ(temp.Read("again.xml"), file);
        }
    }
}

TEST(XmlDocument, SaveFailureIsReported) {
    TempFolder temp;
    XmlDocument doc;
    ASSERT_TRUE(doc.AddElem(L"set"));
    // Save does not create a missing folder and reports the failure.
    EXPECT_FALSE(doc.Save(temp.Path() / "missing-folder" / "set.xml"));
    EXPECT_TRUE(doc.Save(temp.Path() / "set.xml"));
    // A built document ends with a newline.
    EXPECT_EQ(temp.Read("set.xml"), "<set />\n");
}

}  // namespace
