#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Reads an .ics file with python3-icalendar (an independent reader) and prints its events as
# JSON; yearly rules on the Gregorian calendar are expanded with dateutil up to argv[2]'s year.
import datetime
import json
import sys

import icalendar
from dateutil import rrule

until = int(sys.argv[2])
calendar = icalendar.Calendar.from_ical(open(sys.argv[1], "rb").read())
events = []
for event in calendar.walk("VEVENT"):
    start = event["DTSTART"].dt
    rule = event.get("RRULE")
    # Written out by hand: this icalendar reads RSCALE (RFC 7529) but cannot write it back.
    rule_text = ";".join(
        key + "=" + ",".join(str(v) if not isinstance(v, bytes) else v.decode() for v in values)
        for key, values in rule.items()) if rule is not None else ""
    occurrences = []
    if rule is not None and "RSCALE" not in rule:
        begin = datetime.datetime.combine(start, datetime.time())
        expanded = rrule.rrulestr(rule_text, dtstart=begin)
        occurrences = [d.date().isoformat()
                       for d in expanded.between(begin, datetime.datetime(until, 12, 31), inc=True)]
    events.append({
        "uid": str(event["UID"]),
        "summary": str(event["SUMMARY"]),
        "description": str(event.get("DESCRIPTION", "")),
        "start": start.isoformat(),
        "end": event["DTEND"].dt.isoformat(),
        "rrule": rule_text,
        "status": str(event.get("STATUS", "")),
        "alarms": [int(a["TRIGGER"].dt.total_seconds()) // 86400 for a in event.walk("VALARM")],
        "occurrences": occurrences,
    })
print(json.dumps(events, ensure_ascii=False))
