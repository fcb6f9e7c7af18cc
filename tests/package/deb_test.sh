#!/usr/bin/env bash
# The Debian package as a new user meets it: made by CPack from the build (nothing is built again), checked
# by lintian, installed with apt-get, used by a fresh user (the headless runner runs the demo, and the desktop
# program's window appears on a virtual display), then removed. Installing changes the machine, so it runs
# only as root (exit 77, a skip, otherwise), one at a time on a machine, and removes the package and the user
# again however it ends.
#
#   deb_test.sh BUILD_FOLDER
set -euo pipefail
build=$(cd "$1" && pwd)

if [ "$(id -u)" -ne 0 ]; then
    echo "skipped: installing the package needs root"
    exit 77
fi
for tool in apt-get cpack lintian useradd userdel setpriv Xvfb xdotool flock; do
    command -v "$tool" >/dev/null || { echo "missing $tool (scripts/setup.sh installs it)"; exit 1; }
done

mkdir -p /run/lock
exec 9>/run/lock/orlix-package-test.lock
flock -w 900 9

installed() { dpkg-query -W -f='${Status}' orlix 2>/dev/null | grep -q "install ok installed"; }
if installed; then
    echo "skipped: the package orlix is installed on this machine already, and this test would remove it"
    exit 77
fi

work=$(mktemp -d /tmp/orlix-deb-test.XXXXXX)
chmod 755 "$work"
user="orlixtest$$"
pids=()
stop_programs() {
    local pid
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    pids=()
}
cleanup() {
    stop_programs
    if installed; then
        apt-get remove -y -qq -o DPkg::Lock::Timeout=300 orlix >/dev/null || echo "could not remove orlix"
    fi
    if id "$user" >/dev/null 2>&1; then userdel -r "$user" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAILED: $*"
    exit 1
}

# The package, from the programs the build made.
(cd "$build" && cpack -B "$work/package" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack"; }
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
deb="$work/package/orlix_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || fail "no $(basename "$deb") in $(ls "$work/package")"

echo "lintian:"
lintian --fail-on error --display-info "$deb" 2>/dev/null || fail "lintian reports errors"

cp "$deb" "$work/"
(cd "$work" && apt-get install -y -qq -o DPkg::Lock::Timeout=300 "./$(basename "$deb")" >"$work/apt.log" 2>&1) ||
    { cat "$work/apt.log"; fail "apt-get install"; }
# The programs that the build made, each with its manual page.
programs=()
for program in orlix orlix-run orlix-batch orlix-plot orlix-movie; do
    if [ -x "$build/orlix/$program" ]; then programs+=("$program"); fi
done
for program in "${programs[@]}"; do
    [ -x "/usr/bin/$program" ] || fail "the package did not install /usr/bin/$program"
    [ -f "/usr/share/man/man1/$program.1.gz" ] || fail "the package did not install the manual page of $program"
done
for file in /usr/share/orlix/PRIVATE/kernel.spc \
    /usr/share/applications/org.orlix.Orlix.desktop /usr/share/metainfo/org.orlix.Orlix.metainfo.xml \
    /usr/share/icons/hicolor/scalable/apps/org.orlix.Orlix.svg /usr/share/man/man5/orlix-study.5.gz \
    /usr/share/doc/orlix/README.md.gz /usr/share/doc/orlix/analysis.md.gz; do
    [ -f "$file" ] || fail "the package did not install $file"
done

# A fresh user: the runner makes their program folder under their home and runs the demo there.
useradd --create-home --shell /bin/bash "$user"
home=$(getent passwd "$user" | cut -d: -f6)
as_user() {
    setpriv --reuid="$user" --regid="$user" --init-groups env -i HOME="$home" PATH=/usr/bin:/bin LANG=C.UTF-8 "$@"
}
folder="$home/.local/share/orlix"
for program in "${programs[@]}"; do
    said=$(as_user "$program" --version)
    [ "$(head -1 <<<"$said")" = "$program $version" ] || fail "$program --version: $said"
    # orlix-plot uses no program folder.
    [ "$program" = orlix-plot ] ||
        grep -qx "program folder: $folder/ (per-user, filled from /usr/share/orlix/)" <<<"$said" ||
        fail "$program --version: $said"
done
as_user orlix-run demo --duration 1000 --quiet >"$work/run.log" || { cat "$work/run.log"; fail "orlix-run demo"; }
grep -qx "cycle: 1000" "$work/run.log" || { cat "$work/run.log"; fail "the demo did not run 1000 cycles"; }
for file in PRIVATE/kernel.spc SPECIES/harvesters.spc EXP/demo/seed.exp EXP/demo/simul001.exp EXP/demo/demograp.001; do
    [ -f "$folder/$file" ] || fail "no $file in the user's program folder"
done
[ "$(stat -c %U "$folder/EXP/demo/simul001.exp")" = "$user" ] || fail "the run's files do not belong to the user"
[ ! -e /usr/share/orlix/debug.txt ] || fail "the run wrote into the installed contents"
if [[ " ${programs[*]} " == *" orlix-plot "* ]]; then
    as_user orlix-plot "$folder/EXP/demo/demograp.001" --out "$home/demo.png" >/dev/null || fail "orlix-plot"
    [ -s "$home/demo.png" ] || fail "orlix-plot drew no picture"
fi

# The desktop program, as the menu entry starts it, opens its window.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
display=":$(cat "$work/display")"
[ "$display" != ":" ] || { cat "$work/xvfb.log"; fail "Xvfb did not start"; }
exec_line=$(sed -n 's/^Exec=//p' /usr/share/applications/org.orlix.Orlix.desktop)
as_user env DISPLAY="$display" $exec_line >"$work/orlix.log" 2>&1 &
pids+=($!)
window=$(DISPLAY="$display" timeout 60 xdotool search --sync --onlyvisible --name '^Orlix$' | head -1) ||
    { cat "$work/orlix.log"; fail "the window of orlix did not appear"; }
echo "orlix opened its window $window: $(DISPLAY="$display" xdotool getwindowgeometry "$window" | tr '\n' ' ')"
stop_programs

# Removed again: the programs and the installed contents go, the user's own folder stays.
apt-get remove -y -qq -o DPkg::Lock::Timeout=300 orlix >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; fail "apt-get remove"; }
for file in "${programs[@]/#//usr/bin/}" /usr/share/orlix /usr/share/applications/org.orlix.Orlix.desktop; do
    [ ! -e "$file" ] || fail "$file is left after the package was removed"
done
[ -f "$folder/EXP/demo/simul001.exp" ] || fail "removing the package touched the user's folder"
echo "The package installs, runs as a fresh user and removes cleanly."
