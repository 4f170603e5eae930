# Builds one layer's probe target, whose sources each include one header of
# the layer above, and passes only when the compiler reports every one of those
# headers as not found (any other failure, or a probe that compiles, fails).
# -DBUILD_DIR=... -DTARGET=... -DHEADERS=layer/A.h,layer/B.h -DKEEP_GOING="-k"
separate_arguments(keep_going UNIX_COMMAND "${KEEP_GOING}")
execute_process(
  COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${TARGET} -- ${keep_going}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(log "${out}${err}")
if(rc EQUAL 0)
  message(FATAL_ERROR "${TARGET} compiled: an include went up a layer unnoticed")
endif()
string(REPLACE "," ";" headers "${HEADERS}")
set(reached "")
foreach(header IN LISTS headers)
  # GCC: "fatal error: x/Y.h: No such file or directory"; Clang: "fatal error: 'x/Y.h' file not found".
  string(FIND "${log}" "${header}: No such file or directory" gcc_at)
  string(FIND "${log}" "'${header}' file not found" clang_at)
  if(gcc_at EQUAL -1 AND clang_at EQUAL -1)
    list(APPEND reached ${header})
  endif()
endforeach()
if(reached)
  message(FATAL_ERROR "${TARGET}: not reported as not found: ${reached}\n${log}")
endif()
list(LENGTH headers count)
message(STATUS "${TARGET}: all ${count} headers of the layer above are out of reach, as they must be")
