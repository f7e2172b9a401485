# Brotli's decoder for the Windows build, compiled with the project's toolchain from Debian's
# source package: scripts/brotli_source.sh fetches, checks and unpacks it into a cache folder
# outside the tree, once.
set(NERITH_BROTLI_CACHE "" CACHE PATH
  "Where Debian's Brotli source is kept (empty: \${XDG_CACHE_HOME:-~/.cache}/nerith)")
execute_process(
  COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/brotli_source.sh ${NERITH_BROTLI_CACHE}
  OUTPUT_VARIABLE NERITH_BROTLI_SOURCE OUTPUT_STRIP_TRAILING_WHITESPACE
  ERROR_VARIABLE brotli_error ERROR_STRIP_TRAILING_WHITESPACE
  RESULT_VARIABLE brotli_result)
if(NOT brotli_result EQUAL 0)
  message(FATAL_ERROR "${brotli_error}")
endif()
file(GLOB NERITH_BROTLI_DECODER_SOURCES
  ${NERITH_BROTLI_SOURCE}/c/common/*.c ${NERITH_BROTLI_SOURCE}/c/dec/*.c)
add_library(brotlidec STATIC ${NERITH_BROTLI_DECODER_SOURCES})
target_include_directories(brotlidec SYSTEM PUBLIC ${NERITH_BROTLI_SOURCE}/c/include)
