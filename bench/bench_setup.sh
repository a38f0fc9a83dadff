# Shared start of the bench scripts that run the program against lantera-sim; sourced with the
# script's own arguments and its default length: sets build, seconds, work and pids, removes the
# processes and the work folder on exit (KEEP_LOGS=DIR keeps the logs), and puts a copy of the
# program in $work/app, which keeps a fresh app.ini beside itself (port 1).
# shellcheck shell=sh
build=$(cd "${1:-build}" && pwd)
seconds=${2:-$default_seconds}
work=$(mktemp -d)
pids=""
cleanup() {
    for p in $pids; do kill "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    [ -n "${KEEP_LOGS:-}" ] && cp "$work"/*.log "$KEEP_LOGS"/ 2>/dev/null; rm -rf "$work"
}
trap cleanup EXIT INT TERM

mkdir "$work/app"
cp -r "$build/src/app/lantera" "$build/src/app/localization" "$build"/src/app/*.ecu "$work/app/"
