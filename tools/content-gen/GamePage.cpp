/*
 * Builds a game's HTML page by filling placeholders in the frame.html resource. It fills in the
 * script for the game's kind, its escaped texts, colours from its hue, its level and its seed.
 */
#include "GamePage.h"

#include <QColor>
#include <QFile>
#include <QString>

namespace {

// A missing resource yields an empty string, not an error.
QString Resource(const QString& name) {
    QFile file(":/games/" + name);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

QString ScriptOf(GameKind kind) {
    switch (kind) {
        case GameKind::Snake:
            return Resource("snake.js");
        case GameKind::Breakout:
            return Resource("breakout.js");
        case GameKind::Memory:
            return Resource("memory.js");
        case GameKind::Merge:
            return Resource("merge.js");
        case GameKind::Moles:
            return Resource("moles.js");
    }
    return {};
}

}  // namespace

namespace GamePage {

std::string Html(const DemoGame& game) {
    QString page = Resource("frame.html");
    const int hue = static_cast<int>(game.hue);
    // The script goes in first, so placeholders written inside it are filled by the replacements
    // that follow too.
    page.replace("{{GAME}}", ScriptOf(game.kind));
    page.replace("{{TITLE}}", QString::fromUtf8(game.name.c_str()).toHtmlEscaped());
    page.replace("{{HELP}}", QString::fromUtf8(game.playskill.c_str()).toHtmlEscaped());
    page.replace("{{ACCENT}}", QColor::fromHsv(hue, 150, 240).name());
    // The background hue is rotated 200 degrees round the wheel: hue 300 gives 500 % 360 = 140.
    page.replace("{{BACK}}", QColor::fromHsv((hue + 200) % 360, 160, 60).name());
    page.replace("{{LEVEL}}", QString::number(game.level));
    page.replace("{{SEED}}", QString::number(game.seed));
    return page.toStdString();
}

std::string IndexDat() {
    return "[config]\r\nfile=game.html\r\n";
}

}  // namespace GamePage
