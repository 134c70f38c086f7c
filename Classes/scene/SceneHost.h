#pragma once

class AccessoryCommunicationDelegate;

// What the main scene needs of the application around it, handed to the scene at
// its creation (the application delegate in the program, a recording host in
// tests). The scene reaches the application through nothing else.
//
// Threads: main thread only.
class SceneHost {
  public:
    virtual ~SceneHost() = default;

    // Pauses the USB link so that the accessory is let go; its disconnect is
    // reported later, by the device session, through AppState::accessoryConnected.
    virtual void pauseLink() = 0;
    // Lets the USB link enumerate and connect again after a pause.
    virtual void resumeLink() = 0;
    // Stop the worker thread and the device session's thread after their current
    // pass and return once they have ended; nothing when they do not run.
    virtual void stopWorkerThread() = 0;
    virtual void stopSessionThread() = 0;
    // The device session, or null before start-up made it.
    virtual AccessoryCommunicationDelegate* deviceSession() = 0;
};
