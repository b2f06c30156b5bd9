#!/usr/bin/env bash
# e2e-difftool.sh: git difftool with Talve, as the README configures it, in
# a scratch repository: talve-cli natively, talve-cli.exe and talve.exe under
# Wine through scripts/talve-wine.sh. Checks what ran (the converted command
# line), the patch each console program printed (git apply takes it back to
# the committed files) and the window talve.exe opened.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD
cli=$top/build/native/cli/talve-cli
for f in "$cli" "$top/build/win32/cli/talve-cli.exe" "$top/build/win32/shell/talve.exe"; do
  [ -f "$f" ] || { echo "e2e-difftool: $f is not built" >&2; exit 1; }
done
out=$top/build/e2e-difftool
rm -rf "$out"; mkdir -p "$out"
source "$top/scripts/e2e-lib.sh"
own_display

repo=$(mktemp -d /tmp/talve-difftool-XXXXXX)
trap 'rm -rf "$repo"; wineserver -k 2>/dev/null || true; kill "$xvfb" 2>/dev/null || true' EXIT
git -C "$repo" init -q
git -C "$repo" config user.email e2e@example.invalid
git -C "$repo" config user.name e2e
cp examples/left.txt "$repo/report.c"
printf 'first\r\nsecond\r\n' >"$repo/my notes.txt"
git -C "$repo" add -A && git -C "$repo" commit -qm one
cp examples/right.txt "$repo/report.c"
printf 'first\r\nsecond, changed\r\nthird' >"$repo/my notes.txt"

# The configurations of the README.
git -C "$repo" config difftool.talve-cli.cmd \
  "'$cli' --unified --label-left \"a/\$MERGED\" --label-right \"b/\$MERGED\" \"\$LOCAL\" \"\$REMOTE\""
git -C "$repo" config difftool.talve-cli-wine.cmd \
  "'$top/scripts/talve-wine.sh' --cli --unified --label-left \"a/\$MERGED\" --label-right \"b/\$MERGED\" \"\$LOCAL\" \"\$REMOTE\""
git -C "$repo" config difftool.talve-wine.cmd \
  "'$top/scripts/talve-wine.sh' --label-left \"a/\$MERGED\" --label-right \"b/\$MERGED\" \"\$LOCAL\" \"\$REMOTE\""
export TALVE_WINE_LOG=$out/wine-commands.log

# reverts PATCH: the patch, applied backwards to a copy of the work tree,
# gives the committed files.
reverts() {
  local copy=$out/copy
  rm -rf "$copy"; git clone -q "$repo" "$copy"
  cp "$repo/report.c" "$repo/my notes.txt" "$copy/"
  (cd "$copy" && git apply -R -p1 "$1" && git diff --quiet)
}

for tool in talve-cli talve-cli-wine; do
  if (cd "$repo" && git difftool -y -t $tool) >"$out/$tool.patch" 2>"$out/$tool.err"; then
    grep -q $'^--- a/report.c\t' "$out/$tool.patch" && grep -q $'^+++ b/my notes.txt\t' "$out/$tool.patch" \
      && pass "$tool: git difftool printed a patch under the files' own names" \
      || fail "$tool: the patch lacks the labels: $(head -3 "$out/$tool.patch")"
    reverts "$out/$tool.patch" && pass "$tool: git apply -R takes the patch back to the commit" \
      || fail "$tool: the patch does not apply"
  else
    fail "$tool: git difftool failed: $(head -3 "$out/$tool.err")"
  fi
done
# git writes the left side's temporary file anew for each run: its time
# differs, the rest of the patch is the same bytes.
untimed() { sed 's/^\(--- .*\)\t.*/\1/' "$1"; }
cmp -s <(untimed "$out/talve-cli.patch") <(untimed "$out/talve-cli-wine.patch") \
  && pass "talve-cli.exe prints the native patch" || fail "the patches of talve-cli and talve-cli.exe differ"
grep -q '^talve-cli.exe \[--unified\] \[--label-left\] \[a/report.c\] .*\[[A-Z]:\\' "$TALVE_WINE_LOG" \
  && pass "the wrapper gave talve-cli.exe Windows paths and the labels unchanged" \
  || fail "the wrapper's command line: $(head -2 "$TALVE_WINE_LOG")"

# talve.exe: git waits for the window to close, once for each file.
(cd "$repo" && exec git difftool -y -t talve-wine -- report.c) >"$out/talve-wine.out" 2>&1 &
git_pid=$!
if timeout 90 xdotool search --sync --onlyvisible --name '^Talve$' >/dev/null; then
  pass "git difftool opened talve.exe's window"
  sleep 2
  s=$(shot difftool-window)
  yellow=$(pixels "$s" '#FFFF00')
  [ "$yellow" -gt 1000 ] && pass "the window shows the differing rows ($yellow yellow pixels)" \
    || fail "the window shows no differences"
  grep -q '^talve.exe \[--label-left\] \[a/report.c\] \[--label-right\] \[b/report.c\] \[[A-Z]:\\.*\] \[[A-Z]:\\.*report.c\]$' \
    "$TALVE_WINE_LOG" && pass "talve.exe ran with the labels and Windows paths" \
    || fail "talve.exe's command line: $(grep '^talve.exe' "$TALVE_WINE_LOG")"
  xdotool key alt+F4
  for _ in $(seq 1 60); do kill -0 $git_pid 2>/dev/null || break; sleep 1; done
  if kill -0 $git_pid 2>/dev/null; then fail "git difftool did not end with the window"; kill $git_pid
  else wait $git_pid && pass "git difftool ends when the window closes" || fail "git difftool failed"; fi
else
  fail "talve.exe opened no window: $(cat "$out/talve-wine.out")"
  kill $git_pid 2>/dev/null || true
fi

echo "e2e-difftool: $failures failure(s)"
[ $failures -eq 0 ]
