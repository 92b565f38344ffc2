# Sourced by the build scripts (with $top set to the source tree): compiles
# go through ccache when it is installed, unless a compiler launcher is
# already chosen. Paths under the source tree are hashed relative to the
# build folder and the folder itself is left out of the hash, so build
# folders side by side (build, build-pkg) share the objects of the same
# compile; the debug information of a shared object names the folder that
# compiled it first.
if command -v ccache > /dev/null; then
  export CMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER:-ccache}
  export CMAKE_C_COMPILER_LAUNCHER=${CMAKE_C_COMPILER_LAUNCHER:-ccache}
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$top}
  export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
fi
