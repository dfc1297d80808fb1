#!/usr/bin/env bash
# Hostile and careless inputs to corvel-level, as a table: each case's exit status, its message,
# its memory (a ulimit on the address space) and time, and that no file of the user's is touched.
# Usage: run.sh CORVEL_LEVEL
set -uo pipefail
tool=$(realpath "$1")
work=$(mktemp -d "${TMPDIR:-/tmp}/corvel-hostile.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 2
failures=0

# expect NAME STATUS PATTERN MEMORY_MB COMMAND...: runs COMMAND under the memory limit and a time
# limit, then checks the exit status and that stdout or stderr matches the pattern (grep -E), or
# with the pattern "-" that it printed nothing.
expect() {
    local name=$1 status=$2 pattern=$3 memory=$4
    shift 4
    ( ulimit -v $((memory * 1024)); exec timeout 60 "$@" ) > out.txt 2> err.txt
    local got=$?
    if [ "$got" -ne "$status" ]; then
        echo "FAIL $name: exit status $got, expected $status"; cat out.txt err.txt | head -c 2000; failures=$((failures + 1))
    elif [ "$pattern" = - ] && { [ -s out.txt ] || [ -s err.txt ]; }; then
        echo "FAIL $name: printed"; cat out.txt err.txt | head -c 2000; failures=$((failures + 1))
    elif [ "$pattern" != - ] && ! cat out.txt err.txt | grep -Eq -- "$pattern"; then
        echo "FAIL $name: no \"$pattern\" in:"; cat out.txt err.txt | head -c 2000; failures=$((failures + 1))
    else
        echo "ok   $name"
    fi
}

# valid_json NAME: the last case's stdout is one valid JSON document.
valid_json() {
    if python3 -c 'import json, sys; json.load(open("out.txt", encoding="utf-8", errors="strict"))'; then
        echo "ok   $1: valid JSON"
    else
        echo "FAIL $1: not valid JSON"; failures=$((failures + 1))
    fi
}

# unchanged NAME FILE CONTENT: a user's file still holds exactly what it held.
unchanged() {
    if [ -f "$2" ] && [ ! -L "$2" ] && [ "$(cat "$2")" = "$3" ]; then
        echo "ok   $1: $2 untouched"
    else
        echo "FAIL $1: $2 was changed"; failures=$((failures + 1))
    fi
}

small='3 1
0 0
2 0
-1 0
12
12
12'
printf '%s\n' "$small" > level.dat

# Text that is not UTF-8: the JSON stays valid.
printf '%s\xc3\xa9\n' xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx > cut.dat
expect cut-character 1 '"usable":false' 100 "$tool" check --json cut.dat
valid_json cut-character
printf '\xff\xfe3\x00 \x001\x00\n\x00' > utf16.dat
expect utf-16-file 1 '"usable":false' 100 "$tool" check --json utf16.dat
valid_json utf-16-file
cp level.dat "$(printf 'caf\xe9.dat')"
expect latin-1-name 0 '"usable":true' 100 "$tool" check --json "$(printf 'caf\xe9.dat')"
valid_json latin-1-name
printf '3 1\n0 0\n2 0\n-1 0\n12 \xff\n12\n12\n' > junk-after-number.dat
expect junk-after-number 0 '"kind":"ignored-text"' 100 "$tool" check --json junk-after-number.dat
valid_json junk-after-number

# What is not a regular file is refused at once, unread.
ln -s /dev/zero zero.dat
mkfifo fifo.dat
for command in show play solve check link; do
    expect "$command-dev-zero" 1 'zero.dat: (refused: )?is not a regular file but a device' 100 "$tool" "$command" zero.dat
    expect "$command-fifo" 1 'fifo.dat: (refused: )?is not a regular file but a FIFO' 100 "$tool" "$command" fifo.dat
done
expect render-fifo 1 'fifo.dat: is not a regular file' 100 "$tool" render fifo.dat out.png

# Three sparse gigabytes after a small level: read as far as the cells, counted only so far.
printf '%s\n' "$small" > long.dat
truncate -s 3G long.dat
expect long-file-show 0 'C Corvel \(0, 0\)' 100 "$tool" show long.dat
expect long-file-check 0 'long.dat:8: at least 1 line, from line 8 on \(only the first 64 MiB after line 7 are counted\), is after' 100 "$tool" check long.dat
# A link carries every byte, so it is refused by the file's size, unread.
expect long-file-link 1 'long.dat: a level file of 3221225472 bytes is too large for a link' 100 "$tool" link long.dat

# A finding in every cell of the largest board: memory follows the board, and JSON says how many
# findings it leaves out.
{ printf '4096 4096\n0 0\n4095 4095\n4096 0\n'; yes 9 | head -n 16777216; } > one-way.dat
expect many-findings-json 0 '"leftOut":\{[^}]*"one-way-passage":335[0-9]{5}' 600 "$tool" check --json one-way.dat
expect many-findings-text 0 'and 335[0-9]{5} more one-way-passage' 600 "$tool" check one-way.dat
rm one-way.dat

# A search larger than the memory allowed is refused up front, with the figures, not begun.
{ printf '128 128\n0 0\n127 127\n-1 0\n'; yes 15 | head -n 16384; } > sealed-128.dat
expect search-over-memory 1 'searching the board of 128 by 128 cells would need up to 288 MB of memory, and [0-9]+ MB is all' 200 \
    "$tool" solve sealed-128.dat
expect search-over-memory-check 0 '"kind":"too-large-to-search"' 200 "$tool" check --json sealed-128.dat
rm sealed-128.dat

# render never writes through a link or over a file of the user's, and says why a write failed.
echo data > precious.txt
ln -s precious.txt out.png.part
expect render-beside-a-link 0 - 100 "$tool" render level.dat out.png
unchanged render-beside-a-link precious.txt data
if [ "$(head -c 4 out.png | tail -c 3)" = PNG ]; then
    echo "ok   render-beside-a-link: out.png is a PNG"
else
    echo "FAIL render-beside-a-link: out.png is no PNG"; failures=$((failures + 1))
fi

# An output is replaced only when it is a regular file of one name: anything else is refused, by
# generate and daily before their search and by render alike, and stays as it was. Rows: name|the test
# option that it still passes afterwards|words.
mkfifo out.fifo
python3 -c 'import socket, sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])' out.sock
mkdir out.folder
ln -s precious.txt out.link
echo level > out.linked
ln out.linked out.other-name
outputs='out.fifo|-p|it is a FIFO \(named pipe\), not a regular file, and the new file would take its place
out.sock|-S|it is a socket, not a regular file
out.folder|-d|it is a folder, not a regular file
out.link|-L|it is a symbolic link, and the new file would take its place, leaving the file it points to as it was
out.linked|-f|it has 1 other name \(a hard link\), and the new file would take its place under this name alone'
# A device of the test's own, which only root may make: the same as /dev/null, which a tool that
# replaced devices would destroy.
if mknod out.device c 1 3 2> /dev/null; then
    outputs+=$'\nout.device|-c|it is a device, not a regular file'
else
    echo "skip out.device: only root may make a device"
fi
while IFS='|' read -r name kind words; do
    expect "generate-onto-$name" 1 "^corvel-level: $name: not written: $words" 100 "$tool" generate "$name" --width 4 --height 4 --tries 5
    expect "daily-onto-$name" 1 "^corvel-level: $name: not written: $words" 100 "$tool" daily 2027-01-01 "$name"
    expect "render-onto-$name" 1 "^corvel-level: $name: not written: $words" 100 "$tool" render level.dat "$name"
    if test "$kind" "$name"; then
        echo "ok   $name: still what it was"
    else
        echo "FAIL $name: replaced"; failures=$((failures + 1))
    fi
done <<< "$outputs"
unchanged out.link precious.txt data
unchanged out.linked out.other-name level
if [ "$(readlink out.link)" = precious.txt ] && [ out.linked -ef out.other-name ]; then
    echo "ok   the link and the hard link still lead where they did"
else
    echo "FAIL the link or the hard link was changed"; failures=$((failures + 1))
fi

# A replaced file keeps its permissions, and (as root) its owner and group. Rows:
# name|mode|what the command prints|the command.
while IFS='|' read -r name mode printed command; do
    echo old > "$name"
    chmod "$mode" "$name"
    owner=$(id -u):$(id -g)
    if [ "$(id -u)" -eq 0 ]; then owner=65534:65534; chown "$owner" "$name"; fi
    # shellcheck disable=SC2086  # the row's command is split into its words
    expect "keeps-mode-$name" 0 "$printed" 100 "$tool" $command "$name"
    if [ "$(stat -c '%a %u:%g' "$name")" = "$mode $owner" ] && [ "$(head -c 3 "$name")" != old ]; then
        echo "ok   keeps-mode-$name: replaced, still $mode $owner"
    else
        echo "FAIL keeps-mode-$name: now $(stat -c '%a %u:%g' "$name"), expected $mode $owner"; failures=$((failures + 1))
    fi
done <<'ROWS'
private.dat|600|^private.dat: a 4 by 4 level|generate --width 4 --height 4 --tries 5
shared.png|640|-|render level.dat
ROWS

# Without privileges: each refusal says what was refused and why, never the system's bare
# "Permission denied". As root the cases run as the user nobody. Rows: name|words.
unprivileged=()
refusals='/dev/null|it is a device, not a regular file
closed/new.dat|the folder it is in does not let you make files, and the new file is made there first
shared/protected.dat|it is write-protected, yet the new file would take its place'
mkdir closed shared
chmod 555 closed
# Open to everyone, as /tmp is: the folder would let the protected file be replaced.
chmod 1777 shared
echo kept > shared/protected.dat
chmod 444 shared/protected.dat
if [ "$(id -u)" -eq 0 ]; then
    unprivileged=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    chmod 711 .
    chown 65534:65534 shared/protected.dat
    # Another user's file that anyone may write is still not theirs to replace in such a folder.
    echo kept > shared/root.dat
    chmod 666 shared/root.dat
    refusals+=$'\nshared/root.dat|it is another user\'s, in a folder where only a file\'s owner may replace it'
fi
if [ "${#unprivileged[@]}" -gt 0 ] && ! "${unprivileged[@]}" "$tool" --version > /dev/null 2>&1; then
    echo "skip unprivileged cases: the user nobody cannot run $tool (setpriv missing, or a folder on its path closed to others)"
else
    while IFS='|' read -r name words; do
        expect "unprivileged-generate-onto-$name" 1 "^corvel-level: $name: not written: $words" 100 \
            "${unprivileged[@]}" "$tool" generate "$name" --width 4 --height 4 --tries 5
    done <<< "$refusals"
    unchanged unprivileged shared/protected.dat kept
    if [ -e shared/root.dat ]; then unchanged unprivileged shared/root.dat kept; fi
fi
chmod 755 closed
echo picture > kept.png
{ printf '100 100\n0 0\n1 0\n-1 0\n'; yes 5 | head -n 10000; } > hundred.dat
# shellcheck disable=SC2016  # $0 and $1 are the inner shell's, not expanded here
expect render-file-too-large 1 'kept.png: cannot be written: File too large' 100 \
    bash -c 'trap "" XFSZ; ulimit -f 1; exec "$0" render "$1" kept.png' "$tool" hundred.dat
unchanged render-file-too-large kept.png picture
if [ -z "$(find . -name '.*' -type f)" ]; then
    echo "ok   no temporary file left"
else
    echo "FAIL temporary files left:"; find . -name '.*' -type f; failures=$((failures + 1))
fi

# Pictures too large for PNG readers, or to write at all, are refused before anything is painted.
printf '400000 1\n0 0\n1 0\n-1 0\n' > wide.dat
expect render-too-wide 1 'larger than PNG readers accept \(1000000 by 1000000' 100 "$tool" render wide.dat wide.png
printf '700 700\n0 0\n1 0\n-1 0\n' > large.dat
expect render-too-large 1 'more than the 400000000 render writes' 100 "$tool" render large.dat large.png
# A scale counts towards the same limits: the picture is refused, not shrunk.
printf '400 1\n0 0\n1 0\n-1 0\n' > row.dat
expect render-scaled-too-wide 1 'a picture of 1200100 by 3100 pixels is larger than PNG readers accept' 100 \
    "$tool" render row.dat wide.png --scale 100
printf '20 20\n0 0\n1 0\n-1 0\n' > twenty.dat
expect render-scaled-too-large 1 'a picture of 66100 by 66100 pixels is more than the 400000000' 100 \
    "$tool" render twenty.dat large.png --scale 100 --mark-exit
if [ ! -e wide.png ] && [ ! -e large.png ]; then
    echo "ok   no picture written"
else
    echo "FAIL a refused picture was written"; failures=$((failures + 1))
fi

echo "$failures failed"
[ "$failures" -eq 0 ]
