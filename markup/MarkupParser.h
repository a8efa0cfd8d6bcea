#pragma once

#include <string_view>

#include "MarkupDocument.h"

// Reads markup: control blocks between slashes hold comma-separated keys, the text after a
// block belongs to it, "//" outside a block is one "/". Blocks may follow each other
// directly ("/p=1//a/"), be text-less, repeat keys (the last wins) and have spaces after
// commas. Values may be quoted with '…'; inside quotes "//" is one "/" too. Colours are
// hexadecimal 0xRRGGBB with or without "0x". Unknown keys are ignored; a "/" that opens
// no complete block is text.
class MarkupParser {
public:
    static MarkupDocument Parse(std::wstring_view markup);
};
