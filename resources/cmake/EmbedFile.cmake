# cmake -P EmbedFile.cmake: turns one file into a C++ source that holds its bytes.
#   -DIN=<file> -DOUT=<generated .cpp> -DNAME=<resource name> -DSYMBOL=<C identifier>
# The bytes become one string literal of \xNN escapes (fast to compile, unlike an initialiser list
# of numbers); the literal's terminating zero is not counted in the size.
foreach(v IN ITEMS IN OUT NAME SYMBOL)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "EmbedFile.cmake: ${v} is not set")
  endif()
endforeach()

file(READ "${IN}" hex HEX)
string(LENGTH "${hex}" hexLength)
math(EXPR size "${hexLength} / 2")

string(REGEX REPLACE "([0-9a-f][0-9a-f])" "\\\\x\\1" escaped "${hex}")
# 32 bytes per source line.
string(REPEAT "." 128 line)
string(REGEX REPLACE "(${line})" "\\1\"\n    \"" escaped "${escaped}")

file(WRITE "${OUT}" "// Generated from ${NAME} at build time; do not edit.
#include \"resources/ZelResources.h\"

namespace
{
const char data[] =
    \"${escaped}\";
} // namespace

extern const zelres::Resource ${SYMBOL};
const zelres::Resource ${SYMBOL} { \"${NAME}\", data, ${size} };
")
