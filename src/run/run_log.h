// The run log: the record of the current monitored run (every poll that
// showed something new: its state, its failure or the values of the channel
// rows) as CSV, so that a session can be documented. No toolkit code here.
#pragma once

#include <string>

#include "run/run_record.h"

// Header "time,status,A Hz,A duty %,B Hz,B duty %,C Hz,D Hz,E Hz,F Hz,F duty %,outage",
// then one line per kept sample: its time in local time to the millisecond
// ("2026-12-13 19:12:05.250"), the status line's text, the rows' values as
// the generator sent them (empty where a row shows nothing), and, on the
// answer that ended an outage, "lost at " and when the generator was lost
// (empty otherwise). The failed polls of the outage have rows of their own.
// UTF-8; lines end in "\n".
std::string runLogCsv(const RunRecord& record);

// A CSV field: quoted (with doubled quotes) when it holds a comma, a quote or
// a line end.
std::string csvField(const std::string& text);
