#pragma once

#include "platform/Message.h"

// Messages the splash window receives.

// The loader's progress: stage in the high word of wParam, kind in the low word; lParam 0,
// except for kStagePictures: the number of new games high, the running index (from 1) low.
constexpr UINT WM_LOAD_STAGE = WM_USER + 100;

enum LoadStage : unsigned {
    kStageSkin = 1,          // "准备加载皮肤"
    kStageData = 11,         // "准备加载数据"
    kStageFileRead = 13,     // a game list was read and parsed
    kStageGameDetails = 14,  // the game list has its root (kind 1: it has none)
    kStageClassList = 15,    // before the class tree
    kStageFetchList = 21,    // before the day's list is requested
    kStageLoadNewest = 22,   // after the request
    kStageSaveNewest = 23,   // the day's list brought new games
    kStagePictures = 24,     // once for each new game
    kStageSettings = 31,     // before the settings
    kStageDone = 100,        // the splash closes
};

enum LoadStageKind : unsigned {
    kKindText = 0,
    kKindFailure = 1,
};

constexpr WPARAM LoadStageParam(unsigned stage, unsigned kind) {
    return MakeParam(stage, kind);
}

// lParam of kStagePictures: the number of new games and the one being fetched now (from 1).
constexpr LPARAM LoadPicturesParam(unsigned total, unsigned index) {
    return static_cast<LPARAM>(MakeParam(total, index));
}
