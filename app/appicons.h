#pragma once

// The icon helper is shared with the edit window and lives with the platform layer.
#include "platform/appicons.h"
