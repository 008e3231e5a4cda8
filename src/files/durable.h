// Handles, syncs and locks for the writes that must survive a crash: the system's own calls,
// one implementation per system, live in the platform layer.
#pragma once

#include "platform/files.h"
