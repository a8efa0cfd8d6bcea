#pragma once

#include <string>

#include <QImage>

#include "MarkupObject.h"

class ResourceModule;

// A picture the markup names by id ("p=", "p3=", "p5="). It holds its own copy of the
// pixels, so it outlives the module it was loaded from.
class MarkupImage : public MarkupObject {
public:
    using MarkupObject::MarkupObject;

    // From a resource of the module ("PNG"); false when there is none or it is no picture.
    bool LoadFromResource(int resourceId, const ResourceModule& module, const char* type);
    bool LoadFromFile(const std::wstring& path);
    // Drawn at that size from now on, smoothly resampled from the loaded picture.
    void Resize(int width, int height);

    // The picture at its drawn size; null until loaded.
    const QImage& Picture() const { return m_shown; }

private:
    void SetPicture(QImage picture);

    QImage m_loaded;
    QImage m_shown;
    QSize m_size;  // empty: the loaded size
};
