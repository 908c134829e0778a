# Sourced by the Ardour scripts. Ardour runs with a HOME of its own (its config, its
# plug-in cache and ~/.vst3 holding the built module), so the user's are not touched:
# the dummy backend is shown, the module is installed and scanned (Ardour lists a
# VST 3 module only when its cache is newer than the module).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
QUARN_BUNDLE=${QUARN_BUNDLE:-$root/build/release/Quarn_artefacts/Release/VST3/Quarn.vst3}
ARDOUR_HOME=${ARDOUR_HOME:-$root/build/ardour-home}
ardour_scripts=$root/scripts/ardour

command -v ardour7-lua >/dev/null && command -v ardour7-export >/dev/null \
    || { echo "Ardour 7 is needed (Debian: apt-get install ardour)" >&2; exit 2; }
[ -d "$QUARN_BUNDLE" ] || { echo "no module at $QUARN_BUNDLE: build it first" >&2; exit 2; }

mkdir -p "$ARDOUR_HOME/.config/ardour7" "$ARDOUR_HOME/.vst3"
export HOME=$ARDOUR_HOME
# No X display: the tools need none, and JUCE, given none, tries :0, which on a
# shared machine may be a test's Xvfb that goes away and takes the process with it.
export DISPLAY=${ARDOUR_DISPLAY:-:4095}
cat > "$HOME/.config/ardour7/config" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<Ardour>
  <Config>
    <Option name="hide-dummy-backend" value="0"/>
    <Option name="plugin-path-vst3" value="$HOME/.vst3"/>
    <Option name="use-vst3" value="1"/>
  </Config>
</Ardour>
XML

install_quarn() {
    rm -rf "$HOME/.vst3/Quarn.vst3"
    cp -r "$QUARN_BUNDLE" "$HOME/.vst3/"
    # Ardour compares whole seconds: the copy is dated back so the cache is newer.
    find "$HOME/.vst3/Quarn.vst3" -exec touch -d "@$(( $(date +%s) - 10 ))" {} +
    LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst3-scanner -q -f "$HOME/.vst3/Quarn.vst3"
}

# run_logged <log> <seconds> <command...>: the command's exit status, 124 when it hung
# and was stopped (then killed if it would not stop), and its output in <log>.
run_logged() {
    local log=$1 seconds=$2
    shift 2
    timeout -k 10 "$seconds" "$@" > "$log" 2>&1 && return 0 || return $?
}
