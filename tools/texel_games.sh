#!/usr/bin/env bash
# Plays the games the tuning tool learns from: build/crv with the shipped
# values.txt at a fixed number of nodes a move, against itself or against
# another UCI engine (OPPONENT, a command such as /usr/games/glaurung, run
# with one thread at the same node count), from both colours of the shared
# openings (order fixed by the seed), PGN with coordinate moves, then the
# game lines of tools/pgn_games.py. FIRST, a UCI command, plays in place of
# build/crv: with FIRST and OPPONENT both /usr/games/stockfish the games are
# a stronger engine's self-play, whose results say more about the positions
# than the results of games between weaker players.
#
# NODES may be a time control instead ("1+0.01": a second a game and ten
# milliseconds a move), and OPPONENT_LIMIT gives the opponent a limit of its
# own, nodes or a time control (an engine that does not stop at a node count,
# such as Toga II, plays on the clock). OPPONENT_OPTIONS in the environment
# adds fastchess options of the opponent, such as "option.OwnBook=false".
#
# Usage: tools/texel_games.sh OUT_DIR [ROUNDS [NODES [CONCURRENCY [SEED [OPPONENT [FIRST [OPPONENT_LIMIT]]]]]]]
#        (defaults: 1000 rounds of two games, 5000 nodes, 3 games at once,
#        seed 15, self-play of build/crv; another seed gives another opening
#        order, so more games; OPPONENT "-" is self-play, FIRST "-" is
#        build/crv)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:?usage: tools/texel_games.sh OUT_DIR [ROUNDS [NODES [CONCURRENCY [SEED [OPPONENT [FIRST [OPPONENT_LIMIT]]]]]]]}
rounds=${2:-1000}
nodes=${3:-5000}
concurrency=${4:-3}
seed=${5:-15}
opponent=${6:-}
[ "$opponent" = "-" ] && opponent=
first=${7:-}
[ "$first" = "-" ] && first=
opponent_limit=${8:-$nodes}
shared=${CORVATINE_SHARED_DIR:-$root/../shared}
# fastchess options of a limit: a time control when it holds a "+".
limit_options() {
  case "$1" in
    *+*) echo "tc=$1" ;;
    *) echo "tc=inf nodes=$1" ;;
  esac
}
mkdir -p "$out/engine"
out=$(cd "$out" && pwd)
cp "$root/build/crv" "$root/values.txt" "$out/engine/"
engine=(cmd="$out/engine/crv" dir="$out/engine" name=a)
if [ -n "$first" ]; then
  engine=(cmd="$first" name="a_$(basename "$first")" option.Threads=1)
fi
second=("${engine[@]/name=a/name=b}")
if [ -n "$opponent" ]; then
  # shellcheck disable=SC2206  # the options are words of their own
  second=(cmd="$opponent" name="b_$(basename "$opponent")" option.Threads=1 ${OPPONENT_OPTIONS:-})
fi
read -r -a first_limit <<< "$(limit_options "$nodes")"
read -r -a second_limit <<< "$(limit_options "$opponent_limit")"
rm -f "$out/games.pgn"
# fastchess leaves its config.json in the directory it runs in.
(cd "$out" && "$shared/tools/fastchess" \
  -engine "${engine[@]}" "${first_limit[@]}" \
  -engine "${second[@]}" "${second_limit[@]}" \
  -each option.Hash=16 \
  -openings file="$shared/openings/noob_2moves.epd" format=epd order=random \
  -srand "$seed" -rounds "$rounds" -repeat -concurrency "$concurrency" \
  -pgnout file="$out/games.pgn" notation=uci > "$out/fastchess.log" 2>&1)
python3 "$root/tools/pgn_games.py" "$out/games.pgn" > "$out/games.txt"
