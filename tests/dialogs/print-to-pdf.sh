#!/usr/bin/env bash
# print-to-pdf.sh WINE_RUN PREFIX DIALOGS_TESTS_EXE
# Prints through Wine's spooler on a PDF printer under CUPS and reads the
# PDF back: every printed line must be in it, on the pages the job counted.
# Exits 77 (skipped) when the machine has no CUPS, no PDF printer driver or
# no pdftotext, or when its default printer is some other printer.
set -u
wine_run=$1 prefix=$2 exe=$3
skip() { echo "SKIP: $*"; exit 77; }

command -v lpstat >/dev/null && command -v lpadmin >/dev/null || skip "CUPS is not installed"
command -v pdftotext >/dev/null && command -v pdfinfo >/dev/null || skip "pdftotext/pdfinfo are not installed"
ppd=/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd
[ -f "$ppd" ] || skip "the CUPS PDF printer driver is not installed"

# A scheduler: started here when the machine has one that is not running.
if ! lpstat -r 2>/dev/null | grep -q "is running"; then
  [ "$(id -u)" -eq 0 ] && [ -x /usr/sbin/cupsd ] || skip "the CUPS scheduler is not running"
  /usr/sbin/cupsd || skip "the CUPS scheduler does not start"
  for _ in $(seq 50); do lpstat -r 2>/dev/null | grep -q "is running" && break; sleep 0.1; done
fi
# The PDF queue, made the default only when there is no default printer.
if ! lpstat -v TalvePDF >/dev/null 2>&1; then
  lpadmin -p TalvePDF -E -v cups-pdf:/ -P "$ppd" 2>/dev/null || skip "cannot add a PDF printer"
fi
default=$(lpstat -d 2>/dev/null | sed -n 's/^system default destination: //p')
if [ -z "$default" ]; then
  lpadmin -d TalvePDF && default=TalvePDF
fi
device=$(lpstat -v "$default" 2>/dev/null)
case $device in *cups-pdf:*) ;; *) skip "the default printer '$default' is not a PDF printer" ;; esac

# Where the PDF printer writes (cups-pdf's "Out", by default ~/PDF).
out=$(sed -n 's/^Out[[:space:]]\{1,\}//p' /etc/cups/cups-pdf.conf 2>/dev/null | tail -1)
out=${out:-'${HOME}/PDF'}
out=${out//'${HOME}'/$HOME}
mkdir -p "$out"
# A job that reaches CUPS without a known user name is written to the
# anonymous folder instead.
anon=$(sed -n 's/^AnonDirName[[:space:]]\{1,\}//p' /etc/cups/cups-pdf.conf 2>/dev/null | tail -1)
anon=${anon:-/var/spool/cups-pdf/ANONYMOUS}

token="talve$$x$RANDOM"
since=$(mktemp)
log=$(mktemp)
trap 'rm -f "$since" "$log"' EXIT
TALVE_SPOOLER_TOKEN=$token "$wine_run" "$prefix" "$exe" --gtest_filter='RealSpooler.*' >"$log" 2>&1
status=$?
cat "$log"
[ $status -eq 0 ] || { echo "FAIL: the print job failed"; exit 1; }
read -r lines pages < <(sed -n 's/.*TALVE_SPOOLER lines=\([0-9]*\) pages=\([0-9]*\).*/\1 \2/p' "$log")
[ -n "${lines:-}" ] || { echo "FAIL: the print job did not run"; exit 1; }

pdf=
for _ in $(seq 300); do
  for f in $(find "$out" "$anon" -name '*.pdf' -newer "$since" 2>/dev/null); do
    pdftotext "$f" - 2>/dev/null | grep -q "$token" && pdf=$f && break
  done
  [ -n "$pdf" ] && break
  sleep 0.2
done
[ -n "$pdf" ] || { echo "FAIL: no PDF with the printed lines appeared in $out or $anon"; exit 1; }

text=$(pdftotext -layout "$pdf" -)
failed=0
for k in $(seq "$lines"); do
  # The whole line: its start and the mark at its end, 132 columns apart.
  grep -q "$token line $k .* E$k\$" <<<"$text" || {
    echo "FAIL: line $k is missing from $pdf, or cut"; failed=1; }
done
got=$(pdfinfo "$pdf" | sed -n 's/^Pages:[[:space:]]*//p')
[ "$got" = "$pages" ] || { echo "FAIL: $got pages in the PDF, the job printed $pages"; failed=1; }
rm -f "$pdf"
[ $failed -eq 0 ] && echo "PASS: $lines lines on $pages pages of $default"
exit $failed
