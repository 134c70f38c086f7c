// Program entry: the delegate brings the program up inside the engine's frame
// loop, which ends when the window is closed.
#include "scene/AppDelegate.h"

int main() {
    int status = 0;
    {
        AppDelegate delegate;
        status = delegate.run();
    }
    return status;
}
