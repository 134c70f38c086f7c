/*
 * Keeps one creator pointer per view kind in a static array that registration, lookup and clearing
 * share; create looks the pointer up and calls it with the band.
 */
#include "scene/WifiViewFactory.h"

#include <array>

namespace {

constexpr int kKindCount = 3;

std::array<WifiViewFactory::Creator, kKindCount>& table() {
    // Built on first use with null entries, so registering works even during static
    // initialisation.
    static std::array<WifiViewFactory::Creator, kKindCount> creators{};
    return creators;
}

int slotOf(WifiViewFactory::Kind kind) {
    const int value = static_cast<int>(kind);
    // An enum can hold a cast value outside its list; -1 keeps it from indexing the array.
    return value >= 0 && value < kKindCount ? value : -1;
}

}  // namespace

void WifiViewFactory::registerCreator(Kind kind, Creator creator) {
    const int slot = slotOf(kind);
    if (slot >= 0) {
        table()[static_cast<std::size_t>(slot)] = creator;
    }
}

WifiViewFactory::Creator WifiViewFactory::creatorFor(Kind kind) {
    const int slot = slotOf(kind);
    return slot >= 0 ? table()[static_cast<std::size_t>(slot)] : nullptr;
}

cocos2d::Node* WifiViewFactory::create(Kind kind, int32_t band) {
    Creator creator = creatorFor(kind);
    return creator != nullptr ? creator(band) : nullptr;
}

void WifiViewFactory::clear() {
    table().fill(nullptr);
}
