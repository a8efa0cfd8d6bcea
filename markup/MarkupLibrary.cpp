/*
 * Owns every markup object in an id-keyed map, and one hook per window. Objects are created with
 * fresh ids and handed out as raw pointers. Destroying one removes it from the map first, then
 * detaches it from windows, hooks and canvases. While a click callback runs, its deletion is
 * deferred through RunClick's depth counter and m_doomed. The hook map loses a window's entry when
 * that window's hook is destroyed.
 */
#include "MarkupLibrary.h"

#include <QWidget>

#include "MarkupCanvas.h"
#include "MarkupImage.h"
#include "MarkupText.h"
#include "MarkupWindowHook.h"
#include "MarkupWindowSkin.h"

MarkupLibrary::MarkupLibrary() = default;

MarkupLibrary::~MarkupLibrary() {
    // Canvases first: they let go of their texts, which are still there.
    for (auto it = m_objects.begin(); it != m_objects.end();) {
        if (!dynamic_cast<MarkupCanvas*>(it->second.get())) {
            ++it;
            continue;
        }
        std::unique_ptr<MarkupObject> canvas = std::move(it->second);
        it = m_objects.erase(it);
        canvas.reset();
    }
    m_objects.clear();
    // Windows that outlive the library keep no hook that would call back into it.
    for (auto& [window, hook] : m_hooks) {
        if (!hook) continue;
        // Without the disconnect, deleting the hook would fire the lambda from HookFor and erase
        // from m_hooks while this loop walks it.
        QObject::disconnect(hook, &QObject::destroyed, nullptr, nullptr);
        delete hook.data();
    }
}

template <class T>
T* MarkupLibrary::Create() {
    // Ids only grow, so a destroyed object's id is not handed out again.
    const int id = m_nextId++;
    auto object = std::make_unique<T>(*this, id);
    T* raw = object.get();
    m_objects.emplace(id, std::move(object));
    return raw;
}

MarkupText* MarkupLibrary::CreateText() { return Create<MarkupText>(); }
MarkupImage* MarkupLibrary::CreateImage() { return Create<MarkupImage>(); }
MarkupCanvas* MarkupLibrary::CreateCanvas() { return Create<MarkupCanvas>(); }
MarkupWindowSkin* MarkupLibrary::CreateWindowSkin() { return Create<MarkupWindowSkin>(); }

void MarkupLibrary::DestroyObject(MarkupObject* object) {
    if (!object) return;
    const auto found = m_objects.find(object->GetId());
    // A null pointer, or one not stored under its own id, is ignored.
    if (found == m_objects.end() || found->second.get() != object) return;
    std::unique_ptr<MarkupObject> owned = std::move(found->second);
    m_objects.erase(found);
    Detach(*owned);
    // Outside a callback the object is deleted when this function returns; inside one it lives on
    // in m_doomed until RunClick unwinds.
    if (m_callbackDepth > 0) m_doomed.push_back(std::move(owned));
}

void MarkupLibrary::Detach(MarkupObject& object) {
    const int id = object.GetId();
    if (auto* text = dynamic_cast<MarkupText*>(&object)) {
        const QRect area = text->WindowRect();
        const auto& placement = text->CurrentPlacement();
        if (placement.window) placement.window->update(area);
        for (auto& [window, hook] : m_hooks) {
            if (hook) hook->Forget(id);
        }
    }
    for (auto& [otherId, other] : m_objects) {
        if (auto* canvas = dynamic_cast<MarkupCanvas*>(other.get())) canvas->Forget(id);
    }
    if (dynamic_cast<MarkupImage*>(&object)) NotePictureChanged();
}

MarkupText* MarkupLibrary::FindText(int id) const {
    const auto found = m_objects.find(id);
    return found == m_objects.end() ? nullptr : dynamic_cast<MarkupText*>(found->second.get());
}

MarkupImage* MarkupLibrary::FindImage(int id) const {
    const auto found = m_objects.find(id);
    return found == m_objects.end() ? nullptr : dynamic_cast<MarkupImage*>(found->second.get());
}

const QImage* MarkupLibrary::PictureOf(int id) const {
    const MarkupImage* image = FindImage(id);
    return image && !image->Picture().isNull() ? &image->Picture() : nullptr;
}

MarkupWindowHook* MarkupLibrary::HookFor(QWidget* window) {
    // operator[] inserts an empty entry, so the first request for a window creates its hook and
    // later requests reuse it.
    auto& hook = m_hooks[window];
    if (!hook) {
        hook = new MarkupWindowHook(*this, *window);
        // The hook is the window's child and goes with it; so does its entry.
        QObject::connect(hook, &QObject::destroyed, [this, window] { m_hooks.erase(window); });
    }
    return hook;
}

void MarkupLibrary::RunClick(MarkupText& text) {
    ++m_callbackDepth;
    text.Click();
    // Only the outermost call frees doomed objects, so a text destroyed during its own Click stays
    // alive until that Click returns.
    if (--m_callbackDepth == 0) m_doomed.clear();
}
