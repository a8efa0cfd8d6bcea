/*
 * Tests reading and writing the game list file and the download log through XmlData and the free
 * load and save functions, each fixture working in a fresh temporary folder. Reading fills a
 * GameMap keyed by the id text, so games iterate in byte-wise id order, and a later record with
 * the same id replaces the earlier one whole. Load stages are checked through a RecordingSink
 * whose handle is passed as the notify window and which keeps the messages sent to it. The exit
 * save writes states into an existing list in place and rewrites DownLog.xml, and several cases
 * check that a file that could not be read is left as it was.
 */
#include <gtest/gtest.h>

#include "RecordingSink.h"
#include "TempFolder.h"
#include "client/core/GameListFiles.h"
#include "client/core/SplashMessages.h"
#include "client/core/XmlData.h"
#include "platform/TextEncoding.h"
#include "platform/XmlDocument.h"

namespace {

// Puts the attribute text verbatim inside the start tag, so tests can give ids that are malformed,
// missing or repeated.
std::string Game(const std::string& attributes, const std::string& children) {
    return "<game " + attributes + ">" + children + "</game>";
}

// Wraps game elements in the gamelist root; a document with any other root gives no games.
std::string GameList(const std::string& games) {
    return "<gamelist>" + games + "</gamelist>";
}

// Reads a game list file from a fresh program folder.
class GameListFile : public ::testing::Test {
  protected:
    // Writes the text as gamelist.xml in the temporary folder and loads it into an empty map, with
    // stage messages going to the recording sink.
    GameMap Read(const std::string& file) {
        m_temp.Write("gamelist.xml", file);
        GameMap games;
        XmlData(m_temp.WideFolder()).LoadGameList(L"gamelist.xml", games, m_splash.Handle());
        return games;
    }
    // Expects exactly one record, id 7 by default; if the count is wrong it returns a default
    // GameInfo so the caller's field checks still run without touching an empty map.
    GameInfo ReadOne(const std::string& children, const std::string& attributes = "id=\"7\"") {
        GameMap games = Read(GameList(Game(attributes, children)));
        EXPECT_EQ(games.size(), 1u);
        return games.empty() ? GameInfo() : games.begin()->second;
    }
    // Keeps only the wParam of each WM_LOAD_STAGE message, in the order the sink received them.
    std::vector<WPARAM> Stages() {
        std::vector<WPARAM> stages;
        for (const Message& m : m_splash.MessagesOf(WM_LOAD_STAGE)) stages.push_back(m.wParam);
        return stages;
    }

    TempFolder m_temp;
    RecordingSink m_splash;
};

TEST_F(GameListFile, ComInfoFillsItsPiecesByTheListRule) {
    // Pieces are taken before each '##', and text after the last separator is dropped, so 'a##b'
    // gives only 'a'. A text with no separator at all fills the first piece whole. At most eleven
    // pieces are kept, so the twelfth in the last case is lost. Positions 4, 6, 7 and 9 (counting
    // from 0) land in sizetext, views, language and updatedate.
    const struct {
        std::string text;
        std::vector<std::string> expected;  // cominfo0 ... cominfo10
    } cases[] = {
        {"abc", {"abc"}},
        {"a##b", {"a"}},
        {"##", {""}},
        {"0##1##2##3##4K##5##6##7##8##2024-1-2##10##",
         {"0", "1", "2", "3", "4K", "5", "6", "7", "8", "2024-1-2", "10"}},
        {"0##1##2##3##4##5##6##7##8##9##10##11##", {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}},
    };
    // The archive download/7.zip, together with laststate 3, makes game 7 read as downloaded. Only
    // then is the eleventh piece kept, so every case can check all eleven pieces.
    m_temp.Write("download/7.zip", "archive");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        GameInfo g = ReadOne("<cominfo>" + c.text + "</cominfo><laststate>3</laststate>");
        std::vector<std::string> pieces{g.cominfo0, g.cominfo1,   g.cominfo2, g.cominfo3,
                                        g.sizetext, g.cominfo5,   g.views,    g.language,
                                        g.cominfo8, g.updatedate, g.cominfo10};
        // Pieces the text does not supply must read empty, so a shorter expectation is padded with
        // empty strings to eleven.
        std::vector<std::string> expected = c.expected;
        expected.resize(pieces.size());
        EXPECT_EQ(pieces, expected);
    }
}

TEST_F(GameListFile, PicListDropsALastPieceWithoutSeparator) {
    // Unlike cominfo, a piclist with no separator gives no pictures at all: only pieces closed by
    // '##' are kept, and '##' alone gives one empty entry.
    const struct {
        std::string text;
        std::vector<std::string> expected;
    } cases[] = {
        {"pic/1.jpg##pic/2.jpg##pic/3.jpg", {"pic/1.jpg", "pic/2.jpg"}},
        {"##", {""}},
        {"pic/1.jpg", {}},
        {"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ReadOne("<piclist>" + c.text + "</piclist>").piclist, c.expected);
    }
}

TEST_F(GameListFile, LastStateIsCorrectedOnReading) {
    // The state comes from the leading number of the laststate text, after spaces, as '2x' and '
    // 1' show, and is then corrected. A 3 stays downloaded only when download/7.zip exists and
    // otherwise becomes paused, and a 4 is trash either way. Numbers out of range, negative or
    // overflowing, and text with no number, read as GS_NONE.
    const struct {
        const char* text;
        bool archive;
        int expected;
    } cases[] = {
        {"5", false, GS_NONE},  {"3", true, GS_DOWNLOADED}, {"3", false, GS_PAUSED},
        {"4", true, GS_TRASH},  {"4", false, GS_TRASH},     {"7", false, GS_NONE},
        {"-1", false, GS_NONE}, {"2x", false, GS_PAUSED},   {" 1", false, GS_DOWNLOADING},
        {"", false, GS_NONE},   {"abc", false, GS_NONE},    {"99999999999", false, GS_NONE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + (c.archive ? " with archive" : ""));
        // The archive is removed first, so a case without it does not see the one written by an
        // earlier case.
        std::filesystem::remove(m_temp.Path() / "download/7.zip");
        if (c.archive) m_temp.Write("download/7.zip", "archive");
        GameInfo g = ReadOne("<cominfo>0##1##2##3##4##5##6##7##8##9##10##</cominfo><laststate>" +
                             std::string(c.text) + "</laststate>");
        EXPECT_EQ(g.state, c.expected);
        // The eleventh cominfo piece survives only for a game that ends up downloaded; in every
        // other state it reads empty.
        EXPECT_EQ(g.cominfo10, c.expected == GS_DOWNLOADED ? "10" : "");
    }
}

TEST_F(GameListFile, OnlyPlainDecimalIdsAreGamesAndALaterGameReplacesAnEarlier) {
    // Only ids ParseGameId accepts make records: 012, a missing id, 0, 65536, -3 and ' 4' are
    // dropped, leaving 12 and 65535, and the second 12 replaces the first.
    GameMap games = Read(GameList(Game("id=\"12\" name=\"first\"", "") + Game("id=\"012\"", "") +
                                  Game("name=\"no id\"", "") + Game("id=\"0\"", "") +
                                  Game("id=\"65536\"", "") + Game("id=\"-3\"", "") + Game("id=\" 4\"", "") +
                                  Game("id=\"65535\"", "") + Game("id=\"12\" name=\"second\"", "")));
    ASSERT_EQ(games.size(), 2u);
    EXPECT_EQ(games["12"].name, "second");
    EXPECT_EQ(games.begin()->first, "12") << "byte-wise order";
    EXPECT_TRUE(games.count("65535"));
}

TEST_F(GameListFile, BadInputIsReadAsFarAsItGoesAndLosesNothingElse) {
    // Every child and piece is filled, so a case shows which fields a defect loses; name is not
    // among the attributes and must read empty.
    const std::string full =
        "<cominfo>c##</cominfo><intro>i</intro><detailintro>d</detailintro>"
        "<playskill>p</playskill><icopic>ico\\7.jpg</icopic><piclist>a##</piclist>";
    // Children are looked up forward in a fixed order, so an icopic written before intro is
    // missed. Unknown attributes and elements are passed over. Text is converted to the local GBK
    // code page, with '?' for a character it cannot hold. A document that does not parse, whether
    // empty, cut to 60 characters or not XML, gives no games, and so does one whose root is not
    // gamelist.
    const struct {
        const char* what;
        std::string file;
        std::string name, intro, icopic;
        size_t games;
    } cases[] = {
        {"unknown elements are passed over",
         GameList("<head/>" +
                  Game("id=\"7\" name=\"n\" extra=\"x\"", "<x/><intro>i</intro><y>z</y><icopic>c</icopic>")),
         "n", "i", "c", 1},
        {"a child out of order is not seen", GameList(Game("id=\"7\"", "<icopic>c</icopic><intro>i</intro>")),
         "", "i", "", 1},
        {"missing attributes read empty", GameList(Game("id=\"7\"", full)), "", "i", "ico\\7.jpg", 1},
        {"character outside GBK becomes ?",
         GameList(Game("id=\"7\" name=\"A&#x1F600;B\"", "<intro>中文</intro>")), "A?B", "\xD6\xD0\xCE\xC4",
         "", 1},
        {"other top-level element: no games", "<games>" + Game("id=\"7\"", full) + "</games>", "", "", "", 0},
        {"truncated", GameList(Game("id=\"7\" name=\"n\"", full)).substr(0, 60), "", "", "", 0},
        {"empty", "", "", "", "", 0},
        {"not XML", "id=7", "", "", "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GameMap games = Read(c.file);
        ASSERT_EQ(games.size(), c.games);
        if (c.games == 0) continue;
        const GameInfo& g = games.begin()->second;
        EXPECT_EQ(g.name, c.name);
        EXPECT_EQ(g.intro, c.intro);
        EXPECT_EQ(g.icopic, c.icopic);
    }
}

TEST_F(GameListFile, ReportsItsStagesToTheNotifyWindow) {
    // A document that parses reports stage 13 and then 14. The second value of 14 is 0 when the
    // root is gamelist and 1 otherwise. Text that does not parse reports nothing.
    const struct {
        const char* what;
        std::string file;
        std::vector<WPARAM> stages;
    } cases[] = {
        {"read", GameList(""), {LoadStageParam(13, 0), LoadStageParam(14, 0)}},
        {"no gamelist root", "<other/>", {LoadStageParam(13, 0), LoadStageParam(14, 1)}},
        {"not XML", "<gamelist>", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_splash.Clear();
        Read(c.file);
        EXPECT_EQ(Stages(), c.stages);
    }
    m_splash.Clear();
    // Game 5 is put in first, so the checks after the two failed loads can show that the map is
    // neither cleared nor added to.
    GameMap games{{"5", GameInfo()}};
    XmlData(m_temp.WideFolder()).LoadGameList(L"missing.xml", games, m_splash.Handle());
    XmlData(m_temp.WideFolder()).LoadGameListText(L"", games, m_splash.Handle());
    EXPECT_EQ(Stages(), std::vector<WPARAM>{});
    EXPECT_EQ(games.size(), 1u) << "the map is left as it was";
}

TEST_F(GameListFile, TextOfTheDaysListIsReadLikeAFile) {
    GameMap games;
    // LoadGameListText parses the given wide text as the list, with the same stage messages and
    // the same conversion to the local code page, which LocalToWide reverses for the check.
    XmlData(m_temp.WideFolder())
        .LoadGameListText(L"<gamelist><game id=\"9\" name=\"体育\"><intro>新</intro></game></gamelist>",
                          games, m_splash.Handle());
    ASSERT_EQ(games.size(), 1u);
    EXPECT_EQ(LocalToWide(games["9"].name), L"体育");
    EXPECT_EQ(LocalToWide(games["9"].intro), L"新");
    EXPECT_EQ(Stages(), (std::vector<WPARAM>{LoadStageParam(13, 0), LoadStageParam(14, 0)}));
}

TEST_F(GameListFile, TextsAreReadWholeWhateverStandsBesideThem) {
    // Text is read whole. Spaces alone and CRLF line ends are kept, references are resolved, a
    // comment is dropped while the spaces on both sides of it stay, CDATA gives its content, and
    // text after a child element is still read. An intro that is absent reads empty.
    const struct {
        const char* what;
        std::string children;
        std::string intro;  // GBK
    } cases[] = {
        {"spaces alone", "<intro>  </intro>", "  "},
        {"line ends as written", "<intro>a\r\nb</intro>", "a\r\nb"},
        {"references", "<intro>&lt;&amp;&#x4E2D;</intro>", "<&\xD6\xD0"},
        {"around a comment", "<intro> a <!-- c --> b </intro>", " a  b "},
        {"spaces around a comment", "<intro>  <!-- c -->\t</intro>", "  \t"},
        {"spaces beside an element", "<intro>x<b/> </intro>", "x "},
        {"spaces around character data", "<intro> <![CDATA[c]]> </intro>", " c "},
        {"empty", "<intro></intro>", ""},
        {"missing", "<detailintro>d</detailintro>", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ReadOne(c.children).intro, c.intro);
    }
}

TEST_F(GameListFile, TextOutsideAsciiAndEmptyFieldsReadAsWritten) {
    // A character outside GBK becomes '?', and the UTF-8 bytes in srcname come out as one local
    // byte. Empty attributes, texts and pieces read empty, with '##' giving one empty picture. A
    // name whose second GBK byte is an ASCII letter is kept byte for byte, and dates are kept as
    // text, 2038-1-20 included.
    const struct {
        const char* what;
        std::string attributes, children;
        std::string name, srcname, cominfo0, updatedate;
        std::vector<std::string> piclist;
    } cases[] = {
        {"Chinese and a character outside GBK",
         "id=\"7\" name=\"中文&#x1F600;\" srcname=\"\xE2\x82\xAC\"",
         "",
         "\xD6\xD0\xCE\xC4?",
         "\x80",
         "",
         "",
         {}},
        {"empty attributes and texts",
         "id=\"7\" name=\"\" srcname=\"\"",
         "<cominfo></cominfo><piclist></piclist>",
         "",
         "",
         "",
         "",
         {}},
        {"empty pieces", "id=\"7\"", "<cominfo>####x##</cominfo><piclist>##</piclist>", "", "", "", "", {""}},
        {"GBK trail bytes and a date",
         "id=\"7\" name=\"乤\"",
         "<cominfo>0##1##2##3##4##5##6##7##8##2038-1-20##</cominfo>",
         "\x81\x61",
         "",
         "0",
         "2038-1-20",
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const GameInfo g = ReadOne(c.children, c.attributes);
        EXPECT_EQ(std::tie(g.name, g.srcname, g.cominfo0, g.updatedate, g.piclist),
                  std::tie(c.name, c.srcname, c.cominfo0, c.updatedate, c.piclist));
    }
}

TEST_F(GameListFile, ALargeCatalogueReadsAsASmallOneDoes) {
    // Enough games to be read in parts: duplicates across the parts, skipped ids and a
    // text that needs its spaces.
    std::string games;
    // Ids 1 to 6000, each with its id in its name and as its first cominfo piece, so any record
    // can be checked against its key.
    for (int id = 1; id <= 6000; ++id)
        games += Game("id=\"" + std::to_string(id) + "\" name=\"第" + std::to_string(id) + "\"",
                      "<cominfo>" + std::to_string(id) + "##</cominfo>");
    // A second game 7 with no children, an id '0x' that is no game, and a second 5999 whose intro
    // is a comment with one space on each side.
    games += Game("id=\"7\" name=\"last seven\"", "") + Game("id=\"0x\"", "") +
             Game("id=\"5999\"", "<intro> <!-- c --> </intro>");
    m_splash.Clear();
    const GameMap read = Read(GameList(games));
    ASSERT_EQ(read.size(), 6000u);
    EXPECT_EQ(read.at("7").name, "last seven");
    // The later 7 replaces the earlier record whole, so its first piece is empty rather than kept
    // from the first record.
    EXPECT_EQ(read.at("7").cominfo0, "");
    // The spaces on both sides of the comment remain, giving two spaces.
    EXPECT_EQ(read.at("5999").intro, "  ");
    EXPECT_EQ(LocalToWide(read.at("4321").name), L"第4321");
    EXPECT_EQ(read.at("4321").cominfo0, "4321");
    EXPECT_EQ(Stages(), (std::vector<WPARAM>{LoadStageParam(13, 0), LoadStageParam(14, 0)}));

    // Read into a catalogue that has games: the list's replace them, the others stay.
    GameMap catalogue{{"7", GameInfo()}, {"9999", GameInfo()}};
    catalogue["9999"].name = "kept";
    // Loading into a map that already holds games adds or replaces by id and removes nothing: the
    // 6000 read plus 9999 makes 6001.
    XmlData(m_temp.WideFolder()).LoadGameList(L"gamelist.xml", catalogue, WindowHandle());
    EXPECT_EQ(catalogue.size(), 6001u);
    EXPECT_EQ(catalogue.at("7").name, "last seven");
    EXPECT_EQ(catalogue.at("9999").name, "kept");
}

// Builds a record with every field set. srcname holds markup characters that must be escaped,
// cominfo1 and playskill are empty, the Chinese text is in the local code page, and the picture
// list ends with an empty entry.
GameInfo FullGame(const std::string& id, int state) {
    GameInfo g;
    g.id = id;
    g.name = WideToLocal(L"飞行射击 " + LocalToWide(id));
    g.srcname = "src & <" + id + ">";
    g.cominfo0 = "c0";
    g.cominfo1 = "";
    g.cominfo2 = "c2";
    g.cominfo3 = "c3";
    g.sizetext = "12.5M";
    g.cominfo5 = "c5";
    g.views = "321";
    g.language = WideToLocal(L"中文");
    g.cominfo8 = "c8";
    g.updatedate = "2024-5-6";
    g.cominfo10 = "c10";
    g.intro = "intro\nline";
    g.detailintro = "detail";
    g.playskill = "";
    g.icopic = "ico\\" + id + ".jpg";
    g.piclist = {"pic\\" + id + "_1.jpg", ""};
    g.dawndate = "2024-1-1 10:00:00";
    g.state = state;
    return g;
}

TEST_F(GameListFile, SavedListReadsBackTheSameRecordsWithTheirStates) {
    // Only game 100 has an archive, so it is the only one whose cominfo10 survives the reading
    // back.
    m_temp.Write("download/100.zip", "archive");
    GameMap games{{"100", FullGame("100", GS_DOWNLOADED)},
                  {"99", FullGame("99", GS_PAUSED)},
                  {"5", FullGame("5", GS_NONE)}};
    ASSERT_TRUE(SaveGameList(games, m_temp.WideFolder() + L"gamelist.xml"));
    std::string file = m_temp.Read("gamelist.xml");
    // Records are written in map order, which compares ids as text: 100, then 5, then 99.
    EXPECT_TRUE(file.starts_with("<gamelist>")) << "no declaration";
    EXPECT_LT(file.find("id=\"100\""), file.find("id=\"5\""));
    EXPECT_LT(file.find("id=\"5\""), file.find("id=\"99\""));

    GameMap read;
    XmlData(m_temp.WideFolder()).LoadGameList(L"gamelist.xml", read, WindowHandle());
    ASSERT_EQ(read.size(), games.size());
    for (auto& [id, expected] : games) {
        SCOPED_TRACE(id);
        // The list does not carry dawndate, and the reader keeps cominfo10 only for a downloaded
        // game with an archive, so the expectation drops what reading back cannot give.
        expected.dawndate.clear();
        if (expected.state != GS_DOWNLOADED) expected.cominfo10.clear();
        const GameInfo& g = read[id];
        EXPECT_EQ(
            std::tie(g.cominfo0, g.cominfo1, g.cominfo2, g.cominfo3, g.id, g.name, g.srcname, g.sizetext,
                     g.cominfo5, g.views, g.language, g.cominfo8, g.updatedate, g.cominfo10),
            std::tie(expected.cominfo0, expected.cominfo1, expected.cominfo2, expected.cominfo3, expected.id,
                     expected.name, expected.srcname, expected.sizetext, expected.cominfo5, expected.views,
                     expected.language, expected.cominfo8, expected.updatedate, expected.cominfo10));
        EXPECT_EQ(std::tie(g.intro, g.detailintro, g.playskill, g.icopic, g.dawndate, g.piclist, g.state),
                  std::tie(expected.intro, expected.detailintro, expected.playskill, expected.icopic,
                           expected.dawndate, expected.piclist, expected.state));
    }
    // Saving into a folder that does not exist fails.
    EXPECT_FALSE(SaveGameList(games, m_temp.WideFolder() + L"missing/gamelist.xml"));
}

// The exit: states into "gamelist.xml", dates into "DownLog.xml".
class ExitSave : public ::testing::Test {
  protected:
    bool Save(const GameMap& games) {
        return XmlData(m_temp.WideFolder()).SaveGameStates(L"gamelist.xml", games);
    }
    // Sets only id, state and a date 'date of <id>' on each record, so each log entry can be
    // traced to its game.
    static GameMap Games(std::initializer_list<std::pair<const char*, int>> states) {
        GameMap games;
        for (const auto& [id, state] : states) {
            games[id].id = id;
            games[id].state = state;
            games[id].dawndate = std::string("date of ") + id;
        }
        return games;
    }
    TempFolder m_temp;
};

TEST_F(ExitSave, WritesStatesInPlaceAndTheLogOfLocalGames) {
    // The file has a declaration, CRLF line ends, tabs and an extra element, and the save must
    // keep all of it, changing or adding only laststate texts.
    const std::string file =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<gamelist>\r\n"
        "\t<game id=\"100\">\r\n\t\t<intro>i</intro>\r\n\t\t<laststate>3</laststate>\r\n\t</game>\r\n"
        "\t<game id=\"99\">\r\n\t\t<intro>j</intro>\r\n\t</game>\r\n"
        "\t<game id=\"5\"><laststate>0</laststate><x/></game>\r\n"
        "\t<game id=\"6\"><laststate>0</laststate></game>\r\n"
        "\t<game id=\"06\"><laststate>1</laststate></game>\r\n"
        "</gamelist>\r\n";
    m_temp.Write("gamelist.xml", file);
    m_temp.Write("download/100.zip", "archive");
    m_temp.Write("DownLog.xml", "<downlog><log id=\"1\" dawndate=\"old\"/></downlog>");
    GameMap games = Games({{"100", GS_DOWNLOADED},
                           {"99", GS_DOWNLOADED},
                           {"5", GS_TRASH},
                           {"6", GS_CONNECTING},
                           {"7", GS_DOWNLOADED}});
    // Game 7 is absent from the file and has no date; it is neither added to the list nor logged.
    games["7"].dawndate.clear();
    ASSERT_TRUE(Save(games));

    std::string expected = file;
    // The expected file is the original with three edits. A laststate of 2 is inserted before 99's
    // closing tag, and the laststate of 5 and of 6 is replaced by 4 and by 1. 24 is the length of
    // '<laststate>0</laststate>'.
    expected.replace(expected.find("\t</game>\r\n\t<game id=\"5\""), 0, "\t\t<laststate>2</laststate>\r\n");
    expected.replace(expected.find("<laststate>0</laststate><x/>"), 24, "<laststate>4</laststate>");
    expected.replace(expected.find("<laststate>0</laststate></game>\r\n\t<game id=\"06\""), 24,
                     "<laststate>1</laststate>");
    EXPECT_EQ(m_temp.Read("gamelist.xml"), expected)
        << "100 unchanged, 99 without archive appended as paused, 5 and 6 (still connecting, so "
           "downloading) replaced, 06 and 7 untouched";
    // The log is rewritten from the map, not merged: the old entry 1 is gone, and 100 and 99
    // appear in map order, with tab indentation, LF line ends and a space before '/>'.
    EXPECT_EQ(m_temp.Read("DownLog.xml"),
              "<downlog>\n\t<log id=\"100\" dawndate=\"date of 100\" />\n"
              "\t<log id=\"99\" dawndate=\"date of 99\" />\n</downlog>\n");

    std::map<std::string, std::string> dates;
    LoadDownLog(m_temp.WideFolder() + L"DownLog.xml", dates);
    EXPECT_EQ(dates, (std::map<std::string, std::string>{{"100", "date of 100"}, {"99", "date of 99"}}));
}

TEST_F(ExitSave, AFileThatCouldNotBeReadIsNeverReplacedByAnEmptyDocument) {
    const std::string log = "<downlog><log id=\"1\" dawndate=\"d\"/></downlog>";
    // A game list that exists but does not parse, empty included, makes the save fail and leaves
    // both files untouched. A list with another root is kept as read, while the log is still
    // written, here with no entries. Without a list, one is written from the map, with empty
    // fields and cominfo holding eleven bare separators (22 '#'), unless the map is empty. A log
    // that does not parse is replaced only when there are entries to write.
    const struct {
        const char* what;
        std::optional<std::string> gameList;  // nullopt: no file
        std::optional<std::string> downLog;
        GameMap games;
        bool result;
        std::optional<std::string> gameListAfter;  // nullopt: as before
        std::optional<std::string> downLogAfter;
    } cases[] = {
        {"broken game list: both files stay", "<gamelist><game id=\"1\">", log, Games({{"1", GS_DOWNLOADED}}),
         false, std::nullopt, std::nullopt},
        {"empty game list: both files stay", "", log, Games({{"1", GS_DOWNLOADED}}), false, std::nullopt,
         std::nullopt},
        {"no gamelist root: kept as read, log written", "<other/>", log, Games({{"2", GS_NONE}}), true,
         std::nullopt, "<downlog />\n"},
        {"missing game list: written from the map", std::nullopt, std::nullopt, Games({{"2", GS_DOWNLOADED}}),
         true,
         "<gamelist>\n\t<game id=\"2\" name=\"\" "
         "srcname=\"\">\n\t\t<cominfo>######################</cominfo>\n"
         "\t\t<intro />\n\t\t<detailintro />\n\t\t<playskill />\n\t\t<icopic />\n"
         "\t\t<laststate>2</laststate>\n\t</game>\n</gamelist>\n",
         "<downlog>\n\t<log id=\"2\" dawndate=\"date of 2\" />\n</downlog>\n"},
        {"missing game list and no catalogue: nothing written", std::nullopt, log, GameMap(), true,
         std::nullopt, std::nullopt},
        {"broken log and nothing to log: log stays", "<gamelist/>", "<downlog><log", Games({{"2", GS_NONE}}),
         false, std::nullopt, std::nullopt},
        {"broken log replaced by a log with entries", "<gamelist/>", "<downlog><log",
         Games({{"2", GS_DOWNLOADED}}), true, std::nullopt,
         "<downlog>\n\t<log id=\"2\" dawndate=\"date of 2\" />\n</downlog>\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh folder, because all cases write and check the same two file
        // names.
        TempFolder temp;
        if (c.gameList) temp.Write("gamelist.xml", *c.gameList);
        if (c.downLog) temp.Write("DownLog.xml", *c.downLog);
        EXPECT_EQ(XmlData(temp.WideFolder()).SaveGameStates(L"gamelist.xml", c.games), c.result);
        if (c.gameListAfter) {
            EXPECT_EQ(temp.Read("gamelist.xml"), *c.gameListAfter);
        } else if (c.gameList) {
            EXPECT_EQ(temp.Read("gamelist.xml"), *c.gameList);
        } else {
            // With no list before and none expected, the save must not create one.
            EXPECT_FALSE(std::filesystem::exists(temp.Path() / "gamelist.xml"));
        }
        if (c.downLogAfter) {
            EXPECT_EQ(temp.Read("DownLog.xml"), *c.downLogAfter);
        } else if (c.downLog) {
            EXPECT_EQ(temp.Read("DownLog.xml"), *c.downLog);
        }
    }
}

// The running client's save is decided by the load of the game list itself: its games carry
// only ids, states and dates, so a game list that is missing when it looks stays missing,
// and neither file changes unless the game list could be read.
TEST_F(ExitSave, TheRunningSaveWritesOnlyIntoAGameListItCouldRead) {
    using StateWrite = XmlData::StateWrite;
    const std::string list = GameList(Game("id=\"2\" name=\"two\"", "<laststate>0</laststate>"));
    const std::string log = "<downlog><log id=\"1\" dawndate=\"d\"/></downlog>";
    const struct {
        const char* what;
        // SaveStatesOf gives kNoGameList for a missing list and kFailed for one that does not
        // parse or is a folder. Only kWritten changes anything.
        std::optional<std::string> gameList;  // nullopt: no file; "/": a folder in its place
        StateWrite result;
    } cases[] = {
        {"missing", std::nullopt, StateWrite::kNoGameList},
        {"broken", "<gamelist><game id=\"2\">", StateWrite::kFailed},
        {"a folder in its place", "/", StateWrite::kFailed},
        {"readable", list, StateWrite::kWritten},
    };
    const GameMap states = Games({{"2", GS_DOWNLOADED}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder temp;
        TempFolder exit;
        temp.Write("DownLog.xml", log);
        if (c.gameList == "/")
            std::filesystem::create_directory(temp.Path() / "gamelist.xml");
        else if (c.gameList)
            temp.Write("gamelist.xml", *c.gameList);
        EXPECT_EQ(XmlData(temp.WideFolder()).SaveStatesOf(L"gamelist.xml", states), c.result);
        if (c.result == StateWrite::kWritten) {
            // On kWritten, both files must match byte for byte what SaveGameStates makes in a
            // second folder from the same list and states.
            exit.Write("gamelist.xml", list);
            ASSERT_TRUE(XmlData(exit.WideFolder()).SaveGameStates(L"gamelist.xml", states));
            EXPECT_EQ(temp.Read("gamelist.xml"), exit.Read("gamelist.xml"));
            EXPECT_EQ(temp.Read("DownLog.xml"), exit.Read("DownLog.xml"));
            continue;
        }
        // In every other outcome the log keeps the text written before the save.
        EXPECT_EQ(temp.Read("DownLog.xml"), log);
        if (!c.gameList) {
            EXPECT_FALSE(std::filesystem::exists(temp.Path() / "gamelist.xml"));
        } else if (c.gameList != "/") {
            EXPECT_EQ(temp.Read("gamelist.xml"), *c.gameList);
        }
    }
}

TEST(DownLog, SkipsEntriesThatAreNoGamesAndKeepsTheLast) {
    // Each log element under any root is read, and a later entry for the same id wins. Other
    // elements, ids ParseGameId rejects and entries without an id are skipped, a missing dawndate
    // reads empty, and a document that does not parse gives no entries.
    const struct {
        const char* what;
        std::string file;
        std::map<std::string, std::string> expected;
    } cases[] = {
        {"any root name, later entry wins",
         "<log2><log id=\"5\" dawndate=\"a\"/><x id=\"6\"/><log id=\"5\" dawndate=\"b\"/></log2>",
         {{"5", "b"}}},
        {"ids that are not games",
         "<downlog><log id=\"05\" dawndate=\"a\"/><log dawndate=\"b\"/>"
         "<log id=\"70000\" dawndate=\"c\"/><log id=\"8\"/></downlog>",
         {{"8", ""}}},
        {"truncated", "<downlog><log id=\"5\" dawndate=\"a\"/>", {}},
        {"empty", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder temp;
        temp.Write("DownLog.xml", c.file);
        std::map<std::string, std::string> dates;
        LoadDownLog(temp.WideFolder() + L"DownLog.xml", dates);
        EXPECT_EQ(dates, c.expected);
    }
}

TEST(ReadXmlValue, ReadsChildTextForwardAndAttributesOfTheCurrentChild) {
    // kChildText searches forward from the current child and makes a match current, while
    // kChildAttribute reads from that current child. Values come back in the local code page, and
    // mode 2 reads nothing.
    XmlDocument doc;
    ASSERT_TRUE(doc.SetDoc(L"<g><a>1</a><b n=\"中\">2</b></g>"));
    ASSERT_TRUE(doc.FindElem());
    EXPECT_EQ(ReadXmlValue(doc, L"b", kChildText), "2");
    EXPECT_EQ(ReadXmlValue(doc, L"n", kChildAttribute), "\xD6\xD0");
    EXPECT_EQ(ReadXmlValue(doc, L"a", kChildText), "") << "a lies before the child found last";
    EXPECT_EQ(ReadXmlValue(doc, L"n", kChildAttribute), "\xD6\xD0") << "the failed search left the position";
    EXPECT_EQ(ReadXmlValue(doc, L"b", 2), "");
}

}  // namespace
