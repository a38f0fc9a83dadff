#!/bin/sh
# The program against a line that fails, and how long the user's input waits meanwhile. Lines:
# a controller that answers; one that falls silent while polled; one whose every reply comes
# 100 ms or 400 ms late (from the image read's first item on, after word 0); one that answers
# every request whole and on time but with a wrong sum; one that babbles garbage while polled;
# one silent from the start (the identification of connecting goes unanswered). Each again with
# the controller's OBD interface found at connect (its requests fail with the line), and one
# where only the OBD interface falls silent, 5 s in, while the controller answers.
#
# For each: how long after the first request left unanswered the program gave the link up (its
# last request, plus the read wait; "kept": the line never failed as the simulator counts it),
# the longest gap between two runs of its event loop (LANTERA_EVENT_GAPS), and how long the
# user's input waited (LANTERA_INPUT_PROBE: a key release queued into the window system every
# 10 ms, as the platform queues keys and clicks, timed until the window gets it): the longest
# wait of the whole run, which takes in the image read that holds input back by design, and the
# longest, 99th and 50th percentile wait of input that came from the first unanswered request
# on until the link was given up (for the OBD interface alone: until the end). Gaps and waits count from the first request on, which requests are stamped in the
# program as they are written (write_stamps).
#
# An input event the window system dropped (its window was blocked by a modal dialog that had
# not taken the focus yet) counts as waiting until the next one was delivered, and is counted
# under "dropped"; one still queued at the end waited at least until the last one was queued.
# The default event dispatcher looks at the window system's queue only when woken, so input
# held back may wait up to one probe period (10 ms) more than the hold itself.
# KEEP_LOGS=DIR keeps the logs.
# Usage: bench/failing_line.sh [BUILD_DIR [SECONDS]]   (defaults: build, 12 per line)
set -eu
default_seconds=12
. "$(dirname "$0")/bench_setup.sh"

run() {  # name, simulator options...
    name=$1
    shift
    rm -f "$work/app/app.ini"
    "$build/tools/controller_sim/lantera-sim" --link "$work/line_$name" \
        --log "$work/$name.log" "$@" >/dev/null &
    sim=$!
    while [ ! -e "$work/line_$name" ]; do sleep 0.05; done
    LD_PRELOAD="$build/bench/libwrite_stamps.so" WRITE_STAMPS="$work/${name}_sent.log" \
        LANTERA_EVENT_GAPS="$work/${name}_gaps.log" LANTERA_INPUT_PROBE="$work/${name}_input.log" \
        LANTERA_COM1="$work/line_$name" QT_QPA_PLATFORM=offscreen "$work/app/lantera" \
        >/dev/null 2>&1 &
    program=$!
    pids="$sim $program"
    sleep "$seconds"
    kill "$program" "$sim" 2>/dev/null || true
    wait "$program" "$sim" 2>/dev/null || true
    pids=""
}

lines="answering silent late100 late400 badsum babbling connect"
for obd in "" _obd; do
    no_obd=--no-obd
    [ -n "$obd" ] && no_obd=""
    run "answering$obd" $no_obd
    run "silent$obd" $no_obd --line silent --line-after 5
    run "late100$obd" $no_obd --line late:100 --line-after 1:d
    run "late400$obd" $no_obd --line late:400 --line-after 1:d
    run "badsum$obd" $no_obd --line bad-sum --line-after 5
    run "babbling$obd" $no_obd --line babbling --line-after 5
    run "connect$obd" $no_obd --line silent
done
obd_loss_after=5
run obd_silent --obd-loss silent --obd-loss-after "$obd_loss_after"
# The start-up read on a line that loses 3 % of the controller's replies (seeded, so every run
# loses the same ones): it completes; its row gives the read's time and requests, up to the first
# live poll after it.
run lost3 --no-obd --lose 3 --seed 7

python3 - "$work" "$obd_loss_after" "$lines" <<'PY'
import sys
work, obd_loss_ms, lines = sys.argv[1], float(sys.argv[2]) * 1000, sys.argv[3].split()
read_wait_ms = 61.0


def percentile(values, share):
    return values[min(len(values) - 1, int(len(values) * share))] if values else 0.0


def input_waits(path, since, until=float("inf")):
    """The waits of the probe's events queued from `since` until `until`, and how many of them
    were dropped."""
    queued, delivered = {}, {}
    for line in open(path):
        fields = line.split()
        if len(fields) == 2:
            queued[int(fields[0])] = float(fields[1])
        elif len(fields) == 3:
            delivered[int(fields[0])] = float(fields[2])
    waits, dropped, taken = [], 0, None
    last = max(queued.values(), default=0.0)
    for seq in sorted(queued, reverse=True):  # the queue is first in, first out
        if seq in delivered:
            taken = delivered[seq]
        if not since <= queued[seq] < until:
            continue
        waits.append((taken if taken is not None else last) - queued[seq])
        dropped += seq not in delivered and taken is not None
    return sorted(waits), dropped


def ms(value):
    return "-" if value is None else f"{value:.1f} ms"


columns = ("line", "link given up after", "requests", "longest loop gap", "input waited: max",
           "after failing: max", "p99", "p50", "dropped")
widths = (14, 20, 9, 17, 18, 19, 10, 10, 8)
print(" ".join(f"{c:<{w}}" if i == 0 else f"{c:>{w}}" for i, (c, w) in
               enumerate(zip(columns, widths))))
for name in [l + obd for obd in ("", "_obd") for l in lines] + ["obd_silent"]:
    logged, onset = [], None
    for line in open(f"{work}/{name}.log"):
        stamp, text = line.rstrip("\n").split(" ", 1)
        if text.startswith("# line"):
            onset = len(logged) - 1  # noted after the first request it leaves unanswered
        elif not text.startswith("#"):
            logged.append(float(stamp))
    # The OBD interface falls silent unnoted, at a time after the simulator's start.
    obd_onset = next((i for i, t in enumerate(logged) if t >= obd_loss_ms), None)
    sent = [float(l.split()[0]) for l in open(f"{work}/{name}_sent.log")]
    start = sent[0] - 1.0 if sent else 0.0
    gaps = [tuple(map(float, l.split())) for l in open(f"{work}/{name}_gaps.log")]
    # A gap counts from the first request on (the splash screen and first painting come before);
    # a gap ends at its stamp.
    longest = max((g for t, g in gaps if t - g >= start), default=0.0)
    probe = f"{work}/{name}_input.log"
    waits, dropped = input_waits(probe, start)
    failing = []
    if name == "obd_silent" and obd_onset is not None and obd_onset < len(sent):
        given_up, count = "kept", len(logged)
        failing, _ = input_waits(probe, sent[obd_onset] - 10.0)
    elif onset is None or onset >= len(sent):
        given_up, count = "kept", len(logged)
    else:
        after = sent[onset:]
        # Still at it when the run ended: connecting goes on to look for the controller.
        ended = max(float(l.split()[1]) for l in open(probe) if len(l.split()) == 2)
        given_up = (f"{(after[-1] + read_wait_ms - after[0]) / 1000:.2f} s"
                    if ended - after[-1] > 1000.0 else "still trying")
        count = len(after)
        # Input that came just before the first unanswered request waited for it too.
        failing, _ = input_waits(probe, after[0] - 10.0, after[-1] + read_wait_ms)
    row = (name, given_up, count, ms(longest), ms(waits[-1] if waits else None),
           ms(failing[-1] if failing else None),
           ms(percentile(failing, 0.99) if failing else None),
           ms(percentile(failing, 0.5) if failing else None), dropped)
    print(" ".join(f"{v:<{w}}" if i == 0 else f"{v:>{w}}" for i, (v, w) in
                   enumerate(zip(row, widths))))

# The start-up read with lost replies: from the identification to the first live poll after the
# read (the read's own live record is its last item, so the second "V" request), its requests,
# and the longest wait of input over the whole run.
frames = []
for line in open(f"{work}/lost3.log"):
    stamp, text = line.rstrip("\n").split(" ", 1)
    if not text.startswith("#"):
        frames.append((float(stamp), text))
lost = sum(1 for line in open(f"{work}/lost3.log") if "lost reply" in line)
live = [i for i, (_, text) in enumerate(frames) if text.startswith("56 ")]
stamps = [float(l.split()[0]) for l in open(f"{work}/lost3_sent.log")]
waits, _ = input_waits(f"{work}/lost3_input.log", stamps[0] - 1.0 if stamps else 0.0)
if len(live) >= 2:
    end = live[1]
    print(f"start-up read, 3 % of replies lost ({lost} in the run): {end} requests, "
          f"{(frames[end][0] - frames[0][0]) / 1000:.2f} s, longest input wait "
          f"{ms(waits[-1] if waits else None)}")
else:
    print("start-up read, 3 % of replies lost: not completed within the run")
PY
