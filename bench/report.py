#!/usr/bin/env python3
"""Prints the medians of bench_overlaps and bench_routines runs (Google Benchmark JSON) as a
small table, and whether each goal is met. Standard library only."""

import json
import sys
from pathlib import Path

CROWD_GOAL = 10.0         # ours at least this many times faster than Box2D, crowd/5000
UNIFORM_GOAL = 1.25       # ns per entity at 80,000 over that at 1,000, at most
FRAME_GOAL_MS = 1.0       # routines: ms per frame, below
SHAPE_GOAL_BYTES = 64     # bytes per shape, at most: one cache line


def medians(path):
    """run name (without /real_time) -> median aggregate, or the error entry."""
    runs = {}
    data = json.loads(Path(path).read_text())
    for b in data.get("benchmarks", []):
        # Drop the run options benchmark appends ("/min_time:1.000", "/real_time").
        name = "/".join(part for part in b.get("run_name", b["name"]).split("/")
                        if ":" not in part and part != "real_time")
        if b.get("error_occurred"):
            runs[name] = {"error": b.get("error_message", "error")}
        elif b.get("aggregate_name") == "median" or (
                b.get("run_type") == "iteration" and name not in runs):
            runs[name] = b
    return runs


def verdict(ok):
    return "met" if ok else "MISSED"


def shape_sizes(path):
    context = json.loads(Path(path).read_text()).get("context", {})
    sizes = {kind: context.get(f"bytes_per_{kind}_shape") for kind in ("box", "circle", "edge")}
    if None in sizes.values():
        print("goal shapes: sizes not in the output (an older bench_overlaps)")
        return
    sizes = {kind: int(size) for kind, size in sizes.items()}
    ok = max(sizes.values()) <= SHAPE_GOAL_BYTES
    listed = ", ".join(f"{kind} {size}" for kind, size in sizes.items())
    print(f"goal shapes: bytes per shape {listed} (<= {SHAPE_GOAL_BYTES}, one cache line): "
          f"{verdict(ok)}")


def overlaps(path):
    runs = medians(path)
    scenes = []
    for name in runs:
        scene = name.removeprefix("overlaps/").rsplit("/", 1)[0]
        if scene not in scenes:
            scenes.append(scene)
    print("overlaps: median ms per step (move every entity + one step)")
    print(f"{'scene':<16}{'ours':>10}{'box2d':>10}{'ratio':>8}{'ours ns/ent':>13}"
          f"{'box2d ns/ent':>14}{'pairs':>9}{'tol.':>7}{'real':>6}")
    per_entity = {}
    ratio_of = {}
    for scene in scenes:
        ours = runs.get(f"overlaps/{scene}/ours", {})
        box2d = runs.get(f"overlaps/{scene}/box2d", {})
        if "error" in ours or "error" in box2d:
            print(f"{scene:<16} error: {ours.get('error') or box2d.get('error')}")
            continue
        if not ours or not box2d:
            print(f"{scene:<16} (not run)")
            continue
        o, b = ours["ms_per_step"], box2d["ms_per_step"]
        ratio_of[scene] = b / o
        per_entity[scene] = ours["ns_per_entity"]
        print(f"{scene:<16}{o:>10.3f}{b:>10.3f}{b / o:>7.1f}x{ours['ns_per_entity']:>13.0f}"
              f"{box2d['ns_per_entity']:>14.0f}{ours['pairs']:>9.0f}"
              f"{ours['mismatch_tolerance']:>7.0f}{ours['mismatch_real']:>6.0f}")
    print("ratio = Box2D time / ours; tol. = pairs only one engine reports, all within"
          " Box2D's skin (checked over 3 steps)")
    if "crowd/5000" in ratio_of:
        r = ratio_of["crowd/5000"]
        print(f"goal crowd/5000: ours {r:.1f}x faster than Box2D (>= {CROWD_GOAL:g}x): "
              f"{verdict(r >= CROWD_GOAL)}")
    if "uniform/80000" in per_entity and "uniform/1000" in per_entity:
        g = per_entity["uniform/80000"] / per_entity["uniform/1000"]
        print(f"goal uniform: ours ns per entity at 80,000 / at 1,000 = {g:.2f} "
              f"(<= {UNIFORM_GOAL:g}): {verdict(g <= UNIFORM_GOAL)}")
    shape_sizes(path)


def routines(path):
    runs = medians(path)
    print("routines: 10,000 routines looping on wait(0.1), frames of 1/60 s (medians)")
    print(f"{'variant':<32}{'ms/frame':>10}{'max frame ms':>14}{'waits/frame':>13}"
          f"{'allocs/frame':>14}{'pool allocs':>13}")
    for name, r in runs.items():
        if "error" in r:
            print(f"{name:<32} error: {r['error']}")
            continue
        ok = r["ms_per_frame"] < FRAME_GOAL_MS and r["allocs_per_frame"] == 0 \
            and r["pool_heap_allocs"] == 0
        print(f"{name:<32}{r['ms_per_frame']:>10.3f}{r['max_frame_ms']:>14.3f}"
              f"{r['waits_per_frame']:>13.0f}{r['allocs_per_frame']:>14g}"
              f"{r['pool_heap_allocs']:>13g}   {verdict(ok)}")
    print(f"goal: < {FRAME_GOAL_MS:g} ms per frame on average and 0 allocations per frame")


def main(argv):
    for arg in argv[1:]:
        path = Path(arg)
        if not path.exists():
            print(f"{path}: missing")
            continue
        if path.stem == "bench_overlaps":
            overlaps(path)
        elif path.stem == "bench_routines":
            routines(path)
        else:
            print(f"{path}: unknown benchmark output")
        print()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
