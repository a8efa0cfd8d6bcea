#pragma once

#include <map>
#include <string>

#include "client/core/SubClassInfo.h"

// One class of the class tree: its sub-classes by sub-class id text (byte-wise order).
struct ClassInfo {
    std::string name;
    std::string id;
    std::map<std::string, SubClassInfo> subClassMap;
};

// Class id text to class, in byte-wise order.
using ClassMap = std::map<std::string, ClassInfo>;
