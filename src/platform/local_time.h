// The local time of day, for names that carry it.
#pragma once

#include <ctime>

std::tm local_time(std::time_t when);
