/*
 * Builds the client's skin record. The constructor fills the default font face, the text styles
 * and the layout rectangles. LoadSkinImages then fills the pictures from a resource module: four
 * PNG resources decoded into QImages, a table of markup-library images bound to SkinInfo fields
 * through member pointers, and the main and tray icons from ICON resources. The markup images come
 * from GetSonicUI's library, so that library must exist before LoadSkinImages runs.
 */
#include "client/ui/SkinInfo.h"

#include <utility>

#include <QPixmap>

#include "markup/GetSonicUI.h"
#include "markup/MarkupImage.h"
#include "markup/MarkupLibrary.h"
#include "markup/ReadableColor.h"
#include "platform/ImageTools.h"
#include "platform/ResourceModule.h"
#include "platform/TextEncoding.h"

namespace {

constexpr const char* kPngType = "PNG";
constexpr const char* kIconType = "ICON";

// A ticked list caption stands on the list pane's navy: at its darkest the pane's foot, at its
// lightest the top of the pane under a lit cell frame. Its blue is made to read on all of it.
constexpr QRgb kCaptionBackdropDarkest = 0x031326;
constexpr QRgb kCaptionBackdropLightest = 0x003d68;
constexpr QRgb kTickedCaptionBlue = 0x0000ff;

// ReadableColor::On shifts the blue so that it reads across the whole backdrop range; the mask
// keeps only the RGB bits of the QRgb result.
int TickedCaptionColor() {
    return static_cast<int>(
        ReadableColor::On(kTickedCaptionBlue, kCaptionBackdropDarkest, kCaptionBackdropLightest) & 0xffffff);
}

}  // namespace

// The default face is stored in the local encoding through WideToLocal, not as a wide string.
SkinInfo::SkinInfo()
    : fontFace(WideToLocal(L"宋体")),
      classButtonStyle{15, 0xffffff, 0xffffff},
      subClassButtonStyle{15, 0xffffff, 0xffffff},
      toolLabelStyle{13, 0xffffff, 0xffffff},
      topBarTextStyle{12, 0xffffff, 0},
      detailGreyStyle{13, 0x808080, 0},
      detailTextStyle{13, 0xffffff, 0},
      detailButtonStyle{12, 0xffffff, 0},
      infoTextStyle{12, 0xffffff, 0},
      picturePageStyle{12, 0xffffff, 255},
      paneTextStyle{12, 0xffffff, 0},
      cellCaptionStyle{13, 0x9a9a9a, TickedCaptionColor()},
      pageButtonStyle{12, 0xffffff, 255},
      listTabStyle{13, 0xffffff, 0xffffff},
      dialogTitleStyle{13, 0xffffff, 255},
      dialogTabStyle{12, 0xffffff, 0xffffff},
      paneHeaderStyle{12, 0xffffff, 255},
      paneCountStyle{12, 0xffffff, 255},
      paneLinkStyle{12, 0xffffff, 255},
      paneButtonStyle{12, 0xffffff, 255},
      rowButtonStyle{12, 0xffffff, 255},
      rowNameStyle{12, 0xffffff, 255},
      rowTextStyle{12, 0xffffff, 255},
      downingRowStyle{12, 0xffffff, 255},
      boxTitleStyle{13, 0xffffff, 255},
      boxTextStyle{12, 0xffffff, 255},
      boxButtonStyle{13, 0x9a9a9a, 255},
      leftAreaMargins{144, 80, 315, 40},
      rightPanelMargins{306, 82, 10, 40},
      classRowRect{140, 35, 120, 0},
      subClassBarRect{25, 100, 0, 35},
      captionButtonRect{100, 0, 0, 0},
      statusTextPos{{{10, 20}, {160, 20}, {290, 20}, {170, 20}, {70, 20}}} {}

// Returns 1 once the picture is decoded and 0 when the module has no such PNG, leaving place as it
// was.
int LoadPngImage(int resourceId, const ResourceModule& module, QImage& place) {
    const auto bytes = module.Find(kPngType, resourceId);
    if (bytes.empty()) return 0;
    // Decoded into memory of its own, so the picture outlives the library.
    place = ImageTools::FromBytes(bytes);
    return 1;
}

// Returns true in every case; a picture the module lacks leaves its field as it was or holds
// whatever the failed load produced.
bool LoadSkinImages(const ResourceModule& module, SkinInfo& skin) {
    LoadPngImage(303, module, skin.frameImage);
    LoadPngImage(320, module, skin.barImage);
    LoadPngImage(328, module, skin.dialogFrameImage);
    LoadPngImage(322, module, skin.progressImage);

    MarkupLibrary& library = *GetSonicUI();
    // Each entry pairs a SkinInfo member pointer with a PNG resource id. Maximize and restore
    // share id 312.
    const std::pair<MarkupImage* SkinInfo::*, int> pictures[] = {
        {&SkinInfo::splashImage, 329},          {&SkinInfo::classButtonImage, 315},
        {&SkinInfo::minimizeButtonImage, 313},  {&SkinInfo::maximizeButtonImage, 312},
        {&SkinInfo::restoreButtonImage, 312},   {&SkinInfo::closeButtonImage, 311},
        {&SkinInfo::settingsButtonImage, 314},  {&SkinInfo::searchButtonImage, 324},
        {&SkinInfo::actionButtonImage, 307},    {&SkinInfo::pageButtonImage, 321},
        {&SkinInfo::subClassButtonImage, 331},  {&SkinInfo::buttonImage, 318},
        {&SkinInfo::checkBoxImage, 304},        {&SkinInfo::cellFrameImage, 308},
        {&SkinInfo::cellFrameHotImage, 309},    {&SkinInfo::listHeaderButtonImage, 333},
        {&SkinInfo::listTabImage, 316},         {&SkinInfo::stopButtonImage, 330},
        {&SkinInfo::pauseButtonImage, 319},     {&SkinInfo::continueButtonImage, 306},
        {&SkinInfo::paneRowImage, 325},         {&SkinInfo::paneHeaderImage, 326},
        {&SkinInfo::folderLinkImage, 317},      {&SkinInfo::dialogTabImage, 332},
    };
    // A new library image is made for every entry, so fields that share an id still hold separate
    // objects.
    for (const auto& [field, id] : pictures) {
        MarkupImage* image = library.CreateImage();
        image->LoadFromResource(id, module, kPngType);
        skin.*field = image;
    }

    // A missing or undecodable icon resource yields a null QIcon, not a blank pixmap.
    auto icon = [&module](int id) {
        const QImage picture = ImageTools::FromBytes(module.Find(kIconType, id));
        return picture.isNull() ? QIcon() : QIcon(QPixmap::fromImage(picture));
    };
    skin.mainIcon = icon(350);
    // The five tray frames come from ids 351 to 355, frame 0 from 351.
    for (int frame = 0; frame < 5; ++frame) skin.trayIcons[frame] = icon(351 + frame);
    return true;
}
