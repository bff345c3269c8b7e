# Sourced, with $root set to the repository, by the scripts that start Wine.
export WINEPREFIX=$root/build/deps/wine
export WINEDEBUG=${WINEDEBUG:--all}
# No .NET, browser or menu entries. No debugger either: it would turn a crash into exit code 0.
export WINEDLLOVERRIDES='mscoree,mshtml,winemenubuilder.exe,winedbg.exe='
export LC_ALL=C.UTF-8 # Wine spells file names in the locale's encoding.
