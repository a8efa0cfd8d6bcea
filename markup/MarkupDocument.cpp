/*
 * Merges style keys so that every key set in the other block wins, and tells whether any span of
 * the document is a link.
 */
#include "MarkupDocument.h"

#include <algorithm>

void MarkupStyleKeys::OverrideWith(const MarkupStyleKeys& other) {
    if (other.color) color = other.color;
    if (other.face) face = other.face;
    if (other.height) height = other.height;
    if (other.bold) bold = other.bold;
}

bool MarkupDocument::HasLink() const {
    return std::any_of(spans.begin(), spans.end(), [](const MarkupSpan& span) { return span.link; });
}
