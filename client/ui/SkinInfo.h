#pragma once

#include <array>
#include <string>

#include <QIcon>
#include <QImage>

#include "client/ui/SkinTextStyle.h"

class MarkupImage;
class ResourceModule;

// A rectangle as four numbers whose meaning each field states.
struct SkinRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// A text's place along the main window's bottom edge.
struct SkinOffset {
    int horizontal = 0;
    int aboveBottom = 0;
};

// The whole look of the client: the face, text styles, layout numbers, pictures and icons
// every window draws itself from. Made once at start-up, only read afterwards. The markup
// pictures belong to the markup library (they live until the process ends); the icons hold
// pixmaps, so the record is reset before the application object goes.
struct SkinInfo {
    SkinInfo();

    std::string fontFace;  // GBK, "宋体"
    SkinTextStyle classButtonStyle;
    SkinTextStyle subClassButtonStyle;
    SkinTextStyle toolLabelStyle;
    SkinTextStyle topBarTextStyle;
    SkinTextStyle detailGreyStyle;
    SkinTextStyle detailTextStyle;
    SkinTextStyle detailButtonStyle;
    SkinTextStyle infoTextStyle;
    SkinTextStyle picturePageStyle;
    SkinTextStyle paneTextStyle;
    SkinTextStyle cellCaptionStyle;
    SkinTextStyle pageButtonStyle;
    SkinTextStyle listTabStyle;
    SkinTextStyle dialogTitleStyle;
    SkinTextStyle dialogTabStyle;
    SkinTextStyle paneHeaderStyle;
    SkinTextStyle paneCountStyle;
    SkinTextStyle paneLinkStyle;
    SkinTextStyle paneButtonStyle;
    SkinTextStyle rowButtonStyle;
    SkinTextStyle rowNameStyle;
    SkinTextStyle rowTextStyle;
    SkinTextStyle downingRowStyle;
    SkinTextStyle boxTitleStyle;
    SkinTextStyle boxTextStyle;
    SkinTextStyle boxButtonStyle;
    SkinRect leftAreaMargins;    // left, top, right, bottom margins of the main window's left area
    SkinRect rightPanelMargins;  // left: distance from the right edge; top; right and bottom margins
    SkinRect classRowRect;       // start x, start y, x step, y step
    SkinRect subClassBarRect;    // start x, start y, x step, y step
    SkinRect captionButtonRect;  // left: distance from the right edge; top: y
    std::array<SkinOffset, 5> statusTextPos;  // the first two from the left edge, the rest from the right
    QImage frameImage;        // PNG 303, 970 x 630, drawn in nine slices
    QImage barImage;          // PNG 320
    MarkupImage* classButtonImage = nullptr;     // 315
    MarkupImage* subClassButtonImage = nullptr;  // 331
    MarkupImage* splashImage = nullptr;          // 329
    MarkupImage* minimizeButtonImage = nullptr;  // 313
    MarkupImage* maximizeButtonImage = nullptr;  // 312
    MarkupImage* restoreButtonImage = nullptr;   // 312, an object of its own
    MarkupImage* closeButtonImage = nullptr;     // 311
    MarkupImage* settingsButtonImage = nullptr;  // 314
    MarkupImage* searchButtonImage = nullptr;    // 324
    MarkupImage* actionButtonImage = nullptr;    // 307
    MarkupImage* pageButtonImage = nullptr;      // 321, 24 x 23
    MarkupImage* buttonImage = nullptr;          // 318
    MarkupImage* checkBoxImage = nullptr;        // 304
    MarkupImage* cellFrameImage = nullptr;       // 308
    MarkupImage* cellFrameHotImage = nullptr;    // 309
    MarkupImage* listHeaderButtonImage = nullptr;  // 333
    MarkupImage* listTabImage = nullptr;         // 316
    QImage dialogFrameImage;                     // PNG 328
    MarkupImage* stopButtonImage = nullptr;      // 330
    MarkupImage* pauseButtonImage = nullptr;     // 319
    MarkupImage* continueButtonImage = nullptr;  // 306
    QImage progressImage;                        // PNG 322
    MarkupImage* paneRowImage = nullptr;         // 325
    MarkupImage* paneHeaderImage = nullptr;      // 326
    MarkupImage* folderLinkImage = nullptr;      // 317
    MarkupImage* dialogTabImage = nullptr;       // 332
    QIcon mainIcon;                              // icon 350
    std::array<QIcon, 5> trayIcons;              // icons 351 to 355
};

// The skin library's file in the program folder, and the picture-view default picture in it.
inline constexpr const char* kSkinLibraryName = "dll_skin.dll";
inline constexpr int kDefaultPictureId = 301;

// Fills the record's pictures and icons from the open skin library; everything is copied,
// so the library may be closed right after. A missing picture leaves its field empty.
bool LoadSkinImages(const ResourceModule& module, SkinInfo& skin);
// One PNG resource of the library into the place: 1 when the library has the resource,
// 0 when not (the place is then left as it was).
int LoadPngImage(int resourceId, const ResourceModule& module, QImage& place);
