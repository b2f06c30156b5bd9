#!/usr/bin/env bash
# talve-cli on directories holding what is no file of data (FIFOs, sockets,
# links that lead nowhere), on read-once inputs named on the command line,
# and under the user's interrupt:
#   - a directory comparison (one level, whole tree, -u, --html, --content)
#     lists a FIFO or a socket as what it is and never opens it, so it ends;
#     a dangling or looping link is a row ("cannot be read") and the
#     comparison goes on; no message carries a blank line;
#   - (native) a FIFO named on the command line waits for its writer, and the
#     first SIGTERM or SIGINT ends the wait, with both sides loading on
#     threads of their own;
#   - (native) the first SIGTERM stops the extraction of a large member, a
#     second SIGINT ends the process at once; no temporary file is left.
#
#   special-files.sh native TALVE-CLI
#   special-files.sh wine WINE-RUN PREFIX TALVE-CLI.EXE
# Under Wine the FIFOs and the socket are made on the Linux side, inside the
# folders given to talve-cli.exe.
set -uo pipefail
mode=$1; shift
absolute() { echo "$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"; }
if [ "$mode" = wine ]; then
    runner=("$(absolute "$1")" "$2" "$(absolute "$3")"); shift 3
else
    runner=("$(absolute "$1")"); shift
fi
work=$(mktemp -d)
# Only this shell cleans up: a subshell that a kill ends may run the trap too.
main=$BASHPID
trap '[ "$BASHPID" = "$main" ] && rm -rf "$work"' EXIT
cd "$work"
mkdir tmp f1 f2
echo left >f1/x
echo right >f2/x
mkfifo f1/fifo f2/fifo
python3 -c 'import socket,sys; [socket.socket(socket.AF_UNIX).bind(p) for p in sys.argv[1:]]' f1/sock f2/sock
status=0
fail() { echo "FAIL: $*"; status=1; }

# run WANT-STATUS ARGS...: runs the program under a deadline that only a
# hang reaches; out.txt and err.txt hold what it wrote.
run() {
    local want=$1; shift
    TMPDIR=$work/tmp TMP=$work/tmp TEMP=$work/tmp timeout -s KILL 20 "${runner[@]}" "$@" >out.txt 2>err.txt
    local rc=$?
    [ $rc = 137 ] && { fail "$* hangs"; return; }
    [ "$rc" = "$want" ] || fail "$*: status $rc, expected $want; stderr: $(cat err.txt)"
}

for options in "" "-u" "--html page.html" "-r" "-r --content" "-r -u" "-r --html page.html" "--content"; do
    # shellcheck disable=SC2086
    run 1 $options f1 f2
    case "$options" in
        ""|-r|"-r --content"|--content)
            grep -q '<FIFO>' out.txt || fail "$options: the FIFO is not listed as one: $(cat out.txt)"
            grep -q '<SOCKET>' out.txt || [ "$mode" = wine ] || fail "$options: the socket is not listed as one"
            ;;
        *-u*)
            grep -q '^-left' out.txt || fail "$options: the file pair is missing from the patch: $(cat out.txt)"
            ;;
    esac
    [ -s err.txt ] && fail "$options: stderr: $(cat err.txt)"
done

if [ "$mode" = native ]; then
    # Links that lead nowhere: listed as links that cannot be read.
    mkdir l1 l2
    echo a >l1/a
    echo b >l2/a
    ln -s nowhere l1/dangling
    ln -s nowhere l2/dangling
    ln -s loop l1/loop
    for options in "-r" "-r -u" "-r --content" "-u" "-r --html page.html"; do
        # shellcheck disable=SC2086
        run 1 $options l1 l2
        [ -s err.txt ] && fail "$options on links: stderr: $(cat err.txt)"
        case "$options" in
            -r|"-r --content")
                grep -q '<LINK> cannot be read' out.txt || fail "$options: links not listed: $(cat out.txt)" ;;
        esac
    done
    # A message is one line, without the blank lines of the window's boxes.
    run 2 --open dangling l1 l2
    [ "$(wc -l <err.txt)" = 1 ] || fail "a message of more than one line: $(cat err.txt)"
    grep -qF '\n' err.txt && fail "a message with the window's layout: $(cat err.txt)"

    # A FIFO named on the command line: read once it has a writer.
    mkfifo in1 in2
    echo data >text
    (sleep 0.3; timeout 10 sh -c 'echo data >in1') &
    run 0 in1 text
    wait

    # The first signal ends the wait for a writer: one side a FIFO (one
    # load), and both sides FIFOs (two load threads).
    for sides in "in1 text" "in1 in2"; do
        for signal in TERM INT; do
            # shellcheck disable=SC2086
            TMPDIR=$work/tmp "${runner[@]}" $sides >out.txt 2>err.txt &
            pid=$!
            sleep 0.5
            kill -$signal $pid
            ( sleep 10; kill -KILL $pid 2>/dev/null ) &
            killer=$!
            wait $pid
            rc=$?
            kill $killer 2>/dev/null
            wait $killer 2>/dev/null
            [ $rc = 2 ] || fail "SIG$signal on $sides: status $rc (137: the wait went on)"
            grep -q 'interrupted' err.txt || fail "SIG$signal on $sides: $(cat err.txt)"
        done
    done

    # A large member: the first SIGTERM stops its extraction, and a second
    # SIGINT right after the first ends the process; neither leaves a file.
    python3 - <<'PY'
import zipfile
line = b"abcdefghij" * 10 + b"\n"
data = line * (700_000_000 // len(line))
for name, tail in (("L.ZIP", b""), ("R.ZIP", b"x\n")):
    with zipfile.ZipFile(name, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("BIG.TXT", data + tail)
PY
    for signals in "TERM" "INT INT"; do
        TMPDIR=$work/tmp "${runner[@]}" --open BIG.TXT L.ZIP R.ZIP >out.txt 2>err.txt &
        pid=$!
        sleep 0.5
        for s in $signals; do kill -$s $pid; sleep 0.02; done
        ( sleep 4; kill -KILL $pid 2>/dev/null ) &
        killer=$!
        wait $pid
        rc=$?
        kill $killer 2>/dev/null
        wait $killer 2>/dev/null
        case "$signals" in
            TERM) [ $rc = 2 ] || fail "SIGTERM during an extraction: status $rc (137: not acted on)" ;;
            *) [ $rc = 2 ] || [ $rc = 130 ] || fail "two SIGINTs during an extraction: status $rc" ;;
        esac
        [ -z "$(ls -A tmp)" ] || fail "$signals during an extraction left: $(ls -A tmp)"
    done
fi

# Wine keeps a folder of its own (wine-*) in the Unix temporary directory.
left=$(ls -A tmp | grep -v '^wine-')
[ -z "$left" ] || fail "left in the temporary directory: $left"
[ $status = 0 ] && echo "special files: all passed"
exit $status
