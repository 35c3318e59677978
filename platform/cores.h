#pragma once

namespace platform {

// The cores this process may run on: fewer than the machine has when it is pinned or limited.
int usableCores();

} // namespace platform
