// Running chdman: the process functions live with the other system calls.
#pragma once

#include "platform/process.h"
