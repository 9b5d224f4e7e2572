#!/usr/bin/env bash
# Plays build/crv at the time controls where a game is easiest lost on time,
# through both match runners, and counts the losses on time
# (tools/time_forfeits.py): fastchess over UCI against Glaurung 2.2 at 2+0,
# 1+0.01, 10+0 and 40/20, and against itself at st=0.2 and st=1;
# cutechess-cli over xboard against OLD (default: build/crv itself) at the
# clock controls and against itself at the fixed times. Fixed-time games are
# adjudicated (draw or resignation) to keep them short; clock games never are,
# so long games strain the clock as they would.
#
# Usage: tools/time_controls.sh [OUT_DIR]   (default build/time-controls)
# Environment:
#   SCALE        games multiplier (default 1: 1,072 games, about 50 minutes
#                at the default concurrency on an idle machine)
#   UCI_CONC, XBOARD_CONC   games at a time (default 2 and 1)
#   OLD          the xboard opponent in clock games
#   CPUS         pins every game to these processors (taskset list, e.g.
#                0-3): on a shared machine, keep other work off them, since
#                a process without a processor for 50 ms loses at st=0.2
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
out=${1:-build/time-controls}
scale=${SCALE:-1}
new=$root/build/crv
old=${OLD:-$new}
tools=$root/../shared/tools
openings=$root/../shared/openings/noob_2moves.epd
[ -x "$new" ] || { echo "build/crv is missing: run scripts/build first" >&2; exit 1; }
command -v /usr/games/glaurung > /dev/null || { echo "glaurung is missing: apt-get install glaurung" >&2; exit 1; }
pin=()
[ -n "${CPUS:-}" ] && pin=(taskset -c "$CPUS")
mkdir -p "$out"
out=$(cd "$out" && pwd)
adjudicate=(-draw movenumber=40 movecount=8 score=10 -resign movecount=4 score=700)

# A folder per run with an engine folder per side, each with values.txt.
folder() {
  mkdir -p "$out/$1/e1" "$out/$1/e2"
  cp values.txt "$out/$1/e1/"
  cp values.txt "$out/$1/e2/"
}

# fastchess NAME ROUNDS OPPONENT(glaurung|self) EACH...
uci() {
  local name=$1 rounds=$(( $2 * scale )) opponent=$3
  shift 3
  folder "$name"
  local other=(-engine cmd=/usr/games/glaurung name=glaurung dir="$out/$name/e2" option.Threads=1 option.OwnBook=false)
  [ "$opponent" = self ] && other=(-engine cmd="$new" name=new2 dir="$out/$name/e2" option.OwnBook=false)
  OMP_NUM_THREADS=1 "${pin[@]}" "$tools/fastchess" -engine cmd="$new" name=new dir="$out/$name/e1" option.OwnBook=false \
    "${other[@]}" -each option.Hash=16 "$@" -rounds "$rounds" -games 2 -repeat -recover \
    -openings file="$openings" format=epd order=random -concurrency "${UCI_CONC:-2}" \
    -pgnout file="$out/$name/games.pgn" timeleft=true > "$out/$name/out.txt" 2>&1
}

# cutechess-cli NAME ROUNDS OPPONENT(old|self) EACH...
xboard() {
  local name=$1 rounds=$(( $2 * scale )) opponent=$3
  shift 3
  folder "$name"
  local cmd=$old other=old
  [ "$opponent" = self ] && cmd=$new other=new2
  OMP_NUM_THREADS=1 "${pin[@]}" "$tools/cutechess-cli" -engine cmd="$new" name=new proto=xboard dir="$out/$name/e1" \
    -engine cmd="$cmd" name="$other" proto=xboard dir="$out/$name/e2" -each "$@" -games 2 -rounds "$rounds" \
    -repeat -recover -openings file="$openings" format=epd order=random -concurrency "${XBOARD_CONC:-1}" \
    -pgnout "$out/$name/games.pgn" > "$out/$name/out.txt" 2>&1
}

{
  uci u2 150 glaurung tc=2+0
  uci ust02 40 self st=0.2 "${adjudicate[@]}"
  uci u1 150 glaurung tc=1+0.01
  uci u10 20 glaurung tc=10+0
  uci u4020 10 glaurung tc=40/20
  uci ust1 5 self st=1 "${adjudicate[@]}"
} &
{
  xboard x2 75 old tc=2+0
  xboard xst02 20 self st=0.2 "${adjudicate[@]}"
  xboard x1 50 old tc=1+0.01
  xboard x10 8 old tc=10+0
  xboard x4020 5 old tc=40/20
  xboard xst1 3 self st=1 "${adjudicate[@]}"
} &
wait
python3 tools/time_forfeits.py "$out"/*/games.pgn
