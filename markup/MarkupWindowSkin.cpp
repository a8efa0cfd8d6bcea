/*
 * A skin attaches itself to one window's hook and paints a copy of its picture, resampled to the
 * window's size, into the dirtied part; the copy is dropped when the picture changes and rebuilt
 * whenever the window's size differs. The picture is looked up by id at each paint, so a freed
 * image draws nothing.
 */
#include "MarkupWindowSkin.h"

#include <QPainter>

#include "MarkupImage.h"
#include "MarkupLibrary.h"
#include "MarkupWindowHook.h"
#include "platform/ImageTools.h"

MarkupWindowSkin::~MarkupWindowSkin() {
    if (m_window) Library().HookFor(m_window)->SetSkin(nullptr);
}

void MarkupWindowSkin::Attach(QWidget* window, int) {
    // The previous window's hook forgets this skin first; a null window only detaches.
    if (m_window) Library().HookFor(m_window)->SetSkin(nullptr);
    m_window = window;
    if (!m_window) return;
    Library().HookFor(m_window)->SetSkin(this);
    m_window->update();
}

void MarkupWindowSkin::SetImage(MarkupImage* image, int) {
    m_imageId = image ? image->GetId() : 0;
    m_fitted = QImage();
    if (m_window) m_window->update();
}

void MarkupWindowSkin::Paint(QPainter& painter, const QRect& dirty) {
    const MarkupImage* image = Library().FindImage(m_imageId);
    if (!m_window || !image || image->Picture().isNull()) return;
    if (m_fitted.size() != m_window->size()) m_fitted = ImageTools::Scaled(image->Picture(), m_window->size());
    const QRect part = dirty.intersected(m_fitted.rect());
    painter.drawImage(part.topLeft(), m_fitted, part);
}
