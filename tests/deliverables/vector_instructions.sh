#!/bin/sh
# Checks that a shipped 32-bit image holds vector instructions (SSE, SSE2 and later, MMX) only in
# the functions marked KZQ_SSE2 (kzqtools/processor.h), which run only where the processor has
# SSE2; a processor without it would stop at any other such instruction:
#   vector_instructions.sh OBJDUMP NM IMAGE MARKED
# MARKED is "marked" when the image holds marked functions, whose vector instructions must then
# be found (else the check would read a wrong image or lost its symbols), and "none" when it
# holds none. The image is stripped; the names of its functions come from its debug file,
# IMAGE.debug, and each instruction belongs to the function whose symbol comes last before it.
# A marked function's name ends in _sse2.
set -eu
objdump=$1
nm=$2
image=$3
marked=$4
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# The functions, by address: "ADDRESS NAME", names demangled, sections' own symbols left out.
"$nm" -n -C --defined-only "$image.debug" |
    awk '$2 == "t" || $2 == "T" { name = $0; sub(/^[^ ]+ [^ ]+ /, "", name);
                                  if (name !~ /^\./) print $1, name }' >"$scratch/functions"
# Every instruction: "ADDRESS TEXT".
"$objdump" -d --no-show-raw-insn "$image" |
    awk -F '\t' '/^ *[0-9a-f]+:\t/ { address = $1; sub(/^ */, "", address); sub(/:$/, "", address);
                                     print address, $2 }' >"$scratch/instructions"

if [ ! -s "$scratch/functions" ] || [ ! -s "$scratch/instructions" ]; then
    echo "$image: no functions in $image.debug, or no instructions in the image"
    exit 1
fi

# Registers of SSE and later (xmm, ymm, zmm), of MMX (mm0 to mm7), and the instructions of those
# extensions that name none of them.
registers='%[xyz]mm[0-9]|%mm[0-7]'
others='ldmxcsr|stmxcsr|movnti|maskmovq|movntq|clflush|lfence|mfence|sfence|prefetch[a-z0-9]*|emms'
vector="$registers|^($others)( |\$)"

awk -v vector="$vector" '
    # Both files are in ascending address order (the debug file lists functions so, nm -n),
    # and the addresses have the same width: compared as hexadecimal texts of equal length. The
    # "x" keeps them texts: awk would take an address such as 6998e300 for a number in exponent
    # form and compare it as one.
    FNR == NR { address[n] = "x" $1; name[n] = $0; sub(/^[^ ]+ /, "", name[n]); n++; next }
    {
        at = "x" $1
        while (f + 1 < n && address[f + 1] <= at) f++
        text = $0; sub(/^[^ ]+ /, "", text)
        if (text !~ vector) next
        owner = address[f] <= at ? name[f] : "(before every function)"
        if (owner ~ /_sse2(\(|$| \[clone)/) {
            inMarked++
        } else {
            print $1 "  " text "  in " owner
        }
    }
    END { print inMarked + 0 > "/dev/stderr" }
' "$scratch/functions" "$scratch/instructions" >"$scratch/outside" 2>"$scratch/in_marked"

status=0
if [ -s "$scratch/outside" ]; then
    echo "$image: vector instructions outside the functions marked KZQ_SSE2" \
        "(names ending in _sse2):"
    head -n 40 "$scratch/outside"
    echo "($(wc -l <"$scratch/outside") in all)"
    status=1
fi
in_marked=$(cat "$scratch/in_marked")
case $marked in
marked)
    if [ "$in_marked" -eq 0 ]; then
        echo "$image: no vector instruction in a function marked KZQ_SSE2:" \
            "are the symbols of $image.debug the image's?"
        status=1
    fi ;;
none)
    if [ "$in_marked" -ne 0 ]; then
        echo "$image: $in_marked vector instructions in functions named like marked ones," \
            "which this image should not have"
        status=1
    fi ;;
*)
    echo "MARKED is 'marked' or 'none', not '$marked'"
    exit 2 ;;
esac
if [ "$status" -eq 0 ]; then
    echo "$image: $in_marked vector instructions, all in functions marked KZQ_SSE2"
fi
exit $status
