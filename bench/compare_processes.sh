#!/usr/bin/env bash
# Whole-process comparison: kvaderon-cli invert beside onepass (the least a program that changes
# the bytes must do: read, XOR, write, one pass; built here from ../shared/perf/onepass.c), cp, and
# ImageMagick's convert -negate and vips invert when installed, on one 4000 x 6000 16-bit RGB file
# (144 MB) and on 20 files of 2000 x 3000 (36 MB each, onepass over them one after another);
# kvaderon-cli analyze of the large file beside cat FILE > /dev/null; invert --verify and invert
# --checksums of the large file beside invert alone and openssl dgst -sha256 of the file; verify of
# the pair beside cat of both files; a file of a million strips with a reduced image of a million
# strips (19 MB), invert --invert-previews and verify --invert-previews beside invert without the
# option; the window's batch of the 20 files, from the click to the result dialog, beside
# kvaderon-cli invert --jobs 1 of them; the peak resident memory of each kvaderon-cli command. Every
# time is the median of several runs, taken round by round so that all commands see the same
# machine; the ratio is to the yardstick of its group (the first command of the group) in the same
# run. Warm page cache; writes are synced between runs, outside the timing. 20,000 small files
# (64 x 48) inverted with --checksums beside the same run without it (the list grows by one
# appended line per file). Once, a BigTIFF of 5 GiB (sparse where the file system allows, removed
# afterwards) inverted beside cp --sparse=never, with the peak memory of invert.
# KVADERON_BENCH_ONLY, a regular expression, keeps the cases whose names match it ("small|strips").
#   bench/compare_processes.sh BUILD_FOLDER        (KVADERON_BENCH_RUNS, KVADERON_BENCH_DATA,
#                                                   KVADERON_BENCH_BIGTIFF_GIB: 0 leaves it out)
set -euo pipefail
build=${1:?usage: compare_processes.sh BUILD_FOLDER}
runs=${KVADERON_BENCH_RUNS:-7}
data=${KVADERON_BENCH_DATA:-bench-data}
cli=$build/cli/kvaderon-cli
window=$build/bench/kvaderon_window_batch
make_tiff=$build/bench/kvaderon_make_tiff

mkdir -p "$data/single" "$data/batch" "$build/bench-tools"
onepass=$build/bench-tools/onepass
onepass_source=$(dirname "$0")/../../shared/perf/onepass.c
[[ -x $onepass && $onepass -nt $onepass_source ]] || cc -O3 -o "$onepass" "$onepass_source"
# onepass's chunk: the engine's own read size.
onepass_kib=256
[[ -f $data/single/big.tif ]] || "$make_tiff" "$data/single/big.tif" 4000 6000
for i in $(seq -w 1 20); do
  [[ -f $data/batch/scan$i.tif ]] || "$make_tiff" "$data/batch/scan$i.tif" 2000 3000
done
[[ -f $data/strips.tif ]] || "$make_tiff" "$data/strips.tif" --strips 1000000
if [[ ! -f $data/small.lst ]]; then
  mkdir -p "$data/small"
  "$make_tiff" "$data/small/00000.tif" 64 48
  python3 -c 'import shutil, sys
for i in range(1, 20000): shutil.copyfile(sys.argv[1] + "/00000.tif", "%s/%05d.tif" % (sys.argv[1], i))' "$data/small"
  find "$data/small" -name '*.tif' | sort > "$data/small.lst.new" && mv "$data/small.lst.new" "$data/small.lst"
fi
out=$data/out
batch=("$data"/batch/scan*.tif)
# The positive of the large file, for verify.
[[ -f $data/positive/big.tif ]] || "$cli" invert --out "$data/positive" "$data/single/big.tif" >/dev/null

[[ -f $data/positive/strips.tif ]] ||
  "$cli" invert --invert-previews --out "$data/positive" "$data/strips.tif" >/dev/null

# The real ImageMagick binary, not a wrapper that may stand in front of it.
magick=$(command -v convert-im6.q16 || command -v magick || command -v convert || true)
vips=$(command -v vips || true)

only=${KVADERON_BENCH_ONLY:-}
names=() commands=() own_time=()
add() {
  [[ -n $only && ! $1 =~ $only ]] && return 0
  names+=("$1"); commands+=("$2"); own_time+=(0)
}
# A command that prints the seconds of the part to compare, which stand for its time.
add_own_time() {
  local before=${#commands[@]}
  add "$@"
  ((${#commands[@]} == before)) || own_time[-1]=1
}
add "single  onepass" '"$onepass" "$data/single/big.tif" "$out/big.tif" $onepass_kib 2>/dev/null'
add "single  kvaderon-cli" '"$cli" invert --out "$out" "$data/single/big.tif" >/dev/null'
add "single  cp" 'cp "$data/single/big.tif" "$out/"'
[[ -n $magick ]] && add "single  convert -negate" '"$magick" "$data/single/big.tif" -negate "$out/big.tif"'
[[ -n $vips ]] && add "single  vips invert" '"$vips" invert "$data/single/big.tif" "$out/big.tif"'
add "proof   kvaderon-cli invert" '"$cli" invert --out "$out" "$data/single/big.tif" >/dev/null'
add "proof   kvaderon-cli --verify" '"$cli" invert --verify --out "$out" "$data/single/big.tif" >/dev/null'
add "digest  openssl dgst -sha256" 'openssl dgst -sha256 "$data/single/big.tif" >/dev/null'
add "digest  kvaderon-cli --checksums" '"$cli" invert --checksums --out "$out" "$data/single/big.tif" >/dev/null'
add "verify  cat both > /dev/null" 'cat "$data/single/big.tif" "$data/positive/big.tif" >/dev/null'
add "verify  kvaderon-cli verify" '"$cli" verify "$data/single/big.tif" "$data/positive/big.tif" >/dev/null'
add "analyze cat > /dev/null" 'cat "$data/single/big.tif" >/dev/null'
add "analyze kvaderon-cli analyze" '"$cli" analyze "$data/single/big.tif" >/dev/null'
add "strips  invert" '"$cli" invert --out "$out" "$data/strips.tif" >/dev/null'
add "strips  invert --invert-previews" '"$cli" invert --invert-previews --out "$out" "$data/strips.tif" >/dev/null'
add "strips  verify --invert-previews" \
  '"$cli" verify --invert-previews "$data/strips.tif" "$data/positive/strips.tif" >/dev/null'
add "small   invert" '"$cli" invert --jobs 2 --out "$out" --files-from "$data/small.lst" >/dev/null'
add "small   invert --checksums" \
  '"$cli" invert --jobs 2 --checksums --out "$out" --files-from "$data/small.lst" >/dev/null'
add "batch   onepass (loop)" \
  'for f in "${batch[@]}"; do "$onepass" "$f" "$out/${f##*/}" $onepass_kib 2>/dev/null; done'
add "batch   kvaderon-cli --jobs 2" '"$cli" invert --jobs 2 --out "$out" "${batch[@]}" >/dev/null'
add "batch   cp (loop)" 'for f in "${batch[@]}"; do cp "$f" "$out/"; done'
[[ -n $magick ]] && add "batch   convert -negate (loop)" \
  'for f in "${batch[@]}"; do "$magick" "$f" -negate "$out/${f##*/}"; done'
[[ -n $vips ]] && add "batch   vips invert (loop)" 'for f in "${batch[@]}"; do "$vips" invert "$f" "$out/${f##*/}"; done'
add "window  kvaderon-cli --jobs 1" '"$cli" invert --jobs 1 --out "$out" "${batch[@]}" >/dev/null'
[[ -x $window ]] && add_own_time "window  window's batch, click to result" '"$window" "$out" "${batch[@]}"'

declare -A times
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
for ((round = 0; round < runs; ++round)); do
  for i in "${!commands[@]}"; do
    rm -rf "$out" && mkdir -p "$out" && sync
    start=$(date +%s%N)
    if [[ ${own_time[$i]} == 1 ]]; then
      times[$i]+="$(eval "${commands[$i]}" | awk '{ printf "%d", $1 * 1e9 }') "
    else
      eval "${commands[$i]}"
      times[$i]+="$(( $(date +%s%N) - start )) "
    fi
  done
done
rm -rf "$out"

median() { tr ' ' '\n' <<<"$1" | grep . | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
printf '\nWhole process, median of %d runs (warm cache); load before: %s\n' "$runs" "$load_before"
printf '%-40s %10s %8s %8s %8s\n' "case and command" "median s" "ratio" "min" "max"
group=""
for i in "${!commands[@]}"; do
  m=$(median "${times[$i]}")
  # The first command of each group is its yardstick; min and max are the ratios of the fastest
  # and slowest runs to the yardstick's median.
  [[ ${names[$i]:0:8} != "$group" ]] && base=$m group=${names[$i]:0:8}
  read -r lo hi < <(tr ' ' '\n' <<<"${times[$i]}" | grep . | sort -n | awk 'NR == 1 { l = $1 } { h = $1 } END { print l, h }')
  awk -v n="${names[$i]}" -v m="$m" -v b="$base" -v l="$lo" -v h="$hi" \
    'BEGIN { printf "%-40s %10.3f %8.2f %8.2f %8.2f\n", n, m / 1e9, m / b, l / b, h / b }'
done
printf 'load after: %s\n' "$(cut -d' ' -f1-3 /proc/loadavg)"

# Peak resident memory of each command of kvaderon-cli.
peak() {
  rm -rf "$out" && mkdir -p "$out"
  local kib
  kib=$(/usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -n 1)
  awk -v k="$kib" 'BEGIN { printf "%.1f", k / 1024 }'
}
printf '\nPeak resident memory (MiB)\n'
printf '%-40s %8s\n' "invert, large file" "$(peak "$cli" invert --out "$out" "$data/single/big.tif")"
printf '%-40s %8s\n' "invert --verify, large file" "$(peak "$cli" invert --verify --out "$out" "$data/single/big.tif")"
printf '%-40s %8s\n' "invert --checksums, large file" \
  "$(peak "$cli" invert --checksums --out "$out" "$data/single/big.tif")"
printf '%-40s %8s\n' "invert --jobs 2, twenty files" "$(peak "$cli" invert --jobs 2 --out "$out" "${batch[@]}")"
printf '%-40s %8s\n' "verify, large pair" "$(peak "$cli" verify "$data/single/big.tif" "$data/positive/big.tif")"
printf '%-40s %8s\n' "analyze, large file" "$(peak "$cli" analyze "$data/single/big.tif")"
printf '%-40s %8s\n' "analyze --json, large file" "$(peak "$cli" analyze --json "$data/single/big.tif")"
printf '%-40s %8s\n' "invert --invert-previews, strips file" \
  "$(peak "$cli" invert --invert-previews --out "$out" "$data/strips.tif")"
rm -rf "$out"
printf 'Goals: analyze at most 1.4 x cat; verify at most 1.25 x cat of both; invert --verify at most\n'
printf '1.3 x invert; invert of one file at most 1.0 x onepass; twenty files with --jobs 2 at most\n'
printf '0.6 x onepass over them one after another, in most runs; peak memory of any command at most\n'
printf '16 MiB; 20,000 small files with --checksums at most 1.5 x without; the strips file with\n'
printf -- '--invert-previews within a few times its time without.\n'

# One run each: the file is too large to write many times over. Its samples are a hole, read as
# zeros; the positive is written whole.
bigtiff_gib=${KVADERON_BENCH_BIGTIFF_GIB:-5}
if ((bigtiff_gib > 0)); then
  bigtiff=$data/bigtiff.tif
  trap 'rm -rf "$bigtiff" "$out"' EXIT
  "$make_tiff" "$bigtiff" --bigtiff "$bigtiff_gib"
  elapsed() { awk -v d=$(($(date +%s%N) - $1)) 'BEGIN { print d / 1e9 }'; }
  rm -rf "$out" && mkdir -p "$out" && sync
  start=$(date +%s%N)
  cp --sparse=never "$bigtiff" "$out/" # writes every byte, as the positive is written
  cp_s=$(elapsed "$start")
  rm -rf "$out" && mkdir -p "$out" && sync
  start=$(date +%s%N)
  peak=$(/usr/bin/time -f %M "$cli" invert --out "$out" "$bigtiff" 2>&1 >/dev/null | tail -n 1)
  invert_s=$(elapsed "$start")
  printf '\nBigTIFF of %s bytes (%s on disk), one run each\n' "$(stat -c %s "$bigtiff")" \
    "$(du -h "$bigtiff" | cut -f1)"
  awk -v c="$cp_s" -v i="$invert_s" 'BEGIN { printf "%-36s %10.3f %8.2f\n%-36s %10.3f %8.2f\n",
    "bigtiff cp --sparse=never", c, 1, "bigtiff kvaderon-cli", i, i / c }'
  printf '%-36s %10.1f MiB\n' "peak memory of invert, BigTIFF" "$(awk -v k="$peak" 'BEGIN { print k / 1024 }')"
  rm -rf "$bigtiff" "$out"
fi
