// Small pieces every instrument menu panel shares: reaching the device session
// through the running scene and counting a user action.
#pragma once

class AccessoryCommunicationDelegate;

namespace menu_support {

// The session of the running scene when that scene offers scene services; null otherwise.
AccessoryCommunicationDelegate* deviceSession();
// One more user action in the usage counters.
void countAction();

}  // namespace menu_support
