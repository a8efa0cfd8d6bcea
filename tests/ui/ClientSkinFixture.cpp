/*
 * Sets up the client's global theApp for window tests and gives them small helpers: the skin
 * library's path in the build folder, the text a markup shows, a per-test runtime folder and PNG
 * renders of a window. EnsureSkin does its work once per program, because a set theApp.m_pSkin
 * makes later calls return at once.
 */
#include "ClientSkinFixture.h"

#include <cstdlib>

#include <QPixmap>
#include <QWidget>

#include "GuiTest.h"
#include "client/ui/CTavrin_ClientApp.h"
#include "markup/MarkupText.h"
#include "platform/ResourceModule.h"

namespace ClientSkinFixture {

std::filesystem::path SkinLibraryPath() {
    return std::filesystem::path(std::getenv("ORBELLE_BINARY_DIR")) / "Orbelle" / kSkinLibraryName;
}

void EnsureSkin() {
    GuiTest::EnsureApplication();
    // m_pSkin is set only after the library has opened, so a failed Open throws with m_pSkin still
    // empty and the next call tries again from the start.
    if (theApp.m_pSkin) return;
    theApp.m_pUiText = std::make_unique<UiText>();
    ResourceModule module;
    if (!module.Open(SkinLibraryPath())) throw std::runtime_error(module.LastError());
    theApp.m_pSkin = std::make_unique<SkinInfo>();
    LoadSkinImages(module, *theApp.m_pSkin);
}

std::wstring ShownText(const MarkupText& text) {
    std::wstring shown;
    for (const MarkupSpan& span : text.Document().spans) shown += span.text;
    return shown;
}

void UseRuntimeFolder(const std::filesystem::path& folder) {
    // replace sets the mode to exactly owner read, write and execute (0700), dropping any group or
    // other bits the folder had.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
    // The overwrite flag 1 replaces any XDG_RUNTIME_DIR already set, for the rest of this process
    // and the programs it starts.
    setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
}

std::filesystem::path Render(QWidget& window, const std::string& name) {
    const auto folder = std::filesystem::path(std::getenv("ORBELLE_BINARY_DIR")) / "ui-renders";
    std::filesystem::create_directories(folder);
    const auto path = folder / (name + ".png");
    // For name "x" the render goes to ui-renders/x.png, replacing an earlier render of the same
    // name.
    window.grab().save(QString::fromStdString(path.string()), "PNG");
    return path;
}

}  // namespace ClientSkinFixture
