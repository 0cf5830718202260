#!/usr/bin/python3
"""Draws what `make bench` measured as one PNG: nanoseconds a pixel against block size for every
row of the blend benchmark's kernel table, one panel per alpha mix, from its Google Benchmark JSON;
and, below, one press of Test step by step, from the tables the press benchmark prints. The title
names the machine. Prints the blend figures at 1024x1024 as a Markdown table for the README.

Needs python3-matplotlib (Debian's python3, hence the path above).
Usage: plot_bench.py BLEND_JSON PRESS_TEXT OUTPUT_PNG   (PRESS_TEXT may be missing: no press panel)
"""

import json
import os
import re
import sys

import matplotlib

matplotlib.use("Agg")  # no display needed
import matplotlib.pyplot as plt  # noqa: E402  (after the back end is chosen)

MIXES = [
    ("opaque", "opaque: every alpha 255"),
    ("mixed", "mixed: a quarter 0, a quarter 255, the rest between"),
    ("runs", "runs: runs of 64 pixels, a quarter of them all 0"),
    ("clear", "clear: every alpha 0"),
]
STEPS = ["read", "set up", "to memory", "blend", "to screen", "release"]
TABLE_SIDE = 1024


def read_blend(path):
    """(context, {mix: {side: {row: (ns, cycles)}}}, rows in the table's order)."""
    with open(path) as f:
        data = json.load(f)
    context = data.get("context", {})
    rows = [key[len("row "):] for key in context if key.startswith("row ")]
    figures = {}
    for bench in data.get("benchmarks", []):
        match = re.match(r"blend/(\w+)/(\d+)", bench.get("run_name", bench.get("name", "")))
        if not match or bench.get("run_type", "iteration") != "iteration":
            continue
        mix, side = match.group(1), int(match.group(2))
        # Each block is measured once a sweep: the fastest sweep counts, row by row.
        per_row = figures.setdefault(mix, {}).setdefault(side, {})
        for row in rows:
            ns = bench.get(row + " ns/px")
            if ns is not None and (row not in per_row or ns < per_row[row][0]):
                per_row[row] = (ns, bench.get(row + " cycles/px"))
    order = [r for r in context.get("rows", "").split(", ") if r in rows]
    return context, figures, [r for r in order if not context["row " + r].startswith("left out")]


def read_press(path):
    """{"shared memory" | "no shared memory": [(block, press, floor, {step: ms})]} from the printed tables."""
    tables = {}
    if not path or not os.path.exists(path):
        return tables
    current, steps = None, []
    with open(path) as f:
        for line in f:
            if line.startswith("With shared memory"):
                current = tables.setdefault("shared memory", [])
            elif line.startswith("Without it"):
                current = tables.setdefault("no shared memory", [])
            elif line.startswith("block") and current is not None:
                steps = [s for s in STEPS if re.search(r"\b" + s + r"\b", line)]
            elif current is not None and re.match(r"\s*\d+x\d+\s", line):
                block, *values = line.split()
                numbers = [float(v.rstrip("x")) for v in values]
                if len(numbers) >= 2 + len(steps) and steps:
                    current.append((block, numbers[0], numbers[1], dict(zip(steps, numbers[-len(steps):]))))
            elif not line.strip():
                current = None
    return {name: rows for name, rows in tables.items() if rows}


def machine(context):
    name = context.get("model name", "unknown processor")
    family, model = context.get("cpu family"), context.get("model")
    load = context.get("load_avg", [])
    text = f'{name} (lscpu model name; family {family}, model {model}), {context.get("num_cpus", "?")} CPUs'
    if load:
        text += f", load average {load[0]:.1f}"
    return text + f', {context.get("date", "")[:10]}'


def cache_sides(context):
    """(level, side) for each data cache: the block side at which source and destination, 8 bytes
    a pixel together, fill it."""
    for cache in context.get("caches", []):
        if cache.get("type") in ("Data", "Unified") and cache.get("size"):
            yield cache["level"], (cache["size"] / 8) ** 0.5


def style(row, context):
    """Rows of the program's rule solid, the kernel thick, memcpy dotted, other libraries dashed."""
    if row == "kernel":
        return dict(linestyle="-", linewidth=2.8, color="black")
    if context["row " + row].endswith("the program's rule"):
        return dict(linestyle="-", linewidth=1.6)
    if row == "memcpy":
        return dict(linestyle=":", linewidth=1.6, color="grey")
    return dict(linestyle="--", linewidth=1.3)


def draw(context, figures, rows, press, output):
    has_press = bool(press)
    fig = plt.figure(figsize=(14, 13 if has_press else 9.5), dpi=90)
    grid = fig.add_gridspec(3 if has_press else 2, 2, height_ratios=[1, 1, 0.8] if has_press else [1, 1],
                            hspace=0.4, wspace=0.15, left=0.14, right=0.97, bottom=0.08)
    fig.suptitle("Alpha blend, ns a pixel, fastest turn of rows measured side by side\n" + machine(context),
                 fontsize=12)
    colours = {}
    palette = plt.rcParams["axes.prop_cycle"].by_key()["color"]
    for i, row in enumerate(r for r in rows if r not in ("kernel", "memcpy")):
        colours[row] = palette[i % len(palette)]
    handles = {}
    for n, (mix, title) in enumerate(MIXES):
        axes = fig.add_subplot(grid[n // 2, n % 2])
        sides = sorted(figures.get(mix, {}))
        for row in rows:
            points = [(s, figures[mix][s][row][0]) for s in sides if row in figures[mix][s]]
            if not points:
                continue
            kwargs = style(row, context)
            kwargs.setdefault("color", colours.get(row))
            (line,) = axes.plot([p[0] for p in points], [p[1] for p in points], marker="o", markersize=3,
                                label=row, **kwargs)
            handles.setdefault(row, line)
        axes.set_title(title, fontsize=10)
        axes.set_xscale("log", base=2)
        axes.set_yscale("log")
        axes.set_xticks(sides)
        axes.set_xticklabels([f"{s}²" for s in sides], fontsize=8)
        axes.grid(True, which="both", alpha=0.3)
        axes.set_ylabel("ns a pixel")
        for level, side in cache_sides(context):
            if sides and sides[0] < side < sides[-1]:
                axes.axvline(side, color="grey", alpha=0.5, linewidth=0.8)
                axes.text(side, 0.98, f" L{level}", transform=axes.get_xaxis_transform(), fontsize=7,
                          va="top", color="grey")
        if n >= 2:
            axes.set_xlabel("block, pixels a side; a line Ln: source and destination fill cache level n")
    left_out = [k[len("row "):] + " (" + v[len("left out: "):] + ")" for k, v in context.items()
                if k.startswith("row ") and v.startswith("left out")]
    fig.legend([handles[r] for r in rows if r in handles], [r for r in rows if r in handles], loc="upper center",
               bbox_to_anchor=(0.5, 0.935 if has_press else 0.925), ncol=len(handles), fontsize=9, frameon=False)
    if left_out:
        fig.text(0.5, 0.005, "left out: " + "; ".join(left_out), ha="center", fontsize=8)
    if has_press:
        draw_press(fig.add_subplot(grid[2, :]), press)
    fig.savefig(output)


def draw_press(axes, press):
    """Each press as one bar of its steps' shares, its whole time and its floor's written beside."""
    colours = plt.rcParams["axes.prop_cycle"].by_key()["color"]
    labels, positions, seen = [], [], set()
    y = 0.0
    for name, rows in press.items():
        for block, whole, floor, steps in rows:
            total = sum(steps.values()) or 1.0
            left = 0.0
            for i, step in enumerate(STEPS):
                if step not in steps:
                    continue
                share = 100.0 * steps[step] / total
                axes.barh(y, share, left=left, color=colours[i % len(colours)],
                          label=None if step in seen else step)
                seen.add(step)
                if share >= 6:
                    axes.text(left + share / 2, y, f"{steps[step]:.2f}", ha="center", va="center", fontsize=7)
                left += share
            axes.text(101, y, f"press {whole:.2f} ms, floor {floor:.2f} ms", va="center", fontsize=8)
            labels.append(f"{block}, {name}")
            positions.append(y)
            y += 1
        y += 0.6
    axes.set_yticks(positions)
    axes.set_yticklabels(labels, fontsize=8)
    axes.invert_yaxis()
    axes.set_xlim(0, 125)
    axes.set_xticks(range(0, 101, 20))
    axes.set_xlabel("share of the press's steps timed one by one (%), each step's ms written in it")
    axes.set_title("One press of Test on Xvfb 2048x1536, step by step, beside its floor", fontsize=10)
    axes.legend(fontsize=8, ncol=len(seen), loc="upper center", bbox_to_anchor=(0.4, -0.22), frameon=False)


def markdown(figures, rows):
    lines = ["| alpha | " + " | ".join(rows) + " |", "|---|" + "---:|" * len(rows)]
    for mix, _ in MIXES:
        per_row = figures.get(mix, {}).get(TABLE_SIDE)
        if not per_row:
            continue
        cells = []
        for row in rows:
            ns, cycles = per_row.get(row, (None, None))
            cells.append("-" if ns is None else f"{ns:.3f} ({cycles:.1f})")
        lines.append(f"| {mix} | " + " | ".join(cells) + " |")
    return "\n".join(lines)


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    context, figures, rows = read_blend(sys.argv[1])
    if not figures:
        sys.exit(f"plot_bench: no blend figures in {sys.argv[1]}")
    draw(context, figures, rows, read_press(sys.argv[2]), sys.argv[3])
    print(f"\nAt {TABLE_SIDE}x{TABLE_SIDE}, ns a pixel (cycles a pixel at the core clock):\n")
    print(markdown(figures, rows))
    print(f"\nChart: {sys.argv[3]}")


if __name__ == "__main__":
    main()
