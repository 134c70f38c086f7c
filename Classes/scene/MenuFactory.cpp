/*
 * Keeps one creator function per menu type in a fixed array; registering and looking up both go
 * through slotOf, so a type without a slot is ignored on writing and gives null on reading.
 */
#include "scene/MenuFactory.h"

#include <array>

namespace {

constexpr int kTypeCount = 11;  // 0 to 10

std::array<MenuFactory::Creator, kTypeCount>& table() {
    // Built on first use, so a registration that runs during static initialisation already finds
    // it.
    static std::array<MenuFactory::Creator, kTypeCount> creators{};
    return creators;
}

// The slot of a type that may build a panel, or -1.
int slotOf(MenuType type) {
    const int value = static_cast<int>(type);
    if (value < 0 || value >= kTypeCount || value == 6) {
        return -1;
    }
    return value;
}

}  // namespace

void MenuFactory::registerCreator(MenuType type, Creator creator) {
    const int slot = slotOf(type);
    if (slot >= 0) {
        table()[static_cast<std::size_t>(slot)] = creator;
    }
}

MenuFactory::Creator MenuFactory::creatorFor(MenuType type) {
    const int slot = slotOf(type);
    return slot >= 0 ? table()[static_cast<std::size_t>(slot)] : nullptr;
}

void MenuFactory::clear() {
    table().fill(nullptr);
}
