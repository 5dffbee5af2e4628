#!/usr/bin/env bash
# Drives the sanitizer build of qmz with random real input for a number of minutes under Xvfb,
# openbox and trayer, and reports what it reached, then crashes, hangs and sanitizer reports. Run
# by hand, never in CI:
#
#   scripts/soak.sh [-m MINUTES] [-b BUILD_DIR] [-d DISPLAY_NUMBER] [-o OUT_DIR] [-r RUN_MINUTES]
#
# Build the program first:
#   cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
#         -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" -DQM_SANITIZE=ON -DQM_BUILD_BENCH=OFF
#   cmake --build build-sanitize --target qmz qm_data_templates
#
# Every run starts the program on a copy of the demo data file in a throw-away home, with the
# welcome dialog switched off, so the file is open from the first action; a run whose main title
# never names the file is reported. Most actions are random (clicks, double and right clicks,
# drags, keys, typed texts with non-ASCII characters, pastes of text, 5 MB of text, HTML and an
# image, files dropped from outside); the rest open the program's windows by their key tips (every
# record dialog, Invoice, Reports, Customers, Company, Export, Options, Backup, Restore, Finder)
# and the time panel from the tray icon. At the end it lists the windows it reached and the actions
# each got, then the crashes, hangs, sanitizer reports and damaged data files.
#
# The program runs in a sandbox whose only writable places are the soak's throw-away folder (its
# home, the files it pastes and drops) and a private /tmp (bubblewrap), and, started as root, as
# the user "nobody": random file actions (the finder's
# Delete, a restore over a file) cannot touch anything else. A run ends when the program ends (a
# crash, a report, File > Exit) or after RUN_MINUTES; the next starts afresh. A hang is a window of
# the program that does not answer the window manager's ping (_NET_WM_PING) for HANG_SECONDS, be
# the main thread busy or blocked in any call; its stacks are saved and the run is ended. At the
# end every data file of every run is checked with PRAGMA integrity_check.
set -u

minutes=10
build=build-sanitize
display=97
out=
run_minutes=3
hang_seconds=${HANG_SECONDS:-20}
while getopts "m:b:d:o:r:" opt; do
    case $opt in
    m) minutes=$OPTARG ;;
    b) build=$OPTARG ;;
    d) display=$OPTARG ;;
    o) out=$OPTARG ;;
    r) run_minutes=$OPTARG ;;
    *) sed -n '2,30p' "$0"; exit 2 ;;
    esac
done

repo=$(cd "$(dirname "$0")/.." && pwd)
[[ $build = /* ]] || build=$repo/$build
qmz=$build/bin/qmz
sample=$build/bin/qmz.qmv
x11="/usr/bin/python3 $repo/scripts/soak-x11.py"
for tool in Xvfb openbox trayer xdotool xclip bwrap sqlite3 gdb convert; do
    command -v $tool >/dev/null || { echo "soak: $tool is missing" >&2; exit 2; }
done
/usr/bin/python3 -c "import Xlib" 2>/dev/null || { echo "soak: python3-xlib is missing" >&2; exit 2; }
[[ -x $qmz ]] || { echo "soak: no program at $qmz (build the targets qmz and qm_data_templates first)" >&2; exit 2; }
[[ -f $sample ]] || { echo "soak: no demo data file at $sample (build the target qm_data_templates)" >&2; exit 2; }

runas=()
[[ $(id -u) = 0 ]] && runas=(setpriv --reuid=nobody --regid=nogroup --clear-groups --)

out=${out:-$(mktemp -d /tmp/qm-soak.XXXXXX)}
mkdir -p "$out"
work=$(mktemp -d /tmp/qm-soak-home.XXXXXX)
chmod 755 "$work"
pids=()
clip=
cleanup() {
    [[ -n $clip ]] && kill "$clip" 2>/dev/null
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

export DISPLAY=:$display
Xvfb "$DISPLAY" -screen 0 1600x1000x24 -nolisten tcp -ac >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
# A window manager without its own menus and keys: random clicks on the desktop must not open a
# terminal or end the session.
printf '<?xml version="1.0"?>\n<openbox_config xmlns="http://openbox.org/3.4/rc"><focus><focusNew>yes</focusNew></focus></openbox_config>\n' \
    >"$work/openbox.xml"
openbox --config-file "$work/openbox.xml" >/dev/null 2>&1 &
pids+=($!)
trayer --edge bottom --align right --widthtype request --height 28 --SetDockType true >/dev/null 2>&1 &
pids+=($!)
sleep 1

# What the pastes and drops bring: 5 MB of text, an HTML table, an image, files.
clips=$work/clips
mkdir -p "$clips"
head -c 5000000 /dev/urandom | base64 -w 100 >"$clips/big.txt"
printf '<table><tr><td>Zeit</td><td>12,50 €</td></tr><tr><td><img src="x.png">%s</td></tr></table>' \
    "$(printf 'Ω%.0s' $(seq 2000))" >"$clips/table.html"
convert -size 640x480 plasma:fractal "$clips/image.png" 2>/dev/null || convert -size 640x480 xc:red "$clips/image.png"
printf 'Zeitplan Müller\n' >"$clips/notes.txt"

texts=("Zeitplan Müller" "Ωmega ∑ 日本語" "Ça coûte 12,50 €" "'; DROP TABLE dbQmTasks;--" "%s%n%x"
       "a
b" "0" "-1" "99999999999999999999" "12:61" "31/02/2024" "   " "Ünïcödé ✓" "\\\\server\\share"
       "$(printf 'x%.0s' $(seq 300))")
keys=(Tab shift+Tab Return Escape space Up Down Left Right Home End Prior Next Delete BackSpace
      F1 F2 F3 F4 F5 F6 F7 F8 F9 F10 F11 F12 ctrl+c ctrl+v ctrl+x ctrl+z ctrl+a ctrl+w ctrl+n ctrl+o
      alt+f alt+t alt+p alt+e alt+h alt+v alt+d ctrl+Tab Menu alt+F7)
letters=(a b c d e f g h i j k l m n o p q r s t u v w x y z)
# The windows the program has, by the key tips that open them from the main window.
opens=("alt+t a" "alt+t t a" "alt+t p a" "alt+t p e" "alt+t r" "alt+t s" "F3" "F4"
       "alt+d b" "alt+d r" "alt+d e" "alt+d p" "alt+d i" "alt+d c" "alt+d m" "alt+d o" "alt+d f"
       "alt+h a" "alt+f")

declare -A reached=()
main_titles=0
win= wx=0 wy=0 ww=1600 wh=1000

# The active window and its place; the whole screen when there is none.
active() {
    local geo
    win=$(xdotool getactivewindow 2>/dev/null) || win=
    wx=0 wy=0 ww=1600 wh=1000
    if [[ -n $win ]] && geo=$(xdotool getwindowgeometry --shell "$win" 2>/dev/null); then
        eval "$geo"
        wx=$X wy=$Y ww=$WIDTH wh=$HEIGHT
    fi
    ((ww < 2)) && ww=2
    ((wh < 2)) && wh=2
}

# Fills the clipboard with one of the kinds a paste may meet; the last owner is ended first.
fill_clipboard() {
    [[ -n $clip ]] && kill "$clip" 2>/dev/null
    case $((RANDOM % 5)) in
    0) xclip -quiet -selection clipboard -i "$clips/big.txt" ;;
    1) xclip -quiet -selection clipboard -t text/html -i "$clips/table.html" ;;
    2) xclip -quiet -selection clipboard -t image/png -i "$clips/image.png" ;;
    3) xclip -quiet -selection clipboard -t text/uri-list -i <<<"file://$clips/image.png" ;;
    *) printf '%s' "${texts[RANDOM % ${#texts[@]}]}" | xclip -quiet -selection clipboard ;;
    esac >/dev/null 2>&1 &
    clip=$!
}

tray_click() {
    local tray geo
    tray=$(xdotool search --class trayer 2>/dev/null | head -1)
    [[ -n $tray ]] && geo=$(xdotool getwindowgeometry --shell "$tray" 2>/dev/null) || return
    eval "$geo"
    xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click "$1"
}

# One action at the active window (the program's, one of its dialogs or menus).
act() {
    local r name x y shown
    active
    if [[ -z $win ]]; then
        # Nothing has the focus (a window just closed): a user clicks on one of the program's.
        shown=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | tail -1)
        [[ -n $shown ]] && xdotool windowactivate --sync "$shown" >/dev/null 2>&1 && active
    fi
    name=$(xdotool getwindowname "$win" 2>/dev/null) || name=
    name=${name:-(no window)}
    # The main window's title: the open file, then the program and its version.
    if [[ $name =~ Quillmark\ [0-9][0-9.]*$ ]]; then
        [[ $name == demo.qmz\ -* ]] && main_titles=$((main_titles + 1))
        name="main window"
    fi
    reached[$name]=$((${reached[$name]:-0} + 1))
    x=$((wx + RANDOM % ww)) y=$((wy + RANDOM % wh))
    r=$((RANDOM % 100))
    if ((r < 12)) && [[ $name == "main window" ]]; then
        xdotool key --clearmodifiers ${opens[RANDOM % ${#opens[@]}]}
    elif ((r < 14)) || { [[ $name == "(no window)" ]] && ((r < 50)); }; then
        # The time panel; with no window up (the main window hidden in the tray) the way back.
        tray_click $((RANDOM % 3 == 0 ? 3 : 1))
    elif ((r < 40)); then
        xdotool mousemove $x $y click 1
    elif ((r < 44)); then
        xdotool mousemove $x $y click --repeat 2 1
    elif ((r < 47)); then
        xdotool mousemove $x $y click 3
    elif ((r < 51)); then
        # A drag inside the window: rows onto other rows, splitters, scroll bars.
        xdotool mousemove $x $y mousedown 1 mousemove $((x + RANDOM % 60 - 30)) $((y + RANDOM % 60 - 30)) \
            mousemove $((wx + RANDOM % ww)) $((wy + RANDOM % wh)) mouseup 1
    elif ((r < 53)); then
        $x11 drop $x $y "file://$clips/$(ls "$clips" | shuf -n 1)" >/dev/null 2>&1
    elif ((r < 58)); then
        # A paste where a click put the focus.
        fill_clipboard
        xdotool mousemove $x $y click 1 sleep 0.1 key --clearmodifiers \
            $([[ $((RANDOM % 4)) == 0 ]] && echo shift+Insert || echo ctrl+v)
    elif ((r < 84)); then
        xdotool key --clearmodifiers "${keys[RANDOM % ${#keys[@]}]}"
    elif ((r < 90)); then
        # Alt and a letter: the ribbon's key tips and the dialogs' accelerators.
        xdotool key --clearmodifiers alt "${letters[RANDOM % 26]}"
    else
        xdotool type --delay 5 -- "${texts[RANDOM % ${#texts[@]}]}"
    fi
}

# Whether the program's windows answer: the active one when it is the program's, else its main
# window. 0 answered (or nothing to ask), 1 silent for hang_seconds.
answers() {
    local pid=$1 target rc
    target=$(xdotool getactivewindow getwindowpid 2>/dev/null)
    if [[ $target == "$pid" ]]; then
        target=$(xdotool getactivewindow)
    else
        target=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -1)
        [[ -z $target ]] && target=$(xdotool search --pid "$pid" 2>/dev/null | head -1)
    fi
    [[ -z $target ]] && return 0
    $x11 ping "$target" "$hang_seconds"
    rc=$?
    ((rc != 1))
}

# The program's process: bubblewrap starts it as its child.
program_pid() {
    local p
    for p in $(pgrep -P "$1"); do
        [[ $(readlink "/proc/$p/exe") == "$qmz" ]] && { echo "$p"; return; }
        program_pid "$p" && return
    done
    return 1
}

runs=0 crashes=0 hangs=0 reports=0 actions=0 bad_files=0 unopened=0
deadline=$(($(date +%s) + minutes * 60))
echo "soak: $minutes minutes, output in $out"
while (($(date +%s) < deadline)); do
    runs=$((runs + 1))
    home=$work/run-$runs
    logs=$home/sanitizer
    config=$home/.config
    mkdir -p "$home/Documents" "$logs" "$config/Mintora" "$home/tmp"
    cp "$sample" "$home/Documents/demo.qmz"
    # The welcome dialog off (UTF-16 with its mark, as the program writes it): the file opens at once.
    { printf '\xff\xfe'; printf '{"forcenewdemodatabase":false,"rbnew":false,"rbopen":true,"rbview":false,"cbshowonstartup":false,"dbpath":"","dbpathmru":""}' |
        iconv -f UTF-8 -t UTF-16LE; } >"$config/Mintora/lqz-first.js"
    chmod -R a+rwX "$home"
    [[ ${#runas[@]} -gt 0 ]] && chown -R nobody:nogroup "$home"
    bwrap --ro-bind / / --dev /dev --proc /proc --tmpfs /tmp --bind /tmp/.X11-unix /tmp/.X11-unix \
        --bind "$work" "$work" --die-with-parent --setenv HOME "$home" --setenv XDG_CONFIG_HOME "$config" \
        --setenv XDG_DATA_HOME "$home/.local/share" --setenv XDG_CACHE_HOME "$home/.cache" \
        --setenv XDG_RUNTIME_DIR "$home/.runtime" --setenv TMPDIR "$home/tmp" \
        --setenv QT_QPA_PLATFORM xcb --setenv LC_ALL C.UTF-8 \
        --setenv ASAN_OPTIONS "detect_leaks=0:halt_on_error=1:abort_on_error=0:log_path=$logs/asan" \
        --setenv UBSAN_OPTIONS "halt_on_error=1:print_stacktrace=1:log_path=$logs/ubsan" \
        "${runas[@]}" "$qmz" "$home/Documents/demo.qmz" >"$home/stdout.txt" 2>&1 &
    sandbox=$!
    pid=
    for _ in $(seq 100); do
        pid=$(program_pid "$sandbox") && xdotool search --pid "$pid" >/dev/null 2>&1 && break
        sleep 0.2
    done
    if [[ -z $pid ]]; then
        echo "soak: run $runs: the program did not start; output in $out/nostart-$runs.txt"
        cp "$home/stdout.txt" "$out/nostart-$runs.txt"
        wait "$sandbox"
        break
    fi
    titles_before=$main_titles
    run_end=$(($(date +%s) + run_minutes * 60))
    hung=0 last_ping=0
    while kill -0 "$pid" 2>/dev/null && (($(date +%s) < run_end && $(date +%s) < deadline)); do
        if (($(date +%s) - last_ping >= 2)); then
            last_ping=$(date +%s)
            answers "$pid" || { hung=1; break; }
        fi
        act
        actions=$((actions + 1))
        sleep 0.0$((RANDOM % 9 + 1))
    done
    ((main_titles == titles_before)) && unopened=$((unopened + 1)) &&
        echo "soak: run $runs: the main title never named the demo file"
    if ((hung)); then
        hangs=$((hangs + 1))
        gdb -p "$pid" -batch -ex "thread apply all bt" >"$out/hang-$runs.txt" 2>&1
        echo "soak: run $runs: a window did not answer for $hang_seconds s; stacks in $out/hang-$runs.txt"
    fi
    status=
    if kill -0 "$pid" 2>/dev/null; then
        kill -TERM "$pid" 2>/dev/null
        for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.2; done
        kill -KILL "$pid" 2>/dev/null
        wait "$sandbox" 2>/dev/null
    else
        # bubblewrap ends with the program's status.
        wait "$sandbox"
        status=$?
    fi
    found=$(grep -lE "ERROR: AddressSanitizer|runtime error:|ERROR: LeakSanitizer|SUMMARY: UndefinedBehaviorSanitizer" \
        "$logs"/* "$home/stdout.txt" 2>/dev/null)
    if [[ -n $found ]]; then
        reports=$((reports + 1))
        cat $found >"$out/report-$runs.txt"
        echo "soak: run $runs: sanitizer report in $out/report-$runs.txt"
    elif [[ -n $status ]] && ((status > 128)); then
        crashes=$((crashes + 1))
        cp "$home/stdout.txt" "$out/crash-$runs.txt"
        echo "soak: run $runs ended by signal $((status - 128)); output in $out/crash-$runs.txt"
    fi
    for f in "$home"/Documents/*.qmz; do
        [[ -f $f ]] || continue
        if [[ $(sqlite3 "$f" "PRAGMA integrity_check" 2>&1) != ok ]]; then
            bad_files=$((bad_files + 1))
            cp "$f" "$out/damaged-$runs-$(basename "$f")"
            echo "soak: run $runs left a damaged data file: $f"
        fi
    done
    rm -rf "$home"
done

echo "soak: windows reached (actions each):"
for name in "${!reached[@]}"; do printf '%7d  %s\n' "${reached[$name]}" "$name"; done | sort -rn | tee "$out/reached.txt"
echo "soak: $runs runs, $actions actions in $minutes minutes ($unopened runs never showed the demo file):" \
     "$crashes crashes, $hangs hangs, $reports sanitizer reports, $bad_files damaged data files"
((crashes + hangs + reports + bad_files + unopened == 0))
