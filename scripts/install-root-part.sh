#!/usr/bin/env bash
# Builds Koridex's root part and puts it in place with its polkit action: the program into the
# root-owned folder /usr/libexec/varnik-pdf/, the action into polkit's actions folder. pkexec
# runs that program, and nothing else, for Koridex. Needs sudo (or root) for the two copies.
set -euo pipefail
cd "$(dirname "$0")/.."
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
FOLDER=/usr/libexec/varnik-pdf
ACTIONS=/usr/share/polkit-1/actions
POLICY=de.heldrun.varnik-pdf.read-drive.policy
bash scripts/build.sh koridex-volume >/dev/null
# Written beside and renamed, so a running question never sees half a program or action.
$SUDO install -d -o root -g root -m 0755 "$FOLDER" "$ACTIONS"
$SUDO install -o root -g root -m 0755 build/root-part/koridex-volume "$FOLDER/.koridex-volume.new"
$SUDO mv -f "$FOLDER/.koridex-volume.new" "$FOLDER/koridex-volume"
$SUDO install -o root -g root -m 0644 "filelist/$POLICY" "$ACTIONS/.$POLICY.new"
$SUDO mv -f "$ACTIONS/.$POLICY.new" "$ACTIONS/$POLICY"
