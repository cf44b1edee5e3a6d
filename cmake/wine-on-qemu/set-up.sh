#!/bin/sh
# Sets up Wine's 32-bit loader to run as a guest of qemu-i386: set-up.sh FOLDER GUEST_LIBRARY
#
# Wine starts every new process as BINDIR/wine-preloader BINDIR/wine ..., with BINDIR taken from
# /proc/self/exe, so each child would go straight to a kernel that runs no 32-bit programs. FOLDER
# gets a mirror of Wine's installation whose loaders are real copies (links would resolve back to
# /usr/lib/wine) and whose wine-preloader runs the 32-bit loader under qemu-i386 with GUEST_LIBRARY
# (guest_fixes.c) preloaded: the first program and every child it starts. The 64-bit loader runs
# natively from the mirror, so that in a 64-bit prefix the 32-bit programs that it starts take the
# same way. Wine finds the rest of itself relative to BINDIR, through links to the system's folders.
#
# Prints the mirror's BINDIR; in a 32-bit prefix a program then runs as BINDIR/wine-preloader
# BINDIR/wine PROGRAM, in a 64-bit prefix as BINDIR/wine64 PROGRAM, whichever its word size.
set -eu
folder=$(realpath -m "$1")
guest_library=$(realpath "$2")
qemu=$(command -v qemu-i386)
bindir="$folder/usr/lib/wine"

rm -rf "$folder"
mkdir -p "$bindir"
cp /usr/lib/wine/wine /usr/lib/wine/wine64 "$bindir/"
ln -s /usr/lib/wine/wineserver "$bindir/wineserver"
for system_folder in /usr/lib/i386-linux-gnu /usr/lib/x86_64-linux-gnu /usr/share; do
    ln -s "$system_folder" "$folder${system_folder}"
done
# WINELOADERNOEXEC keeps the guest from starting itself once more through this script. The guest
# library takes LD_PRELOAD out of the environment again, for the 64-bit programs the guest starts.
cat >"$bindir/wine-preloader" <<SCRIPT
#!/bin/sh
export WINELOADERNOEXEC=1
exec "$qemu" -E LD_PRELOAD="$guest_library" "\$@"
SCRIPT
chmod +x "$bindir/wine-preloader"
echo "$bindir"
