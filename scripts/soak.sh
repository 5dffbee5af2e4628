#!/usr/bin/env bash
# Drives the sanitizer build of qmz with random real input (clicks, keys, typed texts with
# non-ASCII characters) for a number of minutes under Xvfb and openbox, and reports crashes,
# hangs and sanitizer reports. Run by hand, never in CI:
#
#   scripts/soak.sh [-m MINUTES] [-b BUILD_DIR] [-d DISPLAY_NUMBER] [-o OUT_DIR] [-r RUN_MINUTES]
#
# Build the program first:
#   cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
#         -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" -DQM_SANITIZE=ON -DQM_BUILD_BENCH=OFF
#   cmake --build build-sanitize --target qmz qm_data_templates
#
# Every run starts the program on a copy of the sample data file in a throw-away home. Started as
# root, the program runs as the user "nobody", so random file actions (the finder's Delete, a
# restore over a file) cannot touch files outside that home; started as another user it refuses
# unless -y is given. A run ends when the program ends (a crash, a report, File > Exit) or after
# RUN_MINUTES; the next starts afresh. A hang is a main thread that stays in one blocking call
# other than the event loop's wait (poll) for HANG_SECONDS; its stack is saved and the run is
# ended. At the end every data file of every run is checked with PRAGMA integrity_check.
set -u

minutes=30
build=build-sanitize
display=97
out=
run_minutes=3
allow_own=0
hang_seconds=${HANG_SECONDS:-45}
while getopts "m:b:d:o:r:y" opt; do
    case $opt in
    m) minutes=$OPTARG ;;
    b) build=$OPTARG ;;
    d) display=$OPTARG ;;
    o) out=$OPTARG ;;
    r) run_minutes=$OPTARG ;;
    y) allow_own=1 ;;
    *) sed -n '2,20p' "$0"; exit 2 ;;
    esac
done

repo=$(cd "$(dirname "$0")/.." && pwd)
[[ $build = /* ]] || build=$repo/$build
qmz=$build/bin/qmz
sample=$build/bin/qmz.qmv
for tool in Xvfb openbox xdotool sqlite3 gdb; do
    command -v $tool >/dev/null || { echo "soak: $tool is missing" >&2; exit 2; }
done
[[ -x $qmz ]] || { echo "soak: no program at $qmz (build the targets qmz and qm_data_templates first)" >&2; exit 2; }
[[ -f $sample ]] || { echo "soak: no sample data file at $sample (build the target qm_data_templates)" >&2; exit 2; }

runas=()
if [[ $(id -u) = 0 ]]; then
    runas=(setpriv --reuid=nobody --regid=nogroup --clear-groups --)
elif [[ $allow_own = 0 ]]; then
    echo "soak: random file actions would run with your rights; run as root (the program then runs as nobody) or pass -y" >&2
    exit 2
fi

out=${out:-$(mktemp -d /tmp/qm-soak.XXXXXX)}
mkdir -p "$out"
work=$(mktemp -d /tmp/qm-soak-home.XXXXXX)
chmod 755 "$work"
pids=()
cleanup() {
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
openbox >/dev/null 2>&1 &
pids+=($!)
sleep 1

texts=("Zeitplan Müller" "Ωmega ∑ 日本語" "Ça coûte 12,50 €" "'; DROP TABLE dbQmTasks;--" "%s%n%x"
       "a
b" "0" "-1" "99999999999999999999" "12:61" "31/02/2024" "   " "Ünïcödé ✓" "\\\\server\\share"
       "$(printf 'x%.0s' $(seq 300))")
keys=(Tab shift+Tab Return Escape space Up Down Left Right Home End Prior Next Delete BackSpace
      F1 F2 F3 F4 F5 F6 F7 F8 F9 F10 F11 F12 ctrl+c ctrl+v ctrl+x ctrl+z ctrl+a ctrl+w ctrl+n ctrl+o
      alt+f alt+t alt+p alt+e alt+h alt+v alt+d ctrl+Tab Menu alt+F7)
letters=(a b c d e f g h i j k l m n o p q r s t u v w x y z)

# One random action at the active window (the program's, or one of its dialogs).
act() {
    local win geo x y w h r
    win=$(xdotool getactivewindow 2>/dev/null) || win=
    if [[ -n $win ]] && geo=$(xdotool getwindowgeometry --shell "$win" 2>/dev/null); then
        eval "$geo"
        x=$X y=$Y w=$WIDTH h=$HEIGHT
    else
        x=0 y=0 w=1600 h=1000
    fi
    ((w < 2)) && w=2
    ((h < 2)) && h=2
    r=$((RANDOM % 100))
    if ((r < 38)); then
        xdotool mousemove $((x + RANDOM % w)) $((y + RANDOM % h)) click 1
    elif ((r < 43)); then
        xdotool mousemove $((x + RANDOM % w)) $((y + RANDOM % h)) click --repeat 2 1
    elif ((r < 47)); then
        xdotool mousemove $((x + RANDOM % w)) $((y + RANDOM % h)) click 3
    elif ((r < 80)); then
        xdotool key --clearmodifiers "${keys[RANDOM % ${#keys[@]}]}"
    elif ((r < 88)); then
        # Alt and a letter: the ribbon's key tips and the dialogs' accelerators.
        xdotool key --clearmodifiers alt "${letters[RANDOM % 26]}"
    else
        xdotool type --delay 5 -- "${texts[RANDOM % ${#texts[@]}]}"
    fi
}

# The main thread's current system call (first field of /proc/PID/syscall), or "running".
main_call() {
    local f
    f=$(cat "/proc/$1/syscall" 2>/dev/null) || { echo gone; return; }
    set -- $f
    echo "$1"
}

runs=0 crashes=0 hangs=0 reports=0 actions=0 bad_files=0
deadline=$(($(date +%s) + minutes * 60))
echo "soak: $minutes minutes, output in $out"
while (($(date +%s) < deadline)); do
    runs=$((runs + 1))
    home=$work/run-$runs
    logs=$home/sanitizer
    mkdir -p "$home/Documents" "$logs"
    cp "$sample" "$home/Documents/demo.qmz"
    chmod -R a+rwX "$home"
    [[ ${#runas[@]} -gt 0 ]] && chown -R nobody:nogroup "$home"
    env HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
        XDG_CACHE_HOME="$home/.cache" XDG_RUNTIME_DIR="$home/.runtime" TMPDIR="$home" \
        QT_QPA_PLATFORM=xcb LC_ALL=C.UTF-8 \
        ASAN_OPTIONS="detect_leaks=0:halt_on_error=1:abort_on_error=0:log_path=$logs/asan" \
        UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:log_path=$logs/ubsan" \
        "${runas[@]}" "$qmz" "$home/Documents/demo.qmz" >"$home/stdout.txt" 2>&1 &
    pid=$!
    # The launcher (setpriv) execs the program: the same process.
    for _ in $(seq 100); do xdotool search --pid "$pid" >/dev/null 2>&1 && break; sleep 0.2; done
    run_end=$(($(date +%s) + run_minutes * 60))
    stuck_call= stuck_since=0 hung=0
    while kill -0 "$pid" 2>/dev/null && (($(date +%s) < run_end && $(date +%s) < deadline)); do
        call=$(main_call "$pid")
        now=$(date +%s)
        case $call in
        7 | 271 | running | gone) stuck_call= ;;   # poll, ppoll: the event loop waits for input
        *)
            if [[ $call != "$stuck_call" ]]; then
                stuck_call=$call stuck_since=$now
            elif ((now - stuck_since >= hang_seconds)); then
                hung=1
                break
            fi
            ;;
        esac
        act
        actions=$((actions + 1))
        sleep 0.0$((RANDOM % 9 + 1))
    done
    if ((hung)); then
        hangs=$((hangs + 1))
        gdb -p "$pid" -batch -ex "thread apply all bt" >"$out/hang-$runs.txt" 2>&1
        echo "soak: run $runs hung in system call $stuck_call; stacks in $out/hang-$runs.txt"
    fi
    status=
    if kill -0 "$pid" 2>/dev/null; then
        kill -TERM "$pid" 2>/dev/null
        for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.2; done
        kill -KILL "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    else
        wait "$pid"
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

echo "soak: $runs runs, $actions actions in $minutes minutes: $crashes crashes, $hangs hangs," \
     "$reports sanitizer reports, $bad_files damaged data files"
((crashes + hangs + reports + bad_files == 0))
