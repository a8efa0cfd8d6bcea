/*
 * Keeps the client's interface labels. A table of wide-character texts in index order is converted
 * once, in the constructor, to the local encoding and stored in a fixed array. Text then hands out
 * references to those stored strings. After construction, reads touch only that array, so the
 * object can be shared read-only. An index outside 0..kCount-1 gets a shared empty string instead
 * of reading past the array.
 */
#include "UiText.h"

#include <string_view>

#include "platform/TextEncoding.h"

namespace {

// The labels in index order; windows address them by these numbers.
constexpr std::wstring_view kTexts[UiText::kCount] = {
    L"最小化",                        // 0
    L"最大化",                        // 1
    L"",                              // 2
    L"关闭",                          // 3
    L"当前版本",                      // 4
    L"联系我们",                      // 5
    L"个游戏正在下载",                // 6
    L"速度",                          // 7
    L"查看详情",                      // 8
    L"搜索",                          // 9
    L"设置",                          // 10
    L"在线游戏",                      // 11
    L"本地游戏",                      // 12
    L"前页",                          // 13
    L"后页",                          // 14
    L"全选//反选",                    // 15
    L"下载已选",                      // 16
    L"删除已选",                      // 17
    L"彻底删除",                      // 18
    L"类型",                          // 19
    L"语言",                          // 20
    L"大小",                          // 21
    L"浏览量",                        // 22
    L"更新时间",                      // 23
    L"简介",                          // 24
    L"攻略",                          // 25
    L"开始下载",                      // 26
    L"暂停下载",                      // 27
    L"继续下载",                      // 28
    L"停止下载",                      // 29
    L"打开游戏",                      // 30
    L"Orbelle-下载管理",              // 31
    L"正在下载",                      // 32
    L"已下载",                        // 33
    L"垃圾箱",                        // 34
    L"款",                            // 35
    L"页",                            // 36
    L"大小共计",                      // 37
    L"打开下载目录",                  // 38
    L"共",                            // 39
    L"打开",                          // 40
    L"还原",                          // 41
    L"Orbelle-设置",                  // 42
    L"常规设置",                      // 43
    L"下载设置",                      // 44
    L"游戏设置",                      // 45
    L"添加到开机自动启动",            // 46
    L"点击关闭按钮最小化到托盘",      // 47
    L"自动开始上次未完成",            // 48
    L"同时下载最大个数(1-10)",        // 49
    L"运行游戏时在桌面生成快捷方式",  // 50
    L"游戏下载完成自动启动",          // 51
    L"确定",                          // 52
    L"应用",                          // 53
    L"退出",                          // 54
};

}  // namespace

UiText::UiText() {
    // Every entry is converted here, so Text never converts, and each reference it returns stays
    // valid as long as the object does.
    for (int i = 0; i < kCount; ++i) m_texts[i] = WideToLocal(kTexts[i]);
}

const std::string& UiText::Text(int index) const {
    // This is a function-local static, so the reference to it outlives the call, as the stored
    // labels do.
    static const std::string kNone;
    // Both bounds are checked because index is signed: Text(-1) and Text(55) both return kNone,
    // while Text(54) returns the last label.
    return index >= 0 && index < kCount ? m_texts[index] : kNone;
}
