#!/usr/bin/env bash
# e2e-mergewindow.sh [SCREENSHOT_DIR]
# git mergetool with talve.exe's merge window, end to end on a virtual X
# display: a scratch repository with a file in conflict (two conflicts), the
# configuration the README gives (trustExitCode), and the window driven with
# xdotool. First the window is closed without saving: talve.exe exits 1 and
# git keeps the file unmerged. Then the first conflict takes the left side,
# Tab steps to the second, which takes both sides; Ctrl+S saves and Esc
# closes: talve.exe exits 0, git takes the file as merged, and the saved
# text and the backup of git's own conflict text are checked. Screenshots of
# the merge view are kept in the screenshot folder (merge-view.png).
# Run by scripts/e2e.sh; it also runs on its own.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD
exe=${TALVE_EXE:-$top/build/win32/shell/talve.exe}
[ -f "$exe" ] || { echo "e2e-mergewindow: $exe is not built" >&2; exit 1; }
out=${1:-$top/build/e2e}
mkdir -p "$out"

source "$top/scripts/e2e-lib.sh"
if [ -z "${DISPLAY:-}" ] || [ -z "${WINEPREFIX:-}" ]; then
  own_display
fi

repo=$out/mergewindow-repo
rm -rf "$repo"; mkdir -p "$repo"
cd "$repo"
git init -q -b main .
git config user.name "Talve Test"
git config user.email "test@example.invalid"
printf 'one\ntwo\nthree\nfour\nfive\nsix\nseven\neight\nnine\nten\n' > notes.txt
git add notes.txt && git commit -qm base
git checkout -qb other
printf 'one\nTWO from other\nthree\nfour\nfive\nsix\nseven\neight\nnine\nTEN from other\n' > notes.txt
git commit -qam other
git checkout -q main
printf 'one\ntwo from main\nthree\nfour\nfive\nsix\nseven\neight\nnine\nten from main\n' > notes.txt
git commit -qam main
git merge -q other >/dev/null 2>&1 || true
[ "$(git diff --name-only --diff-filter=U)" = "notes.txt" ] && pass "git leaves notes.txt in conflict" \
  || fail "git did not leave notes.txt in conflict"
conflicted=$(cat notes.txt)

# The README's configuration, with wine in front of the program.
git config mergetool.talve.cmd \
  "wine '$exe' --merge \"\$BASE\" \"\$LOCAL\" \"\$REMOTE\" -o \"\$MERGED\" --label-left ours --label-base base --label-right theirs"
git config mergetool.talve.trustExitCode true
git config mergetool.keepBackup false

# run_mergetool: git mergetool in the background; mergetool_pid is git's.
run_mergetool() {
  (git mergetool --tool=talve --no-prompt >"$repo/mergetool.log" 2>&1; echo $? >"$repo/mergetool.status") &
  mergetool_pid=$!
  rm -f "$repo/mergetool.status"
  timeout 60 xdotool search --sync --onlyvisible --name '^Talve - Merge' >/dev/null || return 1
  sleep 2
}
# wait_mergetool: waits for git mergetool; prints its status.
wait_mergetool() {
  for _ in $(seq 1 60); do
    [ -f "$repo/mergetool.status" ] && { cat "$repo/mergetool.status"; return 0; }
    sleep 0.5
  done
  echo timeout
}

# 1. Closed without saving: unresolved.
if run_mergetool; then
  s=$(shot merge-view)
  red=$(pixels "$s" '#FF7070'); pink=$(pixels "$s" '#FFB0B0')
  [ "$red" -gt 500 ] && pass "the current conflict is painted ($red pixels)" || fail "no current conflict painted"
  [ "$pink" -gt 500 ] && pass "the other conflict is painted ($pink pixels)" || fail "no second conflict painted"
  xdotool key Escape
  status=$(wait_mergetool)
  [ "$status" != 0 ] && [ "$status" != timeout ] && pass "closing without saving is no resolution (git status $status)" \
    || fail "git mergetool ended with '$status' after the window closed unsaved"
  [ "$(git diff --name-only --diff-filter=U)" = "notes.txt" ] && pass "notes.txt stays unmerged" \
    || fail "notes.txt was taken as merged"
  [ "$(cat notes.txt)" = "$conflicted" ] && pass "notes.txt is untouched" || fail "notes.txt was changed"
else
  fail "the merge window did not appear"; kill "$mergetool_pid" 2>/dev/null || true
fi

# 2. Both conflicts taken and saved: resolved.
if run_mergetool; then
  xdotool key ctrl+l; sleep 0.5
  xdotool key Tab; sleep 0.5
  xdotool key ctrl+b; sleep 1
  s=$(shot merge-view-resolved)
  red=$(pixels "$s" '#FF7070'); pink=$(pixels "$s" '#FFB0B0'); green=$(pixels "$s" '#B0E8B0')
  [ "$red" -eq 0 ] && [ "$pink" -eq 0 ] && [ "$green" -gt 200 ] \
    && pass "no conflict left on screen, settled ones in their colour" \
    || fail "conflict colours after taking both sides: $red current, $pink open, $green settled"
  xdotool key ctrl+s; sleep 1
  xdotool key Escape
  status=$(wait_mergetool)
  [ "$status" = 0 ] && pass "git mergetool takes the saved merge as resolved" \
    || { fail "git mergetool ended with '$status'"; cat "$repo/mergetool.log"; }
  expected=$'one\ntwo from main\nthree\nfour\nfive\nsix\nseven\neight\nnine\nten from main\nTEN from other'
  [ "$(git show :0:notes.txt 2>/dev/null)" = "$expected" ] && pass "the merged text is staged" \
    || { fail "the staged text differs"; git show :0:notes.txt || true; }
  [ "$(cat notes.BAK 2>/dev/null)" = "$conflicted" ] && pass "git's conflict text is kept as notes.BAK" \
    || fail "no backup of the replaced text"
  ls notes.0* >/dev/null 2>&1 && fail "a temporary file was left" || pass "no temporary file left"
else
  fail "the merge window did not appear the second time"; kill "$mergetool_pid" 2>/dev/null || true
fi

echo "e2e-mergewindow: $failures failure(s)"
[ $failures -eq 0 ]
