/*
 * Loads a picture from resource bytes or from a file and keeps that loaded copy. The shown copy is
 * derived from it at the requested size, and the library is told each time the shown picture
 * changes.
 */
#include "MarkupImage.h"

#include "MarkupLibrary.h"
#include "platform/Files.h"
#include "platform/ImageTools.h"
#include "platform/ResourceModule.h"

bool MarkupImage::LoadFromResource(int resourceId, const ResourceModule& module, const char* type) {
    QImage picture = ImageTools::FromBytes(module.Find(type, resourceId));
    if (picture.isNull()) return false;
    SetPicture(std::move(picture));
    return true;
}

bool MarkupImage::LoadFromFile(const std::wstring& path) {
    QImage picture = ImageTools::FromFile(Files::FromWide(path));
    if (picture.isNull()) return false;
    SetPicture(std::move(picture));
    return true;
}

void MarkupImage::Resize(int width, int height) {
    // Scaling always starts from the loaded copy, so repeated resizes lose nothing; a size with a
    // side below 1, such as 100x0, shows the loaded size.
    m_size = QSize(width, height);
    SetPicture(m_loaded);
}

void MarkupImage::SetPicture(QImage picture) {
    m_loaded = std::move(picture);
    m_shown = m_size.isEmpty() ? m_loaded : ImageTools::Scaled(m_loaded, m_size);
    Library().NotePictureChanged();
}
