#!/usr/bin/env python3
"""The Markdown table of bench/before_after.sh: per case and data file, the median of the runs
before and after, their spread (lowest to highest), the ratio, and the load average at the time."""
import json
import statistics
import sys

# What each case is held to (the limits of the work), in the unit of the main figure.
LIMITS = {
    "inventory-open": ("first rows (ms)", "first_rows_ms", 300),
    "inventory-keystroke": ("UI CPU per key (ms)", "ui_cpu_ms", 16),
    "plain-keystroke": ("CPU per key (ms)", "ui_cpu_ms", None),
    "sale": ("CPU per sale (ms)", "cpu_ms", None),
    "pl-1y": ("wall (ms)", "wall_ms", None),
    "best-1y": ("wall (ms)", "wall_ms", None),
    "today": ("wall (ms)", "wall_ms", None),
    "xlsx-tiny": ("to the dialog (ms)", "dialog_ms", None),
    "xlsx-first": ("to the dialog (ms)", "dialog_ms", None),
    "xlsx-year": ("wall (ms)", "wall_ms", None),
    "xlsx-all": ("wall (ms)", "wall_ms", None),
    "pdf-tiny": ("to the preview (ms)", "wall_ms", None),
    "pdf-year": ("wall (ms)", "wall_ms", None),
    "pdf-all": ("wall (ms)", "wall_ms", None),
    "idle": ("UI CPU per second (ms)", "ui_cpu_ms", 1),
}


def figure(result, key):
    value = result.get(key)
    if isinstance(value, list):
        return statistics.median(value) if value else None
    return value if value is not None and value >= 0 else None


def spread(values):
    values = [v for v in values if v is not None]
    if not values:
        return "failed", None
    median = statistics.median(values)
    if len(values) == 1:
        return f"{median:,.1f}", median
    return f"{median:,.1f} ({min(values):,.1f}–{max(values):,.1f})", median


def main(path):
    runs = [json.loads(line) for line in open(path) if line.strip()]
    order = []
    groups = {}
    for run in runs:
        key = (run["result"].get("case"), run["db"])
        if key not in groups:
            order.append(key)
            groups[key] = {"before": [], "after": []}
        groups[key][run["side"]].append(run)
    print("| Case | Data | Figure | Before | After | After/before | Peak MiB before → after | Stall ms before → after | Load |")
    print("|---|---|---|---:|---:|---:|---:|---:|---|")
    for case, db in order:
        label, key, limit = LIMITS.get(case, ("wall (ms)", "wall_ms", None))
        cells = {}
        for side in ("before", "after"):
            results = [r["result"] for r in groups[(case, db)][side]]
            ok = [r for r in results if "failed" not in r]
            text, median = spread([figure(r, key) for r in ok])
            if len(ok) < len(results):
                text += f" ({len(results) - len(ok)} failed)"
            peak = [r.get("peak_mib") for r in ok]
            stall = [r.get("stall_ms") for r in ok if r.get("stall_ms", -1) >= 0]
            cells[side] = (text, median, statistics.median(peak) if peak else None,
                           statistics.median(stall) if stall else None)
        loads = [r["load"] for side in ("before", "after") for r in groups[(case, db)][side]]
        ratio = (f"{cells['after'][1] / cells['before'][1]:.3f}"
                 if cells["before"][1] and cells["after"][1] else "")
        if limit is not None and cells["after"][1] is not None:
            ratio += f"; limit {limit}: {cells['after'][1] / limit:.2f}"
        fmt = lambda v: "–" if v is None else f"{v:,.0f}"
        print(f"| {case} | {db} | {label} | {cells['before'][0]} | {cells['after'][0]} | {ratio} | "
              f"{fmt(cells['before'][2])} → {fmt(cells['after'][2])} | "
              f"{fmt(cells['before'][3])} → {fmt(cells['after'][3])} | {min(loads):.2f}–{max(loads):.2f} |")
    notes = {}
    for run in runs:
        note = run["result"].get("note")
        if note:
            notes.setdefault((run["result"]["case"], run["db"], run["side"]), note)
    if notes:
        print()
        for (case, db, side), note in notes.items():
            print(f"- {case} on {db}, {side}: {note}")


if __name__ == "__main__":
    main(sys.argv[1])
