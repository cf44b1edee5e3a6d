#!/bin/sh
# Prints the machine of a PE image, from its file header, which the DOS header's e_lfanew
# points to: i386, AMD64, "machine XXXX" for another, or "no PE image".
#   pe_machine.sh FILE
set -eu
header=$(od -An -t u4 --endian=little -j 60 -N 4 "$1" | tr -d ' ')
signature=$(od -An -t x1 -j "${header:-0}" -N 4 "$1" | tr -d ' ')
if [ "$signature" != 50450000 ]; then
    echo "no PE image"
    exit 0
fi
machine=$(od -An -t x2 --endian=little -j $((header + 4)) -N 2 "$1" | tr -d ' ')
case $machine in
014c) echo i386 ;;
8664) echo AMD64 ;;
*) echo "machine $machine" ;;
esac
