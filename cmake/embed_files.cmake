# Writes a C++ source that holds files as byte arrays, for assets carried inside the program:
#   cmake -DOUTPUT=out.cpp -DNAMESPACE=sc::assets -DFILES="name1=path1;name2=path2" -P embed_files.cmake
# Each file becomes `extern const char name[]` (its bytes and a closing 0) and
# `extern const std::size_t nameSize` (its length without the 0) in NAMESPACE.
cmake_minimum_required(VERSION 3.20)
set(body "// Generated from the files named below; edit those, not this.\n#include <cstddef>\n\nnamespace ${NAMESPACE} {\n")
foreach(entry IN LISTS FILES)
  string(REPLACE "=" ";" pair "${entry}")
  list(GET pair 0 name)
  list(GET pair 1 path)
  file(READ "${path}" hex HEX)
  string(LENGTH "${hex}" digits)
  math(EXPR size "${digits} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
  string(APPEND body "// ${path}\nextern const char ${name}[] = {${bytes}'\\0'};\n")
  string(APPEND body "extern const std::size_t ${name}Size = ${size};\n")
endforeach()
string(APPEND body "}  // namespace ${NAMESPACE}\n")
file(WRITE "${OUTPUT}.tmp" "${body}")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
