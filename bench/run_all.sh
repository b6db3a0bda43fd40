#!/usr/bin/env bash
# Measures the game's performance figures and prints them as one table, each beside its goal.
#
#   bench/run_all.sh [build-dir]        (default: build)
#
# Builds what it runs, then: the headless runner (the whole process, three days at the top
# speed), the Google Benchmark cases (ticks of 1,000 and 10,000 units, map paints, saving and
# restoring with 100 saves in the file) and the window run on the offscreen platform (start-up to
# the first painted map; three days with the user-interface time of every tick and the peak
# resident memory). Needs no display. A figure whose measurement is missing from the build reads
# "not measured".
#
# Runs are repeated and the median is shown: BENCH_RUNS (default 3) for the processes,
# BENCH_REPETITIONS (default 3) for the benchmark cases. The machine's load shows in the figures:
# compare before and after in one sitting.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
runs="${BENCH_RUNS:-3}"
repetitions="${BENCH_REPETITIONS:-3}"

export QT_QPA_PLATFORM=offscreen
export DUNSMARROW_NONINTERACTIVE=1
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"

cmake --build "$build" --target dunsmarrow_runner dunsmarrow_bench dunsmarrow_window_run >&2 ||
    cmake --build "$build" >&2

runner="$build/bench/runner/dunsmarrow_runner"
bench="$build/bench/dunsmarrow_bench"
window="$build/bench/window_run/dunsmarrow_window_run"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The middle value of numbers given one a line; empty when there are none.
median() {
    sort -g | awk '{ v[NR] = $1 } END { if (NR) print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'
}

now_ms() { date +%s%N | awk '{ printf "%.3f\n", $1 / 1e6 }'; }

# --- The headless runner: the whole process, and the day-3 tick figures it prints ------------
: >"$work/runner_seconds"
: >"$work/runner_p99"
checksum="-"
if [ -x "$runner" ]; then
    for _ in $(seq "$runs"); do
        start=$(now_ms)
        "$runner" --speed 60 --days 3 >"$work/runner.out" 2>/dev/null || true
        end=$(now_ms)
        awk -v s="$start" -v e="$end" 'BEGIN { printf "%.3f\n", (e - s) / 1000 }' >>"$work/runner_seconds"
        awk '/^Day 3,/ { d = 1 } d && /tick, game/ { for (i = 1; i < NF; i++) if ($i == "p99") print $(i + 1); exit }' \
            "$work/runner.out" >>"$work/runner_p99"
        checksum=$(awk '/^checksum/ { print $2 }' "$work/runner.out")
    done
fi

# --- Google Benchmark cases (medians of the repetitions), in milliseconds ---------------------
if [ -x "$bench" ]; then
    "$bench" --benchmark_filter='BM_TickUnitsSpread/(1000|10000)$|BM_PaintWholeScenario/[01]$|BM_(Save|Restore)Game/100$' \
        --benchmark_repetitions="$repetitions" --benchmark_report_aggregates_only=true \
        --benchmark_format=console --benchmark_color=false 2>/dev/null >"$work/bench.out" || true
fi
# bench_ms <case> <real|cpu>: the median of a case in milliseconds (its only run without
# repetitions); empty when it did not run.
bench_ms() {
    [ -f "$work/bench.out" ] || return 0
    awk -v want="$1" -v column="$2" '
        ($1 == want "_median" || $1 == want) && $3 ~ /^(ns|us|ms|s)$/ {
            t = (column == "cpu" ? $4 : $2)
            unit = (column == "cpu" ? $5 : $3)
            if (unit == "ns") t /= 1e6; else if (unit == "us") t /= 1e3; else if (unit == "s") t *= 1e3
            printf "%.3f\n", t
            exit
        }' "$work/bench.out"
}

# --- The window run: start-up, then three days -------------------------------------------------
: >"$work/startup"
if [ -x "$window" ]; then
    for _ in $(seq "$runs"); do
        "$window" --days 0 2>/dev/null | awk '/^start-up/ { sub(/.*map: /, ""); print $1 }' >>"$work/startup" || true
    done
    "$window" --days 3 >"$work/window.out" 2>/dev/null || true
fi
window_p99() { # the p99 of day $1
    [ -f "$work/window.out" ] || return 0
    awk -v day="Day $1," 'index($0, day) == 1 { for (i = 1; i < NF; i++) if ($i == "p99") print $(i + 1) }' "$work/window.out"
}
memory=""
[ -f "$work/window.out" ] && memory=$(awk '/^resident memory/ { print $4 }' "$work/window.out")

# --- The table ----------------------------------------------------------------------------------
# row <what> <measured value or empty> <unit> <goal value> [measured text]
row() {
    local what="$1" value="$2" unit="$3" goal="$4" text="${5:-}"
    local shown met
    if [ -z "$value" ]; then
        shown="not measured"
        met="-"
    else
        shown="${text:-$value $unit}"
        met=$(awk -v v="$value" -v g="$goal" 'BEGIN { print (v + 0 <= g + 0) ? "yes" : "no" }')
    fi
    printf '| %s | %s | ≤ %s %s | %s |\n' "$what" "$shown" "$goal" "$unit" "$met"
}
fmt() { [ -n "$1" ] && awk -v v="$1" -v p="$2" 'BEGIN { printf "%.*f\n", p, v }' || true; }

headless=$(fmt "$(median <"$work/runner_seconds")" 2)
tick_p99=$(fmt "$(median <"$work/runner_p99")" 2)
spread1k=$(fmt "$(bench_ms BM_TickUnitsSpread/1000 real)" 1)
spread10k=$(fmt "$(bench_ms BM_TickUnitsSpread/10000 real)" 1)
paint_all=$(fmt "$(bench_ms BM_PaintWholeScenario/1 real)" 2)
paint_default=$(fmt "$(bench_ms BM_PaintWholeScenario/0 real)" 2)
startup=$(fmt "$(median <"$work/startup")" 0)
restore=$(fmt "$(bench_ms BM_RestoreGame/100 real)" 1)
save=$(fmt "$(bench_ms BM_SaveGame/100 real)" 1)
save_cpu=$(fmt "$(bench_ms BM_SaveGame/100 cpu)" 1)
p1=$(fmt "$(window_p99 1)" 1)
p2=$(fmt "$(window_p99 2)" 1)
p3=$(fmt "$(window_p99 3)" 1)
worst=""
[ -n "$p3" ] && worst=$(printf '%s\n%s\n%s\n' "$p1" "$p2" "$p3" | sort -g | tail -1)
memory=$(fmt "$memory" 0)

echo
echo "Measured $(date -u '+%Y-%m-%d %H:%M UTC') on $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg); headless checksum $checksum"
echo
echo "| what | measured | goal | met |"
echo "|---|---|---|---|"
row "headless 3-day battle, whole process" "$headless" s 0.5
row "game tick p99, day 3" "$tick_p99" ms 1
row "one tick, 1,000 units spread" "$spread1k" ms 5
row "one tick, 10,000 units spread" "$spread10k" ms 60
row "window: user-interface time per tick, p99 of the worst day (top speed)" "$worst" ms 2 \
    "$worst ms (days 1, 2, 3: $p1, $p2, $p3 ms)"
row "map paint with names, routes and aim points" "$paint_all" ms 1
row "map paint with the default overlays" "$paint_default" ms 0.3
row "start-up to the first painted map (offscreen)" "$startup" ms 100
row "restore with 100 saves in the file" "$restore" ms 10
row "save with 100 saves in the file" "$save" ms 5 "$save ms ($save_cpu ms of processor time)"
row "resident memory, windowed 3-day battle (peak)" "$memory" MB 60
