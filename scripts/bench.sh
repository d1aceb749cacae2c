#!/usr/bin/env bash
# Builds the benchmarks in Release and runs them all, printing every figure against its target.
# Not part of the tests. Generated inputs and outputs stay under the build folder.
#
#   scripts/bench.sh            the full run (several minutes)
#   scripts/bench.sh --quick    small inputs and one repetition, to try the harness; its figures
#                               are not comparable with the targets (at 16 MiB the start of a
#                               process dominates)
#
# BENCH_BUILD_DIR (default build-bench) is the build folder; BENCH_REPEATS (default 5) how often
# each process is timed.
#
# On a machine shared with other work a single run says little, and two runs taken minutes apart
# meet different loads. So every comparison is made in pairs: the two commands run in turn,
# A B A B ..., each pair gives one ratio, and the figure is the median of those ratios. The
# absolute figures (times, speeds) are the medians of their runs.
set -euo pipefail
cd "$(dirname "$0")/.."

quick=0
[[ "${1:-}" == "--quick" ]] && quick=1

build_dir=${BENCH_BUILD_DIR:-build-bench}
repeats=${BENCH_REPEATS:-5}
seed=1
realistic_mib=256
worst_mib=64
small_mib=16
depth=100000
tree_count=10000
desktop_lines=1000000
if ((quick)); then
  repeats=1
  realistic_mib=16
  worst_mib=4
  small_mib=4
  depth=10000
  tree_count=500
  desktop_lines=100000
fi
cores=$(nproc)

cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
targets=(korvel-decode korvel-bench-gen korvel-bench-count korvel_micro_bench)
have_desktop=0
if grep -q '^korvel_desktop_bench:' <(ninja -C "$build_dir" -t targets all 2>/dev/null); then
  targets+=(korvel_desktop_bench korvel_find_bench)
  have_desktop=1
fi
ninja -C "$build_dir" "${targets[@]}" >/dev/null

bin=$build_dir/bin
data=$build_dir/bench-data
work=$build_dir/bench-work
mkdir -p "$data" "$work"
time_log=$work/time.log
err_log=$work/stderr.log
: >"$err_log"
decode=("$bin/korvel-decode" --constants "$data/constants.ini")

# --- reporting ---------------------------------------------------------------------------------

met=0
missed=0
report=$build_dir/bench-report.txt
: >"$report"

say() { printf '%s\n' "$*" | tee -a "$report"; }

# calc EXPRESSION: floating-point arithmetic.
calc() { awk "BEGIN { printf \"%.6g\", $1 }"; }

# figure LABEL VALUE UNIT [OP TARGET]: one figure, and whether it meets its target. A --quick
# run shows the target but gives no verdict.
figure() {
  local label=$1 value=$2 unit=$3 op=${4:-} target=${5:-} verdict=""
  if [[ -n "$op" ]] && ((quick)); then
    verdict="not comparable (target $op $target $unit)"
  elif [[ -n "$op" ]]; then
    if awk "BEGIN { exit !($value $op $target) }"; then
      verdict="met (target $op $target $unit)"
      met=$((met + 1))
    else
      verdict="MISSED (target $op $target $unit)"
      missed=$((missed + 1))
    fi
  fi
  printf '  %-52s %12s %-8s %s\n' "$label" "$(calc "$value")" "$unit" "$verdict" | tee -a "$report"
}

# --- timing ------------------------------------------------------------------------------------

declare -A samples peak_kib exit_code

# measure NAME OUT COMMAND...: runs COMMAND with standard output to OUT, adds its wall time in
# microseconds to the samples of NAME, keeps the largest peak resident memory under NAME.
measure() {
  local name=$1 out=$2
  shift 2
  local start end rc=0 elapsed peak
  start=${EPOCHREALTIME/./}
  /usr/bin/time -v -o "$time_log" "$@" >"$out" 2>>"$err_log" || rc=$?
  end=${EPOCHREALTIME/./}
  elapsed=$((end - start))
  peak=$(awk -F: '/Maximum resident set size/ { gsub(/ /, "", $2); print $2 }' "$time_log")
  samples[$name]="${samples[$name]:-} $elapsed"
  if [[ -z "${peak_kib[$name]:-}" || $peak -gt ${peak_kib[$name]} ]]; then
    peak_kib[$name]=$peak
  fi
  exit_code[$name]=$rc
}

# The awk functions below: the median of the numbers in v[1..n].
awk_median='
  function median(v, n,    i, j, t) {
    for (i = 2; i <= n; i++)
      for (j = i; j > 1 && v[j - 1] > v[j]; j--) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
    return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
  }'

# med NAME: the median of the samples of NAME, in microseconds.
med() {
  awk -v list="${samples[$1]}" "$awk_median"'
    BEGIN { n = split(list, v, " "); printf "%.6g", median(v, n) }'
}

# paired NAME OTHER...: the median over the rounds of NAME's time against the sum of the OTHERs'
# times in the same round. Each round's commands ran one after the other, so each ratio is
# taken under one load of the machine.
paired() {
  local name=$1 others=""
  shift
  for other; do others+="${samples[$other]}|"; done
  awk -v list="${samples[$name]}" -v others="$others" "$awk_median"'
    BEGIN {
      n = split(list, a, " ")
      m = split(others, lists, "|") - 1
      for (j = 1; j <= m; j++) {
        if (split(lists[j], b, " ") != n) { print "unpaired" > "/dev/stderr"; exit 1 }
        for (i = 1; i <= n; i++) sum[i] += b[i]
      }
      for (i = 1; i <= n; i++) r[i] = a[i] / sum[i]
      printf "%.6g", median(r, n)
    }'
}

seconds() { calc "$(med "$1") / 1e6"; }
file_size() { stat -c %s "$1"; }

# generate FILE ARGS...: makes an input unless an earlier run made it with this generator.
generate() {
  local file=$1
  shift
  if [[ ! -e "$file" || "$bin/korvel-bench-gen" -nt "$file" ]]; then
    rm -rf "$file"
    "$bin/korvel-bench-gen" "$1" "$file" "${@:2}" >/dev/null
  fi
}

# --- inputs ------------------------------------------------------------------------------------

echo "Generating inputs in $data (kept for later runs)..."
generate "$data/constants.ini" constants "$seed"
realistic=$data/realistic-${realistic_mib}M.ibi
small=$data/realistic-${small_mib}M.ibi
generate "$realistic" realistic "${realistic_mib}M" "$seed"
generate "$small" realistic "${small_mib}M" "$seed"
generate "$data/unknown-${worst_mib}M.ibi" unknown "${worst_mib}M" 200
generate "$data/noise-${worst_mib}M.ibi" noise "${worst_mib}M" "$seed"
generate "$data/texts-${worst_mib}M.ibi" texts "${worst_mib}M" "$seed"
generate "$data/wide-${worst_mib}M.ibi" wide "${worst_mib}M" "$seed"
generate "$data/deep-${depth}.ibi" deep "$depth" "$seed"
generate "$data/deep-$((depth / 2)).ibi" deep "$((depth / 2))" "$seed"
generate "$data/tree-${tree_count}" tree "$tree_count" "$seed"
generate "$data/tiny.ibi" realistic 1K "$seed"
table_entries=(80000 160000)
for entries in "${table_entries[@]}"; do
  generate "$data/colliding-$entries.ini" colliding "$entries"
  generate "$data/random-$entries.ini" random-constants "$entries" "$seed"
done

say ""
say "Korvel benchmarks: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), $cores cores, load average $(cut -d' ' -f1-3 /proc/loadavg) at the start"
say "  medians of $repeats runs; every ratio is the median of per-pair ratios (A B A B ...);"
say "  MB = 10^6 bytes; korvel-decode is timed as a whole process"
if ((quick)); then
  say "  --quick: small inputs and one run each, where the start of a process dominates; these"
  say "  figures are NOT COMPARABLE with the targets, which hold for the full run"
fi

# --- korvel-decode on the realistic script ----------------------------------------------------

expected=$work/realistic.txt
copy=$work/copy.txt
cat "$realistic" >/dev/null  # into the page cache
for ((i = 0; i < repeats; i++)); do
  measure decode_file "$expected" "${decode[@]}" "$realistic"
  measure decode_null /dev/null "${decode[@]}" "$realistic"
  measure cat_in /dev/null cat "$realistic"
  measure cat_out /dev/null cat "$expected"
  measure cat_out_file "$copy" cat "$expected"
  measure decode_small /dev/null "${decode[@]}" "$small"
done
rm -f "$copy"
input_bytes=$(file_size "$realistic")
output_bytes=$(file_size "$expected")
unknown_reports=$(grep -c 'UNKNOWN COMMAND' "$expected" || true)
normal_ns_in=$(calc "$(med decode_null) * 1000 / $input_bytes")
normal_ns_out=$(calc "$(med decode_null) * 1000 / $output_bytes")

say ""
say "korvel-decode, realistic script: $(calc "$input_bytes / 1048576") MiB in, $(calc "$output_bytes / 1048576") MiB out, exit ${exit_code[decode_file]}, $unknown_reports unknown-code reports"
figure "to /dev/null: time" "$(seconds decode_null)" s
figure "to /dev/null: input speed on one core" "$(calc "$input_bytes / $(med decode_null)")" MB/s ">=" 900
figure "to a file: time" "$(seconds decode_file)" s
figure "to a file: input speed" "$(calc "$input_bytes / $(med decode_file)")" MB/s
figure "cat input > /dev/null" "$(seconds cat_in)" s
figure "cat expected output > /dev/null" "$(seconds cat_out)" s
figure "cat expected output > file" "$(seconds cat_out_file)" s
figure "to /dev/null vs cat of input and output" \
  "$(paired decode_null cat_in cat_out)" times "<=" 4.5
figure "to a file vs cat of input and output to a file" \
  "$(paired decode_file cat_in cat_out_file)" times "<=" 3
figure "peak memory, ${realistic_mib} MiB script" "$(calc "${peak_kib[decode_null]} / 1024")" MiB "<=" 16
figure "peak memory, ${small_mib} MiB script" "$(calc "${peak_kib[decode_small]} / 1024")" MiB "<=" 16
figure "cost per input byte" "$normal_ns_in" ns
figure "cost per output byte" "$normal_ns_out" ns

# --- the line map ------------------------------------------------------------------------------

# The desktop program collects where every line came from; a decode without the map must not
# pay for it, and one with it at most 1.3 times the time. Both decodes only count their text.
for ((i = 0; i < repeats; i++)); do
  measure count_plain /dev/null "$bin/korvel-bench-count" "$data/constants.ini" "$realistic"
  measure count_map /dev/null "$bin/korvel-bench-count" --map "$data/constants.ini" "$realistic"
done
say ""
say "The line map (where each line came from), realistic script, decode that only counts its text"
figure "with the map vs without" "$(paired count_map count_plain)" times "<=" 1.3
figure "peak memory with the map" "$(calc "${peak_kib[count_map]} / 1024")" MiB

# --- worst cases --------------------------------------------------------------------------------

say ""
say "Worst cases, to /dev/null, against the realistic script's cost per byte, each run paired with"
say "a run of the realistic script. Where a case writes more than it reads, its cost is held"
say "against the output (it must stay linear in it)."
# worst_case NAME LABEL FILE
worst_case() {
  local name=$1 label=$2 file=$3 counts in_bytes out_bytes per_in per_out
  counts=$("$bin/korvel-bench-count" "$data/constants.ini" "$file" 2>/dev/null || true)
  out_bytes=${counts%% *}
  in_bytes=$(file_size "$file")
  for ((i = 0; i < repeats; i++)); do
    measure "$name" /dev/null "${decode[@]}" "$file"
    measure "${name}_realistic" /dev/null "${decode[@]}" "$realistic"
  done
  per_in=$(calc "$(paired "$name" "${name}_realistic") * $input_bytes / $in_bytes")
  per_out=$(calc "$(paired "$name" "${name}_realistic") * $output_bytes / $out_bytes")
  say "  $label: $(calc "$in_bytes / 1048576") MiB in, $(calc "$out_bytes / 1048576") MiB out, $(seconds "$name") s, exit ${exit_code[$name]}"
  if ((out_bytes > in_bytes)); then
    figure "$label: per input byte vs realistic" "$per_in" times
    figure "$label: per output byte vs realistic" "$per_out" times "<=" 3
  else
    figure "$label: per input byte vs realistic" "$per_in" times "<=" 3
    figure "$label: per output byte vs realistic" "$per_out" times
  fi
  figure "$label: peak memory" "$(calc "${peak_kib[$name]} / 1024")" MiB "<=" 16
}
worst_case unknown "one unknown byte value" "$data/unknown-${worst_mib}M.ibi"
worst_case texts "texts of 255 bytes" "$data/texts-${worst_mib}M.ibi"
worst_case wide "camera and move of 255 members" "$data/wide-${worst_mib}M.ibi"
# Every line carries one TAB per open block; taken at two depths to show it stays linear.
worst_case deep "nesting $depth deep" "$data/deep-$depth.ibi"
worst_case deep_half "nesting $((depth / 2)) deep" "$data/deep-$((depth / 2)).ibi"
# Random bytes open about five blocks for every one they close, so they nest deeper and deeper
# and write far more than they read; most end in a read past the end of the file (exit 1).
worst_case noise "random bytes" "$data/noise-${worst_mib}M.ibi"

# --- constants tables ---------------------------------------------------------------------------

say ""
say "Constants tables, korvel-decode --constants TABLE on a 1 KiB script to /dev/null: values"
say "chosen to collide under a fixed multiplicative hash against random values, at two sizes."
for ((i = 0; i < repeats; i++)); do
  for entries in "${table_entries[@]}"; do
    for table in colliding random; do
      measure "$table$entries" /dev/null "$bin/korvel-decode" --constants \
        "$data/$table-$entries.ini" "$data/tiny.ibi"
    done
  done
done
small_table=${table_entries[0]}
large_table=${table_entries[1]}
for entries in "${table_entries[@]}"; do
  figure "$entries colliding values: load and decode" "$(seconds "colliding$entries")" s
  figure "$entries random values: load and decode" "$(seconds "random$entries")" s
  figure "$entries entries: colliding vs random" \
    "$(paired "colliding$entries" "random$entries")" times "<=" 2
done
# Twice the entries should take about twice as long: linear. Quadratic would be four times.
figure "colliding values: $large_table vs $small_table entries" \
  "$(paired "colliding$large_table" "colliding$small_table")" times "<=" 2.5
figure "random values: $large_table vs $small_table entries" \
  "$(paired "random$large_table" "random$small_table")" times "<=" 2.5
figure "peak memory, $large_table colliding values" \
  "$(calc "${peak_kib[colliding$large_table]} / 1024")" MiB

# --- microbenchmarks ----------------------------------------------------------------------------

say ""
say "Microbenchmarks (median of $repeats repetitions; floats and lookups over 2^20 values in a"
say "random order, more than the branch predictor can learn)"
micro_csv=$work/micro.csv
"$bin/korvel_micro_bench" --benchmark_repetitions="$repeats" --benchmark_format=csv \
  --benchmark_min_time=$((quick ? 1 : 5))e-1 >"$micro_csv" 2>>"$err_log"
# micro NAME: the median time per item in ns (the only run's, with one repetition).
micro() {
  awk -F, -v plain="\"$1\"" -v median="\"$1_median\"" '
    NR == 1 { for (i = 1; i <= NF; i++) if ($i == "\"per_item\"") item = i; next }
    $1 == plain { single = $item }
    $1 == median { middle = $item }
    END { printf "%.4g", (middle != "" ? middle : single) * 1e9 }' "$micro_csv"
}
# The number forms as the decoder writes them, through a pointer into room of its own; the
# std::string forms beside them carry the string's bookkeeping as well.
figure "three-decimal form, script floats, pointer form" "$(micro ThreeDecimalText)" ns/float "<=" 6
figure "whole form, script floats, pointer form" "$(micro WholeText)" ns/float "<=" 6
figure "three-decimal form, every magnitude, pointer form" "$(micro ThreeDecimalText/EveryMagnitude)" ns/float
figure "whole form, every magnitude, pointer form" "$(micro WholeText/EveryMagnitude)" ns/float
figure "three-decimal form, script floats, std::string" "$(micro ThreeDecimalText/StdString)" ns/float
figure "whole form, script floats, std::string" "$(micro WholeText/StdString)" ns/float
# Lookups append the name into the decoder's own buffer, as a decode does; the std::string form
# beside it carries the string's append as well.
figure "constant lookup, 320 entries, named values only" "$(micro ConstantLookup/Named)" ns "<=" 5
figure "the same into a std::string" "$(micro ConstantLookup/Named/StdString)" ns
figure "constant lookup or whole form, script floats" "$(micro ConstantLookup)" ns
figure "constant lookup, 20,000 colliding values" "$(micro ConstantLookup/Colliding)" ns
figure "constant lookup, 20,000 random values" "$(micro ConstantLookup/Random)" ns
figure "readByte over a script in memory" "$(micro ReadEveryByte)" ns/byte
figure "dispatch: flush statement" "$(micro DispatchFlush)" ns/stmt
figure "dispatch: wait with a float" "$(micro DispatchWait)" ns/stmt
figure "dispatch: unknown byte" "$(micro DispatchUnknown)" ns/byte
figure "decode in memory: realistic script" "$(micro DecodeRealistic)" ns/byte

# --- the desktop program ------------------------------------------------------------------------

say ""
if ((have_desktop)); then
  say "Desktop program (offscreen platform)"
  desktop_out=$work/desktop.txt
  QT_QPA_PLATFORM=offscreen "$bin/korvel_desktop_bench" --lines "$desktop_lines" \
    --work "$work" --repeats "$repeats" >"$desktop_out" 2>>"$err_log"
  # Lines of "key value" from the desktop benchmark.
  value() { awk -v key="$1" '$1 == key { print $2 }' "$desktop_out"; }
  say "  script of $(value lines) lines, $(calc "$(value text_bytes) / 1048576") MiB of text"
  say "  Open and load: each the first of a fresh process, the two in turn"
  figure "File > Open: dialog answer to text in the editor" "$(value open_s)" s
  figure "editor's own load of the same text" "$(value editor_load_s)" s
  figure "File > Open vs the editor's own load" "$(value open_vs_load)" times "<=" 1.2
  figure "Open, first screen, scroll to the end: plain" "$(value show_plain_s)" s
  figure "the same with syntax colouring" "$(value show_coloured_s)" s
  figure "syntax colouring vs plain" "$(value coloured_vs_plain)" times "<=" 1.2
  figure "the same with Byte Offsets and Bytes shown" "$(value show_byte_views_s)" s
  figure "Byte Offsets and Bytes vs colouring alone" "$(value byte_views_vs_coloured)" times
  figure "start-up to the first shown window" "$(value startup_ms)" ms "<" 300
  say ""
  say "Find commands on a decode of 311000 lines (offscreen platform)"
  find_out=$work/find.txt
  QT_QPA_PLATFORM=offscreen "$bin/korvel_find_bench" --lines 311000 --work "$work" \
    --repeats "$repeats" >"$find_out" 2>>"$err_log"
  found() { awk -v key="$1" '$1 == key { print $2 }' "$find_out"; }
  say "  $(found lines) lines, $(calc "$(found text_bytes) / 1048576") MiB of text"
  figure "Find Next of a missing pattern, match case" "$(found find_missing_ms)" ms
  figure "Find Next of a missing pattern, any case" "$(found find_missing_any_case_ms)" ms
  figure "Find Next, one match to the next" "$(found find_step_ms)" ms
  figure "Next Unknown Code, top to the last line" "$(found next_unknown_ms)" ms
  figure "Previous Unknown Code, none before" "$(found previous_unknown_ms)" ms
  figure "Replace All of $(found replace_count) matches" "$(found replace_all_ms)" ms
  figure "Undo of that Replace All" "$(found undo_replace_all_ms)" ms
  figure "Go to Line, the middle line" "$(found go_to_line_ms)" ms
else
  say "Desktop program: not built yet, skipped"
fi

# --- batch --------------------------------------------------------------------------------------

say ""
tree=$data/tree-${tree_count}
tree_bytes=$(du -sb "$tree" | cut -f1)
batch_out=$work/batch-out
for ((i = 0; i < repeats; i++)); do
  for jobs in 1 "$cores"; do
    rm -rf "$batch_out"
    measure "batch$jobs" /dev/null "${decode[@]}" -o "$batch_out" -j "$jobs" "$tree"
  done
done
rm -rf "$batch_out"
say "Batch: $tree_count scripts, $(calc "$tree_bytes / 1048576") MiB, korvel-decode -o OUT -j N TREE"
figure "-j 1" "$(seconds batch1)" s
figure "-j $cores" "$(seconds "batch$cores")" s
figure "scaling from -j 1 to -j $cores" "$(paired batch1 "batch$cores")" times
figure "-j 1 input speed" "$(calc "$tree_bytes / $(med batch1)")" MB/s

say ""
if ((quick)); then
  say "--quick: no figure compared with its target (small inputs, one run each). Report: $report"
else
  say "$met targets met, $missed missed. Report: $report"
fi
