#!/usr/bin/env python3
"""The crystals command's CSV as a spreadsheet reads it.

Python's csv module takes every line as a record, so the CSV must be one
header row and one row per crystal, each with the header's fields, the
flags 0 or 1, and every other field empty or a number as designers write
it: float() takes it, with a 0 before the point and no exponent. Run with
the program to test as the only argument.
"""

import csv
import io
import re
import subprocess
import sys

COLUMNS = ("crystal_mhz,current_ma,ratio,utilisation_percent,uart_baud,uart_smod,"
           "uart_error_percent,uart_th1,rated,meets,best,best_rated").split(",")
FRAME = "frame_reload,interrupts_per_frame,frame_error_ppm,drift_s_per_day".split(",")
BATTERY = ["battery_hours", "battery_days"]
FLAGS = {"rated", "meets", "best", "best_rated"}
NUMBER = re.compile(r"-?(0|[1-9][0-9]*)(\.[0-9]+)?")

# Arguments, the columns they add, and the crystals above full load.
CASES = [
    (["500", "5"], [], 20),
    (["500", "3", "--baud", "9600", "--frame", "10"], FRAME, 20),
    (["1000", "5", "--battery", "220", "--board-ma", "1"], BATTERY, 11),
    (["150", "3", "--frame", "100", "--battery", "220", "--self-discharge", "3"],
     FRAME + BATTERY, 33),
    (["500", "5", "--baud", "1000000"], [], 20),
    (["500", "5", "--crystal", "6.5", "--crystal", "16"], [], 21),
    (["500", "3", "--battery", "220", "--usable", "80"], BATTERY + ["battery_usable_mah"], 20),
    (["500", "5", "--frame", "1", "--isr-cycles", "30", "--max-utilisation", "80",
      "--battery", "220"], FRAME + BATTERY + ["isr_cycles_per_ms"], 20),
    (["2000", "5"], [], 0),
    # Utilisations far below 1 %, and every crystal listed.
    (["0.058", "5", "--frame", "1000", "--battery", "2.2"], FRAME + BATTERY, 34),
]


def check(program, arguments, added, crystals):
    command = [program, "crystals"] + arguments + ["--csv"]
    run = subprocess.run(command, capture_output=True, text=True, check=False)
    where = " ".join(arguments)
    assert run.returncode == 0 and run.stderr == "", f"{where}: {run.returncode} {run.stderr}"
    records = list(csv.reader(io.StringIO(run.stdout, newline="")))
    assert records, f"{where}: no header"
    header, rows = records[0], records[1:]
    assert header == COLUMNS + added, f"{where}: header {header}"
    assert len(rows) == crystals, f"{where}: {len(rows)} rows, not {crystals}"
    for row in rows:
        assert len(row) == len(header), f"{where}: {row}"
        for name, field in zip(header, row):
            if name in FLAGS:
                assert field in ("0", "1"), f"{where}: {name} = {field!r}"
            elif field != "" or not name.startswith("uart_"):
                assert NUMBER.fullmatch(field), f"{where}: {name} = {field!r}"
                float(field)
    for flag in ("best", "best_rated"):
        chosen = [row for row in rows if row[header.index(flag)] == "1"]
        assert len(chosen) <= 1, f"{where}: {flag} on {len(chosen)} rows"
    return len(rows)


def main():
    program = sys.argv[1]
    for arguments, added, crystals in CASES:
        check(program, arguments, added, crystals)
    print(f"{len(CASES)} CSV outputs read as a spreadsheet reads them")


if __name__ == "__main__":
    main()
