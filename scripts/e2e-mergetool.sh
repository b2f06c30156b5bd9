#!/usr/bin/env bash
# End to end: git mergetool with talve-cli as the merge tool, in a scratch
# repository with real conflicts. One file conflicts in its content: the tool
# writes the markers and exits 1, and with trustExitCode git keeps the file
# unmerged. The other differs on the two branches only in trailing blanks:
# the tool, called with --trailing-blanks, merges it cleanly and exits 0, and
# git takes it as resolved. The tool's own output is checked on the same
# inputs outside git as well, since git mergetool puts its own conflict back
# when a tool fails.
#   scripts/e2e-mergetool.sh [TALVE-CLI]   (default build/native/cli/talve-cli)
set -euo pipefail
cd "$(dirname "$0")/.."
cli=$(realpath "${1:-build/native/cli/talve-cli}")
[ -x "$cli" ] || { echo "e2e-mergetool: $cli is not built" >&2; exit 1; }

failures=0
pass() { echo "PASS: $*"; }
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

repo=$(mktemp -d /tmp/talve-mergetool-XXXXXX)
trap 'rm -rf "$repo"' EXIT
cd "$repo"
git init -q -b main .
git config user.name "Talve Test"
git config user.email "test@example.invalid"
printf 'one\ntwo\nthree\nfour\n' > notes.txt
printf 'alpha\nbeta\ngamma\n' > blanks.txt
git add notes.txt blanks.txt && git commit -qm base
git checkout -qb other
printf 'one\nTWO from other\nthree\nfour\n' > notes.txt
printf 'alpha\nbeta \ngamma\n' > blanks.txt
git commit -qam other
git checkout -q main
printf 'one\ntwo from main\nthree\nfour\n' > notes.txt
printf 'alpha\nbeta  \ngamma\n' > blanks.txt
git commit -qam main
if git merge -q other >/dev/null 2>&1; then fail "git merged without conflicts"; fi
[ "$(git diff --name-only --diff-filter=U | sort | tr '\n' ' ')" = "blanks.txt notes.txt " ] \
  && pass "git leaves two conflicting files" || fail "git did not leave both files in conflict"

# The configuration the README gives, with --trailing-blanks added.
git config mergetool.talve-cli.cmd \
  "'$cli' --merge --trailing-blanks --label-left ours --label-base base --label-right theirs \"\$BASE\" \"\$LOCAL\" \"\$REMOTE\" -o \"\$MERGED\""
git config mergetool.talve-cli.trustExitCode true
git config mergetool.keepBackup false

set +e
git mergetool --tool=talve-cli --no-prompt >mergetool.log 2>&1
status=$?
set -e
[ $status -ne 0 ] && pass "git mergetool reports the unresolved merge (status $status)" \
  || fail "git mergetool took the conflicting merge as resolved"
unmerged=$(git diff --name-only --diff-filter=U | tr '\n' ' ')
[ "$unmerged" = "notes.txt " ] && pass "only notes.txt stays unmerged" || fail "unmerged files: '$unmerged'"
grep -q '^=======$' notes.txt && pass "notes.txt still holds its conflict" \
  || { fail "notes.txt lost its conflict"; cat notes.txt; }
[ "$(git show :0:blanks.txt 2>/dev/null)" = $'alpha\nbeta  \ngamma' ] \
  && pass "blanks.txt is resolved with our text and staged" || fail "blanks.txt was not staged as merged"
ls ./*_BASE_* ./*_LOCAL_* ./*_REMOTE_* ./*.orig ./*.000 ./*.~talve-* >/dev/null 2>&1 \
  && fail "files of the tool were left behind" || pass "no temporary files left"

# The tool on the stages of notes.txt, as git mergetool calls it.
git show :1:notes.txt > n.base; git show :2:notes.txt > n.ours; git show :3:notes.txt > n.theirs
set +e
"$cli" --merge --label-left ours --label-base base --label-right theirs n.base n.ours n.theirs -o n.merged
status=$?
set -e
expected=$'one\n<<<<<<< ours\ntwo from main\n=======\nTWO from other\n>>>>>>> theirs\nthree\nfour'
[ $status -eq 1 ] && [ "$(cat n.merged)" = "$expected" ] && pass "the tool writes the conflict with the labels, status 1" \
  || { fail "the tool's conflict (status $status)"; cat n.merged; }

if [ $failures -ne 0 ]; then
  cat mergetool.log
  echo "e2e-mergetool: $failures failed"
  exit 1
fi
echo "e2e-mergetool: all passed"
