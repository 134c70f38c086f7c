/*
 * Fills the MenuFactory table that turns a MenuType into a panel, so the code that opens a menu
 * needs only the type and no panel header.
 */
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

// Only the addresses of the create<> instantiations are stored, so no panel is constructed here.
// The MenuType and the class on a line are paired by hand: a new panel needs its include above and
// its own line here.
void registerMenuPanels() {
    // One line per menu panel.
    MenuFactory::registerCreator(MenuType::SpectrumCursors, &MenuFactory::create<SpectrumCursors>);
    MenuFactory::registerCreator(MenuType::DemoMenu, &MenuFactory::create<DemoMenu>);
    MenuFactory::registerCreator(MenuType::TriggerMenu, &MenuFactory::create<TriggerMenu>);
    MenuFactory::registerCreator(MenuType::SettingsMenu, &MenuFactory::create<SettingsMenu>);
    MenuFactory::registerCreator(MenuType::HistoryMenu, &MenuFactory::create<HistoryMenu>);
    MenuFactory::registerCreator(MenuType::SpectrumMenu, &MenuFactory::create<SpectrumMenu>);
    MenuFactory::registerCreator(MenuType::SpectrumColorMenu, &MenuFactory::create<SpectrumColorMenu>);
    MenuFactory::registerCreator(MenuType::PowerMenu, &MenuFactory::create<PowerMenu>);
    MenuFactory::registerCreator(MenuType::PowerMeasureMenu, &MenuFactory::create<PowerMeasureMenu>);
    MenuFactory::registerCreator(MenuType::SpectrumMeasureMenu, &MenuFactory::create<SpectrumMeasureMenu>);
}
