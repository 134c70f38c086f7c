#include "menus/MenuRegistration.h"

#include "menus/DemoMenu.h"
#include "menus/HistoryMenu.h"
#include "menus/PowerMeasureMenu.h"
#include "menus/PowerMenu.h"
#include "menus/SettingsMenu.h"
#include "menus/SpectrumColorMenu.h"
#include "menus/SpectrumCursors.h"
#include "menus/SpectrumMeasureMenu.h"
#include "menus/SpectrumMenu.h"
#include "menus/TriggerMenu.h"
#include "scene/MenuFactory.h"

void registerMenuPanels() {
    // One line per menu panel.
    MenuFactory::registerCreator(MenuType::SpectrumCursors, &MenuFactory::construct<SpectrumCursors>);
    MenuFactory::registerCreator(MenuType::DemoMenu, &MenuFactory::construct<DemoMenu>);
    MenuFactory::registerCreator(MenuType::TriggerMenu, &MenuFactory::construct<TriggerMenu>);
    MenuFactory::registerCreator(MenuType::SettingsMenu, &MenuFactory::construct<SettingsMenu>);
    MenuFactory::registerCreator(MenuType::HistoryMenu, &MenuFactory::construct<HistoryMenu>);
    MenuFactory::registerCreator(MenuType::SpectrumMenu, &MenuFactory::construct<SpectrumMenu>);
    MenuFactory::registerCreator(MenuType::SpectrumColorMenu, &MenuFactory::construct<SpectrumColorMenu>);
    MenuFactory::registerCreator(MenuType::PowerMenu, &MenuFactory::construct<PowerMenu>);
    MenuFactory::registerCreator(MenuType::PowerMeasureMenu, &MenuFactory::construct<PowerMeasureMenu>);
    MenuFactory::registerCreator(MenuType::SpectrumMeasureMenu, &MenuFactory::construct<SpectrumMeasureMenu>);
}
