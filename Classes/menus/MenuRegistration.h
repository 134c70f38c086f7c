#pragma once

// Fills the scene's table of menu creators (MenuFactory) with the menu panels of this
// folder. Start-up calls it once, before the first scene runs; a menu type whose panel is
// not listed here opens nothing.
void registerMenuPanels();
