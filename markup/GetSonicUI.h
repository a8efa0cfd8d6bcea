#pragma once

class MarkupLibrary;

// The process's markup library, made on first use; UI thread only.
MarkupLibrary* GetSonicUI();
