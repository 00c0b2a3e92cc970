#!/usr/bin/env bash
# The README's commands on a fresh machine: a minimal Debian bookworm root
# (mmdebstrap's apt variant, nothing else installed) gets a clone of the
# commit checked out here, and runs, chrooted, the command that builds and
# starts the tool (with an empty standard input, so that the dialogue ends),
# the command that builds and passes the tests, and the command that builds
# pixelvane.exe (for the program alone: its tests run in ci-windows.sh),
# each as README.md writes it. Whatever the project's scripts fail to install shows here: the build
# fails, a test fails, or a test that finds a tool missing is skipped, which
# fails the stage too.
#
# apt inside the root uses this machine's sources, its Acquire settings
# (proxy, checks) and its resolver. /proc, /dev and /sys are mounted in a
# private mount namespace, so nothing stays mounted when the stage ends,
# however it ends. The bare root is kept as a tarball in
# /var/cache/pixelvane-ci/, one a day; what the scripts install is never
# kept. Needs root.
#
# Prints one line: each command's exit status and time and, on failure, the
# first error line; the whole output goes to build-fresh/fresh.log. With
# CMAKE_BUILD_PARALLEL_LEVEL set, the root sees that many processors (its
# nproc says so), else all of them.
#
#   scripts/ci-fresh.sh
#   PIXELVANE_FRESH_KEEP=1 scripts/ci-fresh.sh   # keep build-fresh/root afterwards
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD
commit=$(git rev-parse HEAD)

if [ "$(id -u)" -ne 0 ]; then
  echo "ci-fresh: needs root (mmdebstrap, chroot, mounts)" >&2
  exit 1
fi
if ! command -v mmdebstrap >/dev/null; then
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends mmdebstrap
fi

work="$source_dir/build-fresh"
root="$work/root"
log="$work/fresh.log"
mkdir -p "$work"
: >"$log"

# No mount may be left below the root before it is removed: the namespace
# takes them with it, and this makes sure of it.
remove_root() {
  if [ -d "$root" ] && grep -qF " $root" /proc/self/mounts; then
    echo "ci-fresh: something is still mounted under $root; it is left in place" >&2
    return 1
  fi
  rm -rf "$root"
}
remove_root
[ "${PIXELVANE_FRESH_KEEP:-0}" = 1 ] || trap remove_root EXIT

# This machine's apt sources and the settings that say how to reach them.
sources=()
for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
  [ -s "$file" ] && sources+=("$file")
done
options=()
for file in /etc/apt/apt.conf /etc/apt/apt.conf.d/*; do
  [ -f "$file" ] && grep -q '^[^/#]*Acquire' "$file" && options+=("--aptopt=$file")
done

# The bare root, from the cache when today's is there.
cache=/var/cache/pixelvane-ci
key=$(cat "${sources[@]}" "${options[@]#--aptopt=}" | sha256sum | cut -c1-12)
tarball="$cache/bookworm-apt-$(date +%Y-%m-%d)-$key.tar"
started=$(date +%s)
mkdir -p "$cache"
if [ ! -s "$tarball" ]; then
  rm -f "$cache"/bookworm-apt-*.tar
  part="$cache/.making-$$.tar"
  if ! mmdebstrap --variant=apt --format=tar "${options[@]}" bookworm "$part" "${sources[@]}" \
         >>"$log" 2>&1; then
    rm -f "$part"
    echo "ci-fresh: FAILED making the root: $(grep -m1 -E '^E:|rror' "$log" || tail -n 1 "$log") (log: $log)"
    exit 1
  fi
  mv "$part" "$tarball"
fi
mkdir -p "$root"
tar -C "$root" -xpf "$tarball"
cp /etc/resolv.conf "$root/etc/resolv.conf"
[ -f /etc/hosts ] && cp /etc/hosts "$root/etc/hosts"

# The commit under test, in root's home as a newcomer's clone would be
# (mode 700: the tests must not need more).
checkout=/root/pixelvane
git clone -q --no-checkout "$source_dir" "$root$checkout"
git -C "$root$checkout" fetch -q "$source_dir" HEAD
git -C "$root$checkout" checkout -q --detach FETCH_HEAD
[ "$(git -C "$root$checkout" rev-parse HEAD)" = "$commit" ]

# The indented lines under the README's paragraph that starts with $1.
readme_command() {
  awk -v lead="$1" '
    found && /^    / { sub(/^    /, ""); command = command (command == "" ? "" : "\n") $0; next }
    found && command != "" { exit }
    index($0, lead) == 1 { found = 1 }
    END { print command }' README.md
}
start_command=$(readme_command "Build and start the tool")
test_command=$(readme_command "Build and pass the tests")
windows_command=$(readme_command "Build \`pixelvane.exe\` for Windows")
if [ -z "$start_command" ] || [ -z "$test_command" ] || [ -z "$windows_command" ]; then
  echo "ci-fresh: FAILED: README.md has no command under \"Build and start the tool\"," \
       "\"Build and pass the tests\" or \"Build \`pixelvane.exe\` for Windows\""
  exit 1
fi

cpus=()
if [ -n "${CMAKE_BUILD_PARALLEL_LEVEL:-}" ] && ((CMAKE_BUILD_PARALLEL_LEVEL < $(nproc))); then
  cpus=(taskset --cpu-list "0-$((CMAKE_BUILD_PARALLEL_LEVEL - 1))")
fi

# Runs $2 in the checkout inside the root, with a plain environment and no
# standard input; its output goes to the log under the heading $1.
in_root() {
  {
    echo "== $1"
    echo "\$ $2"
  } >>"$log"
  "${cpus[@]}" unshare --mount --propagation private -- /bin/bash -c '
    set -e
    root=$1 checkout=$2 command=$3
    mount -t proc proc "$root/proc"
    mount --rbind /dev "$root/dev"
    mount -t sysfs sysfs "$root/sys"
    exec chroot "$root" /usr/bin/env -i HOME=/root LANG=C.UTF-8 USER=root LOGNAME=root \
      PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
      /bin/bash -c "umask 022 && cd \"\$1\" && eval \"\$2\"" bash "$checkout" "$command"
  ' bash "$root" "$checkout" "$2" </dev/null >>"$log" 2>&1
}

# The first line of a failed command's output that says what went wrong: a
# failed test, CMake's or the compiler's error, apt's, or any other.
first_error() {
  local output pattern line
  output=$(sed -n "/^== $1\$/,/^== /p" "$log")
  for pattern in \
    '^[[:space:]]*[0-9]+ - .*\((Failed|Timeout|SEGFAULT|Subprocess aborted|Exception|Not Run)\)' \
    'CMake Error' '[Ee]rror:' '^E: ' \
    '(^|[^[:alnum:]])([Ee]rror|ERROR|FAIL|FAILED|[Ff]ailed)([^[:alnum:].]|$)|not found|No such file'; do
    # CMake gives the message on the line after its "CMake Error at ...".
    line=$(grep -m1 -A1 -E -- "$pattern" <<<"$output" || true)
    [[ "$line" == *"CMake Error"* ]] || line=$(head -n 1 <<<"$line")
    if [ -n "$line" ]; then
      sed -E 's/^[[:space:]]+//' <<<"$line" | tr '\n' ' ' | sed 's/ $//'
      echo
      return
    fi
  done
  tail -n 1 <<<"$output"
}

summary="ci-fresh:"
status=0
run_stage() {
  local name=$1 command=$2 began result=0 seconds
  began=$(date +%s)
  in_root "$name" "$command" || result=$?
  seconds=$(($(date +%s) - began))
  summary+=" $name exit $result in ${seconds} s;"
  if ((result != 0)) && ((status == 0)); then
    status=1
    failure="$name: $(first_error "$name")"
  fi
  return "$result"
}

failure=""
run_stage start "$start_command" || true
if run_stage tests "$test_command"; then
  skipped=$(sed -n '/^== tests$/,$p' "$log" | grep -E '\(Skipped\)$' || true)
  if [ -n "$skipped" ]; then
    status=1
    summary+=" $(wc -l <<<"$skipped") skipped;"
    failure="skipped: $(head -n 1 <<<"$skipped" | sed -E 's/^[[:space:]]+//')"
  fi
fi
# The Windows command, for the program alone: the download of the
# libraries' sources and their cross build, on a bare root.
if run_stage windows "$windows_command --target pixelvane" &&
   [ ! -s "$root$checkout/build-windows/pixelvane.exe" ] && ((status == 0)); then
  status=1
  failure="windows: the command ended well but made no build-windows/pixelvane.exe"
fi
total=$(($(date +%s) - started))
if ((status == 0)); then
  echo "$summary passed in $total s (log: $log)"
else
  echo "$summary FAILED in $total s: $failure (log: $log)"
fi
exit "$status"
