#!/usr/bin/env bash
# Makes the level pack again from levels/manifest.tsv, each level by the generate command its row
# records, and checks each one's figures (shortest win, traps, lookahead, lock-out turns, lock-outs
# and random escapes) against the row. The bundled level's row (../GameData.dat) is made into a
# scratch file and compared with GameData.dat byte for byte, so that nothing outside FOLDER is written.
# Usage: scripts/make-level-pack.sh [FOLDER]   writes into FOLDER (default levels/);
# CORVEL_LEVEL names the corvel-level to run (default build/dev/tools/corvel-level).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
tool=${CORVEL_LEVEL:-$root/build/dev/tools/corvel-level}
out=${1:-$root/levels}
if [[ ! -x $tool ]]; then
    echo "make-level-pack: $tool not found; build it first: cmake --preset dev && cmake --build --preset dev" >&2
    exit 2
fi
mkdir -p "$out"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
differ=0
# The last column (teaches) is for readers of the manifest and the pack's test; nothing here checks it.
while IFS=$'\t' read -r file width height method seed tries maxkeys win traps lookahead lockoutturns lockouts escapes _; do
    [[ $file == \#* || $file == file ]] && continue
    target=$out/$file
    [[ $file == */* ]] && target=$scratch/bundled.dat
    command=(generate "$target" --width "$width" --height "$height" --method "$method" --seed "$seed" --tries "$tries")
    [[ $maxkeys != - ]] && command+=(--max-keys "$maxkeys")
    # Generating is long work on a shared machine: let everything else go first.
    nice -n 10 "$tool" "${command[@]}" >/dev/null
    if [[ $file == */* ]] && ! cmp -s "$target" "$root/GameData.dat"; then
        echo "make-level-pack: $file: its command makes another level than GameData.dat" >&2
        differ=1
    fi
    expected="$win $traps $lookahead $lockoutturns $lockouts $escapes"
    # check's figures, read as JSON ("none" for a figure left out).
    got=$("$tool" check "$target" --json | python3 -c '
import json, sys
answer = json.load(sys.stdin)
print(*("none" if answer.get(name) is None else answer[name]
        for name in ("shortestWin", "traps", "lookahead", "lockOutTraps", "lockOuts", "randomEscapes")))')
    printf '%s\t%s\n' "$file" "$got"
    if [[ $got != "$expected" ]]; then
        echo "make-level-pack: $file: the manifest says $expected (win, traps, lookahead, lock-out turns, lock-outs, escapes), the level made has $got" >&2
        differ=1
    fi
done <"$root/levels/manifest.tsv"
exit $differ
