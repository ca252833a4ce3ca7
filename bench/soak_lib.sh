# What the soak scripts share: the saver watched over MINUTES beside its server (resident memory,
# open file descriptors and CPU logged once a minute, with columns of the script's own), the run's
# loop, and the verdict at the end. Needs lib.sh first, and $log.
#
# A script defines SoakStep NOW (called every 0.2 s with the time in milliseconds: it does what is
# due) and SoakValues (the values of its own columns), then calls SoakStart, SoakRun and, once the
# saver is ended, SoakVerdict.
here=${here:-$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)}
. "$here/process_figures.sh"

# SoakStart SAVER_PID SERVER_PID SERVER_NAME HEADINGS...: the first log line.
SoakStart() {
    soak_saver=$1 soak_server=$2
    local server_name=$3
    shift 3
    soak_start=$(Now)
    soak_last_log=$soak_start soak_last_saver=$(Ticks "$soak_saver") soak_last_server=$(Ticks "$soak_server")
    soak_rss=() soak_fds=()
    Say "load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)"
    Say "minute  saver_rss_kb  saver_fds  saver_cpu  $(printf '%10s' "${server_name}_cpu")  $*"
    SoakLog
}

SoakLog() {
    local now saver_ticks server_ticks seconds
    now=$(Now) saver_ticks=$(Ticks "$soak_saver") server_ticks=$(Ticks "$soak_server")
    seconds=$(awk -v ms=$((now - soak_last_log)) 'BEGIN { print (ms > 0 ? ms : 1) / 1000 }')
    soak_rss+=("$(RssKb "$soak_saver")")
    soak_fds+=("$(Fds "$soak_saver")")
    Say "$(printf '%6.1f  %12s  %9s  %8.2f%%  %9.2f%%' \
        "$(awk -v ms=$((now - soak_start)) 'BEGIN { print ms / 60000 }')" "${soak_rss[-1]}" "${soak_fds[-1]}" \
        "$(CpuPercent $((saver_ticks - soak_last_saver)) "$seconds")" \
        "$(CpuPercent $((server_ticks - soak_last_server)) "$seconds")")  $(SoakValues)"
    soak_last_log=$now soak_last_saver=$saver_ticks soak_last_server=$server_ticks
}

# SoakRun MINUTES: SoakStep every 0.2 s and a log line every minute, while the saver runs.
SoakRun() {
    local end=$((soak_start + $1 * 60000)) now
    while [ "$(Now)" -lt "$end" ] && kill -0 "$soak_saver" 2>/dev/null; do
        now=$(Now)
        SoakStep "$now"
        [ "$now" -ge $((soak_last_log + 60000)) ] && SoakLog
        sleep 0.2
    done
    SoakLog
}

# SoakVerdict STDERR_FILE: what grew, what the saver said, and the load.
SoakVerdict() {
    Say "saver resident memory: first ${soak_rss[0]} kB, last ${soak_rss[-1]} kB," \
        "lowest $(printf '%s\n' "${soak_rss[@]}" | sort -n | head -1)," \
        "highest $(printf '%s\n' "${soak_rss[@]}" | sort -n | tail -1)"
    Say "saver file descriptors: first ${soak_fds[0]}, last ${soak_fds[-1]}," \
        "highest $(printf '%s\n' "${soak_fds[@]}" | sort -n | tail -1)"
    [ -s "$1" ] && { Say "saver's stderr:"; tee -a "$log" <"$1"; }
    Say "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
}
