#!/bin/sh
# Prune statistics from many self-play games: PROCESSES crv_prune_stats runs
# at once, GAMES games each at NODES nodes a move, on disjoint openings of
# noob_2moves.epd (stride PROCESSES, first line 0, 1, ...), each in its own
# folder under OUT with a copy of the shipped values.txt; their counts are
# summed into OUT/plain.txt, which is the shipped values.txt (as copied to
# OUT/values.txt at the start) with only the prune statistics replaced.
#
# Usage: tools/prune_stats.sh OUT [PROCESSES [GAMES [NODES]]]
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:?usage: tools/prune_stats.sh OUT [PROCESSES [GAMES [NODES]]]}
processes=${2:-3}
games=${3:-1200}
nodes=${4:-20000}
openings="$root/../shared/openings/noob_2moves.epd"
mkdir -p "$out"
cp "$root/build/crv_prune_stats" "$out/crv_prune_stats"
cp "$root/values.txt" "$out/values.txt"
files=""
i=0
while [ "$i" -lt "$processes" ]; do
  mkdir -p "$out/p$i"
  cp "$out/values.txt" "$out/p$i/values.txt"
  (cd "$out/p$i" && "$out/crv_prune_stats" "$openings" out.txt "$games" "$nodes" "$processes" "$i" > log.txt 2>&1) &
  files="$files $out/p$i/out.txt"
  i=$((i + 1))
done
wait
python3 "$root/tools/prune_merge.py" "$out/plain.txt" $files --base "$out/values.txt"
