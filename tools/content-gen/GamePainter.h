#pragma once

#include <QImage>

#include "DemoCatalogue.h"

// Draws a game's icon and its pictures (scenes of the game being played) from the game's
// kind, colour and seed; the same game always gives the same pixels.
class GamePainter {
  public:
    static constexpr int kIconWidth = 120;
    static constexpr int kIconHeight = 90;
    static constexpr int kPictureWidth = 480;
    static constexpr int kPictureHeight = 360;

    explicit GamePainter(const DemoGame& game);

    QImage Icon() const;
    // Picture number 1, 2, ...
    QImage Picture(int number) const;

  private:
    void DrawScene(QPainter& painter, const QRectF& area, std::uint32_t seed) const;
    void DrawBackground(QPainter& painter, const QRectF& area) const;

    const DemoGame& m_game;
};
