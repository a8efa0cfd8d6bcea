#pragma once

class MarkupLibrary;

// What every object of the markup library shares: its library and its id. Ids are unique
// in the library and never reused, so a stale id finds nothing.
class MarkupObject {
public:
    MarkupObject(MarkupLibrary& library, int id) : m_library(library), m_id(id) {}
    virtual ~MarkupObject() = default;
    MarkupObject(const MarkupObject&) = delete;
    MarkupObject& operator=(const MarkupObject&) = delete;

    int GetId() const { return m_id; }

protected:
    MarkupLibrary& Library() const { return m_library; }

private:
    MarkupLibrary& m_library;
    int m_id;
};
