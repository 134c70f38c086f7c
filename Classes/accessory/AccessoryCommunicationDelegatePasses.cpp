// The two kinds of session pass that are not a replay.
#include "accessory/AccessoryCommunicationDelegate.h"
#include "accessory/AccessoryCommunicationDelegatePrivate.h"

// The live pass, every 100 ms while a device is connected: the state machine
// that identifies, authenticates, configures, streams, stops and restarts the
// accessory. Called on the session thread without the session mutex; the steps
// take it and release it around every AccessoryCommunication::write.
//
// The state machine belongs here; until it does, the pass leaves the session as
// the transport callbacks and the packet handler set it.
void AccessoryCommunicationDelegate::livePass() {}

// The demo pass, every 50 ms while no device is connected: the recordings of the
// chosen demo model fed through didReceiveData (with no device), which takes the
// session mutex itself, so the pass must not hold it while it feeds.
//
// Demo playback belongs here; until it does, the pass does nothing.
void AccessoryCommunicationDelegate::demoPass() {}
