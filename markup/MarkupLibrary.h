#pragma once

#include <map>
#include <memory>
#include <vector>

#include <QPointer>

#include "MarkupLayout.h"

class MarkupCanvas;
class MarkupImage;
class MarkupObject;
class MarkupText;
class MarkupWindowHook;
class MarkupWindowSkin;
class QWidget;

// Makes and owns the markup objects of the UI thread: texts, pictures, canvases and
// window skins. Owners keep plain pointers and give objects back with DestroyObject.
class MarkupLibrary : public MarkupPictureSource {
public:
    MarkupLibrary();
    ~MarkupLibrary() override;
    MarkupLibrary(const MarkupLibrary&) = delete;
    MarkupLibrary& operator=(const MarkupLibrary&) = delete;

    MarkupText* CreateText();
    MarkupImage* CreateImage();
    MarkupCanvas* CreateCanvas();
    MarkupWindowSkin* CreateWindowSkin();
    // Frees the object. One destroyed inside a click callback (its own or another's) is
    // taken off every window and canvas at once and freed when the callback has returned.
    void DestroyObject(MarkupObject* object);

    // The objects' own use.
    MarkupText* FindText(int id) const;
    MarkupImage* FindImage(int id) const;
    const QImage* PictureOf(int id) const override;
    MarkupWindowHook* HookFor(QWidget* window);
    // Runs a text's click callback; objects destroyed meanwhile are freed afterwards.
    void RunClick(MarkupText& text);
    // Changes whenever a picture's size may have changed, so texts lay themselves out again.
    unsigned PictureGeneration() const { return m_pictureGeneration; }
    void NotePictureChanged() { ++m_pictureGeneration; }

private:
    template <class T>
    T* Create();
    void Detach(MarkupObject& object);

    int m_nextId = 1;
    std::map<int, std::unique_ptr<MarkupObject>> m_objects;
    std::map<QWidget*, QPointer<MarkupWindowHook>> m_hooks;
    int m_callbackDepth = 0;
    std::vector<std::unique_ptr<MarkupObject>> m_doomed;
    unsigned m_pictureGeneration = 1;
};
