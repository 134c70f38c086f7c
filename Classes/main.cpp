// Program entry: the panels and Wi-Fi views above the scene register their creators, then
// the delegate brings the program up inside the engine's frame loop, which ends when the
// window is closed.
#include "menus/MenuRegistration.h"
#include "scene/AppDelegate.h"
#include "wifi/WifiViewRegistration.h"

int main() {
    registerMenuPanels();
    registerWifiViews();
    int status = 0;
    {
        AppDelegate delegate;
        status = delegate.run();
    }
    return status;
}
