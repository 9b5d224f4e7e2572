#!/usr/bin/env bash
# Plays the large tuning set of the long evaluation blocks: several runs of
# tools/texel_games.sh at 5000 nodes a move, each with its own seed (so its
# own opening order), one after another, then the concatenated game lines in
# OUT_DIR/games.txt. The set "crv" is the engine's self-play and its games
# against Glaurung; the set "stockfish" is Debian's Stockfish against itself,
# whose results follow from the positions far more than those of the
# engine's own games, where a later blunder decides many of them. The set
# "mixed" is Stockfish self-play under two more seeds and the engine's
# self-play under a third, the data the pawn-structure tables (f144c2a), the
# material terms and the passed-pawn terms were tuned on (6379 games kept when
# it was made; the two Stockfish runs were stopped after about 845 rounds
# each, and the engine's games come from the build of that time). The set
# "toga" brings the positions the engine itself meets and misjudges: its games
# against Toga II (which plays on the clock, at 1+0.01), first at 8000 nodes
# a move and then on the same clock, its self-play at 5000 nodes, and one
# Stockfish run (7690 games when it was made, from the build of 2f41d6f,
# about 25 minutes with 4 games at once; labelled with tools/sf_label.py,
# the data the long blocks (ffc9200) and the short evaluation blocks (94b623b)
# were tuned on).
#
# Usage: tools/texel_data.sh OUT_DIR [CONCURRENCY [SET]]
#        (default 4 games at once, the set "crv"; SET crv, stockfish, mixed
#        or toga)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:?usage: tools/texel_data.sh OUT_DIR [CONCURRENCY [SET]]}
concurrency=${2:-4}
set=${3:-crv}
glaurung=/usr/games/glaurung
stockfish=/usr/games/stockfish
toga=/usr/games/toga2
# seed rounds opponent first ("-": build/crv, or self-play as opponent), then
# optionally the engine's limit and the opponent's (nodes or a time control;
# 5000 nodes both when not given); two games a round.
case "$set" in
  crv)
    runs=(
      "231 1500 - -"
      "232 1000 $glaurung -"
      "233 1500 - -"
      "234 1000 - -"
      "235 1000 $glaurung -"
      "236 400 - -"
    ) ;;
  stockfish)
    runs=(
      "301 1750 - $stockfish"
    ) ;;
  mixed)
    runs=(
      "302 845 - $stockfish"
      "303 842 - $stockfish"
      "241 1500 - -"
    ) ;;
  toga)
    runs=(
      "3501 1200 $toga - 8000 1+0.01"
      "3502 800 $toga - 1+0.01 1+0.01"
      "3503 1000 - -"
      "302 845 - $stockfish"
    ) ;;
  *)
    echo "unknown set $set (crv, stockfish, mixed or toga)" >&2
    exit 1 ;;
esac
mkdir -p "$out"
files=()
for run in "${runs[@]}"; do
  read -r seed rounds opponent first limit opponent_limit <<< "$run"
  # Toga II plays from its own book unless told not to.
  options=
  [ "$opponent" = "$toga" ] && options=option.OwnBook=false
  OPPONENT_OPTIONS=$options "$root/tools/texel_games.sh" "$out/run_$seed" "$rounds" \
    "${limit:-5000}" "$concurrency" "$seed" "$opponent" "$first" "${opponent_limit:-${limit:-5000}}"
  echo "seed $seed: $(wc -l < "$out/run_$seed/games.txt") games" >&2
  files+=("$out/run_$seed/games.txt")
done
cat "${files[@]}" > "$out/games.txt"
echo "total: $(wc -l < "$out/games.txt") games" >&2
