/*
 * Returns one function-local static markup library, built on first call and kept until exit.
 */
#include "GetSonicUI.h"

#include "MarkupLibrary.h"

MarkupLibrary* GetSonicUI() {
    static MarkupLibrary library;
    return &library;
}
