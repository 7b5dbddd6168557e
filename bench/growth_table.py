#!/usr/bin/env python3
"""The growth table of bench/README.md: the application's figure of each case (the median) from
runs of pharmacy_scale_bench --markdown --server on data sets of growing history, side by side, with
the ratio of the last to the one before it. A cost that follows the period stays near 1.00; one
that follows the history grows with it.

    bench/growth_table.py small=run-small.md 10y=run-full.md 20y=run-twenty.md
"""
import re
import sys


def medians(path):
    """{case: (file app ms, server app ms)} from a side-by-side table."""
    out = {}
    for line in open(path):
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if len(cells) < 10 or not cells[1] or cells[0] in ("Case",) or cells[0].startswith("---"):
            continue

        def first(cell):
            m = re.match(r"[\d.]+", cell)
            return float(m.group(0)) if m else None

        out[cells[0]] = (first(cells[1]), first(cells[5]))
    return out


def main(args):
    runs = [(label, medians(path)) for label, path in (a.split("=", 1) for a in args)]
    cases = [c for c in runs[-1][1] if all(c in r for _, r in runs)]
    labels = [label for label, _ in runs]
    head = " | ".join(f"file {l}" for l in labels) + f" | file {labels[-1]}/{labels[-2]} | "
    head += " | ".join(f"server {l}" for l in labels) + f" | server {labels[-1]}/{labels[-2]}"
    print(f"| Case (application, ms) | {head} |")
    print("|---|" + "---:|" * (2 * len(labels) + 2))
    fmt = lambda v: "" if v is None else f"{v:,.1f}"
    for case in cases:
        row = []
        for side in (0, 1):
            values = [r[case][side] for _, r in runs]
            row += [fmt(v) for v in values]
            last, before = values[-1], values[-2]
            row.append(f"{last / before:.2f}" if last and before else "")
        print(f"| {case} | " + " | ".join(row) + " |")


if __name__ == "__main__":
    main(sys.argv[1:])
