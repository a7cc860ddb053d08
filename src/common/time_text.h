// Time stamps as the programs write them, through one formatter: the run
// log's local time to the millisecond, vornctl's UTC time stamps, the time
// of day of an outage and the times of the recovery files. No toolkit code
// here.
#pragma once

#include <chrono>
#include <string>

enum class TimeZone { Local, Utc };

// when laid out by the strftime format in zone; with milliseconds, ".mmm"
// follows (the part of the second, truncated). The compiler checks each
// caller's format as strftime's.
std::string timeText(std::chrono::system_clock::time_point when, const char* format, TimeZone zone,
                     bool milliseconds = false) __attribute__((format(strftime, 2, 0)));
