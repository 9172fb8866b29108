# Run at build time (cmake -P): copies each IN_i to OUT_i with @BUILD_DATE@
# replaced by the day of the build (UTC, ISO 8601), or the day of
# SOURCE_DATE_EPOCH when it is set, for a reproducible package. A file whose
# text stays the same is not written again.
#   cmake -DFILES="IN_1;OUT_1;IN_2;OUT_2..." -P dated.cmake
string(TIMESTAMP build_date "%Y-%m-%d" UTC)
set(pairs ${FILES})
while(pairs)
  list(POP_FRONT pairs in out)
  file(READ ${in} text)
  string(REPLACE "@BUILD_DATE@" "${build_date}" text "${text}")
  if(EXISTS ${out})
    file(READ ${out} old)
    if(old STREQUAL text)
      continue()
    endif()
  endif()
  file(WRITE ${out} "${text}")
endwhile()
