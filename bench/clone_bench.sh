#!/bin/sh
# varno-cli beside `cp -a` and `rsync -aHAX --delete` on the same trees, on loop-mounted
# ext4 volumes. Needs root. Prints a Markdown report of four parts:
#
# 1. A tree of small files (copies of system folders and generated files): the first
#    clone, a run with nothing changed and a run after 1% of the files changed, from a
#    cold and from a warm cache, each program's time and peak memory, with the ratios.
# 2. System calls (strace -c -f) per copied small file and per unchanged item.
# 3. Large files (one sparse): throughput beside `cp -a`, and whether the holes stay.
# 4. Scale: generated trees of each size in BENCH_SCALE, first clone and unchanged run
#    of varno-cli alone: time per item and peak memory.
#
# Usage: sh bench/clone_bench.sh [build dir]
# Environment: BENCH_TREE (folders copied into the source, default "/usr/share /usr/include"),
#   BENCH_EXTRA_FILES (generated small files, default 30000), BENCH_LARGE_MB (size of the
#   large file and of the sparse one, default 2048), BENCH_SCALE (items of the scale trees,
#   default "10000 1000000"), BENCH_PARTS (which parts run, default "1 2 3 4"),
#   BENCH_DIR (work folder, default /var/tmp/varno-bench).
set -eu

BUILD_DIR=${1:-build}
VARNO_CLI=$(realpath "$BUILD_DIR/Varno.app/Contents/MacOS/varno-cli")
TREE=${BENCH_TREE:-/usr/share /usr/include}
EXTRA_FILES=${BENCH_EXTRA_FILES:-30000}
LARGE_MB=${BENCH_LARGE_MB:-2048}
SCALE=${BENCH_SCALE:-10000 1000000}
PARTS=${BENCH_PARTS:-1 2 3 4}
WORK=${BENCH_DIR:-/var/tmp/varno-bench}
SRC=$WORK/source
DST=$WORK/destination

[ "$(id -u)" -eq 0 ] || { echo "clone_bench: needs root (loop mounts, dropping caches)" >&2; exit 1; }
for tool in rsync /usr/bin/time mkfs.ext4 strace python3; do
    command -v "$tool" >/dev/null || { echo "clone_bench: $tool is missing (make deps)" >&2; exit 1; }
done
[ -x "$VARNO_CLI" ] || { echo "clone_bench: build varno-cli first" >&2; exit 1; }

cleanup() {
    for point in "$SRC" "$DST"; do
        mountpoint -q "$point" && umount "$point"
    done
    rm -rf "$WORK"
}
trap cleanup EXIT INT TERM

runs() {
    case " $PARTS " in *" $1 "*) return 0 ;; esac
    return 1
}

# A fresh, empty ext4 volume of `megabytes` at `point`, labelled `label`, with room for
# `inodes` items when given.
new_volume() {
    point=$1 label=$2 megabytes=$3 inodes=${4:-}
    mountpoint -q "$point" && umount "$point"
    rm -f "$point.img"
    truncate -s "${megabytes}M" "$point.img"
    mkfs.ext4 -q -F -L "$label" ${inodes:+-N "$inodes"} "$point.img"
    mkdir -p "$point"
    mount -o loop "$point.img" "$point"
}

drop_caches() {
    sync
    echo 3 > /proc/sys/vm/drop_caches
}

# The source's content and catalog in the page cache.
warm_up() {
    find "$SRC" -type f -print0 | xargs -0 cat > /dev/null
}

# `count` files of 0.5 to 8.5 KB (or of 0 to 100 bytes with "tiny") in folders of
# 500 under `folder`.
generate() {
    python3 - "$1" "$2" "${3:-}" <<'EOF'
import os, sys
folder, count, tiny = sys.argv[1], int(sys.argv[2]), sys.argv[3] == "tiny"
for i in range(count):
    sub = os.path.join(folder, str(i // 500))
    if i % 500 == 0:
        os.makedirs(sub, exist_ok=True)
    size = (i * 37) % 101 if tiny else 512 + (i * 37) % 8192
    with open(os.path.join(sub, "file%d" % i), "wb") as out:
        out.write(os.urandom(size))
EOF
}

machine() {
    echo "Machine: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), $(nproc) cores, \
$(free -g | awk '/Mem:/ { print $2 }') GB memory, Linux $(uname -r), images on $(df --output=source "$WORK" | tail -1) \
($(findmnt -no FSTYPE -T "$WORK")), load average $(cut -d' ' -f1-3 /proc/loadavg) at the end."
}

# One timed run of `tool` from a `cache` cache, appended to `results` as
# "<cache> <tool> <run> <seconds> <peak KB>".
timed() {
    results=$1 cache=$2 tool=$3 run=$4
    case $tool in
    varno) set -- "$VARNO_CLI" clone "$SRC" "$DST" --yes ;;
    cp) set -- cp -a "$SRC/." "$DST/" ;;
    rsync) set -- rsync -aHAX --delete "$SRC/" "$DST/" ;;
    esac
    [ "$cache" = cold ] && drop_caches
    # Timed until the copy is on the destination's disk: varno-cli flushes its destination
    # before it ends, the others are followed by the same flush.
    if ! /usr/bin/time -f "%e %M" -o "$WORK/time" sh -c '"$@" && sync -f "$0"' "$DST" "$@" >"$WORK/output" 2>&1; then
        echo "clone_bench: failed: $*" >&2
        tail -5 "$WORK/output" >&2
        exit 1
    fi
    sync
    echo "$cache $tool $run $(cat "$WORK/time")" >> "$results"
}

# 1% of the regular files of `folder`: every 100th of the sorted list gets a line more.
change_one_percent() {
    find "$1" -type f | sort | awk 'NR % 100 == 0' | while IFS= read -r file; do
        echo "changed" >> "$file"
    done
}

# The system calls of `command` (strace -c -f), in total.
counted_calls() {
    strace -f -qq -c -o "$WORK/calls" "$@" >/dev/null 2>&1
    awk '$NF == "total" { print $4 }' "$WORK/calls"
}

# Part 1: the tree of small files, side by side.
tree_part() {
    results=$WORK/results
    rm -f "$results"
    tree_kb=$(du -sk $TREE 2>/dev/null | awk '{ s += $1 } END { print s }')
    volume_mb=$(( (tree_kb / 1024 + EXTRA_FILES * 8 / 1024) * 3 / 2 + 512 ))
    new_volume "$SRC" VarnoSrc "$volume_mb"
    echo "clone_bench: building the tree of small files" >&2
    for folder in $TREE; do
        mkdir -p "$SRC/tree$folder"
        cp -a "$folder/." "$SRC/tree$folder/"
    done
    generate "$SRC/generated" "$EXTRA_FILES"
    sync
    files=$(find "$SRC" -type f | wc -l)
    items=$(find "$SRC" | wc -l)
    used_mb=$(df -m --output=used "$SRC" | tail -1 | tr -d ' ')
    for cache in cold warm; do
        for tool in varno cp rsync; do
            echo "clone_bench: $tool, $cache cache" >&2
            new_volume "$DST" VarnoDst "$volume_mb"
            [ "$cache" = warm ] && warm_up
            timed "$results" "$cache" "$tool" first
            [ "$tool" = cp ] && continue
            timed "$results" "$cache" "$tool" unchanged
            change_one_percent "$SRC"
            [ "$cache" = warm ] && warm_up
            timed "$results" "$cache" "$tool" changed
        done
    done
    echo "## Tree of small files"
    echo
    echo "Tree: $files files ($items items), $used_mb MB used: $TREE and $EXTRA_FILES generated files of 0.5 to 8.5 KB. Each run is timed until its destination is flushed (\`sync -f\` after cp and rsync; varno-cli flushes before it ends)."
    echo
    echo "| Run | Cache | varno-cli s | cp -a s | rsync s | varno/cp | varno/rsync | varno MB | cp MB | rsync MB |"
    echo "|---|---|---|---|---|---|---|---|---|---|"
    for cache in cold warm; do
        for run in first unchanged changed; do
            awk -v cache="$cache" -v run="$run" '
                $1 == cache && $3 == run { seconds[$2] = $4; peak[$2] = $5 }
                function cell(v) { return v == "" ? "-" : v }
                function ratio(a, b) { return (a == "" || b == "" || b == 0) ? "-" : sprintf("%.2f", a / b) }
                function mb(kb) { return kb == "" ? "-" : sprintf("%.0f", kb / 1024) }
                END {
                    printf "| %s | %s | %s | %s | %s | %s | %s | %s | %s | %s |\n", run, cache,
                        cell(seconds["varno"]), cell(seconds["cp"]), cell(seconds["rsync"]),
                        ratio(seconds["varno"], seconds["cp"]), ratio(seconds["varno"], seconds["rsync"]),
                        mb(peak["varno"]), mb(peak["cp"]), mb(peak["rsync"])
                }' "$results"
        done
    done
    echo
}

# Part 2: system calls per copied small file and per unchanged item: a volume of the
# generated files only, cloned whole (a folder's clone first scans it for its totals);
# the start-up is counted in.
calls_part() {
    new_volume "$SRC" VarnoSrc $((EXTRA_FILES * 12 / 1024 + 256))
    generate "$SRC/generated" "$EXTRA_FILES"
    items=$(find "$SRC/generated" -mindepth 1 | wc -l)
    echo "## System calls"
    echo
    echo "strace -c -f, $EXTRA_FILES files of 0.5 to 8.5 KB in folders of 500 ($items items), calls divided by the files copied or the items compared."
    echo
    echo "| Program | per copied file | per unchanged item |"
    echo "|---|---|---|"
    for tool in varno cp rsync; do
        new_volume "$DST" VarnoDst $((EXTRA_FILES * 12 / 1024 + 256))
        case $tool in
        varno) set -- "$VARNO_CLI" clone "$SRC" "$DST" --yes ;;
        cp) set -- cp -a "$SRC/." "$DST/" ;;
        rsync) set -- rsync -aHAX --delete "$SRC/" "$DST/" ;;
        esac
        first=$(counted_calls "$@")
        again=-
        [ "$tool" != cp ] && again=$(counted_calls "$@")
        echo "$tool $first $again" | awk -v files="$EXTRA_FILES" -v items="$items" '{
            printf "| %s | %.1f | %s |\n", $1, $2 / files, $3 == "-" ? "-" : sprintf("%.1f", $3 / items) }'
    done
    echo
}

# Part 3: one large file of random data and one sparse file (data at both ends, a hole
# between), from a cold cache, each program onto a fresh volume.
large_part() {
    new_volume "$SRC" VarnoSrc $((LARGE_MB * 3 + 512))
    mkdir -p "$SRC/large"
    head -c "${LARGE_MB}M" /dev/urandom > "$SRC/large/data"
    truncate -s "${LARGE_MB}M" "$SRC/large/sparse"
    head -c 4M /dev/urandom | dd of="$SRC/large/sparse" conv=notrunc status=none
    head -c 4M /dev/urandom | dd of="$SRC/large/sparse" bs=1M seek=$((LARGE_MB - 4)) conv=notrunc status=none
    sync
    echo "## Large files"
    echo
    echo "One file of $LARGE_MB MB of random data and one sparse file of $LARGE_MB MB (8 MB of data), cold cache, timed until sync returns."
    echo
    echo "| Program | seconds | MB/s | sparse file's blocks in use (KB) |"
    echo "|---|---|---|---|"
    for tool in varno cp; do
        new_volume "$DST" VarnoDst $((LARGE_MB * 3 + 512))
        case $tool in
        varno) set -- "$VARNO_CLI" clone "$SRC" "$DST" --yes ;;
        cp) set -- cp -a "$SRC/." "$DST/" ;;
        esac
        drop_caches
        start=$(date +%s.%N)
        "$@" >/dev/null 2>&1
        sync
        end=$(date +%s.%N)
        cmp -s "$SRC/large/data" "$DST/large/data" && cmp -s "$SRC/large/sparse" "$DST/large/sparse" ||
            { echo "clone_bench: $tool's copy differs" >&2; exit 1; }
        echo "$tool $start $end $(du -k "$DST/large/sparse" | cut -f1)" | awk -v mb="$LARGE_MB" '{
            printf "| %s | %.2f | %.0f | %s |\n", $1, $3 - $2, 2 * mb / ($3 - $2), $4 }'
    done
    echo
}

# Part 4: varno-cli alone on generated trees of tiny files: time per item and peak
# memory of the first clone and of a run with nothing changed, warm cache.
scale_part() {
    echo "## Scale"
    echo
    echo "Generated trees of files of 0 to 100 bytes in folders of 500, warm cache."
    echo
    echo "| Items | first s | first µs/item | first MB | unchanged s | unchanged µs/item | unchanged MB |"
    echo "|---|---|---|---|---|---|---|"
    for count in $SCALE; do
        megabytes=$((count * 6 / 1024 + 256))
        new_volume "$SRC" VarnoSrc "$megabytes" $((count + count / 50 + 1024))
        generate "$SRC/generated" "$count" tiny
        items=$(find "$SRC" -mindepth 1 | wc -l)
        new_volume "$DST" VarnoDst "$megabytes" $((count + count / 50 + 1024))
        results=$WORK/scale
        rm -f "$results"
        warm_up
        timed "$results" warm varno first
        timed "$results" warm varno unchanged
        awk -v items="$items" '
            { seconds[$3] = $4; peak[$3] = $5 }
            END {
                printf "| %d | %s | %.0f | %.0f | %s | %.0f | %.0f |\n", items,
                    seconds["first"], seconds["first"] * 1e6 / items, peak["first"] / 1024,
                    seconds["unchanged"], seconds["unchanged"] * 1e6 / items, peak["unchanged"] / 1024
            }' "$results"
    done
    echo
}

rm -rf "$WORK"
mkdir -p "$WORK"
runs 1 && tree_part
runs 2 && calls_part
runs 3 && large_part
runs 4 && scale_part
machine
