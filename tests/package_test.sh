#!/bin/sh
# Installs the Debian package on this machine (root), uses it as a learner would, removes it,
# and checks that nothing of it is left.
#
#   tests/package_test.sh build/tessivar_<version>_<arch>.deb
set -eu
deb=$(readlink -f "$1")
fail() { echo "package test: $*" >&2; exit 1; }
socket="tessivar-package-$$"
home=$(mktemp -d)
cleanup() { tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$home"; }
trap cleanup EXIT

DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" >/dev/null
files=$(dpkg -L tessivar)

[ "$(tessivar --version)" = "tessivar 4.0.1" ] || fail "--version says: $(tessivar --version)"
tessivar --help | grep -q TESSIVAR_ADAPTER || fail "--help leaves out the settings"
[ "$(man -w tessivar)" = /usr/share/man/man6/tessivar.6.gz ] || fail "man finds no page"
man tessivar 2>/dev/null | grep -q "study aid for the chemical elements" || fail "the page is empty"

# The installed command in a terminal, from a folder of its own, to the main menu and out.
wait_for() {
  i=0
  until tmux -L "$socket" capture-pane -p -t t | grep -q "$1"; do
    i=$((i + 1))
    [ $i -lt 300 ] || fail "\"$1\" never showed: $(tmux -L "$socket" capture-pane -p -t t)"
    sleep 0.1
  done
}
cd "$home"
tmux -L "$socket" -f /dev/null new-session -d -s t -x 80 -y 25 \
  "SDL_AUDIODRIVER=dummy tessivar; echo EXIT=\$?; sleep 600"
wait_for "The flashing brackets"
tmux -L "$socket" send-keys -t t x
wait_for "Beep Sounds are ON"
tmux -L "$socket" send-keys -t t F10
wait_for "Are you sure you wish to exit"
tmux -L "$socket" send-keys -t t y
wait_for "EXIT=0"
[ -z "$(ls -A "$home")" ] || fail "the run left files in its folder: $(ls -A "$home")"

DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq --purge tessivar >/dev/null
for f in $files; do
  case "$f" in
    /usr/lib/tessivar* | /usr/share/doc/tessivar*) [ ! -e "$f" ] || fail "$f is left" ;;
    *) [ -d "$f" ] || [ ! -e "$f" ] || fail "$f is left" ;;
  esac
done
echo "package test: installed, used and removed cleanly"
