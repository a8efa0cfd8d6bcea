#pragma once

#include <filesystem>
#include <string>

class MarkupText;
class QWidget;

// The client's skin and texts for window tests: theApp gets the interface texts and the
// skin loaded from the built skin library, once per test program.
namespace ClientSkinFixture {

std::filesystem::path SkinLibraryPath();
void EnsureSkin();
// What a markup text shows, its blocks' texts joined.
std::wstring ShownText(const MarkupText& text);
// Makes the folder this test's runtime folder (owner-only), so a main window of this test
// listens for the updater apart from the windows of tests running beside it.
void UseRuntimeFolder(const std::filesystem::path& folder);
// Saves what the window shows as a PNG in the build folder's "ui-renders".
std::filesystem::path Render(QWidget& window, const std::string& name);

}  // namespace ClientSkinFixture
