#!/bin/sh
# Restores the NuGet package with Debian's nuget (on Mono) as a .NET Framework project's
# packages.config does, from the folder that holds it into a clean packages folder:
#   restore.sh FEED_DIR VERSION PACKAGES_DIR
# nuget gets a home and a configuration of its own, whose only source is FEED_DIR, so it reads
# no setting of this machine and asks no server.
set -eu
feed=$(realpath "$1")
version=$2
packages=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config"
mkdir -p "$HOME"
cat >"$work/NuGet.Config" <<CONFIG
<?xml version="1.0" encoding="utf-8"?>
<configuration>
  <packageSources>
    <clear />
    <add key="feed" value="$feed" />
  </packageSources>
</configuration>
CONFIG
cat >"$work/packages.config" <<PACKAGES
<?xml version="1.0" encoding="utf-8"?>
<packages>
  <package id="Kzqtools" version="$version" targetFramework="net40" />
</packages>
PACKAGES
timeout 300 nuget restore "$work/packages.config" -PackagesDirectory "$packages" \
    -ConfigFile "$work/NuGet.Config" -NonInteractive -NoCache
