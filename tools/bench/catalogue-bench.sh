#!/usr/bin/env bash
# The catalogue at 10,000 games against named peers. Builds a release tree of its own
# (build-catalogue-bench/), generates a catalogue of 10,000 games with the demo generator,
# or takes the gamelist.xml given as the first argument, and prints medians of RUNS runs:
#   load ratio          XmlData::LoadGameList / pugixml load_file, each in a fresh process
#   save ratio          the exit save (XmlData::SaveGameStates of a catalogue that an earlier exit
#                       saved) / pugixml save_file
#   search ms           the main window's search for a text most games contain (ORBELLE_BENCH_SEARCH)
#   page ms             the list pane's first page of a sub-class holding every game
#   start ratio         client start to main window shown, this catalogue / the demo catalogue
#   start memory ratio  resident memory at that moment, this catalogue / the demo catalogue
#   day list ratio      the loader's sync of a day's list with 1,000 new games (icons and
#                       pictures from nginx on loopback, ids 10001 to 11000, or free ids when
#                       the catalogue holds those) / curl fetching the same files over one
#                       connection
# The figures behind each line go to standard error. Any gamelist.xml is taken (games in any
# state, any ids); it is only read, and every step works on copies of it in a folder of the run's
# own, with the day's content server on a free port.
#   tools/bench/catalogue-bench.sh [GAMELIST]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
build=${ORBELLE_CATALOGUE_BENCH_BUILD:-$source_dir/build-catalogue-bench}
runs=${ORBELLE_BENCH_RUNS:-11}
search_text=${ORBELLE_BENCH_SEARCH:-a}
# The client's own content server: nothing can listen on port 0, so every start fails its sync
# alike, whatever else runs on the machine.
client_server=http://127.0.0.1:0/
games=10000
new_games=1000
(( runs >= 10 )) || { echo "catalogue-bench: at least 10 runs" >&2; exit 2; }

cmake -S "$source_dir" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DORBELLE_SANITIZE=OFF \
    -DORBELLE_TESTS=OFF -DORBELLE_CONTENT_SERVER="$client_server" >/dev/null
cmake --build "$build" --parallel 3 --target Tavrin_Client orbelle_catalogue_bench orbelle_free_port \
    demo_content >/dev/null
free_port=$build/tools/bench/orbelle_free_port
source "$here/bench-run.sh"

bench=$build/tools/bench/orbelle_catalogue_bench
# The generated catalogue is kept for later runs; it is made under a name of this run's own and
# renamed, so that a run beside this one never reads half of it.
catalogue=$build/catalogue-bench/catalogue
if [[ ! -f "$catalogue/.generated" ]]; then
    mkdir -p "$(dirname "$catalogue")"
    partial=$catalogue.partial-$$
    "$build/tools/content-gen/orbelle_content_gen" --catalogue "$partial" --games "$games" --new "$new_games" \
        --threads 3 >/dev/null
    touch "$partial/.generated"
    [[ -f "$catalogue/.generated" ]] || rm -rf "$catalogue"
    mv -T "$partial" "$catalogue" 2>/dev/null || rm -rf "$partial"
fi
list=$(realpath "${1:-$catalogue/gamelist.xml}")
[[ -f "$list" ]] || { echo "catalogue-bench: no file $list" >&2; exit 2; }
scratch=$run_folder/scratch
mkdir -p "$scratch"

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
note() { echo "$@" >&2; }

# Reading and writing the file, alternating with the peer, every run in a fresh process.
: > "$scratch/load" > "$scratch/load-peer" > "$scratch/save" > "$scratch/save-list" > "$scratch/save-peer"
for _ in $(seq "$runs"); do
    "$bench" load "$list" >> "$scratch/load"
    "$bench" load-peer "$list" >> "$scratch/load-peer"
    "$bench" save-states "$list" "$scratch" >> "$scratch/save"
    "$bench" save-list "$list" "$scratch" >> "$scratch/save-list"
    "$bench" save-peer "$list" "$scratch" >> "$scratch/save-peer"
done
load=$(median < "$scratch/load")
load_peer=$(median < "$scratch/load-peer")
save=$(median < "$scratch/save")
save_list=$(median < "$scratch/save-list")
save_peer=$(median < "$scratch/save-peer")
note "load: $load ms, pugixml load_file $load_peer ms"
note "exit save: $save ms, SaveGameList $save_list ms, pugixml save_file $save_peer ms"

# The windows, offscreen, with the catalogue's folder as the program folder.
runtime=$run_folder/runtime
mkdir -p "$runtime" && chmod 700 "$runtime"
export HOME=$run_folder/home XDG_CONFIG_HOME=$run_folder/home/.config XDG_DATA_HOME=$run_folder/home/.local/share
export XDG_RUNTIME_DIR=$runtime QT_QPA_PLATFORM=offscreen
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME"
# A program folder of its own: the window writes the states it changes there.
mkdir -p "$scratch/window-folder"
cp "$list" "$scratch/window-folder/gamelist.xml"
"$bench" window "$scratch/window-folder/gamelist.xml" "$build/Orbelle/dll_skin.dll" "$runs" "$search_text" \
    > "$scratch/window"
read -r _ search hits < <(grep '^search ' "$scratch/window")
read -r _ page < <(grep '^page ' "$scratch/window")
note "search for \"$search_text\": $hits games, $search ms; first page $page ms"

# The client from start to its main window: a stand-in updater marks the moment.
program_folder() {
    local folder=$scratch/$1
    mkdir -p "$folder"
    cp "$build/Orbelle/Tavrin_Client" "$build/Orbelle/dll_skin.dll" "$folder/"
    cp "$2" "$folder/gamelist.xml"
    printf '#!/bin/sh\n: > shown\n' > "$folder/Novalift"
    chmod +x "$folder/Novalift"
}
program_folder start-demo "$build/starting-gamelist.xml"
program_folder start-large "$list"
"$bench" start "$scratch/start-demo" >/dev/null
"$bench" start "$scratch/start-large" >/dev/null
: > "$scratch/start-demo.txt" > "$scratch/start-large.txt"
for _ in $(seq "$runs"); do
    "$bench" start "$scratch/start-demo" >> "$scratch/start-demo.txt"
    "$bench" start "$scratch/start-large" >> "$scratch/start-large.txt"
done
start_demo=$(cut -d' ' -f1 < "$scratch/start-demo.txt" | median)
start_large=$(cut -d' ' -f1 < "$scratch/start-large.txt" | median)
memory_demo=$(cut -d' ' -f2 < "$scratch/start-demo.txt" | median)
memory_large=$(cut -d' ' -f2 < "$scratch/start-large.txt" | median)
note "start: $start_large ms and $memory_large kB resident, demo catalogue $start_demo ms and $memory_demo kB"

# The day's list from nginx on loopback, its games under ids new to this catalogue.
day_content=$scratch/day-content
day_moved=$("$bench" day-content "$list" "$catalogue/content" "$day_content")
day_moved=${day_moved#moved }
serve "$day_content"
"$bench" day-list "$list" "$day_content" "http://127.0.0.1:$served_port/" "$scratch" "$runs" > "$scratch/day-list"
read -r _ day_ours < <(grep '^ours ' "$scratch/day-list")
read -r _ day_curl < <(grep '^curl ' "$scratch/day-list")
read -r _ day_files < <(grep '^files ' "$scratch/day-list")
note "day list: $day_files files ($day_moved games moved to ids the catalogue does not hold), loader $day_ours s, curl $day_curl s"

echo "load ratio: $(ratio "$load" "$load_peer")"
echo "save ratio: $(ratio "$save" "$save_peer")"
echo "search ms: $(awk -v v="$search" 'BEGIN { printf "%.2f", v }')"
echo "page ms: $(awk -v v="$page" 'BEGIN { printf "%.2f", v }')"
echo "start ratio: $(ratio "$start_large" "$start_demo")"
echo "start memory ratio: $(ratio "$memory_large" "$memory_demo")"
echo "day list ratio: $(ratio "$day_ours" "$day_curl")"
