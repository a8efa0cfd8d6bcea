/*
 * Draws game pictures into a temporary program folder and fills theApp's game and class tables for
 * window tests. AddGame stores fixed details and calls DrawPicture for the icon and each picture,
 * writing PNG files below the folder; AddToSubClass lists games in a sub-class by their stored
 * names, so it belongs after AddGame. Both tables are cleared on construction and destruction.
 */
#include "GameCatalogueFixture.h"

#include <filesystem>

#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include "ClientSkinFixture.h"
#include "client/ui/CTavrin_ClientApp.h"
#include "markup/MarkupText.h"
#include "platform/TextEncoding.h"

namespace {

// A game's id picks its icon colour, and picture n steps n further, so neighbouring pictures
// differ.
const QColor kPalette[] = {QColor(0x2e7d32), QColor(0x1565c0), QColor(0xc62828), QColor(0x6a1b9a),
                           QColor(0xef6c00), QColor(0x00838f), QColor(0x4e342e), QColor(0xad1457)};

}  // namespace

// Joins the button text of every span; spans without one add nothing.
std::wstring ButtonLabels(const MarkupText& text) {
    std::wstring shown;
    for (const MarkupSpan& span : text.Document().spans) shown += span.buttonText.value_or(L"");
    return shown;
}

GameCatalogueFixture::GameCatalogueFixture() {
    ClientSkinFixture::EnsureSkin();
    std::filesystem::copy_file(ClientSkinFixture::SkinLibraryPath(), m_folder.Path() / kSkinLibraryName);
    theApp.m_strProgramFolder = m_folder.WideFolder();
    theApp.m_gameMap.clear();
    theApp.m_classMap.clear();
}

GameCatalogueFixture::~GameCatalogueFixture() {
    theApp.m_gameMap.clear();
    theApp.m_classMap.clear();
}

std::string GameCatalogueFixture::DrawPicture(const std::string& relative, QSize size, QColor color,
                                              const std::wstring& label) const {
    QImage picture(size, QImage::Format_ARGB32);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, color.lighter(150));
    gradient.setColorAt(1, color.darker(200));
    painter.fillRect(picture.rect(), gradient);
    painter.setPen(QPen(QColor(255, 255, 255, 90), 2));
    // Five white rings at sixths of the width on the middle line: an 800 x 500 picture gets rings
    // of radius 100 at x 133, 266, 400, 533 and 666.
    for (int i = 1; i < 6; ++i) painter.drawEllipse(QPoint(size.width() * i / 6, size.height() / 2), size.height() / 5, size.height() / 5);
    QFont font(QStringLiteral("WenQuanYi Zen Hei"));
    // A sixth of the height but at least 12 pixels: 15 for a 120 x 90 icon.
    font.setPixelSize(std::max(12, size.height() / 6));
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(picture.rect(), Qt::AlignCenter | Qt::TextWordWrap, QString::fromStdWString(label));
    painter.end();
    const auto path = m_folder.Path() / relative;
    std::filesystem::create_directories(path.parent_path());
    picture.save(QString::fromStdString(path.string()), "PNG");
    return relative;
}

GameInfo& GameCatalogueFixture::AddGame(int id, const std::wstring& name, const std::wstring& srcname, int pictures,
                                        int state) {
    const std::string key = std::to_string(id);
    // operator[] makes the game or reuses it; piclist is only appended to, so adding one id twice
    // lists its pictures twice.
    GameInfo& game = theApp.m_gameMap[key];
    game.id = key;
    game.name = WideToLocal(name);
    game.srcname = WideToLocal(srcname);
    game.state = state;
    game.language = WideToLocal(L"中文");
    game.sizetext = "12.5m";
    // Views are 37 per id: id 7 gives 259.
    game.views = std::to_string(id * 37);
    game.updatedate = "2010-3-" + std::to_string(1 + id % 28);
    game.detailintro = WideToLocal(L"这是一款简单好玩的小游戏。\n用鼠标控制方向，躲开障碍，收集星星。");
    game.playskill = WideToLocal(L"方向键移动，空格键跳跃。");
    const QColor color = kPalette[id % std::size(kPalette)];
    game.icopic = DrawPicture("ico/" + key + ".png", QSize(120, 90), color, name);
    for (int n = 1; n <= pictures; ++n)
        game.piclist.push_back(DrawPicture("pic/" + key + "_" + std::to_string(n) + ".png", QSize(800, 500),
                                           kPalette[(id + n) % std::size(kPalette)],
                                           name + L" " + std::to_wstring(n)));
    return game;
}

void GameCatalogueFixture::AddToSubClass(int classId, int subClassId, const std::vector<int>& ids) {
    ClassInfo& cls = theApp.m_classMap[std::to_string(classId)];
    cls.id = std::to_string(classId);
    SubClassInfo& sub = cls.subClassMap[std::to_string(subClassId)];
    sub.id = std::to_string(subClassId);
    // An id never added gets an empty game made in the table by this lookup, and an empty name
    // here.
    for (int id : ids) sub.gameNameMap[std::to_string(id)] = theApp.m_gameMap[std::to_string(id)].name;
}
