# Figures of a running process read from /proc, for the benches that watch the saver and its
# server over time. Say needs $log (a file, or /dev/null).
hz=$(getconf CLK_TCK)
Ticks() { awk '{ sub(/.*\) /, ""); print $12 + $13 }' "/proc/$1/stat"; } # user + system, in ticks
RssKb() { awk '/^VmRSS/ { print $2 }' "/proc/$1/status"; }
Fds() { ls "/proc/$1/fd" | wc -l; }
Now() { echo $((${EPOCHREALTIME/./} / 1000)); } # milliseconds
Say() { echo "$*" | tee -a "$log"; }
# CpuPercent TICKS SECONDS: the share of one core, in %, that TICKS of CPU over SECONDS make.
CpuPercent() { awk -v t="$1" -v hz="$hz" -v s="$2" 'BEGIN { print 100 * t / hz / s }'; }
