#pragma once

#include <array>
#include <string>

// The client's 55 interface labels in GBK, addressed by index. Built once, read-only after.
class UiText {
  public:
    static constexpr int kCount = 55;

    UiText();

    // The label at index 0..54; an index outside that range gives an empty text.
    const std::string& Text(int index) const;

  private:
    std::array<std::string, kCount> m_texts;
};
