#!/bin/sh
# The program polling live data, side by side with a minimal Qt poller: each talks to its own
# simulator paced at the line's speed (replies a byte at a time, as from a bare UART). Prints the
# CPU of both (share of one core), their ratio, and the p50/p99/max deviation from 100 ms of the
# intervals between the program's ticks and between the poller's polls: as sent (stamped in each
# process as its write returns, by write_stamps) and as the simulators saw them (after the
# pseudo-terminal's delivery). KEEP_LOGS=DIR keeps the logs.
# Usage: bench/live_poll.sh [BUILD_DIR [SECONDS]]   (defaults: build, 60)
set -eu
default_seconds=60
. "$(dirname "$0")/bench_setup.sh"

"$build/tools/controller_sim/lantera-sim" --paced --link "$work/line_a" --log "$work/a.log" \
    >/dev/null &
pids="$pids $!"
"$build/tools/controller_sim/lantera-sim" --paced --link "$work/line_b" --log "$work/b.log" \
    >/dev/null &
pids="$pids $!"
while [ ! -e "$work/line_a" ] || [ ! -e "$work/line_b" ]; do sleep 0.1; done

stamps="$build/bench/libwrite_stamps.so"
LD_PRELOAD="$stamps" WRITE_STAMPS="$work/a_sent.log" LANTERA_COM1="$work/line_a" \
    QT_QPA_PLATFORM=offscreen "$work/app/lantera" >/dev/null 2>&1 &
program=$!
pids="$pids $program"
LD_PRELOAD="$stamps" WRITE_STAMPS="$work/b_sent.log" "$build/bench/min_poller" "$work/line_b" &
poller=$!
pids="$pids $poller"

# Measure once the program is connected and polling: its first live requests are in the log.
until [ "$(grep -c ' 56 00 00 00 56 3B$' "$work/a.log" 2>/dev/null)" -ge 5 ]; do sleep 0.2; done

ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
mark() { awk '{ print $1 }' /proc/uptime; }
start=$(mark)
p0=$(ticks $program)
q0=$(ticks $poller)
t0_ms=$(tail -n 1 "$work/a.log" | cut -d' ' -f1)
t0_sent_ms=$(tail -n 1 "$work/a_sent.log" | cut -d' ' -f1)
sleep "$seconds"
p1=$(ticks $program)
q1=$(ticks $poller)
end=$(mark)

python3 - "$work" "$t0_ms" "$t0_sent_ms" "$start" "$end" "$p0" "$p1" "$q0" "$q1" \
    "$(getconf CLK_TCK)" <<'PY'
import sys
work, t0, t0_sent, start, end, p0, p1, q0, q1, hz = sys.argv[1:]
wall = float(end) - float(start)
hz = float(hz)
cpu_p = (int(p1) - int(p0)) / hz / wall * 100
cpu_q = (int(q1) - int(q0)) / hz / wall * 100

# A tick sends the live record's request, or on every third tick of an OBD session the OBD
# interface's poll followed by its PID reads a few milliseconds later. The first request of a
# burst marks the tick; the rest of the burst belongs to it.
def intervals(path, since_ms):
    times = []
    for line in open(path):
        parts = line.split(' ', 1)
        if len(parts) == 2 and not parts[0].startswith('#'):
            t = float(parts[0])
            if not times or t - last >= 50.0:
                times.append(t)
            last = t
    times = [t for t in times if t >= since_ms][: int(wall * 10) + 1]
    return [abs((y - x) - 100.0) for x, y in zip(times, times[1:])]

def pct(values, q):
    s = sorted(values)
    return s[min(len(s) - 1, int(q * len(s)))] if s else float('nan')

print(f"run {wall:.1f} s")
print(f"CPU program {cpu_p:.2f} %  minimal poller {cpu_q:.2f} %  ratio {cpu_p / cpu_q if cpu_q else float('inf'):.2f}")
for seen, a_since in (("as sent", t0_sent), ("as the simulator saw them", t0)):
    print(f"poll intervals {seen}, deviation from 100 ms:")
    suffix = "_sent" if seen == "as sent" else ""
    for name, log, since in (("program", "a", float(a_since)), ("minimal poller", "b", 0.0)):
        d = intervals(f"{work}/{log}{suffix}.log", since)
        print(f"  {name}: {len(d)} intervals, p50 {pct(d, .5):.2f} ms "
              f"p99 {pct(d, .99):.2f} ms max {max(d) if d else float('nan'):.2f} ms")
PY
