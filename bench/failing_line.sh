#!/bin/sh
# The program against a line that fails: a controller that falls silent while polled, one whose
# every reply comes 100 ms late (from the image read's first item on, after word 0), one that babbles
# garbage while polled; beside them a controller that answers. For each: how long after the
# first request left unanswered the program gave the link up (its last request, plus the read
# wait), and the longest gap between two runs of its event loop from its first request on
# (LANTERA_EVENT_GAPS; requests stamped in the program as they are written, by write_stamps).
# KEEP_LOGS=DIR keeps the logs.
# Usage: bench/failing_line.sh [BUILD_DIR [SECONDS]]   (defaults: build, 12 per line)
set -eu
default_seconds=12
. "$(dirname "$0")/bench_setup.sh"

run() {  # name, simulator options...
    name=$1
    shift
    rm -f "$work/app/app.ini"
    "$build/tools/controller_sim/lantera-sim" --no-obd --link "$work/line_$name" \
        --log "$work/$name.log" "$@" >/dev/null &
    sim=$!
    while [ ! -e "$work/line_$name" ]; do sleep 0.05; done
    LD_PRELOAD="$build/bench/libwrite_stamps.so" WRITE_STAMPS="$work/${name}_sent.log" \
        LANTERA_EVENT_GAPS="$work/${name}_gaps.log" LANTERA_COM1="$work/line_$name" \
        QT_QPA_PLATFORM=offscreen "$work/app/lantera" >/dev/null 2>&1 &
    program=$!
    pids="$sim $program"
    sleep "$seconds"
    kill "$program" "$sim" 2>/dev/null || true
    wait "$program" "$sim" 2>/dev/null || true
    pids=""
}

run answering
run silent --line silent --line-after 5
run late --line late:100 --line-after 1:d
run babbling --line babbling --line-after 5

python3 - "$work" <<'PY'
import sys
work = sys.argv[1]
read_wait_ms = 61.0
print(f"{'line':<10} {'link given up after':>22} {'requests':>9} {'longest event-loop gap':>24}")
for name in ("answering", "silent", "late", "babbling"):
    logged, onset = [], None
    for line in open(f"{work}/{name}.log"):
        stamp, text = line.rstrip("\n").split(" ", 1)
        if text.startswith("# line"):
            onset = len(logged) - 1  # noted after the first request it leaves unanswered
        elif not text.startswith("#"):
            logged.append(float(stamp))
    sent = [float(l.split()[0]) for l in open(f"{work}/{name}_sent.log")]
    gaps = [tuple(map(float, l.split())) for l in open(f"{work}/{name}_gaps.log")]
    # A gap counts from the first request on (the splash screen and first painting come before);
    # a gap ends at its stamp.
    longest = max((g for t, g in gaps if sent and t - g >= sent[0] - 1.0), default=0.0)
    if onset is None:
        given_up, count = "kept", len(logged)
    else:
        after = sent[onset:]
        given_up = f"{(after[-1] + read_wait_ms - after[0]) / 1000:.2f} s" if after else "-"
        count = len(after)
    print(f"{name:<10} {given_up:>22} {count:>9} {longest:>21.1f} ms")
PY
