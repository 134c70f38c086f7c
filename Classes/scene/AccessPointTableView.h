#pragma once

// What the scene asks of a shown access-point table (the access-point table and the
// channel-utilisation table, built by the Wi-Fi folder through WifiViewFactory). The scene
// finds it on the table's node with a dynamic_cast.
class AccessPointTableView {
  public:
    virtual ~AccessPointTableView() = default;
    // Reloads the rows from AppState::accessPoints in the list's order, keeping the scroll
    // position. The caller holds AppState::accessPointListLock; the table does not take it.
    virtual void refreshTableUnderListLock() = 0;

  protected:
    AccessPointTableView() = default;
    AccessPointTableView(const AccessPointTableView&) = default;
    AccessPointTableView& operator=(const AccessPointTableView&) = default;
};
