# Sourced, with $root set to the repository, by the scripts that start Wine.
export WINEPREFIX=$root/build/deps/wine
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES='mscoree,mshtml,winemenubuilder.exe=' # No .NET, no browser, no entries in the user's menus.
export LC_ALL=C.UTF-8                                         # Wine spells file names in the locale's encoding.
