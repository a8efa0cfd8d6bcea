/*
 * Paints a game's icon and pictures with QPainter. Each image gets a dark diagonal gradient from
 * the game's hue, then a scene of the game's kind drawn by one of five free functions, then a
 * caption band with its names. Every scene detail comes from a Dice seeded per image, so the order
 * of Next calls inside a Draw function fixes the pixels. Adding, removing or reordering a call
 * changes every image made after it. GamePainter keeps only a reference to the DemoGame, which
 * must outlive it.
 */
#include "GamePainter.h"

#include <QFont>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QString>

namespace {

// A small deterministic sequence for the details of a scene.
class Dice {
  public:
    // Xorshift32 with shifts 13, 17 and 5. Or-ing in 1 keeps a zero seed from giving a stuck zero
    // state.
    explicit Dice(std::uint32_t seed) : m_state(seed | 1u) {}
    int Next(int below) {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        // Takes the state modulo below, so below must be positive; zero would divide by zero.
        return static_cast<int>(m_state % static_cast<std::uint32_t>(below));
    }

  private:
    std::uint32_t m_state;
};

// The hue wraps round the wheel: hue 350 with shift 20 gives 10.
QColor Tint(std::uint32_t hue, int shift, int saturation = 170, int value = 230) {
    return QColor::fromHsv(static_cast<int>((hue + static_cast<std::uint32_t>(shift)) % 360), saturation,
                           value);
}

void DrawSnake(QPainter& p, const QRectF& a, std::uint32_t hue, Dice& dice) {
    const int cells = 16;
    // The board is a square of 16 by 16 cells centred in the area and sized by its shorter side.
    const qreal cell = std::min(a.width(), a.height()) / cells;
    const QPointF origin(a.center().x() - cell * cells / 2, a.center().y() - cell * cells / 2);
    p.setPen(QPen(QColor(255, 255, 255, 30), 1));
    for (int i = 0; i <= cells; ++i) {
        p.drawLine(origin + QPointF(i * cell, 0), origin + QPointF(i * cell, cells * cell));
        p.drawLine(origin + QPointF(0, i * cell), origin + QPointF(cells * cell, i * cell));
    }
    // The tail starts in columns 3-8 and rows 3-10 and has 6 to 15 segments. Each step goes right,
    // down or up, never left, and is clamped at the board's edge, so segments may overlap there.
    // The last segment, drawn white, is the head.
    int x = 3 + dice.Next(6), y = 3 + dice.Next(8);
    const int length = 6 + dice.Next(10);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < length; ++i) {
        p.setBrush(i == length - 1 ? QColor(Qt::white) : Tint(hue, i * 4));
        p.drawRoundedRect(QRectF(origin.x() + x * cell + 1, origin.y() + y * cell + 1, cell - 2, cell - 2), 3,
                          3);
        switch (dice.Next(3)) {
            case 0:
                x = std::min(x + 1, cells - 1);
                break;
            case 1:
                y = std::min(y + 1, cells - 1);
                break;
            default:
                y = std::max(y - 1, 0);
                break;
        }
    }
    // The food sits on a random cell and may land on the snake.
    p.setBrush(QColor(255, 204, 51));
    p.drawEllipse(QRectF(origin.x() + dice.Next(cells) * cell + 2, origin.y() + dice.Next(cells) * cell + 2,
                         cell - 4, cell - 4));
}

void DrawBreakout(QPainter& p, const QRectF& a, std::uint32_t hue, Dice& dice) {
    const int cols = 8, rows = 5;
    // Bricks are a fourteenth of the height tall and start one brick row down. Each of the 40
    // bricks is left out with a one-in-five chance, and each row's colour turns a further 50
    // degrees.
    const qreal w = a.width() / cols, h = a.height() / 14;
    p.setPen(Qt::NoPen);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            if (dice.Next(5) == 0) continue;
            p.setBrush(Tint(hue, r * 50));
            p.drawRect(QRectF(a.left() + c * w + 2, a.top() + h * (r + 1) + 2, w - 4, h - 4));
        }
    // The paddle is 22% of the width and starts somewhere in the left 70%, so it stays inside the
    // area.
    const qreal paddle = a.left() + dice.Next(static_cast<int>(a.width() * 0.7));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(paddle, a.bottom() - h * 1.2, a.width() * 0.22, h * 0.5), 3, 3);
    p.drawEllipse(QPointF(a.left() + dice.Next(static_cast<int>(a.width())), a.center().y() + h * 2), h * 0.4,
                  h * 0.4);
}

void DrawMemory(QPainter& p, const QRectF& a, std::uint32_t hue, Dice& dice) {
    const int side = 4;
    const qreal size = std::min(a.width(), a.height()) / side;
    const QPointF origin(a.center().x() - size * side / 2, a.center().y() - size * side / 2);
    static const char* const kSymbols[] = {"★", "♥", "♣", "♦", "☀", "☂", "♞", "✿"};
    QFont font = p.font();
    font.setPixelSize(static_cast<int>(size * 0.55));
    p.setFont(font);
    for (int i = 0; i < side * side; ++i) {
        QRectF card(origin.x() + (i % side) * size + 3, origin.y() + (i / side) * size + 3, size - 6,
                    size - 6);
        // A card shows its face one time in three. Symbol k takes hue shift 45k, which spreads the
        // eight symbols round the wheel.
        const bool up = dice.Next(3) == 0;
        p.setPen(Qt::NoPen);
        p.setBrush(up ? QColor(250, 250, 250) : Tint(hue, 0));
        p.drawRoundedRect(card, 4, 4);
        if (up) {
            const int symbol = dice.Next(8);
            p.setPen(Tint(hue, symbol * 45, 200, 150));
            p.drawText(card, Qt::AlignCenter, QString::fromUtf8(kSymbols[symbol]));
        }
    }
}

void DrawMerge(QPainter& p, const QRectF& a, std::uint32_t hue, Dice& dice) {
    const int side = 4;
    const qreal size = std::min(a.width(), a.height()) / side;
    const QPointF origin(a.center().x() - size * side / 2, a.center().y() - size * side / 2);
    QFont font = p.font();
    font.setBold(true);
    for (int i = 0; i < side * side; ++i) {
        QRectF tile(origin.x() + (i % side) * size + 3, origin.y() + (i / side) * size + 3, size - 6,
                    size - 6);
        // One tile in four is empty; the rest show 2 to a power from 1 to 9, so values run from 2
        // to 512. Three-digit values get the smaller font, and brightness falls by 8 per power,
        // from 242 down to 178.
        const int power = dice.Next(4) == 0 ? 0 : 1 + dice.Next(9);
        p.setPen(Qt::NoPen);
        p.setBrush(power ? Tint(hue, power * 28, 150, 250 - power * 8) : QColor(255, 255, 255, 30));
        p.drawRoundedRect(tile, 4, 4);
        if (power) {
            const QString text = QString::number(1 << power);
            font.setPixelSize(static_cast<int>(size * (text.size() < 3 ? 0.45 : 0.32)));
            p.setFont(font);
            p.setPen(QColor(34, 34, 34));
            p.drawText(tile, Qt::AlignCenter, text);
        }
    }
}

void DrawMoles(QPainter& p, const QRectF& a, std::uint32_t hue, Dice& dice) {
    const int side = 3;
    const qreal size = std::min(a.width(), a.height()) / side;
    const QPointF origin(a.center().x() - size * side / 2, a.center().y() - size * side / 2);
    // The holes form a 3 by 3 grid. A mole pops up from one hole in three and is drawn after its
    // hole, so it covers the hole's upper part.
    for (int i = 0; i < side * side; ++i) {
        const QPointF centre(origin.x() + (i % side + 0.5) * size, origin.y() + (i / side + 0.5) * size);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(59, 42, 26));
        p.drawEllipse(centre + QPointF(0, size * 0.22), size * 0.38, size * 0.13);
        if (dice.Next(3) == 0) {
            p.setBrush(Tint(hue, 20, 120, 200));
            QPainterPath body;
            body.addEllipse(centre + QPointF(0, size * 0.02), size * 0.25, size * 0.24);
            p.drawPath(body);
            p.setBrush(QColor(17, 17, 17));
            p.drawEllipse(centre + QPointF(-size * 0.09, -size * 0.04), size * 0.03, size * 0.03);
            p.drawEllipse(centre + QPointF(size * 0.09, -size * 0.04), size * 0.03, size * 0.03);
        }
    }
}

}  // namespace

GamePainter::GamePainter(const DemoGame& game) : m_game(game) {}

void GamePainter::DrawBackground(QPainter& painter, const QRectF& area) const {
    QLinearGradient gradient(area.topLeft(), area.bottomRight());
    // Rotating the hue by 200 and 240 degrees at low value keeps the background dark under the
    // bright scene.
    gradient.setColorAt(0, Tint(m_game.hue, 200, 160, 70));
    gradient.setColorAt(1, Tint(m_game.hue, 240, 200, 30));
    painter.fillRect(area, gradient);
}

void GamePainter::DrawScene(QPainter& painter, const QRectF& area, std::uint32_t seed) const {
    Dice dice(seed);
    switch (m_game.kind) {
        case GameKind::Snake:
            DrawSnake(painter, area, m_game.hue, dice);
            break;
        case GameKind::Breakout:
            DrawBreakout(painter, area, m_game.hue, dice);
            break;
        case GameKind::Memory:
            DrawMemory(painter, area, m_game.hue, dice);
            break;
        case GameKind::Merge:
            DrawMerge(painter, area, m_game.hue, dice);
            break;
        case GameKind::Moles:
            DrawMoles(painter, area, m_game.hue, dice);
            break;
    }
}

QImage GamePainter::Icon() const {
    QImage image(kIconWidth, kIconHeight, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF all(0, 0, kIconWidth, kIconHeight);
    DrawBackground(painter, all);
    // The scene leaves the bottom 22 rows free for the 20-row name strip. The name is elided to
    // fit 8 pixels inside the width.
    DrawScene(painter, all.adjusted(8, 6, -8, -22), m_game.seed);
    painter.fillRect(QRectF(0, kIconHeight - 20, kIconWidth, 20), QColor(0, 0, 0, 150));
    QFont font("WenQuanYi Zen Hei");
    font.setPixelSize(12);
    painter.setFont(font);
    painter.setPen(Qt::white);
    const QString name =
        QFontMetrics(font).elidedText(QString::fromUtf8(m_game.name.c_str()), Qt::ElideRight, kIconWidth - 8);
    painter.drawText(QRectF(4, kIconHeight - 20, kIconWidth - 8, 20), Qt::AlignCenter, name);
    return image;
}

QImage GamePainter::Picture(int number) const {
    QImage image(kPictureWidth, kPictureHeight, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF all(0, 0, kPictureWidth, kPictureHeight);
    DrawBackground(painter, all);
    // Each picture number moves the seed by a multiple of 7919, so one game's pictures show
    // different scenes. Number 0 would reuse the icon's seed.
    DrawScene(painter, all.adjusted(40, 44, -40, -20),
              m_game.seed + static_cast<std::uint32_t>(number) * 7919u);
    // A 36-row band across the top carries the game's name on the left and srcname on the right.
    painter.fillRect(QRectF(0, 0, kPictureWidth, 36), QColor(0, 0, 0, 140));
    QFont font("WenQuanYi Zen Hei");
    font.setPixelSize(18);
    painter.setFont(font);
    painter.setPen(Tint(m_game.hue, 0, 120, 255));
    painter.drawText(QRectF(12, 0, kPictureWidth - 24, 36), Qt::AlignVCenter | Qt::AlignLeft,
                     QString::fromUtf8(m_game.name.c_str()));
    painter.setPen(Qt::white);
    painter.drawText(QRectF(12, 0, kPictureWidth - 24, 36), Qt::AlignVCenter | Qt::AlignRight,
                     QString::fromUtf8(m_game.srcname.c_str()));
    return image;
}
