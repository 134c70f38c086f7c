#include "menus/MenuRegistration.h"

#include "scene/MenuFactory.h"

void registerMenuPanels() {
    // One line per menu panel, as they are built:
    //     MenuFactory::registerCreator(MenuType::SettingsMenu, &MenuFactory::construct<SettingsMenu>);
}
