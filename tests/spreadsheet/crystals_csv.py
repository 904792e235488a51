#!/usr/bin/env python3
"""The crystals command's CSV as a spreadsheet reads it.

Python's csv module takes every line as a record, so the CSV must be one
header row and one row per crystal, each with the header's fields. Over
every combination of a set of designs and options:

- the rows' figures come first and what the rows were worked for after
  them, each run with the columns always given first and then each
  option's, only with it, in one order;
- every number parses with float(), as a designer writes it: a 0 before
  the point, no exponent; a flag is 0 or 1, a register in hex is 0x and two
  hex digits, and a cell is empty only where the table has no figure;
- the context columns are the command's arguments, the defaults where an
  option was not given, and the ratio divides by the least current;
- the hex registers are the text table's TH1 and TH0:TL0 (or TH0 in mode 2)
  and the decimal columns' values;
- meets is the whole of meets_uart, meets_frame and meets_utilisation, and
  each of those agrees with its figure and its limit.

Run with the program to test as the only argument.
"""

import csv
import io
import itertools
import re
import subprocess
import sys

BASE = ("crystal_mhz,current_ma,ratio,utilisation_percent,{uart},uart_smod,"
        "uart_error_percent,uart_th1,rated,meets,best,best_rated")
FRAME = ["frame_reload", "interrupts_per_frame", "frame_error_ppm", "drift_s_per_day"]
BATTERY = ["battery_hours", "battery_days"]
USABLE = ["battery_usable_mah"]
ISR = ["isr_cycles_per_ms"]
ADDED = ("meets_uart,meets_frame,meets_utilisation,uart_th1_hex,speed_cycles_per_ms,voltage_v,"
         "least_current_ma,utilisation_limit_percent").split(",")
ADDED_UART = ["uart_error_limit_percent"]
ADDED_FRAME = ["frame_th0_hex", "frame_tl0_hex", "frame_ms", "frame_error_limit_ppm",
               "timer_mode", "reload_latency_cycles"]
ADDED_ISR = ["isr_cycles_each"]
ADDED_BATTERY = ["battery_mah", "board_ma", "self_discharge_percent", "usable_percent"]

FLAGS = {"rated", "meets", "best", "best_rated", "meets_uart", "meets_frame",
         "meets_utilisation"}
HEX = {"uart_th1_hex", "frame_th0_hex", "frame_tl0_hex"}
NUMBER = re.compile(r"-?(0|[1-9][0-9]*)(\.[0-9]+)?")
HEX_BYTE = re.compile(r"0x[0-9A-F]{2}")

# Designs: 6 MHz full load at 500, 12 at 1000 (the current still falls at
# 24), every crystal at 1 and at .058 (a utilisation far below 1 %), every
# one above the rating near full load at 1999, and none at 2000.
DESIGNS = [["500", "5"], ["500", "3"], ["150", "3"], ["1000", "5"], ["0.058", "5"],
           ["1", "5"], ["1999", "3"], ["2000", "5"]]
CRYSTALS = [[], ["--crystal", "19.53125", "--crystal", "6.5"]]
BAUDS = [[], ["--baud", "9600"], ["--baud", "110", "--baud-error", "2.5"],
         ["--baud", "78125", "--baud-error", "2.288E1"]]
# A reload in mode 1 and 2, one below 0x1000 with no latency, a short
# frame that 1 MHz cannot reload, interrupts that make 8 MHz too busy.
FRAMES = [[], ["--frame", "10"], ["--frame", "1", "--timer-mode", "2"],
          ["--frame", "65", "--reload-latency", "0", "--frame-error", "24.4"],
          ["--frame", "0.01", "--timer-mode", "1"],
          ["--frame", "0.1", "--frame-error", "1E5", "--isr-cycles", "20"]]
OTHERS = [[], ["--battery", "220"],
          ["--battery", "2.2", "--board-ma", "1.1", "--self-discharge", "2.5", "--usable",
           "85.3", "--max-utilisation", "41.5"]]

# What an option not given stands for.
DEFAULTS = {"--baud-error": "1", "--frame-error": "50", "--timer-mode": "1",
            "--reload-latency": "8", "--max-utilisation": "100", "--board-ma": "0",
            "--self-discharge": "0", "--usable": "100"}


def cases():
    for design, crystals, baud, frame, others in itertools.product(DESIGNS, CRYSTALS, BAUDS,
                                                                    FRAMES, OTHERS):
        # A crystal named must be above full load.
        if crystals and float(design[0]) > 500:
            continue
        yield design + crystals + baud + frame + others


def option(arguments, name):
    """The value of an option given, or what it stands for when not."""
    if name in arguments:
        return arguments[arguments.index(name) + 1]
    return DEFAULTS.get(name)


def expected_header(arguments):
    given = set(arguments)
    columns = BASE.format(uart="uart_baud" if "--baud" in given
                          else "uart_fastest_baud").split(",")
    columns += FRAME if "--frame" in given else []
    columns += BATTERY if "--battery" in given else []
    columns += USABLE if "--usable" in given else []
    columns += ISR if "--isr-cycles" in given else []
    columns += ADDED
    columns += ADDED_UART if "--baud" in given else []
    columns += ADDED_FRAME if "--frame" in given else []
    columns += ADDED_ISR if "--isr-cycles" in given else []
    columns += ADDED_BATTERY if "--battery" in given else []
    return columns


def run(program, arguments):
    done = subprocess.run([program, "crystals"] + arguments, capture_output=True, text=True,
                          check=False)
    where = " ".join(arguments)
    assert done.returncode == 0 and done.stderr == "", f"{where}: {done.returncode} {done.stderr}"
    return done.stdout


def text_registers(text):
    """Per crystal of the text tables, its TH1 and TH0 cells, by the
    columns' headers: the tables are right-aligned, two blanks or more
    between cells."""
    registers = {}
    header = None
    for line in text.splitlines():
        cells = re.split(r" {2,}", line.strip())
        if not line.strip():
            header = None
        elif cells[0].startswith("crystal"):
            header = cells
        elif header and re.fullmatch(r"[0-9.]+\**", cells[0]):
            row = registers.setdefault(float(cells[0].rstrip("*")), {})
            for name, cell in zip(header, cells):
                if re.match(r"TH1\b", name):
                    row["TH1"] = cell
                elif re.match(r"TH0\b", name):
                    row["TH0"] = cell
    return registers


def check_cells(where, row):
    for name, cell in row.items():
        if name in FLAGS:
            assert cell in ("0", "1"), f"{where}: {name} = {cell!r}"
        elif name in HEX:
            assert cell == "" or HEX_BYTE.fullmatch(cell), f"{where}: {name} = {cell!r}"
        elif cell != "":
            assert NUMBER.fullmatch(cell), f"{where}: {name} = {cell!r} is not as designers write"
            float(cell)


def check_empty_cells(where, row, arguments):
    """A cell is empty only where the table has no figure: no UART rate made,
    no reload, TL0 and the latency in mode 2."""
    uart = ["uart_fastest_baud" if "uart_fastest_baud" in row else "uart_baud", "uart_smod",
            "uart_error_percent", "uart_th1", "uart_th1_hex"]
    assert len({row[name] == "" for name in uart}) == 1, f"{where}: UART {row}"
    assert "--baud" not in arguments or row["uart_baud"] != "", where
    allowed = set(uart)
    if "--frame" in arguments:
        mode2 = option(arguments, "--timer-mode") == "2"
        assert (row["frame_reload"] == "") == (row["frame_th0_hex"] == ""), where
        assert (row["frame_tl0_hex"] == "") == (mode2 or row["frame_reload"] == ""), where
        assert (row["reload_latency_cycles"] == "") == mode2, where
        allowed |= {"frame_reload", "frame_th0_hex", "frame_tl0_hex", "reload_latency_cycles"}
    for name, cell in row.items():
        assert cell != "" or name in allowed, f"{where}: {name} empty"


def check_context(where, row, arguments):
    """The context columns are the arguments the rows were worked for."""
    expected = {"speed_cycles_per_ms": arguments[0], "voltage_v": arguments[1],
                "utilisation_limit_percent": option(arguments, "--max-utilisation")}
    if "--baud" in arguments:
        expected["uart_baud"] = option(arguments, "--baud")
        expected["uart_error_limit_percent"] = option(arguments, "--baud-error")
    if "--frame" in arguments:
        expected["frame_ms"] = option(arguments, "--frame")
        expected["frame_error_limit_ppm"] = option(arguments, "--frame-error")
        expected["timer_mode"] = option(arguments, "--timer-mode")
        if expected["timer_mode"] == "1":
            expected["reload_latency_cycles"] = option(arguments, "--reload-latency")
    if "--isr-cycles" in arguments:
        expected["isr_cycles_each"] = option(arguments, "--isr-cycles")
    if "--battery" in arguments:
        expected["battery_mah"] = option(arguments, "--battery")
        for name, column in (("--board-ma", "board_ma"), ("--self-discharge",
                                                           "self_discharge_percent"),
                             ("--usable", "usable_percent")):
            expected[column] = option(arguments, name)
    for column, argument in expected.items():
        assert float(row[column]) == float(argument), f"{where}: {column} {row[column]!r}"
    # The ratio, to its 7 digits, is the current over the least current.
    ratio = float(row["current_ma"]) / float(row["least_current_ma"])
    assert abs(ratio / float(row["ratio"]) - 1) < 2e-6, f"{where}: ratio {row}"


def check_registers(where, row, arguments, text_row):
    """The hex registers are the decimal columns' and the text table's."""
    if row["uart_th1"] != "":
        assert int(row["uart_th1_hex"], 16) == int(row["uart_th1"]), where
    assert text_row.get("TH1") == (row["uart_th1_hex"] or "-"), f"{where}: TH1 {text_row}"
    if "--frame" not in arguments:
        return
    th0, tl0 = row["frame_th0_hex"], row["frame_tl0_hex"]
    if row["frame_reload"] == "":
        assert text_row.get("TH0") == "-", f"{where}: TH0 {text_row}"
    elif option(arguments, "--timer-mode") == "2":
        assert int(th0, 16) == int(row["frame_reload"]), where
        assert text_row.get("TH0") == th0, f"{where}: TH0 {text_row} {th0}"
    else:
        assert int(th0, 16) * 256 + int(tl0, 16) == int(row["frame_reload"]), where
        assert text_row.get("TH0") == th0 + tl0[2:], f"{where}: TH0:TL0 {text_row} {th0} {tl0}"


def check_meets(where, row):
    demands = [row[name] == "1" for name in ("meets_uart", "meets_frame", "meets_utilisation")]
    assert (row["meets"] == "1") == all(demands), f"{where}: meets {row}"
    if "uart_error_limit_percent" in row:
        within = abs(float(row["uart_error_percent"])) <= float(row["uart_error_limit_percent"])
        assert demands[0] == within, f"{where}: meets_uart {row}"
    else:
        assert demands[0], where
    if "frame_error_limit_ppm" in row:
        within = abs(float(row["frame_error_ppm"])) <= float(row["frame_error_limit_ppm"])
        assert demands[1] == within, f"{where}: meets_frame {row}"
    else:
        assert demands[1], where
    busy = float(row["utilisation_percent"])
    assert demands[2] == (busy <= float(row["utilisation_limit_percent"])), where


def check(program, arguments):
    where = " ".join(arguments)
    records = list(csv.reader(io.StringIO(run(program, arguments + ["--csv"]), newline="")))
    assert records, f"{where}: no header"
    header, rows = records[0], records[1:]
    assert header == expected_header(arguments), f"{where}: header {header}"
    registers = text_registers(run(program, arguments))
    for record in rows:
        assert len(record) == len(header), f"{where}: {record}"
        row = dict(zip(header, record))
        at = f"{where}: {row['crystal_mhz']} MHz"
        check_cells(at, row)
        check_empty_cells(at, row, arguments)
        check_context(at, row, arguments)
        check_registers(at, row, arguments, registers.get(float(row["crystal_mhz"]), {}))
        check_meets(at, row)
    for flag in ("best", "best_rated"):
        chosen = [row for row in rows if row[header.index(flag)] == "1"]
        assert len(chosen) <= 1, f"{where}: {flag} on {len(chosen)} rows"
    return len(rows)


def main():
    program = sys.argv[1]
    runs = 0
    rows = 0
    for arguments in cases():
        rows += check(program, arguments)
        runs += 1
    assert rows > 0
    print(f"{runs} CSV outputs, {rows} rows, read as a spreadsheet reads them")


if __name__ == "__main__":
    main()
