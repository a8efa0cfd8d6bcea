#pragma once

#include <string>
#include <vector>

#include <QColor>
#include <QSize>

#include "TempFolder.h"
#include "client/core/GameInfo.h"

class MarkupText;

// The labels of a markup text's buttons, joined.
std::wstring ButtonLabels(const MarkupText& text);

// A program folder for window tests: theApp points at it, with the skin library beside
// it and a catalogue of games whose icons and pictures are drawn into "ico" and "pic".
// The game and class tables are emptied when the fixture is made and when it goes.
class GameCatalogueFixture {
public:
    GameCatalogueFixture();
    ~GameCatalogueFixture();

    const TempFolder& Folder() const { return m_folder; }

    // Adds a game to theApp's table with a drawn icon ("ico/<id>.png") and the given
    // number of drawn pictures ("pic/<id>_<n>.png", 800 x 500).
    GameInfo& AddGame(int id, const std::wstring& name, const std::wstring& srcname = L"", int pictures = 0,
                      int state = GS_NONE);
    // Puts the games into a sub-class of a class (both made when missing).
    void AddToSubClass(int classId, int subClassId, const std::vector<int>& ids);
    // A picture of that size drawn with a frame and the label, saved below the program folder.
    std::string DrawPicture(const std::string& relative, QSize size, QColor color, const std::wstring& label) const;

private:
    TempFolder m_folder;
};
