#!/usr/bin/env bash
# Runs every benchmark program of a build and prints the table of the README's Performance
# section: each hot path beside its goal and the floor measured in the same run.
#   run-benchmarks.sh BUILD_DIR [--smoke] [benchmark arguments...]
#   run-benchmarks.sh BUILD_DIR --tabulate RESULTS_DIR
# --smoke runs each benchmark for a moment only (a check that they all still run); no figure,
# in either mode, ever makes this script fail. --tabulate runs nothing: it prints the table of
# the results the benchmarks already wrote to RESULTS_DIR (the smoke tests do), and fails when
# a program's results are missing.
set -euo pipefail

usage="usage: $0 BUILD_DIR [--smoke | --tabulate RESULTS_DIR] [benchmark arguments...]"
if [ $# -lt 1 ] || [ ! -d "$1/bench" ]; then
  echo "$usage" >&2
  exit 2
fi
build=$(cd "$1" && pwd)
shift
smoke=0
tabulate=""
if [ "${1:-}" = "--smoke" ]; then
  smoke=1
  shift
elif [ "${1:-}" = "--tabulate" ]; then
  if [ $# -lt 2 ] || [ ! -d "$2" ]; then
    echo "$usage" >&2
    exit 2
  fi
  smoke=1
  tabulate=$(cd "$2" && pwd)
  shift 2
fi

# Unless QT_QPA_PLATFORM says otherwise, the programs run on the offscreen platform with a
# 1920 × 1080 screen (bench/offscreen-1x.json), so that the window has its real size.
export LC_ALL=C.UTF-8

if [ $smoke -eq 1 ]; then
  mode_args=(--benchmark_min_time=0.001)
else
  # The median of three runs of each benchmark, so that one disturbed run does not decide.
  mode_args=(--benchmark_repetitions=3 --benchmark_report_aggregates_only=true)
fi

status=0
if [ -n "$tabulate" ]; then
  out=$tabulate
  for program in "$build"/bench/*_bench; do
    [ -x "$program" ] || continue
    name=$(basename "$program")
    if [ ! -s "$out/$name.json" ]; then
      echo "no results of $name in $out" >&2
      status=1
    fi
  done
else
  out=$(mktemp -d)
  trap 'rm -rf "$out"' EXIT
  for program in "$build"/bench/*_bench; do
    [ -x "$program" ] || continue
    name=$(basename "$program")
    echo "== $name"
    if ! "$program" "${mode_args[@]}" --benchmark_out="$out/$name.json" \
      --benchmark_out_format=json "$@"; then
      echo "$name failed" >&2
      status=1
    fi
  done
fi

echo
echo "Machine: $(nproc) logical CPUs, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//'), load average $(cut -d' ' -f1-3 /proc/loadavg)"
[ $smoke -eq 1 ] && echo "(smoke run: the figures below are not measurements)"
echo

python3 - "$out" <<'EOF'
import glob, json, os, sys

results = {}
for path in glob.glob(os.path.join(sys.argv[1], "*.json")):
    program = os.path.basename(path)[:-5]
    try:
        with open(path) as f:
            data = json.load(f)
    except ValueError:
        continue
    for b in data.get("benchmarks", []):
        if b.get("error_occurred"):
            continue
        kind = b.get("aggregate_name")
        if kind not in (None, "median"):
            continue
        name = b.get("run_name", b["name"])
        results[(program, name)] = b

SCALE = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}

def value(program, name, counter=None):
    b = results.get((program, name))
    if b is None:
        return None
    if counter:
        v = b.get(counter)
        # Byte counters are shown in MB.
        return v / 1e6 if v is not None and counter.endswith("_bytes") else v
    # Whole processes and the shown window are timed by the wall clock; other work inside one
    # process by the CPU time of its thread, which other load on the machine disturbs less.
    # Interleaved pairs report their own figures as counters.
    field = "real_time" if name.endswith(("/real_time", "/manual_time")) else "cpu_time"
    return b[field] * SCALE[b.get("time_unit", "ns")]

def fmt(v, unit):
    if v is None:
        return "n/a"
    if unit == "ms":
        return f"{v:.3f} ms" if v < 1 else f"{v:.1f} ms"
    if unit == "MB":
        return f"{v:.1f} MB"
    if unit == "/s":
        return f"{v:,.0f}/s"
    return f"{v:.1f} %"

rows = [
    ("start of the application to the first painted main window", "≤ 1.5× floor", "ms",
     ("app_bench", "startup/manual_time", "app_ms"), ("app_bench", "startup/manual_time", "text_ms"),
     lambda m, f: m <= 1.5 * f),
    ("choosing \"Italia\" (place list, both outline files, wind map, calculation)", "≤ 2.5× floor", "ms",
     ("mainwindow_bench", "chooseItalia/manual_time", "path_ms"),
     ("mainwindow_bench", "chooseItalia/manual_time", "floor_ms"), lambda m, f: m <= 2.5 * f),
    ("choosing \"Italia\" in the shown window, repainted", "—", "ms",
     ("mainwindow_bench", "chooseItaliaInWindow/manual_time", "path_ms"),
     ("mainwindow_bench", "chooseItaliaInWindow/manual_time", "floor_ms"), lambda m, f: True),
    ("choosing an offline place until texts and chart data are written", "≤ 50 ms", "ms",
     ("mainwindow_bench", "choosePlace"), None, lambda m, f: m <= 50),
    ("choosing an offline place in the shown window, repainted", "≤ 50 ms", "ms",
     ("mainwindow_bench", "choosePlaceInWindow/manual_time", "path_ms"),
     ("mainwindow_bench", "choosePlaceInWindow/manual_time", "floor_ms"), lambda m, f: m <= 50),
    ("one keystroke in the search field on the full table", "≤ 5 ms", "ms",
     ("mainwindow_bench", "keystroke/manual_time", "path_ms"),
     ("mainwindow_bench", "keystroke/manual_time", "floor_ms"), lambda m, f: m <= 5),
    ("one keystroke in the shown window, picker refilled and repainted", "≤ 2 ms and ≤ 1.5× floor", "ms",
     ("mainwindow_bench", "keystrokeInWindow/manual_time", "path_ms"),
     ("mainwindow_bench", "keystrokeInWindow/manual_time", "floor_ms"),
     lambda m, f: m <= 2 and m <= 1.5 * f),
    ("one globe frame, 800 × 600", "≤ 2 ms", "ms",
     ("globe_maps_bench", "globeFrame"), None, lambda m, f: m <= 2),
    ("one wind-map frame of the provinces, 1280 × 800", "≤ 8 ms and ≤ 1.3× floor", "ms",
     ("globe_maps_bench", "windMapFrame/manual_time", "path_ms"),
     ("globe_maps_bench", "windMapFrame/manual_time", "floor_ms"),
     lambda m, f: m <= 8 and m <= 1.3 * f),
    ("resident memory after choosing \"Italia\" and opening every tab", "≤ 1.45× floor", "MB",
     ("app_bench", "residentMemory/manual_time", "app_bytes"),
     ("app_bench", "residentMemory/manual_time", "text_bytes"), lambda m, f: m <= 1.45 * f),
    ("CPU of the idle window with the globe turning, 1280 × 860", "≤ 2.5 % of one core", "%",
     ("app_bench", "idleCpu/1x/manual_time", "cpu_percent"), None, lambda m, f: m <= 2.5),
    ("the same at two device pixels per point", "≤ 5 % of one core", "%",
     ("app_bench", "idleCpu/2x/manual_time", "cpu_percent"), None, lambda m, f: m <= 5),
    ("CPU of the idle window with the globe turning, 1280 × 860, X server", "≤ 2.5 % of one core", "%",
     ("app_bench", "idleCpuOnX/1x/manual_time", "cpu_percent"), None, lambda m, f: m <= 2.5),
    ("the same at two device pixels per point, X server", "≤ 5 % of one core", "%",
     ("app_bench", "idleCpuOnX/2x/manual_time", "cpu_percent"), None, lambda m, f: m <= 5),
    ("the headless estimator for one place, start to exit", "≤ 3× floor", "ms",
     ("app_bench", "estimator/manual_time", "estimate_ms"),
     ("app_bench", "estimator/manual_time", "core_ms"), lambda m, f: m <= 3 * f),
    ("the headless estimator for a point, start to exit", "≤ 2.5× floor", "ms",
     ("app_bench", "pointEstimator/manual_time", "estimate_ms"),
     ("app_bench", "pointEstimator/manual_time", "core_ms"), lambda m, f: m <= 2.5 * f),
    ("one physical estimate with its range (wind by the drag law, six more years for the "
     "range, and PV with the optimal tilt search)", "≤ 2 ms", "ms",
     ("physical_bench", "physicalEstimate/manual_time", "path_ms"),
     ("physical_bench", "physicalEstimate/manual_time", "floor_ms"), lambda m, f: m <= 2),
    ("the PV estimate alone: mean days and the 91-tilt search", "≤ 2 ms", "ms",
     ("physical_bench", "pvEstimate/manual_time", "path_ms"),
     ("physical_bench", "pvEstimate/manual_time", "floor_ms"), lambda m, f: m <= 2),
    ("the wind year and its range against one year on prepared nodes", "—", "ms",
     ("physical_bench", "windYearWithRange/manual_time", "path_ms"),
     ("physical_bench", "windYearWithRange/manual_time", "floor_ms"), lambda m, f: True),
    ("whether a point is on land: at sea 10 km off a coast, against a point inland", "—", "ms",
     ("physical_bench", "landCheck/manual_time", "path_ms"),
     ("physical_bench", "landCheck/manual_time", "floor_ms"), lambda m, f: True),
    ("every turbine of the library compared at one place, with paybacks", "≤ 30 ms", "ms",
     ("economics_bench", "turbineComparison/manual_time", "path_ms"),
     ("economics_bench", "turbineComparison/manual_time", "floor_ms"), lambda m, f: m <= 30),
    ("the money of one estimate (payback with its range, NPV, LCOE; both halves)", "—", "ms",
     ("economics_bench", "economicsOfAnEstimate/manual_time", "path_ms"),
     ("economics_bench", "economicsOfAnEstimate/manual_time", "floor_ms"), lambda m, f: True),
    ("nearest of the 22,026 climate stations", "≤ 0.1 ms", "ms",
     ("physical_bench", "nearestStation/manual_time", "path_ms"),
     ("physical_bench", "nearestStation/manual_time", "floor_ms"), lambda m, f: m <= 0.1),
    ("loading the station climatology (first use only)", "not at start-up", "ms",
     ("physical_bench", "climateLoad/manual_time", "path_ms"),
     ("physical_bench", "climateLoad/manual_time", "floor_ms"), lambda m, f: True),
    ("one PDF report of an estimate written (three A4 pages, Roma)", "≤ 150 ms", "ms",
     ("report_bench", "pdfReport/manual_time", "path_ms"),
     ("report_bench", "pdfReport/manual_time", "floor_ms"), lambda m, f: m <= 150),
    ("a change of the physical settings until the shown tab is redrawn", "≤ 16 ms", "ms",
     ("mainwindow_bench", "physicalSettingsInWindow/manual_time", "path_ms"),
     ("mainwindow_bench", "physicalSettingsInWindow/manual_time", "floor_ms"),
     lambda m, f: m <= 16),
    ("a search of the gazetteer's 135,195 places (typed queries, against a scan of the names)",
     "≤ 2 ms", "ms", ("gazetteer_bench", "search/manual_time", "path_ms"),
     ("gazetteer_bench", "search/manual_time", "floor_ms"), lambda m, f: m <= 2),
    ("the slowest gazetteer search, one letter", "≤ 2 ms", "ms",
     ("gazetteer_bench", "searchOneLetter/manual_time", "path_ms"),
     ("gazetteer_bench", "searchOneLetter/manual_time", "floor_ms"), lambda m, f: m <= 2),
    ("the nearest gazetteer place within 25 km (against the distance to every place)", "—",
     "ms", ("gazetteer_bench", "reverseLookup/iterations:400/manual_time", "path_ms"),
     ("gazetteer_bench", "reverseLookup/iterations:400/manual_time", "floor_ms"), lambda m, f: True),
    ("a batch of 10,000 table places in one process (against their physical estimates)",
     "≤ 0.5 ms a row", "ms", ("gazetteer_bench", "batch/places/10000/manual_time", "path_ms"),
     ("gazetteer_bench", "batch/places/10000/manual_time", "floor_ms"),
     lambda m, f: m <= 0.5 * 10000),
    ("a batch of 10,000 points in one process (against their physical estimates)",
     "≤ 0.5 ms a row", "ms", ("gazetteer_bench", "batch/points/10000/manual_time", "path_ms"),
     ("gazetteer_bench", "batch/points/10000/manual_time", "floor_ms"),
     lambda m, f: m <= 0.5 * 10000),
    ("heap held by the loaded station climatology", "—", "MB",
     ("physical_bench", "climateLoad/manual_time", "heap_MB"),
     ("physical_bench", "climateLoad/manual_time", "floor_heap_MB"), lambda m, f: True),
]

# Where each figure is measured: windows on the offscreen platform with a 1920 × 1080 screen
# (unless QT_QPA_PLATFORM says otherwise) or on the X server of VENTORIA_BENCH_DISPLAY; painters
# into an image, with no window; the estimator and the controller with no display at all.
given = os.environ.get("QT_QPA_PLATFORM", "")
window_platform = "offscreen" if not given or given.startswith("offscreen") else given.split(":")[0]
def platform(program, name):
    if name.startswith("idleCpuOnX"):
        return "X server"
    if program == "app_bench":
        return "none" if "stimator" in name else window_platform
    if program == "mainwindow_bench":
        return window_platform if ("InWindow" in name or name == "openWindow") else "none"
    if program in ("globe_maps_bench", "charts_bench", "report_bench"):
        return "image" if program != "report_bench" else "PDF file"
    return "none"

print("| Path | Platform | Goal | Measured | Floor | Ratio |")
print("|---|---|---|---|---|---|")
for label, goal, unit, measured, floor, met in rows:
    m = value(*measured)
    f = value(*floor) if floor else None
    ratio = f"{m / f:.2f}×" if m is not None and f else "—"
    missed = m is not None and not (floor and f is None) and not met(m, f)
    shown = fmt(m, unit) + (" (missed)" if missed else "")
    where = platform(measured[0], measured[1])
    print(f"| {label} | {where} | {goal} | {shown} | {fmt(f, unit) if floor else '—'} | {ratio} |")

others = [
    ("start-up of an empty main window (the other floor)", ("app_bench", "startup/manual_time", "empty_ms"), "ms"),
    ("the same estimator run in the full program (Qt Gui and Network loaded)", ("app_bench", "estimator/manual_time", "full_ms"), "ms"),
    ("resident memory of the empty main window", ("app_bench", "residentMemory/manual_time", "empty_bytes"), "MB"),
    ("reading and decoding the two GeoJSON outline files into the model", ("mainwindow_bench", "chooseItaliaDecode"), "ms"),
    ("opening a further window in a running program, to its first paint", ("mainwindow_bench", "openWindow"), "ms"),
    ("first wind-map frame (bounds and projection included)", ("globe_maps_bench", "windMapFirstFrame"), "ms"),
    ("wind-map frame during a pinch (zoom 1.3)", ("globe_maps_bench", "windMapZoomedFrame"), "ms"),
    ("batch rows of table places estimated per second, one core", ("gazetteer_bench", "batch/places/10000/manual_time", "rows_per_s"), "/s"),
    ("batch rows of points estimated per second, one core", ("gazetteer_bench", "batch/points/10000/manual_time", "rows_per_s"), "/s"),
    ("loading the gazetteer (first use only)", ("gazetteer_bench", "load/manual_time"), "ms"),
    ("resident memory the gazetteer adds once loaded", ("gazetteer_bench", "residentMemory/iterations:1", "loaded_MB"), "MB"),
    ("the same after searches and look-ups", ("gazetteer_bench", "residentMemory/iterations:1", "used_MB"), "MB"),
    ("resident memory after a batch of 1,000 points", ("gazetteer_bench", "batch/points/1000/manual_time", "resident_MB"), "MB"),
    ("resident memory after a batch of 10,000 points", ("gazetteer_bench", "batch/points/10000/manual_time", "resident_MB"), "MB"),
]
print()
print("| Also measured | Platform | Figure |")
print("|---|---|---|")
for label, key, unit in others:
    print(f"| {label} | {platform(key[0], key[1])} | {fmt(value(*key), unit)} |")
fps = value("app_bench", "idleCpu/1x/manual_time", "globe_fps")
if fps is not None:
    print(f"| globe frames painted per second while idle | {window_platform} | {fps:.1f} |")
EOF

exit $status
